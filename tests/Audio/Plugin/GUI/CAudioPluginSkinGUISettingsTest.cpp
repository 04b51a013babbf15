// The editor's settings dialogs, headless: what Ok writes back (MIDI CC settings, use-global values, the
// skin, the modified flag, the undo step), what Cancel keeps, the remembered tab, and the copy between MIDI
// CC setting collections.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Audio/Plugin/GUI/SkinGUIMenusTestSupport.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"
#include "Corvel/GUI/OSX/CWindowBase.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CAudioPluginSkinGUISettingsTestUnit {
namespace {

using namespace Corvel;
using namespace SkinGUIMenusTestSupport;
using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::CPluginSettingsDialog;
namespace CF = Platform::CoreFoundation;

// What the user does in the next settings dialog; records its title and shown tab.
struct SUser
{
  // Runs after the title and tab are recorded and before a button is pressed. Left empty, the
  // dialog is answered as it came up.
  std::function<void(CPluginSettingsDialog&)> mAct;
  // False presses Cancel, so a test that expects something to be written back has to set it.
  bool mOk = false;
  std::string mTitle;
  // Starts outside the tab numbers the tests compare with (0 to 2), so a dialog that did not run
  // cannot satisfy a tab check.
  int mTab = -2;
  int mRuns = 0;
};

// Clicks through the native control with performClick:, so the dialog closes by way of its
// button's own action and not by a direct call to its Ok or Cancel code.
void PressButton(GUI::IWidget& button)
{
  ObjCSend<void, id>(static_cast<id>(button.GetNativeHandle()), "performClick:", nullptr);
}

// Modal script that plays one SUser against the dialog just shown. The context is the pointer
// queued by Expect, so that SUser must live until the dialog has run. The button press comes last
// because it ends the dialog.
void RunUser(id window, void* context)
{
  SUser* const user = static_cast<SUser*>(context);
  CPluginSettingsDialog* const dialog = dynamic_cast<CPluginSettingsDialog*>(GUI::CWindowBase::FromWindow(window));
  ASSERT_NE(nullptr, dialog);
  ++user->mRuns;
  user->mTitle = dialog->GetTitle();
  // Read before mAct, which may select another tab; this is the tab the dialog opened on.
  user->mTab = dialog->GetTabWidget().GetSelectedTab();
  if (user->mAct)
    user->mAct(*dialog);
  // The cast gives both branches of the conditional the common type IWidget.
  PressButton(user->mOk ? static_cast<GUI::IWidget&>(dialog->GetOkButton()) : dialog->GetCancelButton());
}

// Holds an editor whose connections point at fakes in the same fixture. Tests call Connect
// themselves, so they can first change mConnections or the skin choice, and may call it again
// after a change.
class EditorSettings : public ::testing::Test
{
protected:
  EditorSettings()
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    // The global and the factory default skin are the same loadable file, so opening the editor
    // brings no message box that would use up a queued script.
    mSettings.mSkinFile = DataFile("small.xml");
    mSettings.mDefaultSkinFile = DataFile("small.xml");
    mConnections.defaultSettings = &mSettings;
    mConnections.historyManager = &mHistory;
    mConnections.midiController = &mMIDI;
    mConnections.midiInputUseDefault = &mUseGlobalInput;
    mConnections.midiOutputUseDefault = &mUseGlobalOutput;
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(false);
  }
  ~EditorSettings() override
  {
    // The editor goes first, while the window it was opened in and the objects it is connected to
    // still exist.
    mEditor.reset();
    objc_release(mWindow);
    // A script left in the queue means a dialog announced with Expect was not shown. The queue is
    // cleared afterwards so the leftover cannot answer a dialog of the next test.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected dialog did not come";
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
  }
  void Connect()
  {
    mEditor->SetConnections(&mConnections);
    ASSERT_TRUE(mEditor->Open(ObjCSend<id>(mWindow, "contentView")));
    // Zeroed after Open, so mPushes counts just the undo steps recorded from here on.
    mHistory.mPushes = 0;
  }
  void Expect(SUser& user) { Platform::AppKit::PushModalScript(&RunUser, &user); }

  id mWindow = nullptr;
  // The same counts as mMIDI below, so the global and the preset's collections match item for
  // item.
  CFakeSettings mSettings{3, 2};
  CFakeHistory mHistory;
  Audio::Plugin::CMIDIController mMIDI{3, 2};
  Audio::Plugin::CMTBoolValue mUseGlobalInput{false};
  Audio::Plugin::CMTBoolValue mUseGlobalOutput{false};
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
};

// Copies 3 items into 5 and checks eight fields of each copied item. Items 3 and 4 must stay as
// they were.
TEST_F(EditorSettings, CopyTakesTheShorterCountAndEveryField)
{
  CAudioPluginSkinGUI::CMIDICCSettingCollection three;
  CAudioPluginSkinGUI::CMIDICCSettingCollection five;
  three.SetSize(3, true);
  five.SetSize(5, true);
  for (int i = 0; i < 3; ++i)
  {
    Audio::Plugin::IMIDICCSetting& s = three.GetItem(i);
    s.SetType(Audio::Plugin::kMIDICCTypeNote);
    // Channel (1, 2, 3) and number (10, 11, 12) differ by item, so a copy into the wrong position
    // would show.
    s.SetChannel(i + 1);
    s.SetNumber(10 + i);
    s.SetMidiEnabled(true);
    s.SetAutomationEnabled(true);
    s.SetCurve(2);
    // 0.25 and 0.75 are exact in binary, so EXPECT_EQ can compare them without a tolerance.
    s.SetMin(0.25);
    s.SetMax(0.75);
  }
  five.GetItem(4).SetNumber(99);
  CAudioPluginSkinGUI::CopyMIDICCSettings(three, five);
  for (int i = 0; i < 3; ++i)
  {
    Audio::Plugin::IMIDICCSetting const& s = five.GetItem(i);
    EXPECT_EQ(Audio::Plugin::kMIDICCTypeNote, s.GetType()) << i;
    EXPECT_EQ(i + 1, s.GetChannel()) << i;
    EXPECT_EQ(10 + i, s.GetNumber()) << i;
    EXPECT_TRUE(s.IsMidiEnabled()) << i;
    EXPECT_TRUE(s.IsAutomationEnabled()) << i;
    EXPECT_EQ(2, s.GetCurve()) << i;
    EXPECT_EQ(0.25, s.GetMin()) << i;
    EXPECT_EQ(0.75, s.GetMax()) << i;
  }
  EXPECT_EQ(0, five.GetItem(3).GetChannel()) << "beyond the shorter collection: untouched";
  EXPECT_EQ(99, five.GetItem(4).GetNumber());

  // Unlike the copy above, this takes over the count too: five shrinks from 5 items to 3, and its
  // item 2 has number 10 + 2 = 12.
  CAudioPluginSkinGUI::SetFromMIDICCSettings(five, three);
  EXPECT_EQ(3, five.GetCount());
  EXPECT_EQ(12, five.GetItem(2).GetNumber());
}

// Input and output are decided separately. With the input flag on, Ok replaces the preset's 7 with
// the global 42; with the output flag off, the preset's 8 stays.
TEST_F(EditorSettings, OkWithUseGlobalInputInstallsTheGlobalInputSettings)
{
  Connect();
  mSettings.mInput.GetItem(1).SetNumber(42);
  mMIDI.GetInputMIDISettings().GetItem(1).SetNumber(7);
  mMIDI.GetOutputMIDISettings().GetItem(0).SetNumber(8);
  mUseGlobalInput.SetValue(true);
  SUser user;
  user.mOk = true;
  Expect(user);
  mEditor->OpenPresetSettings();
  EXPECT_EQ(1, user.mRuns);
  EXPECT_EQ("Current Preset Settings", user.mTitle) << "without product information";
  EXPECT_EQ(42, mMIDI.GetInputMIDISettings().GetItem(1).GetNumber());
  EXPECT_EQ(8, mMIDI.GetOutputMIDISettings().GetItem(0).GetNumber()) << "the preset's own output settings";
  EXPECT_TRUE(mUseGlobalInput.GetValue());
  EXPECT_FALSE(mUseGlobalOutput.GetValue());
}

// The user changes nothing here, since mAct is empty. The modified flag, the one history push and
// the one edit event therefore come from Ok itself.
TEST_F(EditorSettings, OkAlwaysMarksThePresetModifiedAndRecordsAnUndoStep)
{
  Connect();
  SCount edits;
  mEditor->GetEditEvent().AddListener(&edits);
  ASSERT_FALSE(mEditor->IsPresetModified());
  SUser user;
  user.mOk = true;
  Expect(user);
  mEditor->OpenPresetSettings();
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_EQ(1, mHistory.mPushes);
  EXPECT_EQ(1, edits.mRuns);
  // The listener is a local and the editor outlives it, so it has to come off the event before the
  // test returns.
  Core::ICommand* listener = &edits;
  mEditor->GetEditEvent().RemoveListener(listener, false);
}

TEST_F(EditorSettings, CancelKeepsEverythingButTheTab)
{
  Connect();
  mSettings.mInput.GetItem(0).SetNumber(42);
  mMIDI.GetInputMIDISettings().GetItem(0).SetNumber(7);
  // With this flag on, Ok would install the global 42 over the preset's 7, so the 7 found
  // afterwards shows that Cancel wrote nothing.
  mUseGlobalInput.SetValue(true);
  SUser user;
  user.mAct = [](CPluginSettingsDialog& d) { d.GetTabWidget().SelectTab(2); };
  Expect(user);
  mEditor->OpenPresetSettings();
  EXPECT_EQ(7, mMIDI.GetInputMIDISettings().GetItem(0).GetNumber());
  EXPECT_FALSE(mEditor->IsPresetModified());
  EXPECT_EQ(0, mHistory.mPushes);
  // Selects no tab itself, so the tab it records is the one the editor restored.
  SUser again;
  Expect(again);
  mEditor->OpenPresetSettings();
  EXPECT_EQ(2, again.mTab) << "reopens on the tab shown last";
}

// The preset dialog is left on tab 1, then asked for tab 2; the global dialog still opens on 0. At
// the end the preset dialog, asked for no tab, comes back on 2.
TEST_F(EditorSettings, TheAskedTabWinsAndEachDialogRemembersItsOwn)
{
  Connect();
  SUser first;
  first.mAct = [](CPluginSettingsDialog& d) { d.GetTabWidget().SelectTab(1); };
  Expect(first);
  mEditor->OpenPresetSettings();
  SUser output;
  Expect(output);
  mEditor->ShowPresetSettings(2);
  EXPECT_EQ(2, output.mTab) << "\"Control Output\" whatever was shown last";
  SUser global;
  Expect(global);
  mEditor->ShowGlobalSettings();
  EXPECT_EQ(0, global.mTab) << "the global dialog keeps its own tab";
  EXPECT_EQ("Global Settings", global.mTitle);

  Audio::DSP::CFilterProductInfo product;
  product.SetName("Tolvane Mixer");
  mConnections.productInfo = &product;
  // Hands over the connections with the product set. The editor is already open, so this Open just
  // re-parents its views and the remembered tabs survive for the last check.
  Connect();
  SUser titled;
  Expect(titled);
  mEditor->ShowGlobalSettings();
  EXPECT_EQ("Tolvane Mixer Global Settings", titled.mTitle);
  SUser titledPreset;
  Expect(titledPreset);
  // -1 asks for no particular tab and leaves the choice to the remembered one.
  mEditor->ShowPresetSettings(-1);
  EXPECT_EQ("Tolvane Mixer Current Preset Settings", titledPreset.mTitle);
  // The product is a local that is destroyed before the fixture's editor, so the editor is
  // disconnected while the product still exists.
  mEditor->SetConnections(nullptr);
  EXPECT_EQ(2, titledPreset.mTab) << "the tab shown last";
}

TEST_F(EditorSettings, OkWithoutGlobalSettingsKeepsTheLocalSettings)
{
  mConnections.defaultSettings = nullptr;
  // Without a settings object there is no global skin path to take, so the preset names its own
  // skin and Open can load that.
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile(DataFile("small.xml").c_str());
  Connect();
  mMIDI.GetInputMIDISettings().GetItem(2).SetNumber(9);
  mUseGlobalInput.SetValue(true);
  SUser user;
  user.mOk = true;
  Expect(user);
  mEditor->OpenPresetSettings();
  // The use-global flag is on but there is nothing to copy from, so the 9 stays. Ok still marks
  // the preset modified.
  EXPECT_EQ(9, mMIDI.GetInputMIDISettings().GetItem(2).GetNumber());
  EXPECT_TRUE(mEditor->IsPresetModified());
  mEditor->ShowGlobalSettings();  // no global settings: no dialog
}

TEST_F(EditorSettings, WithoutAMIDIControllerThereIsNoPresetDialog)
{
  mConnections.midiController = nullptr;
  Connect();
  // No user is queued, because no dialog may come up.
  mEditor->OpenPresetSettings();
  EXPECT_FALSE(mEditor->IsPresetModified());
}

// Both cases save large.xml as the global skin, once. With the global skin in use the editor grows
// from 120 to 300, is marked modified and records one undo step; with its own skin it stays at
// 120, unmodified.
TEST_F(EditorSettings, AGlobalSkinChangeReloadsOnlyAPresetUsingTheGlobalSkin)
{
  struct SCase
  {
    char const* mName;
    bool mUseGlobal;
    int mWidth;
  } const cases[] = {{"uses the global skin", true, 300}, {"has its own skin", false, 120}};
  for (SCase const& c : cases)
  {
    // The case before has saved large.xml here, so the path is put back. The new editor starts
    // with a clear modified flag.
    mSettings.mSkinFile = DataFile("small.xml");
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(false);
    mEditor->SetUseGlobalSkin(c.mUseGlobal);
    Connect();
    if (!c.mUseGlobal)
      mEditor->SetSkinFile(DataFile("small.xml").c_str());
    ASSERT_EQ(120, mEditor->GetSize().GetWidth()) << c.mName;
    std::string const large = DataFile("large.xml");
    SUser user;
    user.mOk = true;
    user.mAct = [&large](CPluginSettingsDialog& d) {
      // Queued before OnBrowse, whose file dialog takes this answer.
      Platform::AppKit::PushFilePanelAnswer(large.c_str());
      d.GetGeneralPage().OnBrowse();
    };
    Expect(user);
    // mSettings is shared by both cases and its count keeps growing, so the check is on the
    // difference.
    int const saves = mSettings.mSaves;
    mEditor->ShowGlobalSettings();
    EXPECT_EQ(large, mSettings.mSkinFile) << c.mName;
    EXPECT_EQ(saves + 1, mSettings.mSaves) << c.mName;
    EXPECT_EQ(c.mWidth, mEditor->GetSize().GetWidth()) << c.mName;
    EXPECT_EQ(c.mUseGlobal, mEditor->IsPresetModified()) << c.mName;
    EXPECT_EQ(c.mUseGlobal ? 1 : 0, mHistory.mPushes) << c.mName;
  }
}

} // namespace
} // namespace CAudioPluginSkinGUISettingsTestUnit
