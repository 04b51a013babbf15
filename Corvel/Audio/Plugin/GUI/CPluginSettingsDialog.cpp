/*
 * Puts the settings pages into a tab widget above two buttons and runs them as a modal window.
 * Creation of the window builds the content, a button stores the result and ends the window, and
 * ShowModal hands that result to the caller. Pages, tab widget and buttons are members, so
 * clearing the content only detaches the tabs, and the destructor destroys the widgets themselves
 * in a fixed order.
 */
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"

#include "Corvel/Audio/Plugin/GUI/Private/SetupWindowParts.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/ELayoutType.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using namespace SetupWindow;

CPluginSettingsDialog::CPluginSettingsDialog(IConstMIDICCMessage const& message,
                                             DataModel::TICaptureValue<char const*>& skinPath, ParamList& inputParams,
                                             SettingList& inputSettings, ParamList& outputParams,
                                             SettingList& outputSettings, RateValue* refreshRate,
                                             FlagValue* useGlobalSkin, FlagValue* useGlobalInput,
                                             FlagValue* useGlobalOutput)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mInputSettings(inputSettings),
      mOutputSettings(outputSettings),
      mGeneral(skinPath, useGlobalSkin, refreshRate),
      mInput(message, inputParams, inputSettings, useGlobalInput),
      mOutput(message, outputParams, outputSettings, useGlobalOutput),
      mResult(false),
      mOkCommand(nullptr),
      mCancelCommand(nullptr)
{
  // Both MIDI pages are of the same class. The flag is set here because the page reads it when it
  // is built, which happens only after this constructor.
  mOutput.SetOutput(true);
  SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
  // The two commands are made together, so testing one covers both; they are null if the content
  // was never built. The buttons' click events hold plain pointers to them, so the listeners are
  // removed before the commands are deleted.
  if (mOkCommand != nullptr)
  {
    mOk.GetClickEvent().RemoveAllListenersOf(mOkCommand);
    mCancel.GetClickEvent().RemoveAllListenersOf(mCancelCommand);
    delete mOkCommand;
    delete mCancelCommand;
  }
  // The window goes first, then the layout that refers to the widgets, then the widgets in reverse
  // order of declaration, so the pages go before the tab widget that showed them.
  Destroy();
  mLayout.reset();
  mCancel.Destroy();
  mOk.Destroy();
  mOutput.Destroy();
  mInput.Destroy();
  mGeneral.Destroy();
  mTabs.Destroy();
}

bool CPluginSettingsDialog::CreateNativeWindow(void* parentWindow)
{
  return CreateTitledWindow(parentWindow);
}

bool CPluginSettingsDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  CWidgetEventsTarget::OnCreate(event);
  return BuildContent();
}

void CPluginSettingsDialog::OnDestroy(GUI::IEvent const& event)
{
  CWidgetEventsTarget::OnDestroy(event);
  ClearContent();
}

void CPluginSettingsDialog::OnNativeDestroy(GUI::INativeEvent& event)
{
  // Detaches the pages before the base class handles the end of the native window. OnDestroy
  // clears too; whichever runs second finds no tabs left.
  ClearContent();
  CWindow::OnNativeDestroy(event);
}

bool CPluginSettingsDialog::BuildContent()
{
  GUI::IWidget* const content = GetContentWidget();
  if (content == nullptr)
    return false;

  GUI::CWidgetLayoutCell* const root = new GUI::CWidgetLayoutCell(content, 4, 4, 4, Layout::eVertical);
  root->SetAutoSize(true);
  mLayout.reset(root);
  mTabs.Create(content);
  mTabs.SetSize(Core::C2DSize(700, 540));
  Layout::CLayoutOptions const centred = Aligned(Core::Align::eHCenter, Core::Align::eVCenter);
  root->AddCell(NewCell(&mTabs), &centred, 1);

  // The page lies inside the 700 by 540 tab widget: from (5, 24) with a size of 685 by 510 it ends
  // at (690, 534).
  auto addPage = [&](GUI::Widgets::CScrollablePane& page, char const* label) {
    mTabs.AddTab(&page, label);
    page.SetPosition(Core::C2DPoint(5, 24));
    page.SetSize(Core::C2DSize(685, 510));
  };
  addPage(mGeneral, "General");
  // A page without settings gets no tab, which moves later indices: without input settings,
  // "Control Output" is tab 1 instead of 2. SelectTab and the stored "tab" value use these shifted
  // indices.
  if (mInputSettings.GetCount() > 0)
    addPage(mInput, "Control Input");
  if (mOutputSettings.GetCount() > 0)
    addPage(mOutput, "Control Output");

  mOk.Create(content);
  mCancel.Create(content);
  mOk.SetText("Ok");
  mCancel.SetText("Cancel");
  Layout::CGroupLayoutCell* const buttons = new Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Layout::eHorizontal);
  buttons->AddCell(NewCell(&mOk), &centred, 1);
  buttons->AddCell(NewCell(&mCancel), &centred, 1);
  Layout::CLayoutOptions const right = Aligned(Core::Align::eRight, Core::Align::eVCenter);
  root->AddCell(buttons, &right, 1);

  root->UpdateLayout();
  root->Layout(Core::C2DPoint(0, 0));
  // The first layout finds the size the content needs, the window takes that size, and the second
  // layout places the cells in the resized window.
  SetSize(root->GetSize());
  root->Layout(Core::C2DPoint(0, 0));

  // Made only once, so that building again does not add a second listener and run OnOk or OnCancel
  // twice for one click.
  if (mOkCommand == nullptr)
  {
    mOkCommand = new Core::TCommand<CPluginSettingsDialog>(this, &CPluginSettingsDialog::OnOk);
    mCancelCommand = new Core::TCommand<CPluginSettingsDialog>(this, &CPluginSettingsDialog::OnCancel);
    mOk.GetClickEvent().AddListener(mOkCommand);
    mCancel.GetClickEvent().AddListener(mCancelCommand);
  }
  return true;
}

void CPluginSettingsDialog::ClearContent()
{
  mTabs.RemoveAllTabs();
}

// mResult is false from construction until OnOk sets it, so closing the window by Escape or the
// close box does not count as Ok.
bool CPluginSettingsDialog::ShowModal()
{
  RunModal();
  return mResult;
}

void CPluginSettingsDialog::SelectTab(int index)
{
  if (index >= 0)
    mTabs.SelectTab(index);
}

void CPluginSettingsDialog::OnOk()
{
  // The result is stored before the window is told to go, since ShowModal reads it once the modal
  // run ends.
  mResult = true;
  DestroyAfterDispatch();
}

void CPluginSettingsDialog::OnCancel()
{
  mResult = false;
  DestroyAfterDispatch();
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& stream) const
{
  int const version = 0;
  int const tab = const_cast<GUI::Widgets::CTabWidget&>(mTabs).GetSelectedTab();
  // Each write has its own variable, so the second is tried even if the first fails; both must
  // succeed for true.
  bool const versionWritten = stream.WriteInt("v", version);
  bool const tabWritten = stream.WriteInt("tab", tab);
  return versionWritten && tabWritten;
}

bool CPluginSettingsDialog::DeSerialize(Serialization::IReadDataStream const& stream)
{
  int version = 0;
  int tab = 0;
  bool const versionRead = stream.ReadInt("v", version);
  bool const tabRead = stream.ReadInt("tab", tab);
  // If either value is missing, the selected tab stays as it was. The version must be present but
  // is not compared with anything.
  if (!versionRead || !tabRead)
    return false;
  mTabs.SelectTab(tab);
  return true;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
