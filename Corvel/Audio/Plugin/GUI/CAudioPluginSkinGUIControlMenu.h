#pragma once
// CAudioPluginSkinGUI::CMIDIAutomSetupCommand: the MIDI and automation menu of one input or output control,
// published to skins as "Show_dsp.input<N>_ControlSetup" / "Show_dsp.output<N>_ControlSetup". Running it pops
// up "MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings..." and "All Controls Settings..."
// over the parent widget; the chosen change is one edit gesture of the skin (BeginCapture / EndCapture), so
// the skin widget records one undo state when something changed.
//
// The command adds the refresh command as a listener to the setting's change event and to the use-global
// value's change event, and removes both when destroyed. It owns its learner and its setup window; the
// other arguments must outlive it. GUI thread only.

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/CMIDILearner.h"
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginSkinGUI::CMIDIAutomSetupCommand : public Core::ICommand
{
public:
  // The menu's items, in order.
  enum EItem {
    kLearnItem,
    kUnlearnItem,
    kAutomationItem,
    kControlSettingsItem,
    kAllControlsSettingsItem
  };

  CMIDIAutomSetupCommand(AppEngine::CGUISkinWidget& parent, IMIDICCSetting& setting,
                         IConstMIDICCMessage const& message, DataModel::Objects::IConstParamInfo const& paramInfo,
                         Core::ICapture& capture, CMTBoolValue* useGlobal, bool isOutput,
                         Core::ICommand* refreshCommand, Core::ICommand* allControlsCommand);
  ~CMIDIAutomSetupCommand() override;
  CMIDIAutomSetupCommand(CMIDIAutomSetupCommand const&) = delete;
  CMIDIAutomSetupCommand& operator=(CMIDIAutomSetupCommand const&) = delete;

  void Execute() override;
  // The setup window's change listener: the preset now uses its own MIDI settings.
  void OnSetupChanged();

  // Null while not learning, respectively before "Control Settings..." was first chosen.
  CMIDILearner* GetLearner() const { return mLearner; }
  CGUIControlSetupDialog* GetSetupDialog() const { return mSetupDialog; }

private:
  void ChooseItem(int item);
  void ClearUseGlobal();

  AppEngine::CGUISkinWidget& mParent;
  IMIDICCSetting& mSetting;
  IConstMIDICCMessage const& mMessage;
  DataModel::Objects::IConstParamInfo const& mParamInfo;
  Core::ICapture& mCapture;
  CMTBoolValue* mUseGlobal;
  bool mIsOutput;
  CMIDILearner* mLearner;                // owned
  CGUIControlSetupDialog* mSetupDialog;  // owned
  Core::ICommand* mRefreshCommand;
  Core::ICommand* mAllControlsCommand;
  Core::TCommand<CMIDIAutomSetupCommand> mSetupChangedCommand;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
