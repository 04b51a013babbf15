/*
 * Hosts a plug-in's editor view in a native window, resizing the content when the editor reports a
 * new size and calling its Idle from a timer. SetEditor stores the editor before creating the
 * window, because the creation event opens whatever mEditor points to. Teardown can start in
 * SetEditor, Destroy, the destructor or the native window itself, and these paths overlap, so an
 * editor's Close must accept being called more than once.
 */
#include "Corvel/Audio/PluginHost/CPluginEditorWindow.h"

#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/GUI/Private/CEvents.h"
#include "Corvel/System/ITimerProvider.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& owner, GUI::IWidgetEventsTarget& target)
    : CWidgetEventsTarget(target), mOwner(owner), mIdleCommand(nullptr)
{
}

bool CPluginEditorWindow::CWindowEvents::OnCreate(GUI::IWindowCreateEvent const&)
{
  bool opened = false;
  if (Plugin::IPluginEditor* const editor = mOwner.mEditor)
  {
    opened = editor->Open(mOwner.GetEditorParent());
    if (opened)
      mOwner.FitContentToEditor();
  }
  // The test keeps a repeated creation event from registering a second timer.
  if (mIdleCommand == nullptr)
  {
    mIdleCommand = new Core::TCommand<CPluginEditorWindow>(&mOwner, &CPluginEditorWindow::OnIdleTimer);
    mOwner.GetTimerProvider()->RegisterTimer(kIdlePeriodMs, mIdleCommand);
  }
  return opened;
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(GUI::IEvent const&)
{
  // mEditor is already null when the notification comes from the destructor, which closes the
  // editor itself.
  if (mOwner.mEditor != nullptr)
    mOwner.mEditor->Close();
  StopIdleTimer();
}

void CPluginEditorWindow::CWindowEvents::StopIdleTimer()
{
  if (mIdleCommand == nullptr)
    return;
  // The member is cleared before unregistering, so a further call returns at once. The destructor
  // relies on this when the destroy notification has already stopped the timer.
  Core::ICommand* const command = mIdleCommand;
  mIdleCommand = nullptr;
  mOwner.GetTimerProvider()->UnregisterTimer(command, true);
}

// The qualified call fetches the base's events target; the override would return the address of
// mEvents, the very object being constructed.
CPluginEditorWindow::CPluginEditorWindow()
    : mEditor(nullptr),
      mSizeListener(this, &CPluginEditorWindow::OnEditorSizeChanged),
      mEvents(*this, *CFrameWindow::GetEventsTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
  if (mEditor != nullptr)
  {
    // The listener goes first, so a size change sent during Close does not reach a window being
    // torn down. The editor is not owned and must stay valid until this point or until SetEditor
    // replaces it.
    mEditor->GetSizeChangedEvent().RemoveAllListenersOf(&mSizeListener);
    mEditor->Close();
    mEditor = nullptr;
  }
  CFrameWindow::Destroy();
  mEvents.StopIdleTimer();
}

bool CPluginEditorWindow::SetEditor(Plugin::IPluginEditor* editor, DSP::IConstFilterProductInfo const* productInfo,
                                    void* parent)
{
  if (mEditor != nullptr)
  {
    mEditor->GetSizeChangedEvent().RemoveAllListenersOf(&mSizeListener);
    mEditor->Close();
    Destroy();
    mEditor = nullptr;
  }
  mEditor = editor;
  if (editor == nullptr)
    return false;
  editor->GetSizeChangedEvent().AddListener(&mSizeListener);
  SetTitle("Loading...");
  // The "Loading..." title stands while the view opens; ShowTitle replaces it afterwards, whether
  // or not creation succeeded.
  const bool created = Create(parent);
  char const* const name = productInfo != nullptr ? productInfo->GetName() : nullptr;
  mPluginName.SetText(name != nullptr ? name : "Plug-In", false);
  ShowTitle();
  return created;
}

void CPluginEditorWindow::SetTitlePrefix(char const* text)
{
  Core::CCharString const prefix(text != nullptr ? text : "");
  if (prefix == mTitlePrefix)
    return;
  mTitlePrefix = prefix;
  ShowTitle();
}

void CPluginEditorWindow::ShowTitle()
{
  // The two texts are joined without a separator: "A: " and "Reverb" give "A: Reverb", so the
  // prefix must bring its own spacing.
  Core::CCharString title(mTitlePrefix);
  title.Append(mPluginName.GetText(), false);
  SetTitle(title.GetText());
}

void CPluginEditorWindow::Destroy()
{
  if (mEditor != nullptr)
    mEditor->Close();
  CFrameWindow::Destroy();
}

void CPluginEditorWindow::OnNativeDestroy(GUI::INativeEvent& event)
{
  mEvents.OnDestroy(GUI::Private::CEvent(&event));
  CFrameWindow::OnNativeDestroy(event);
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
  // The size event can arrive while there is no native window or content to resize.
  if (mEditor != nullptr && GetContentWidget() != nullptr && GetNativeHandle() != nullptr)
    FitContentToEditor();
}

void CPluginEditorWindow::OnIdleTimer()
{
  if (mEditor != nullptr)
    mEditor->Idle();
}

void CPluginEditorWindow::FitContentToEditor()
{
  // Requires a non-null mEditor, which both callers check.
  if (GUI::IWidget* const content = GetContentWidget())
    content->SetSize(mEditor->GetSize());
}

void* CPluginEditorWindow::GetEditorParent()
{
  GUI::IWidget* const content = GetContentWidget();
  if (dynamic_cast<IPlatformWindowEditor*>(mEditor) == nullptr)
    return content != nullptr ? content->GetNativeHandle() : nullptr;
  // The content view fills the window: its X11 window is the window's.
  mPlatformWindow.mX11Window =
      content != nullptr ? Platform::AppKit::GetX11Window(static_cast<id>(GetNativeHandle())) : 0;
  // Points to a member, so it is valid only as long as this window object, and the next opening
  // overwrites it.
  return &mPlatformWindow;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
