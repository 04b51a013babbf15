/*
 * Keeps a plug-in's editor open inside an NSView made for it, and carries the editor's size and
 * opacity changes to that view and to the host's handlers. SParts holds the whole attachment: a
 * non-null mEditor means attached, and its two listener commands lead to ApplySize and
 * ApplyOpacity. AttachEditor builds this state step by step, and Detach takes it down. The editor
 * is borrowed and never deleted here, so it must live until Detach has closed it.
 */
#include "Platform/AudioUnit/HostView/CAUEditorHostView.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Core/ICommand.h"
#include "CorvelExt/AUPlugin/CAUEditorRecord.h"

namespace Platform {
namespace AUHostView {

using Corvel::Audio::Plugin::IPluginGUI;

namespace {

// A listener command that calls back into the host view.
class CCallbackCommand : public Corvel::Core::ICommand
{
public:
  explicit CCallbackCommand(std::function<void()> callback) : mCallback(std::move(callback)) {}
  void Execute() override { mCallback(); }

private:
  std::function<void()> mCallback;
};

BOOL ReturnYes(id, SEL)
{
  return YES;
}

// The host view is flipped: the editor places its view by the top-left corner, which stays put while the
// host view takes the editor's size. One class a module (named after its method), so that no class of the
// runtime keeps a method of a module that went away.
Class HostViewClass()
{
  char name[64];
  std::snprintf(name, sizeof name, "CorvelAUHostView_%p", reinterpret_cast<void*>(&ReturnYes));
  // Looked up first because the runtime refuses to allocate a second class under a registered
  // name; later attaches from the same module reuse the class.
  Class view = objc_getClass(name);
  if (view == nullptr) {
    view = objc_allocateClassPair(NSClass("NSView"), name, 0);
    // The encoding describes a char result (BOOL) and the two implicit arguments, self and the
    // selector.
    class_addMethod(view, sel_registerName("isFlipped"), ObjCImp(ReturnYes), "c@:");
    objc_registerClassPair(view);
  }
  return view;
}

// Rounds to the nearest whole pixel, where a plain cast would cut 299.9999 down to 299.
int PixelsOf(double value)
{
  return static_cast<int>(std::lround(value));
}

} // namespace

// Both listeners capture this and the editor's events hold pointers to them, so an SParts must
// stay at one address while it listens.
struct CAUEditorHostView::SParts
{
  IPluginGUI* mEditor = nullptr;
  id mView = nullptr;
  bool mListening = false;
  CCallbackCommand mSizeListener{[this] { ApplySize(); }};
  CCallbackCommand mOpacityListener{[this] { ApplyOpacity(); }};
  std::function<void(int, int)> mSizeHandler;
  std::function<void(double)> mOpacityHandler;

  void ApplySize()
  {
    if (mEditor == nullptr || mView == nullptr)
      return;
    Corvel::Core::C2DSize const size = mEditor->GetSize();
    // The view is resized before the handler runs, so a handler that calls GetWidth or GetHeight
    // reads the new frame.
    ObjCSend<void, NSSize>(mView, "setFrameSize:", NSSize{double(size.GetWidth()), double(size.GetHeight())});
    if (mSizeHandler)
      mSizeHandler(size.GetWidth(), size.GetHeight());
  }

  void ApplyOpacity()
  {
    if (mEditor == nullptr)
      return;
    double const opacity = mEditor->GetWindowOpacity();
    // Without a handler the window is looked up on each call; while the parent is in no window,
    // the opacity goes nowhere.
    if (mOpacityHandler)
      mOpacityHandler(opacity);
    else if (mView != nullptr)
      if (id const window = ObjCSend<id>(mView, "window"))
        ObjCSend<void, CGFloat>(window, "setAlphaValue:", opacity);
  }

  void StopListening()
  {
    if (!mListening)
      return;
    Corvel::Core::ICommand* size = &mSizeListener;
    Corvel::Core::ICommand* opacity = &mOpacityListener;
    mEditor->GetSizeChangedEvent().RemoveListener(size, false);
    mEditor->GetWindowOpacityChangedEvent().RemoveListener(opacity, false);
    mListening = false;
  }

  void DropView()
  {
    if (mView == nullptr)
      return;
    // Leaving the superview ends the parent's hold on the view, and the release gives up the one
    // kept here.
    ObjCSend(mView, "removeFromSuperview");
    objc_release(mView);
    mView = nullptr;
  }
};

CAUEditorHostView::CAUEditorHostView() : mParts(new SParts)
{
}

CAUEditorHostView::~CAUEditorHostView()
{
  Detach();
}

IPluginGUI* CAUEditorHostView::ReadEditor(AudioUnit unit, std::string& error)
{
  UInt32 size = 0;
  Boolean writable = false;
  // The size is the plug-in's own claim, so zero or more than 4096 bytes is refused before it sets
  // an allocation.
  if (AudioUnitGetPropertyInfo(unit, CorvelExt::AUPlugin::kAUEditorProperty, kAudioUnitScope_Global, 0, &size,
                               &writable) != noErr ||
      size == 0 || size > 4096) {
    error = "the plug-in has no editor";
    return nullptr;
  }
  std::vector<unsigned char> data(size);
  if (AudioUnitGetProperty(unit, CorvelExt::AUPlugin::kAUEditorProperty, kAudioUnitScope_Global, 0, data.data(),
                           &size) != noErr) {
    error = "the plug-in has no editor";
    return nullptr;
  }
  // The get call updated size, so the record is judged by the bytes delivered and not by those
  // announced.
  IPluginGUI* const editor = CorvelExt::AUPlugin::EditorFromRecord(data.data(), size);
  if (editor == nullptr)
    error = "the plug-in's editor property gives no editor (not a record of this version, or no editor)";
  return editor;
}

bool CAUEditorHostView::Attach(AudioUnit unit, id parent, std::string& error)
{
  IPluginGUI* const editor = ReadEditor(unit, error);
  // When no editor can be read, AttachEditor is not reached and an earlier attachment stays as it
  // was.
  return editor != nullptr && AttachEditor(editor, parent, error);
}

bool CAUEditorHostView::AttachEditor(IPluginGUI* editor, id parent, std::string& error)
{
  // Runs before the arguments are checked, so a call with a null editor or parent still ends the
  // earlier attachment.
  Detach();
  if (editor == nullptr || parent == nullptr) {
    error = editor == nullptr ? "no editor" : "no parent view";
    return false;
  }
  SParts& parts = *mParts;
  parts.mEditor = editor;
  // Listening starts before Open so that a size the editor takes while opening already reaches the
  // view. An event that comes before mView exists is ignored by ApplySize.
  editor->GetSizeChangedEvent().AddListener(&parts.mSizeListener);
  editor->GetWindowOpacityChangedEvent().AddListener(&parts.mOpacityListener);
  parts.mListening = true;
  parts.mView = NSViewNew(HostViewClass(), NSMakeRect(0, 0, 0, 0));
  ObjCSend<void, id>(parent, "addSubview:", parts.mView);
  if (!editor->Open(parts.mView)) {
    // Undoes the steps above without Close, as the editor did not open. StopListening needs
    // mEditor, so that is cleared last.
    parts.StopListening();
    parts.DropView();
    parts.mEditor = nullptr;
    error = "the editor does not open";
    return false;
  }
  // The events tell only of changes, so the first size and opacity are fetched here, before the
  // editor is shown.
  parts.ApplySize();
  parts.ApplyOpacity();
  editor->SetVisible(true);
  return true;
}

void CAUEditorHostView::Detach()
{
  SParts& parts = *mParts;
  if (parts.mEditor == nullptr)
    return;
  // With the listeners gone first, nothing the editor signals while closing reaches the view. The
  // view is dropped only after Close because the editor was opened in it.
  parts.StopListening();
  parts.mEditor->Close();
  parts.DropView();
  parts.mEditor = nullptr;
}

bool CAUEditorHostView::IsAttached() const
{
  return mParts->mEditor != nullptr;
}

IPluginGUI* CAUEditorHostView::GetEditor() const
{
  return mParts->mEditor;
}

id CAUEditorHostView::GetView() const
{
  return mParts->mView;
}

int CAUEditorHostView::GetWidth() const
{
  return mParts->mView != nullptr ? PixelsOf(ObjCSend<CGRect>(mParts->mView, "frame").size.width) : 0;
}

int CAUEditorHostView::GetHeight() const
{
  return mParts->mView != nullptr ? PixelsOf(ObjCSend<CGRect>(mParts->mView, "frame").size.height) : 0;
}

void CAUEditorHostView::SetSizeHandler(std::function<void(int width, int height)> handler)
{
  // Storing a handler does not call it, so one that should hear the first size has to be set
  // before the attach.
  mParts->mSizeHandler = std::move(handler);
}

void CAUEditorHostView::SetOpacityHandler(std::function<void(double opacity)> handler)
{
  mParts->mOpacityHandler = std::move(handler);
}

} // namespace AUHostView
} // namespace Platform
