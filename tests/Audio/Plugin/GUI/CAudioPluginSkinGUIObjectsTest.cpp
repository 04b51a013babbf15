// The editor's actions and objects published to skins: named actions and their conditions, the per-control
// setup actions made only for the names a skin refers to, and the current preset's name and modified state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Audio/Plugin/GUI/Objects/PluginObjectsTestSupport.h"
#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUIObjectsTestUnit {
namespace {

using namespace Corvel;
using Audio::Plugin::CAudioPluginSkinGUI;
using namespace SkinGUITestFakes;
namespace CF = Platform::CoreFoundation;

// Checks which actions and objects the editor publishes to a skin, and what they do when a click,
// a skin's timer or a preset change sets them off. The actions listed here are expected only when
// a presets manager is connected. The fixture writes a small skin that names the objects under
// test, opens the editor on it and looks them up by name in the skin's model. Pump moves the
// manual clock and the run loop, so timers and posted work run only then. A CUserGestureScope
// stands for the user's click, and queued scripts answer the modal windows.
char const* const kPresetActions[] = {"LoadPreset",          "SavePreset",  "SaveCurrentPreset",
                                      "SaveAsDefaultPreset", "NextPreset",  "PreviousPreset"};

class PublishedObjects : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    // Forgets the last file panel of an earlier test; otherwise a check that no dialog came could
    // find that one.
    Platform::AppKit::ResetFilePanelInfo();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    // A copy, so changes to mConnections in a test leave the plug-in side's own connections as
    // they were.
    mConnections = mPlugin.mConnections;
    mSettings.mInputBase = 20;
    mSettings.mOutputBase = 40;
    mConnections.defaultSettings = &mSettings;
    mConnections.presetsManager = &mPresets;
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(false);
  }
  void TearDown() override
  {
    // The editor goes while the window, the plug-in side and the fakes it is connected to still
    // exist.
    mEditor.reset();
    objc_release(mWindow);
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected box or dialog did not come";
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }

  // Connects and opens a skin that refers to names (and to nothing else).
  void OpenSkinNaming(std::vector<std::string> const& names)
  {
    std::string ids;
    // Joins the names with semicolons and none at the ends, so A and B give A;B.
    for (std::string const& name : names)
      ids += (ids.empty() ? "" : ";") + name;
    mSettings.mSkinFile = PathOf("names.xml");
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before Open reads it.
    std::ofstream(mSettings.mSkinFile) << "<SKIN width='100' height='60'><MODEL><EXPOSED_OBJECTS object_ids='" << ids
                                       << "'/></MODEL></SKIN>";
    mEditor->SetConnections(&mConnections);
    ASSERT_TRUE(mEditor->Open(Content()));
    // Checked apart from Open's result, so that a skin that did not load cannot pass for one that
    // publishes nothing.
    ASSERT_TRUE(mEditor->GetSkinWidget().IsLoaded());
  }
  id Content() { return ObjCSend<id>(mWindow, "contentView"); }
  void Pump(double seconds, int steps = 1)
  {
    for (int i = 0; i < steps; ++i)
    {
      // Splits the time evenly: a second in ten steps gives ten passes 0.1 s apart. A single long
      // step would give a timer only one pass in which to fire.
      CF::AdvanceManualClock(seconds / steps);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    }
  }
  // Asks the widget for the model on each call, so a lookup after a reload goes to the skin that
  // is loaded then.
  AppEngine::ISkinModel& Model() { return mEditor->GetSkinWidget().GetSkinUI().GetModel(); }
  template <class T>
  T* Find(char const* name)
  {
    // Gives null when the skin's model has no such object, which is how the tests check that a
    // name is not published.
    return AppEngine::FindModelObject<T>(Model().GetObjects(), name, false);
  }
  DataModel::Objects::IConstAction* Action(char const* name) { return Find<DataModel::Objects::IConstAction>(name); }

  id mWindow = nullptr;
  // The tests use inputs 0 to 2 and outputs 0 and 1 of this plug-in side.
  PluginObjectsTest::CPluginSide mPlugin{3, 2};
  CFakeSettings mSettings;
  CFakePresetsManager mPresets;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
};

TEST_F(PublishedObjects, SavePresetIsSaveAsAndSaveCurrentPresetThePlainSave)
{
  std::string const user = PathOf("Lead.preset");
  mPresets.Select("Lead", user);
  OpenSkinNaming({"SavePreset", "SaveCurrentPreset"});
  ASSERT_NE(nullptr, Action("SaveCurrentPreset"));
  ASSERT_NE(nullptr, Action("SavePreset"));

  // From a skin's timer (no user's input) neither saves.
  Action("SaveCurrentPreset")->Execute();
  Action("SavePreset")->Execute();
  Platform::AppKit::SFilePanelInfo info;
  EXPECT_FALSE(Platform::AppKit::GetLastFilePanelInfo(info)) << "no dialog from a timer";
  EXPECT_TRUE(mPresets.mCalls.empty()) << "nothing saved from a timer";

  // Stays open to the end of the test, so both saves below belong to one click. The plain save
  // opens no dialog, which leaves the gesture's one opener for the save panel.
  System::CUserGestureScope click;
  Action("SaveCurrentPreset")->Execute();
  EXPECT_FALSE(Platform::AppKit::GetLastFilePanelInfo(info)) << "no dialog for the plain save";
  ASSERT_EQ(1u, mPresets.mCalls.size());
  EXPECT_EQ("save " + user, mPresets.mCalls[0]);

  std::string const other = PathOf("Other.preset");
  Platform::AppKit::PushFilePanelAnswer(other.c_str());
  Action("SavePreset")->Execute();
  ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
  // False tells a save panel from an open panel.
  EXPECT_FALSE(info.mOpen);
  EXPECT_EQ("Save Preset As", info.mTitle);
  ASSERT_EQ(2u, mPresets.mCalls.size());
  EXPECT_EQ("save " + other, mPresets.mCalls[1]);
}

// A skin's timer running the editor's commands that only the user may run: each refusal is one line of the
// skin's report, all of them in the one box after each load, and nothing goes to standard error; an opener
// refused in a user's gesture (its one opener taken) is a line in a box of that gesture's own.
TEST_F(PublishedObjects, CommandsRefusedFromATimerAreLinesOfTheSkinsReport)
{
  char const* const commands[] = {"SavePreset", "SaveCurrentPreset", "OpenManual", "OpenWebsite"};
  std::string skin = "<SKIN width='100' height='60'><MODEL><EXPOSED_OBJECTS object_ids='";
  // Each name is followed by a semicolon, so unlike the list from OpenSkinNaming this one ends
  // with an empty entry.
  for (char const* name : commands)
    skin += std::string(name) + ";";
  skin += "'/></MODEL><TIMER id='t' refresh_time_ms='100'/>";
  // Ties every command to the same timer event, so each tick tries to run all four outside any
  // gesture.
  for (char const* name : commands)
    skin += std::string("<ACTION_TRIGGER action_id='") + name + "' event_id='t.elapsed'/>";
  mSettings.mSkinFile = PathOf("timer.xml");
  std::ofstream(mSettings.mSkinFile) << skin << "</SKIN>";
  mPresets.Select("Lead", PathOf("Lead.preset"));
  mEditor->GetSkinWidget().SetShowLoadReport(true);
  mEditor->SetConnections(&mConnections);
  Boxes boxes;
  // One script for the one box expected after the load; the refusals of all four commands have to
  // share it.
  Platform::AppKit::PushModalScript(&RecordBox, &boxes);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(mEditor->Open(Content()));
  // Ten passes 0.1 s apart match the 100 ms timer, so the commands are refused again and again
  // while the report must keep one line for each.
  Pump(1.0, 10);
  std::string const err = testing::internal::GetCapturedStderr();
  // Looks for the end of the refusal text built below. If that wording changes, change it here as
  // well, or this check passes without testing anything.
  EXPECT_EQ(std::string::npos, err.find("it did not run")) << err;
  EXPECT_TRUE(mPresets.mCalls.empty());
  auto count = [](std::string const& text, std::string const& part) {
    int found = 0;
    // Counts each place where the text occurs, so a refusal reported twice gives 2 and fails,
    // where a plain search would pass.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  };
  auto refused = [](char const* name) {
    return std::string(name) + ": only a click, a key or a menu choice runs it; it did not run.";
  };
  ASSERT_EQ(1u, boxes.size());
  for (char const* name : commands)
    EXPECT_EQ(1, count(boxes[0].second, refused(name))) << boxes[0].second;

  // The skin loaded again: its timer's refusals come again, once, in the box after that load.
  Platform::AppKit::PushModalScript(&RecordBox, &boxes);
  // Loading again starts a new report, so refusals already shown after the first load are expected
  // once more.
  ASSERT_TRUE(mEditor->LoadSkin());
  Pump(1.0, 10);
  ASSERT_EQ(2u, boxes.size()) << "one box after the second load";
  for (char const* name : commands)
    EXPECT_EQ(1, count(boxes[1].second, refused(name))) << boxes[1].second;

  for (std::size_t gesture = 0; gesture < 2; ++gesture)
  {
    Platform::AppKit::PushModalScript(&RecordBox, &boxes);
    {
      System::CUserGestureScope click;
      // Uses up the one opener this gesture allows, so both calls below are refused although the
      // user did click. Two refusals of one command still make one line.
      ASSERT_TRUE(System::TakeUserGestureOpener());
      Action("OpenManual")->Execute();
      Action("OpenManual")->Execute();
    }
    Pump(1.0, 10);
    // Two boxes came from the two loads, so the first gesture brings the total to three and the
    // second to four.
    ASSERT_EQ(3u + gesture, boxes.size()) << "a box for the gesture";
    EXPECT_EQ(1, count(boxes.back().second, refused("OpenManual"))) << boxes.back().second;
  }
  EXPECT_TRUE(mPresets.mCalls.empty());
}

// What answered the modal loops: the boxes (title and text), clicked, the pop-up menus, dismissed, and the
// file panels and other windows, cancelled.
struct SModals
{
  Boxes mBoxes;
  int mMenus = 0;
  int mPanels = 0;
};

// Answers one modal loop and counts it by kind. An alert is tried first, then a menu, and whatever
// is neither counts as a panel. Each branch also ends the loop, since one left running would hang
// the test.
void RecordModal(id window, void* context)
{
  // The context must be an SModals that lives until the scripts pushed with it have run or been
  // cleared.
  SModals& seen = *static_cast<SModals*>(context);
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
  {
    seen.mBoxes.emplace_back(info.mMessageText, info.mInformativeText);
    Platform::AppKit::ClickAlertButton(window, 0);
  }
  else if (std::vector<Platform::AppKit::SMenuItemInfo> items; Platform::AppKit::GetMenuInfo(window, items))
  {
    ++seen.mMenus;
    Platform::AppKit::DismissMenu(window);
  }
  else
  {
    ++seen.mPanels;
    // Ending the loop with the cancel code makes a file panel return as if the user had chosen
    // nothing.
    NSAppStopModalWithCode(NSCancelButton);
  }
}

// A skin's 50 ms timer runs one of the editor's preset commands or menus (its own or a control's) for a
// second, then a click runs it: what opens a dialog, a menu or the About window or writes the user's presets
// is refused from the timer, as one line in the one box after the load and none on later ticks, and runs once
// on the click; the steps through the presets run on every tick and on the click, with no box.
TEST_F(PublishedObjects, EditorCommandsFromASkinsTimerOpenNoMenuWindowOrDialogAndWriteNoPreset)
{
  struct SRow
  {
    char const* mName;
    // True for a command refused outside a gesture; false for the steps through the presets, which
    // a timer may run.
    bool mUserOnly;
    std::vector<std::string> mClickCalls;  // for a step, the one call each run makes
    int mClickPanels;
    int mClickMenus = 0;
    Boxes mClickBoxes = {};  // (titles only)
  } const rows[] = {
      {"LoadPreset", true, {}, 1},
      {"SavePreset", true, {}, 1},
      {"SaveCurrentPreset", true, {"save " + PathOf("Lead.preset")}, 0},
      {"SaveAsDefaultPreset", true, {"save default"}, 0},
      {"NextPreset", false, {"next"}, 0},
      {"PreviousPreset", false, {"previous"}, 0},
      {"OpenMenu", true, {}, 0, 1},
      {"OpenPresetsMenu", true, {}, 0, 1},
      {"DisplayAbout", true, {}, 0, 0, {{"About This Plug-in", ""}}},
      {"Show_dsp.input0_ControlSetup", true, {}, 0, 1},
      {"Show_dsp.output1_ControlSetup", true, {}, 0, 1},
  };
  mSettings.mSkinFile = PathOf("timer.xml");
  for (SRow const& row : rows)
  {
    // The same file is rewritten for each row, with a skin that names one command and runs it from
    // its timer.
    std::ofstream(mSettings.mSkinFile) << "<SKIN width='100' height='60'><MODEL><EXPOSED_OBJECTS object_ids='"
                                       << row.mName << "'/></MODEL><TIMER id='t' refresh_time_ms='50'/>"
                                       << "<ACTION_TRIGGER action_id='" << row.mName
                                       << "' event_id='t.elapsed'/></SKIN>";
    mPresets.mCalls.clear();
    mPresets.Select("Lead", PathOf("Lead.preset"));
    // A fresh editor for each row, so refusals reported for one command cannot affect the report
    // of the next.
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(true);
    mEditor->SetConnections(&mConnections);
    SModals timer, later, click;
    // Forty scripts are more than the twenty ticks need, so if a command wrongly opens something
    // on each tick, every window is answered and counted instead of blocking the run.
    for (int i = 0; i < 40; ++i)
      Platform::AppKit::PushModalScript(&RecordModal, &timer);
    ASSERT_TRUE(mEditor->Open(Content())) << row.mName;
    // Twenty passes 50 ms apart, one for each tick of the skin's timer.
    Pump(1.0, 20);
    // Drops the unused scripts before the next phase, so that its windows are counted in their own
    // tally and not in this one.
    Platform::AppKit::ClearModalScripts();
    std::vector<std::string> const timerCalls = mPresets.mCalls;
    for (int i = 0; i < 40; ++i)
      Platform::AppKit::PushModalScript(&RecordModal, &later);
    // A second round of ticks after the report was shown: refusals go on but must bring up nothing
    // more.
    Pump(1.0, 20);
    Platform::AppKit::ClearModalScripts();
    // Empties the list so that it holds only what the click does; the timer's calls were copied
    // out above.
    mPresets.mCalls.clear();
    for (int i = 0; i < 40; ++i)
      Platform::AppKit::PushModalScript(&RecordModal, &click);
    {
      System::CUserGestureScope gesture;
      ASSERT_NE(nullptr, Action(row.mName)) << row.mName;
      Action(row.mName)->Execute();
    }
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);  // the posted run, before the next tick
    Platform::AppKit::ClearModalScripts();
    std::string const refused =
        std::string(row.mName) + ": only a click, a key or a menu choice runs it; it did not run.";
    if (row.mUserOnly)
    {
      EXPECT_EQ(std::vector<std::string>{}, timerCalls) << row.mName << ": nothing saved or loaded from the timer";
      EXPECT_EQ(0, timer.mPanels) << row.mName << ": file dialogs from the timer";
      EXPECT_EQ(0, timer.mMenus) << row.mName << ": menus from the timer";
      EXPECT_EQ(1u, timer.mBoxes.size()) << row.mName << ": boxes from the timer";
      // The check above is not fatal, so the list may be empty here and must not be indexed
      // blindly.
      if (!timer.mBoxes.empty())
      {
        EXPECT_NE(std::string::npos, timer.mBoxes[0].second.find(refused)) << row.mName << "\n"
                                                                           << timer.mBoxes[0].second;
      }
    }
    else
    {
      // About twenty ticks are expected; the lower bound leaves room for a few that do not fall
      // into a pass.
      EXPECT_GE(timerCalls.size(), 15u) << row.mName << ": a step per tick";
      // Compares with a list of equal length filled with the row's one call, so a single different
      // call among the ticks fails.
      EXPECT_EQ(std::vector<std::string>(timerCalls.size(), row.mClickCalls[0]), timerCalls) << row.mName;
      EXPECT_EQ(0, timer.mPanels) << row.mName;
      EXPECT_EQ(Boxes{}, timer.mBoxes) << row.mName;
    }
    EXPECT_EQ(0, later.mPanels) << row.mName;
    EXPECT_EQ(0, later.mMenus) << row.mName << ": menus on later ticks";
    EXPECT_EQ(Boxes{}, later.mBoxes) << row.mName << ": later ticks";
    EXPECT_EQ(row.mClickCalls, mPresets.mCalls) << row.mName << ": the click";
    EXPECT_EQ(row.mClickPanels, click.mPanels) << row.mName << ": the click's file dialogs";
    EXPECT_EQ(row.mClickMenus, click.mMenus) << row.mName << ": the click's menus";
    // The expected rows give titles only, so the texts are emptied before the comparison.
    for (auto& box : click.mBoxes)
      box.second.clear();
    EXPECT_EQ(row.mClickBoxes, click.mBoxes) << row.mName << ": the click";
  }
  // "Clear User Default" has no skin name; its menu action removes the user's file only on a menu choice.
  mPresets.mCalls.clear();
  // Runs the action on the editor left from the last row, with no gesture open, so the fake
  // presets manager must receive no call.
  mEditor->GetMenuAction(CAudioPluginSkinGUI::kClearUserDefaultAction).Execute();
  EXPECT_EQ(std::vector<std::string>{}, mPresets.mCalls) << "Clear User Default outside the user's input";
  {
    System::CUserGestureScope menuChoice;
    mEditor->GetMenuAction(CAudioPluginSkinGUI::kClearUserDefaultAction).Execute();
  }
  EXPECT_EQ(std::vector<std::string>{"delete default"}, mPresets.mCalls) << "Clear User Default on a menu choice";
}

TEST_F(PublishedObjects, SetupActionsExistOnlyForTheNamesTheSkinUsesAndComeBackAtReload)
{
  OpenSkinNaming({"Show_dsp.input2_ControlSetup", "Show_dsp.output0_ControlSetup"});
  struct SCase
  {
    char const* mName;
    bool mExists;
  } const cases[] = {
      {"Show_dsp.input0_ControlSetup", false},  {"Show_dsp.input1_ControlSetup", false},
      {"Show_dsp.input2_ControlSetup", true},   {"Show_dsp.input3_ControlSetup", false},
      {"Show_dsp.output0_ControlSetup", true},  {"Show_dsp.output1_ControlSetup", false},
  };
  // The first pass checks the actions after opening and the second after the reload that ends the
  // first, so the actions have to be made again for the same two names and no others.
  for (int load = 0; load < 2; ++load)
  {
    for (SCase const& c : cases)
      EXPECT_EQ(c.mExists, Action(c.mName) != nullptr) << c.mName << ", load " << load;
    EXPECT_EQ(2u, mEditor->GetSkinActionsCount()) << "load " << load;
    ASSERT_TRUE(mEditor->LoadSkin()) << "reload";
  }
  // Closing takes the skin's views down, and the setup actions made for them go at the same time.
  mEditor->Close();
  EXPECT_EQ(0u, mEditor->GetSkinActionsCount()) << "gone with the views";
}

TEST_F(PublishedObjects, SetupActionsRefreshTheSkinOnSettingAndUseGlobalChangesWhileTheyLive)
{
  Audio::Plugin::CMTBoolValue useGlobal(true);
  mConnections.midiInputUseDefault = &useGlobal;
  OpenSkinNaming({"Show_dsp.input1_ControlSetup"});
  // Lets refreshes left from the opening run before the counter is attached, so that they are not
  // taken for the effect of the changes below.
  Pump(0.1);
  SCount refreshed;
  mEditor->GetSkinWidget().GetEventProvider().AddListener(&refreshed);
  // Item 1 is the input whose setup action the skin names, so a living action is listening to this
  // setting.
  mPlugin.mMIDI->GetInputMIDISettings().GetItem(1).SetNumber(7);
  useGlobal.SetValue(false);
  Pump(0.1);
  // At least one, not two, because both changes may be served by a single deferred refresh.
  EXPECT_GE(refreshed.mRuns, 1) << "the editor's refresh command ran";
  Core::ICommand* listener = &refreshed;
  mEditor->GetSkinWidget().GetEventProvider().RemoveListener(listener, false);
  // Disconnecting destroys the setup actions. It has to happen before useGlobal, a local they
  // listen to, goes out of scope.
  mEditor->SetConnections(nullptr);
  EXPECT_EQ(0u, mEditor->GetSkinActionsCount());
  useGlobal.SetValue(true);  // no listener left behind
  mPlugin.mMIDI->GetInputMIDISettings().GetItem(1).SetNumber(8);
}

TEST_F(PublishedObjects, NamedActionsFollowTheirConditions)
{
  struct SCase
  {
    char const* mName;
    bool mPresets;
  } const cases[] = {{"with a presets manager", true}, {"without a presets manager", false}};
  for (SCase const& c : cases)
  {
    mEditor.reset(new CAudioPluginSkinGUI());
    mEditor->GetSkinWidget().SetShowLoadReport(false);
    // The manager is the only connection that differs between the two cases, so it alone explains
    // which actions appear.
    mConnections.presetsManager = c.mPresets ? &mPresets : nullptr;
    std::vector<std::string> names(std::begin(kPresetActions), std::end(kPresetActions));
    for (char const* name : {"ResetPresetMIDISettings", "OpenMenu", "OpenPresetsMenu", "DisplayAbout", "OpenManual",
                             "OpenWebsite", "Undo", "Redo"})
      names.push_back(name);
    // The skin names Undo and Redo as well, so their absence below comes from the history
    // condition and not from an action nobody asked for.
    OpenSkinNaming(names);
    for (char const* name : kPresetActions)
      EXPECT_EQ(c.mPresets, Action(name) != nullptr) << c.mName << ": " << name;
    for (char const* name : {"ResetPresetMIDISettings", "OpenMenu", "OpenPresetsMenu", "DisplayAbout", "OpenManual",
                             "OpenWebsite"})
      EXPECT_NE(nullptr, Action(name)) << c.mName << ": " << name;
    EXPECT_EQ(nullptr, Action("Undo")) << c.mName << ": no undo history";
    EXPECT_EQ(nullptr, Action("Redo")) << c.mName << ": no undo history";
    EXPECT_EQ(nullptr, Action("Copy")) << c.mName << ": menu only";
  }
}

TEST_F(PublishedObjects, WithoutAMIDIControllerNoSetupActionsAndNoPresetObjects)
{
  mPlugin.mConnections.midiController = nullptr;
  // Copying the plug-in's connections again takes over the null MIDI controller but also
  // overwrites what SetUp had set, so the settings and the presets manager are put back.
  mConnections = mPlugin.mConnections;
  mConnections.defaultSettings = &mSettings;
  mConnections.presetsManager = &mPresets;
  // All five names are asked for, so a null result means that the editor withheld the object.
  OpenSkinNaming({"Show_dsp.input0_ControlSetup", "Show_dsp.output0_ControlSetup", "current_preset.name",
                  "current_preset.modified", "SavePreset"});
  EXPECT_EQ(nullptr, Action("Show_dsp.input0_ControlSetup"));
  EXPECT_EQ(nullptr, Action("Show_dsp.output0_ControlSetup"));
  EXPECT_EQ(nullptr, Model().GetObjects().FindObject("current_preset.name"));
  EXPECT_EQ(nullptr, Model().GetObjects().FindObject("current_preset.modified"));
  EXPECT_EQ(0u, mEditor->GetSkinActionsCount());
  EXPECT_NE(nullptr, Action("SavePreset")) << "the named actions do not need MIDI";
}

TEST_F(PublishedObjects, PresetNameIsEmptyUntilTheFirstRefreshThenFollowsThePreset)
{
  mConnections.presetsManager = nullptr;
  OpenSkinNaming({"current_preset.name"});
  auto* name = Find<DataModel::Objects::IConstCaptureString>("current_preset.name");
  ASSERT_NE(nullptr, name);
  // The value is empty while the default in its info is No Name; the two are separate, and a skin
  // reading the value gets the empty string.
  EXPECT_STREQ("", name->GetValue()) << "no preset refresh yet";
  EXPECT_STREQ("No Name", name->GetInfo().GetDefaultValue());
  EXPECT_STREQ("Preset Name", name->GetInfo().GetName());

  mPresets.Select("Lead", "");
  mConnections.presetsManager = &mPresets;
  mEditor->SetConnections(&mConnections);
  ASSERT_TRUE(mEditor->Open(Content()));
  // Looked up again after the second opening, because the pointer found before may belong to the
  // model of the earlier load.
  name = Find<DataModel::Objects::IConstCaptureString>("current_preset.name");
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("Lead", name->GetValue()) << "refreshed when connected";
  SCount changed;
  name->GetValueChangedEvent().AddListener(&changed);
  mPresets.Select("Bass", "");
  EXPECT_STREQ("Lead", name->GetValue()) << "followed at the next tick";
  // The name is followed on the run loop and not by a call from the presets manager, so three
  // passes 0.02 s apart give it time to be noticed.
  Pump(0.06, 3);
  EXPECT_STREQ("Bass", name->GetValue());
  EXPECT_EQ(1, changed.mRuns);
  // Selects the same name again: the object compares names, so listeners hear nothing when the
  // text stays the same.
  mPresets.Select("Bass", "");
  Pump(0.06, 3);
  EXPECT_EQ(1, changed.mRuns) << "the same name fires nothing";
  Core::ICommand* listener = &changed;
  // The counter is local, so it is taken off the event before it goes out of scope.
  name->GetValueChangedEvent().RemoveListener(listener, false);
}

TEST_F(PublishedObjects, PresetModifiedReadsOneWhenSetAndFiresOncePerChange)
{
  OpenSkinNaming({"current_preset.modified"});
  auto* modified = Find<DataModel::Objects::IConstCaptureParam>("current_preset.modified");
  ASSERT_NE(nullptr, modified);
  EXPECT_STREQ("Preset Modified", modified->GetInfo().GetName());
  EXPECT_EQ(0.0, modified->GetInfo().GetMin());
  // The value reaches 1 although the published range ends at 0, so clamping it to the range would
  // hide the modified state.
  EXPECT_EQ(0.0, modified->GetInfo().GetMax()) << "0..0 as skins have always had it";
  EXPECT_EQ(0.0, modified->GetValue());
  SCount changed;
  modified->GetValueChangedEvent().AddListener(&changed);

  struct SStep
  {
    char const* mName;
    bool mSet;  // else cleared by a preset command
    double mValue;
    // A running total over all steps, so a step that changes nothing repeats the number before it:
    // 1, 1, 2, 2, 3.
    int mEvents;
  } const steps[] = {{"set", true, 1.0, 1},
                     {"set again", true, 1.0, 1},
                     {"cleared", false, 0.0, 2},
                     {"cleared again", false, 0.0, 2},
                     {"set once more", true, 1.0, 3}};
  for (SStep const& step : steps)
  {
    // The model's event sets the flag and a successful save clears it. The save is called on the
    // editor itself, with no gesture open, unlike the named action, which is refused without one.
    if (step.mSet)
      mEditor->GetSkinWidget().mModelModifiedEvent.Notify();
    else
      mEditor->SaveAsUserDefault();
    EXPECT_EQ(step.mValue, modified->GetValue()) << step.mName;
    EXPECT_EQ(step.mValue != 0.0, mEditor->IsPresetModified()) << step.mName;
    EXPECT_EQ(step.mEvents, changed.mRuns) << step.mName;
  }
  Core::ICommand* listener = &changed;
  modified->GetValueChangedEvent().RemoveListener(listener, false);
}

} // namespace
} // namespace CAudioPluginSkinGUIObjectsTestUnit
