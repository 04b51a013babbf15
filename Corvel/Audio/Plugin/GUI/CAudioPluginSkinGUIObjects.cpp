// The editor's actions and objects published to skins: the named menu actions, one MIDI and automation
// setup action per control, and the current preset's name and modified state. Each is offered only when
// the skin refers to its name.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUIControlMenu.h"
#include "Corvel/Audio/Plugin/GUI/Private/UserInputCommand.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace SkinGUIObjectsPrivate {

// Gathers the actions and preset values a skin may bind to and hands them to the skin's model.
// PublishEditorObjects fills a local list of name and action pairs, lets AddControlSetupActions
// append the per-control ones, and adds the list to the model at the end. The setup actions are
// created here and remembered in mSkinActions, from which ClearSkinActions later removes and
// deletes them. The two preset wrappers read the editor through its getters and follow its change
// events. Without an exposure object nothing is offered.
typedef DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo,
                                             DataModel::Objects::CStringInfo, char const*>
    CPresetNameWrapper;
typedef DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, bool>
    CPresetModifiedWrapper;

} // namespace SkinGUIObjectsPrivate

using namespace SkinGUIObjectsPrivate;

void CAudioPluginSkinGUI::ClearSkinActions()
{
  // A skin whose build failed may still hold them, and helpers that watch them.
  AppEngine::ISkinModel& model = mSkinWidget.GetSkinUI().GetModel();
  for (DataModel::Objects::CAction* action : mSkinActions)
  {
    // The model finds the object by the name AddControlSetupActions gave it. It must be removed
    // before the delete below, or the model would be left holding a freed action.
    model.RemoveObject(action->GetInfo().GetName());
    delete action;
  }
  // Emptied so that a second call has nothing to delete twice.
  mSkinActions.clear();
}

// Expects a MIDI controller and a message proxy: both are dereferenced without a test, which
// PublishEditorObjects makes before its two calls. A setting and a parameter belong together when
// they have the same position in their lists.
void CAudioPluginSkinGUI::AddControlSetupActions(
    AppEngine::ISkinModelExposure const* exposure, bool output,
    std::vector<std::pair<std::string, DataModel::Objects::CAction*>>& actions)
{
  IMIDIController* const midi = mConnections.GetMIDIController();
  Containers::IVector<IMIDICCSetting>& settings = output ? midi->GetOutputMIDISettings() : midi->GetInputMIDISettings();
  int const count = settings.GetCount();
  typedef Private::TUserInputCommand<CMIDIAutomSetupCommand> CUserInput;
  Core::IMessageLog* const report = mSkinWidget.GetSkinData().GetSkinModel().GetRunReportLog();
  for (int i = 0; i < count; ++i)
  {
    char name[64];
    // The number is the position in the settings, counted from 0: the third input becomes
    // Show_dsp.input2_ControlSetup. With a ten-digit number the output form takes 38 characters,
    // so 64 leave room.
    std::snprintf(name, sizeof(name), "Show_dsp.%s%d_ControlSetup", output ? "output" : "input", i);
    if (exposure == nullptr || !exposure->HasName(name))
      continue;
    // Stays null when the parameters are missing or fewer than the settings: with 8 settings and 6
    // parameters, positions 6 and 7 get no action.
    DataModel::Objects::IConstParamInfo const* info = nullptr;
    if (output)
    {
      if (COutputParams const* const params = mConnections.GetOutputParams())
        if (i < params->GetCount())
          info = &params->GetItem(i).GetInfo();
    }
    else if (CInputParams* const params = mConnections.GetInputParams())
    {
      if (i < params->GetCount())
        info = &params->GetItem(i).GetInfo();
    }
    if (info == nullptr)
      continue;
    std::unique_ptr<CMIDIAutomSetupCommand> command(new CMIDIAutomSetupCommand(
        mSkinWidget, settings.GetItem(i), *mMIDIMessageProxy, *info, mSkinWidget.GetSkinUI(),
        output ? mConnections.GetMIDIOutputUseDefault() : mConnections.GetMIDIInputUseDefault(), output,
        &mRefreshCommand, output ? &mShowOutputMIDISettingsCommand : &mShowInputMIDISettingsCommand));
    // Its menu pops up only on the user's click, key or menu choice, never from a skin's timer.
    DataModel::Objects::CAction* const action = new DataModel::Objects::CAction(
        new CUserInput(std::move(command), &CMIDIAutomSetupCommand::Execute, CUserInput::kUserOnly, name, report,
                       &mSkinLoads),
        1);
    // ClearSkinActions looks the action up by this name, so it must equal the one published.
    action->GetActionInfo().SetName(name);
    mSkinActions.push_back(action);
    actions.emplace_back(name, action);
  }
}

void CAudioPluginSkinGUI::PublishEditorObjects(AppEngine::ISkinModel& model,
                                               AppEngine::ISkinModelExposure const* exposure)
{
  bool const presets = mConnections.GetPresetsManager() != nullptr;
  bool const history = mUndoAction != nullptr && mRedoAction != nullptr;
  // The skin's names differ from the menu's: SavePreset is bound to the save as action, while
  // SaveCurrentPreset writes to the current file. The pointers are copied when this runs, so the
  // menu actions must exist by then.
  struct SNamed
  {
    char const* mName;
    bool mCondition;
    DataModel::Objects::CAction* mAction;
  } const named[] = {
      {"OpenMenu", true, mMenuActions[kMainMenuAction]},
      {"OpenPresetsMenu", true, mMenuActions[kPresetsAction]},
      {"DisplayAbout", true, mMenuActions[kAboutAction]},
      {"OpenManual", true, mMenuActions[kUserManualAction]},
      {"OpenWebsite", true, mMenuActions[kCheckForUpdatesAction]},
      {"Undo", history, mUndoAction},
      {"Redo", history, mRedoAction},
      {"LoadPreset", presets, mMenuActions[kLoadPresetAction]},
      {"SavePreset", presets, mMenuActions[kSavePresetAsAction]},
      {"SaveCurrentPreset", presets, mMenuActions[kSavePresetAction]},
      {"SaveAsDefaultPreset", presets, mMenuActions[kSaveAsUserDefaultAction]},
      {"NextPreset", presets, mMenuActions[kNextPresetAction]},
      {"PreviousPreset", presets, mMenuActions[kPreviousPresetAction]},
      {"ResetPresetMIDISettings", true, mMenuActions[kResetPresetMIDISettingsAction]},
  };
  std::vector<std::pair<std::string, DataModel::Objects::CAction*>> actions;
  for (SNamed const& entry : named)
    if (entry.mCondition && exposure != nullptr && exposure->HasName(entry.mName))
      actions.emplace_back(entry.mName, entry.mAction);

  // The preset's name and modified state sit under this test too, so without a MIDI controller or
  // proxy a skin gets neither.
  if (mConnections.GetMIDIController() != nullptr && mMIDIMessageProxy != nullptr)
  {
    AddControlSetupActions(exposure, false, actions);
    AddControlSetupActions(exposure, true, actions);
    if (exposure != nullptr && exposure->HasName("current_preset.name"))
    {
      CPresetNameWrapper* const wrapper =
          new CPresetNameWrapper(this, &CAudioPluginSkinGUI::GetPresetNameText, &mPresetNameChangedEvent);
      DataModel::Objects::CStringInfo info;
      info.SetName("Preset Name");
      info.SetDefaultValue("No Name");
      wrapper->GetInfoObject().CopyFrom(static_cast<DataModel::Objects::IConstStringInfo const&>(info));
      // No member here keeps the wrapper, which goes in with a last argument of 1; the actions at
      // the end go in with 0.
      model.AddConstStringWrapper("current_preset.name", wrapper, exposure, 1);
    }
    if (exposure != nullptr && exposure->HasName("current_preset.modified"))
    {
      CPresetModifiedWrapper* const wrapper = new CPresetModifiedWrapper(
          this, &CAudioPluginSkinGUI::IsPresetModified, &mPresetModifiedChangedEvent);
      DataModel::Objects::CParamInfo info;
      info.SetName("Preset Modified");
      info.SetType(DataModel::Objects::kParamTypeBoolean);
      // Both bounds 0, as skins have always been given.
      info.SetMin(0.0);
      info.SetMax(0.0);
      info.SetDefault(0.0);
      wrapper->GetInfoObject().CopyFrom(info);
      model.AddConstParamWrapper("current_preset.modified", wrapper, exposure, 1);
    }
  }
  for (auto const& entry : actions)
    model.AddAction(entry.first.c_str(), entry.second, exposure, 0);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
