// The per-control MIDI and automation menu of the editor.

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUIControlMenu.h"

#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CMenu.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

// Runs the MIDI and automation menu of one control and applies the chosen item to its setting.
// Execute shows the menu inside one capture and hands the result to ChooseItem, which starts or
// stops the learner, flips the setting's switches or opens the setup window. Edits made later in
// that window come back through OnSetupChanged, which needs a capture of its own because Execute
// has long returned. The refresh command listens to the setting and the use-global value for as
// long as this object lives.
CAudioPluginSkinGUI::CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(
    AppEngine::CGUISkinWidget& parent, IMIDICCSetting& setting, IConstMIDICCMessage const& message,
    DataModel::Objects::IConstParamInfo const& paramInfo, Core::ICapture& capture, CMTBoolValue* useGlobal,
    bool isOutput, Core::ICommand* refreshCommand, Core::ICommand* allControlsCommand)
    : mParent(parent), mSetting(setting), mMessage(message), mParamInfo(paramInfo), mCapture(capture),
      mUseGlobal(useGlobal), mIsOutput(isOutput), mLearner(nullptr), mSetupDialog(nullptr),
      mRefreshCommand(refreshCommand), mAllControlsCommand(allControlsCommand),
      mSetupChangedCommand(this, &CMIDIAutomSetupCommand::OnSetupChanged)
{
  if (mRefreshCommand == nullptr)
    return;
  mSetting.GetChangedEvent().AddListener(mRefreshCommand);
  if (mUseGlobal != nullptr)
    mUseGlobal->GetValueChangedEvent().AddListener(mRefreshCommand);
}

CAudioPluginSkinGUI::CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand()
{
  if (mSetupDialog != nullptr)
  {
    // The setup window holds a pointer to a member of this object, so it is detached before
    // anything is deleted.
    Core::ICommand* listener = &mSetupChangedCommand;
    mSetupDialog->GetTouchedEvent().RemoveListener(listener, false);
  }
  delete mLearner;
  mLearner = nullptr;
  delete mSetupDialog;
  mSetupDialog = nullptr;
  // Same test as in the constructor: without a refresh command no listener was added.
  if (mRefreshCommand == nullptr)
    return;
  Core::ICommand* listener = mRefreshCommand;
  mSetting.GetChangedEvent().RemoveListener(listener, false);
  if (mUseGlobal != nullptr)
  {
    listener = mRefreshCommand;
    mUseGlobal->GetValueChangedEvent().RemoveListener(listener, false);
  }
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::Execute()
{
  mCapture.BeginCapture();
  GUI::CPopupMenu menu;
  // ChooseItem matches the result of ShowAt against EItem, so items must be added in the order of
  // that enum. The tick shows that a learner is running.
  menu.CheckItem(menu.AddItem("MIDI Learn", ""), mLearner != nullptr);
  menu.AddItem("MIDI Unlearn", "");
  int const automation = menu.AddItem("Enable Automation", "");
  menu.CheckItem(automation, mSetting.IsAutomationEnabled());
  // Automation can be switched only for output controls; for inputs the item stays visible but
  // disabled.
  menu.EnableItem(automation, mIsOutput);
  menu.AddItem("Control Settings...", "");
  menu.AddItem("All Controls Settings...", "");
  GUI::CCustomWidget& parent = mParent;
  ChooseItem(menu.ShowAt(&parent, GUI::GetMouseScreenPosition()));
  mCapture.EndCapture();
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::ClearUseGlobal()
{
  if (mUseGlobal != nullptr)
    mUseGlobal->SetValue(false);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::ChooseItem(int item)
{
  switch (item)
  {
  case kLearnItem:
    // Choosing the item while learning just stops the learner and leaves the setting as it is.
    if (mLearner != nullptr)
    {
      delete mLearner;
      mLearner = nullptr;
      break;
    }
    mLearner = new CMIDILearner(mMessage, mSetting, false);
    mLearner->Enable(true);
    // Learning changes this control's own setting, so the preset must stop following the global
    // one.
    ClearUseGlobal();
    mSetting.SetMidiEnabled(true);
    break;
  case kUnlearnItem:
    delete mLearner;
    mLearner = nullptr;
    mSetting.SetMidiEnabled(false);
    break;
  case kAutomationItem:
    ClearUseGlobal();
    mSetting.SetAutomationEnabled(!mSetting.IsAutomationEnabled());
    break;
  case kControlSettingsItem:
    if (mSetupDialog == nullptr)
    {
      mSetupDialog = new CGUIControlSetupDialog(mSetting, mMessage, mParamInfo, mCapture, mIsOutput);
      mSetupDialog->GetTouchedEvent().AddListener(&mSetupChangedCommand);
    }
    // The dialog object is kept between choices, but its native window may be gone by then and is
    // created again when needed.
    if (!mSetupDialog->IsCreated())
    {
      mSetupDialog->SetVisible(false);
      GUI::CCustomWidget& parent = mParent;
      mSetupDialog->Create(static_cast<GUI::IWidget*>(&parent));
    }
    mSetupDialog->SetPosition(GUI::GetMouseScreenPosition());
    mSetupDialog->SetVisible(true);
    break;
  case kAllControlsSettingsItem:
    if (mAllControlsCommand != nullptr)
      mAllControlsCommand->Execute();
    break;
  default:
    break;
  }
}

void CAudioPluginSkinGUI::CMIDIAutomSetupCommand::OnSetupChanged()
{
  if (mUseGlobal == nullptr)
    return;
  mCapture.BeginCapture();
  mUseGlobal->SetValue(false);
  mCapture.EndCapture();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
