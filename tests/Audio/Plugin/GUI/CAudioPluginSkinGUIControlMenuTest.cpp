// The per-control MIDI and automation menu of the editor, headless: each choice's effect on the control's
// MIDI CC setting and the preset's use-global value, the learner, the setup window created once, and one
// undo state per choice that changes the setting.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Audio/Plugin/GUI/SkinGUIMenusTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUIControlMenu.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CAudioPluginSkinGUIControlMenuTestUnit {
namespace {

using namespace Corvel;
using namespace SkinGUIMenusTestSupport;
using Audio::Plugin::CAudioPluginSkinGUI;
// Runs the setup command behind a skin control's menu, with a queued answer in place of a user.
// The fixture opens an editor on small.xml in a headless window, and Make builds the command over
// the fixture's setting, MIDI message and use-global value. Choose then queues one answer,
// executes the command and returns the rows the menu showed. A test therefore reads the state
// before a choice from those rows and the state after it from the setting, while the fake history
// counts undo states.
typedef CAudioPluginSkinGUI::CMIDIAutomSetupCommand CSetupCommand;
namespace CF = Platform::CoreFoundation;

// What the editor's refresh command does: the skin widget's deferred refresh and pending change.
class CRefresh : public Core::ICommand
{
public:
  // Keeps a reference to a widget that belongs to mEditor, so this command must not run once the
  // editor is gone.
  explicit CRefresh(AppEngine::CGUISkinWidget& widget) : mWidget(widget) {}
  void Execute() override
  {
    mWidget.mDeferredRefreshCommand.Execute();
    mWidget.mPendingChangeCommand.Execute();
  }

private:
  AppEngine::CGUISkinWidget& mWidget;
};

class ControlMenu : public ::testing::Test
{
protected:
  ControlMenu()
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    // With the manual clock, time moves only when a test advances it, so no timer fires in the
    // middle of a check.
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mSettings.mSkinFile = DataFile("small.xml");
    mConnections.defaultSettings = &mSettings;
    mConnections.historyManager = &mHistory;
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(false);
    mEditor->SetConnections(&mConnections);
    // A fatal assertion cannot be used in a constructor, so a failed open is only recorded and the
    // test body still runs.
    EXPECT_TRUE(mEditor->Open(ObjCSend<id>(mWindow, "contentView")));
    mInfo.SetName("B1 Gain");
    mRefresh.reset(new CRefresh(mEditor->GetSkinWidget()));
  }
  ~ControlMenu() override
  {
    // The command was built on the editor's widget and skin UI, so it goes before the editor; the
    // window follows last because the editor's view sits in its content view.
    mCommand.reset();
    mEditor.reset();
    objc_release(mWindow);
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
  }

  void Make(bool output, bool withUseGlobal = true)
  {
    // The new command is constructed before reset destroys the old one, so for a moment both are
    // attached to the same setting.
    mCommand.reset(new CSetupCommand(mEditor->GetSkinWidget(), mSetting, mMessage, mInfo,
                                     mEditor->GetSkinWidget().GetSkinUI(), withUseGlobal ? &mUseGlobal : nullptr,
                                     output, mRefresh.get(), &mAllControls));
  }
  // Runs the command, choosing item (-1: dismiss); answers what the menu showed.
  std::vector<Platform::AppKit::SMenuItemInfo> Choose(int item)
  {
    SMenuAnswer answer;
    if (item >= 0)
      answer.mPath = {item};
    // The queued script fills in the local answer, so the menu has to appear inside Execute,
    // before this function returns. An answer whose mPath stays empty dismisses the menu.
    PushMenuAnswer(answer);
    // Zeroing the count here makes mPushes the number of undo states of this one choice, not a
    // running total.
    mHistory.mPushes = 0;
    mCommand->Execute();
    EXPECT_EQ(1, answer.mAnswered);
    return answer.mShown;
  }

  id mWindow = nullptr;
  CFakeSettings mSettings;
  CFakeHistory mHistory;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
  Audio::Plugin::CMIDICCSetting mSetting;
  Audio::Plugin::CMIDICCMessage mMessage;
  DataModel::Objects::CParamInfo mInfo;
  // Starts true so that a choice that gives the preset its own MIDI settings shows as a change to
  // false.
  Audio::Plugin::CMTBoolValue mUseGlobal{true};
  SCount mAllControls;
  std::unique_ptr<CRefresh> mRefresh;
  std::unique_ptr<CSetupCommand> mCommand;
};

TEST_F(ControlMenu, AutomationIsDisabledForInputsAndTogglesOutputs)
{
  Make(false);
  std::vector<Platform::AppKit::SMenuItemInfo> shown = Choose(CSetupCommand::kAutomationItem);
  ASSERT_EQ(5u, shown.size());
  char const* const titles[] = {"MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings...",
                                "All Controls Settings..."};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(titles[i], shown[i].mTitle);
  EXPECT_FALSE(shown[CSetupCommand::kAutomationItem].mEnabled);
  EXPECT_FALSE(mSetting.IsAutomationEnabled()) << "a disabled item is not chosen";
  EXPECT_TRUE(mUseGlobal.GetValue());
  EXPECT_EQ(0, mHistory.mPushes) << "nothing changed, no undo state";

  Make(true);
  // The first pass turns automation on and the second turns it off, so the mark, drawn before the
  // choice takes effect, is the opposite of the expected result in both.
  for (bool expected : {true, false})
  {
    shown = Choose(CSetupCommand::kAutomationItem);
    EXPECT_TRUE(shown[CSetupCommand::kAutomationItem].mEnabled);
    EXPECT_EQ(!expected, shown[CSetupCommand::kAutomationItem].mChecked) << "the mark shows the state before";
    EXPECT_EQ(expected, mSetting.IsAutomationEnabled());
    EXPECT_EQ(1, mHistory.mPushes) << "one gesture, one undo state";
  }
  EXPECT_FALSE(mUseGlobal.GetValue()) << "the preset now has its own MIDI settings";
}

TEST_F(ControlMenu, LearnTwiceCancelsAndMIDIStaysOn)
{
  Make(false);
  std::vector<Platform::AppKit::SMenuItemInfo> shown = Choose(CSetupCommand::kLearnItem);
  EXPECT_FALSE(shown[CSetupCommand::kLearnItem].mChecked);
  ASSERT_NE(nullptr, mCommand->GetLearner());
  EXPECT_TRUE(mCommand->GetLearner()->IsEnabled());
  EXPECT_TRUE(mSetting.IsMidiEnabled());
  EXPECT_FALSE(mUseGlobal.GetValue()) << "learning clears the use-global value";
  EXPECT_EQ(1, mHistory.mPushes);

  // While the learner is active, the number and channel set on the message are carried over into
  // the control's setting.
  mMessage.SetControllerNumber(74);
  mMessage.SetChannel(3);
  EXPECT_EQ(74, mSetting.GetNumber());
  EXPECT_EQ(3, mSetting.GetChannel());

  // Choosing Learn again removes the learner but leaves MIDI on with controller 74; the later 20
  // proves that messages no longer reach the setting.
  shown = Choose(CSetupCommand::kLearnItem);
  EXPECT_TRUE(shown[CSetupCommand::kLearnItem].mChecked) << "marked while learning";
  EXPECT_EQ(nullptr, mCommand->GetLearner());
  EXPECT_TRUE(mSetting.IsMidiEnabled());
  mMessage.SetControllerNumber(20);
  EXPECT_EQ(74, mSetting.GetNumber()) << "no longer learning";
}

TEST_F(ControlMenu, UnlearnEndsLearningAndTurnsMIDIOff)
{
  Make(false);
  Choose(CSetupCommand::kLearnItem);
  ASSERT_NE(nullptr, mCommand->GetLearner());
  Choose(CSetupCommand::kUnlearnItem);
  EXPECT_EQ(nullptr, mCommand->GetLearner());
  EXPECT_FALSE(mSetting.IsMidiEnabled());
  // Learning recorded its own undo state, but Choose zeroed the count since, so this one belongs
  // to Unlearn.
  EXPECT_EQ(1, mHistory.mPushes);
}

TEST_F(ControlMenu, WithoutAUseGlobalValueTheChoicesStillWork)
{
  Make(true, false);
  Choose(CSetupCommand::kAutomationItem);
  EXPECT_TRUE(mSetting.IsAutomationEnabled());
  Choose(-1);
  EXPECT_EQ(0, mHistory.mPushes) << "dismissed: nothing recorded";
}

TEST_F(ControlMenu, ControlSettingsTwiceShowsOneWindow)
{
  Make(true);
  Choose(CSetupCommand::kControlSettingsItem);
  Audio::Plugin::CGUIControlSetupDialog* const dialog = mCommand->GetSetupDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->IsCreated());
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_TRUE(dialog->IsOutput());
  void* const native = dialog->GetNativeHandle();
  Choose(CSetupCommand::kControlSettingsItem);
  // The command keeps one dialog object for its lifetime here, and only the native window behind
  // it can come and go.
  EXPECT_EQ(dialog, mCommand->GetSetupDialog());
  EXPECT_EQ(native, dialog->GetNativeHandle()) << "the same window again";
  // Closed by the user, it is created again on the next choice.
  dialog->Destroy();
  Choose(CSetupCommand::kControlSettingsItem);
  EXPECT_EQ(dialog, mCommand->GetSetupDialog());
  EXPECT_TRUE(dialog->IsCreated());
}

TEST_F(ControlMenu, AllControlsSettingsRunsTheEditorCommand)
{
  Make(false);
  Choose(CSetupCommand::kAllControlsSettingsItem);
  EXPECT_EQ(1, mAllControls.mRuns);
}

TEST_F(ControlMenu, TheRefreshCommandFollowsTheSettingUntilDestroyed)
{
  // This counter is local to the test, so the command that holds its address has to be destroyed
  // before the test ends.
  SCount refresh;
  mCommand.reset(new CSetupCommand(mEditor->GetSkinWidget(), mSetting, mMessage, mInfo,
                                   mEditor->GetSkinWidget().GetSkinUI(), &mUseGlobal, true, &refresh, &mAllControls));
  mSetting.SetChannel(4);
  mUseGlobal.SetValue(false);
  // One run for the setting's new channel and one for the use-global value.
  EXPECT_EQ(2, refresh.mRuns);
  mCommand.reset();
  // Both values change again after the command is gone; a listener left behind would raise the
  // count or call into a destroyed object.
  mSetting.SetChannel(5);
  mUseGlobal.SetValue(true);
  EXPECT_EQ(2, refresh.mRuns);
}

} // namespace
} // namespace CAudioPluginSkinGUIControlMenuTestUnit
