// The editor's preset commands: factory and user preset files, the load and save dialogs and their error
// boxes, the preset-modified flag, copy and paste through the clipboard, the reset of the preset's MIDI
// settings, and the following of preset changes made on another thread.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUIPresetsTestUnit {
namespace {

using namespace Corvel;
using Audio::Plugin::CAudioPluginSkinGUI;
using namespace SkinGUITestFakes;
namespace CF = Platform::CoreFoundation;

// Drives the real editor against fake settings, presets manager and data path, with AppKit
// headless, so that boxes and file panels are answered by scripts queued beforehand. A test
// arranges the fakes, hands them over through Open or SetConnections, runs a command, and then
// reads the manager's call list, the recorded boxes or the last panel's info. Time is a manual
// clock that Pump moves on, and work put off to the run loop happens there. Clipboard, clock and
// modal scripts are process-wide, so SetUp and TearDown both put them back in a known state.
// Answers have to be queued before the command that opens the dialog.
class PresetCommands : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    System::CClipboard::GetInstance().Clear();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    MakeFolder("Factory/Presets");
    MakeFolder("User/Presets");
    mDataPath.mFactoryPresets = PathOf("Factory/Presets");
    mDataPath.mUserPresets = PathOf("User/Presets");
    mSettings.mSkinFile = PathOf("skin.xml");
    // A minimal skin is enough for Open. A test that needs actions in the skin overwrites this
    // file before it calls Open.
    std::ofstream(mSettings.mSkinFile) << "<SKIN width='100' height='60'/>";
    // The two bases differ so that input and output numbers can't be mistaken for each other: with
    // 20, input item 1 is expected to get 21, and with 40, output item 0 gets 40.
    mSettings.mInputBase = 20;
    mSettings.mOutputBase = 40;
    mConnections.defaultSettings = &mSettings;
    mConnections.presetsManager = &mPresets;
    mConnections.dataPath = &mDataPath;
    mEditor.reset(new CAudioPluginSkinGUI());
    // With the report off, loading a skin brings up no report box that a test has not scripted.
    mEditor->GetSkinWidget().SetShowLoadReport(false);
  }
  void TearDown() override
  {
    // The editor goes first, because it was opened in the content view of the window released
    // next.
    mEditor.reset();
    objc_release(mWindow);
    // A script still queued here means a box or dialog was expected and did not come, so a test
    // that calls ExpectBox needs no check of its own that the box appeared.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected box or dialog did not come";
    Platform::AppKit::ClearModalScripts();
    System::CClipboard::GetInstance().Clear();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }

  // The connections go in before the editor opens, so tests select the starting preset in the fake
  // beforehand. A failed ASSERT_TRUE leaves this helper but not the test that called it.
  void Open()
  {
    mEditor->SetConnections(&mConnections);
    ASSERT_TRUE(mEditor->Open(ObjCSend<id>(mWindow, "contentView")));
  }
  // Splits the time evenly and runs one run loop pass after each part: Pump(0.06, 3) gives three
  // passes 0.02 s apart. Several small steps let work queued in one pass run in a later one.
  void Pump(double seconds, int steps = 1)
  {
    for (int i = 0; i < steps; ++i)
    {
      CF::AdvanceManualClock(seconds / steps);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    }
  }
  // Queues one recorder that appends the next box's texts to mBoxes. One call serves one box.
  void ExpectBox() { Platform::AppKit::PushModalScript(&RecordBox, &mBoxes); }
  std::string PresetFile(std::string const& name, char const* content = "preset")
  {
    std::string const path = PathOf(name);
    std::ofstream(path) << content;
    return path;
  }
  // Fires the skin widget's own event in place of a changed control, which is what sets the
  // editor's modified flag.
  void SetModified() { mEditor->GetSkinWidget().mModelModifiedEvent.Notify(); }
  DataModel::Objects::CAction& Menu(CAudioPluginSkinGUI::EMenuAction action)
  {
    return mEditor->GetMenuAction(action);
  }
  // A panel folder without its closing separator.
  static std::string Folder(std::string path)
  {
    // The size check keeps the root folder "/" whole. Otherwise one separator goes, so "/a/b/"
    // becomes "/a/b".
    if (path.size() > 1 && path.back() == '/')
      path.pop_back();
    return path;
  }
  Platform::AppKit::SFilePanelInfo LastPanel()
  {
    Platform::AppKit::SFilePanelInfo info;
    // A function that returns a value can't use ASSERT, so without a panel the test is marked
    // failed and goes on with a default info.
    EXPECT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info)) << "no dialog ran";
    return info;
  }

  id mWindow = nullptr;
  CFakeSettings mSettings;
  CFakePresetsManager mPresets;
  CFakeDataPath mDataPath;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
  Boxes mBoxes;
};

// ---- Factory and user presets ----

TEST_F(PresetCommands, AfterAFactoryPresetSaveIsDisabledAndLoadStartsInTheUserFolder)
{
  // The file lies inside the factory folder set up above, so the editor must report no current
  // file, and Save has nothing it may overwrite.
  mPresets.Select("Bass", PathOf("Factory/Presets/Bass.preset"));
  Open();
  EXPECT_FALSE(Menu(CAudioPluginSkinGUI::kSavePresetAction).IsEnabled());
  EXPECT_STREQ("", mEditor->GetCurrentPresetFile());

  // A null answer cancels the panel.
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  {
    Corvel::System::CUserGestureScope menuChoice;
    Menu(CAudioPluginSkinGUI::kLoadPresetAction).Execute();
  }
  Platform::AppKit::SFilePanelInfo info;
  EXPECT_FALSE(Platform::AppKit::GetLastFilePanelInfo(info)) << "asynchronous: not yet";
  // The panel of a menu choice opens from the run loop, so one pass is needed before its info can
  // be read.
  Pump(0.01);
  info = LastPanel();
  EXPECT_TRUE(info.mOpen);
  EXPECT_EQ("Load Preset", info.mTitle);
  EXPECT_EQ(PathOf("User/Presets"), Folder(info.mDirectory));
  EXPECT_EQ("Preset File", info.mFile);
  EXPECT_EQ(std::vector<std::string>{"preset"}, info.mTypes);
  EXPECT_TRUE(mPresets.mCalls.empty()) << "cancelled";

  // A user preset: "Save" overwrites it without a dialog.
  std::string const user = PresetFile("User/Presets/Lead.preset");
  Platform::AppKit::PushFilePanelAnswer(user.c_str());
  mEditor->LoadPresetFromFile();
  Pump(0.06, 3);
  EXPECT_EQ(user, mEditor->GetCurrentPresetFile());
  EXPECT_TRUE(Menu(CAudioPluginSkinGUI::kSavePresetAction).IsEnabled());
  // Forgets the Load panel, so that the check after Save can find info only if Save itself opened
  // a panel.
  Platform::AppKit::ResetFilePanelInfo();
  {
    Corvel::System::CUserGestureScope menuChoice;
    Menu(CAudioPluginSkinGUI::kSavePresetAction).Execute();
  }
  EXPECT_FALSE(Platform::AppKit::GetLastFilePanelInfo(info)) << "no dialog";
  // The cancelled load left no entry, so the list holds just the later load and the save to the
  // same path.
  std::vector<std::string> const calls = {"load " + user, "save " + user};
  EXPECT_EQ(calls, mPresets.mCalls);
}

// The folder test has to ignore letter case and doubled separators, and a match must end at a
// separator: "/data/presetsX" begins with "/data/presets", yet the X that follows makes it another
// folder. Without a data path there is no factory folder, so the same kind of path counts as a
// user file. SetConnections alone refreshes the state, so the editor is not opened here.
TEST_F(PresetCommands, APresetCountsAsFactoryOnlyInsideTheFactoryFolder)
{
  struct SCase
  {
    char const* mName;
    char const* mFactory;  // null: no data-path object
    char const* mFile;
    // Whether the path is reported as the current preset file, which must agree with Save being
    // enabled.
    bool mUserFile;
  } const cases[] = {
      {"other case", "/Data/Presets", "/data/presets/Bass.preset", false},
      {"sub-folder", "/Data/Presets/", "/Data/Presets/Bass/Deep.preset", false},
      {"doubled separators", "/Data/Presets", "/Data//Presets/Bass.preset", false},
      {"a longer folder name", "/Data/Presets", "/data/presetsX/Bass.preset", true},
      {"elsewhere", "/Data/Presets", "/home/u/Bass.preset", true},
      {"no data-path object", nullptr, "/Data/Presets/Bass.preset", true},
      {"not a file", "/Data/Presets", "", false},
  };
  for (SCase const& c : cases)
  {
    // A std::string can't be assigned from a null pointer, hence the empty text for the case
    // without a data path.
    mDataPath.mFactoryPresets = c.mFactory != nullptr ? c.mFactory : "";
    mConnections.dataPath = c.mFactory != nullptr ? &mDataPath : nullptr;
    mPresets.Select("Bass", c.mFile);
    mEditor->SetConnections(&mConnections);
    // Wrapping the result in std::string makes this compare the texts and not the pointers.
    EXPECT_EQ(c.mUserFile ? c.mFile : "", std::string(mEditor->GetCurrentPresetFile())) << c.mName;
    EXPECT_EQ(c.mUserFile, Menu(CAudioPluginSkinGUI::kSavePresetAction).IsEnabled()) << c.mName;
  }
}

TEST_F(PresetCommands, SaveAsProposesThePresetNameAndAddsTheExtension)
{
  mPresets.Select("Lead", "");
  Open();
  SetModified();
  // Typed without an extension, so the manager must be handed "Lead2.preset". The proposed name
  // "Lead" comes from the preset's name, as the selected preset has no file.
  std::string const chosen = PathOf("User/Presets/Lead2");
  Platform::AppKit::PushFilePanelAnswer(chosen.c_str());
  mEditor->SavePresetAs();
  Platform::AppKit::SFilePanelInfo const info = LastPanel();
  EXPECT_FALSE(info.mOpen);
  EXPECT_EQ("Save Preset As", info.mTitle);
  EXPECT_EQ(PathOf("User/Presets"), Folder(info.mDirectory));
  EXPECT_EQ("Lead", info.mFile);
  ASSERT_EQ(1u, mPresets.mCalls.size());
  EXPECT_EQ("save " + chosen + ".preset", mPresets.mCalls[0]);
  EXPECT_FALSE(mEditor->IsPresetModified());
}

TEST_F(PresetCommands, FailuresShowTheirBoxes)
{
  Open();
  // A failed load still clears the flag.
  SetModified();
  // The content differs from the "preset" that PresetFile writes by default, and that makes this
  // load fail.
  std::string const bad = PresetFile("User/Presets/Bad.preset", "not a preset");
  // Answers are queued in the order the windows come: the panel first, then the error box.
  Platform::AppKit::PushFilePanelAnswer(bad.c_str());
  ExpectBox();
  mEditor->LoadPresetFromFile();
  EXPECT_FALSE(mEditor->IsPresetModified());

  // A failed save leaves it cleared.
  SetModified();
  mPresets.mSaveFails = true;
  Platform::AppKit::PushFilePanelAnswer(PathOf("User/Presets/X.preset").c_str());
  ExpectBox();
  mEditor->SavePresetAs();
  EXPECT_FALSE(mEditor->IsPresetModified());

  // The boxes were collected across both failures, so this checks their order as well as their
  // texts.
  Boxes const expected = {{"Load Preset Error", "Could not load preset file. Invalid preset file."},
                          {"Save Preset Error", "Could not save preset file."}};
  EXPECT_EQ(expected, mBoxes);
}

TEST_F(PresetCommands, CancellingADialogChangesNothing)
{
  Open();
  SetModified();
  // Both commands share a signature, so one loop covers them. Each round queues its own cancel.
  for (auto command : {&CAudioPluginSkinGUI::LoadPresetFromFile, &CAudioPluginSkinGUI::SavePresetAs})
  {
    Platform::AppKit::PushFilePanelAnswer(nullptr);
    (mEditor.get()->*command)();
  }
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_TRUE(mPresets.mCalls.empty());
}

// Stepping to another preset or storing the current state as the default leaves nothing unsaved,
// whereas deleting the stored default does not touch the current preset, so the flag must stay
// set.
TEST_F(PresetCommands, StepsAndTheUserDefaultClearTheFlagExceptClearUserDefault)
{
  Open();
  struct SCase
  {
    char const* mName;
    void (CAudioPluginSkinGUI::*mCommand)();
    char const* mCall;
    bool mClears;
  } const cases[] = {
      {"next", &CAudioPluginSkinGUI::NextPreset, "next", true},
      {"previous", &CAudioPluginSkinGUI::PreviousPreset, "previous", true},
      {"save as user default", &CAudioPluginSkinGUI::SaveAsUserDefault, "save default", true},
      {"clear user default", &CAudioPluginSkinGUI::ClearUserDefault, "delete default", false},
  };
  for (SCase const& c : cases)
  {
    mPresets.mCalls.clear();
    // Set again for each case, since the command before may have cleared it.
    SetModified();
    (mEditor.get()->*c.mCommand)();
    EXPECT_EQ(std::vector<std::string>{c.mCall}, mPresets.mCalls) << c.mName;
    EXPECT_EQ(!c.mClears, mEditor->IsPresetModified()) << c.mName;
  }
}

// ---- Copy and paste ----

// ---- Boxes and panels on the editor ----

struct SStanding
{
  NSRect mFrame{};
  id mParent = nullptr;
};

// Records where a box or panel stands, then answers it (OK, or a cancelled panel).
void RecordStanding(id window, void* context)
{
  static_cast<std::vector<SStanding>*>(context)->push_back(
      {ObjCSend<NSRect>(window, "frame"), ObjCSend<id>(window, "parentWindow")});
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    Platform::AppKit::ClickAlertButton(window, 0);
  else
    NSAppStopModalWithCode(NSCancelButton);
}

// Each box or panel seen is the window's child, centred on its frame inside the main screen.
void ExpectStandingOn(id window, NSRect const& frameOfWindow, std::vector<SStanding> const& seen)
{
  NSRect const screen = NSScreenMainFrame();
  auto centred = [](double start, double extent, double size, double screenStart, double screenExtent) {
    // A 301-wide box on a window at x 1100, 600 wide, gives 1249.5, rounded down to 1249. The
    // inner minimum keeps the far edge on the screen: on one 1440 wide from 0, a 300-wide box
    // centred at 1850 moves back to 1140. The outer maximum wins when the box is larger than the
    // screen, so it starts at the screen's origin.
    return std::max(screenStart, std::min(std::floor(start + (extent - size) / 2), screenStart + screenExtent - size));
  };
  // An empty list passes without a check, so callers assert the expected count first.
  for (std::size_t i = 0; i < seen.size(); ++i)
  {
    NSRect const& frame = seen[i].mFrame;
    EXPECT_EQ(window, seen[i].mParent) << i;
    EXPECT_EQ(centred(frameOfWindow.origin.x, frameOfWindow.size.width, frame.size.width, screen.origin.x,
                      screen.size.width),
              frame.origin.x)
        << i << " on the window at x " << frameOfWindow.origin.x;
    EXPECT_EQ(centred(frameOfWindow.origin.y, frameOfWindow.size.height, frame.size.height, screen.origin.y,
                      screen.size.height),
              frame.origin.y)
        << i << " on the window at y " << frameOfWindow.origin.y;
  }
}

TEST_F(PresetCommands, BoxesAndPanelsStandCentredOnTheEditorsWindowInsideTheScreen)
{
  Open();
  std::string const path = PathOf("User/Presets/Lead.preset");
  // The second position lies much further right and up, to bring the limit at the screen's edges
  // into play.
  for (NSRect const editor : {NSMakeRect(1100, 100, 600, 400), NSMakeRect(1700, 900, 600, 400)})
  {
    ObjCSend<void, NSRect, BOOL>(mWindow, "setFrame:display:", editor, YES);
    std::vector<SStanding> seen;
    Platform::AppKit::PushModalScript(&RecordStanding, &seen);
    {
      System::CUserGestureScope menuChoice;
      Menu(CAudioPluginSkinGUI::kAboutAction).Execute();
    }
    Pump(0.01);
    Platform::AppKit::PushModalScript(&RecordStanding, &seen);
    {
      System::CUserGestureScope menuChoice;
      Menu(CAudioPluginSkinGUI::kLoadPresetAction).Execute();
    }
    Pump(0.01);
    // The flag stays set for the second position, which does no harm because the load there is
    // cancelled. The save panel itself takes a plain path answer and is not recorded, so three
    // windows are seen and not four.
    mPresets.mSaveFails = true;  // the error box
    Platform::AppKit::PushFilePanelAnswer(path.c_str());
    Platform::AppKit::PushModalScript(&RecordStanding, &seen);
    {
      System::CUserGestureScope menuChoice;
      Menu(CAudioPluginSkinGUI::kSavePresetAsAction).Execute();
    }
    Pump(0.01);
    ASSERT_EQ(3u, seen.size()) << "About, the Load panel, the error box";
    ExpectStandingOn(mWindow, editor, seen);
  }
}

TEST_F(PresetCommands, TheSkinsOwnBoxesAndFileDialogsStandOnTheEditorsWindow)
{
  // Replaces the plain skin from SetUp and must come before Open, which loads it.
  std::ofstream(mSettings.mSkinFile)
      << "<SKIN width='100' height='60'><ACTION type='DisplayMessageBox' id='box' title='T' message='M'/>"
         "<ACTION type='DisplayFileOpenDialog' id='open' root_path='" << PathOf("User") << "'/>"
         "<ACTION type='OpenUrl' id='refused' url='ftp://quorvane.example'/><SYSTEM_ACTION_BUTTON action_id='box'/>"
         "<SYSTEM_ACTION_BUTTON action_id='open'/><SYSTEM_ACTION_BUTTON action_id='refused'/></SKIN>";
  mEditor->GetSkinWidget().SetShowLoadReport(true);  // the refused open's line comes as the skin's report box
  Open();
  NSRect const editor = NSMakeRect(1100, 100, 600, 400);
  ObjCSend<void, NSRect, BOOL>(mWindow, "setFrame:display:", editor, YES);
  std::vector<SStanding> seen;
  for (char const* action : {"box", "open", "refused"})
  {
    // Looks the action up by its id in the loaded skin's model, so that it can be run without a
    // simulated mouse click.
    auto* const found = AppEngine::FindModelObject<DataModel::Objects::IConstAction>(
        mEditor->GetSkinWidget().GetSkinUI().GetModel().GetObjects(), action, false);
    ASSERT_NE(nullptr, found) << action;
    Platform::AppKit::PushModalScript(&RecordStanding, &seen);
    System::CUserGestureScope click;
    found->Execute();
  }
  // Ten passes of 0.1 s give the boxes and the dialog time to come up before they are counted.
  Pump(1.0, 10);
  ASSERT_EQ(3u, seen.size()) << "the box, the file dialog, the refused open's box";
  ExpectStandingOn(mWindow, editor, seen);
}

// Run by preset_save_folders.sh, which gives a read-only folder and a full one (private tmpfs mounts).
TEST_F(PresetCommands, ASaveIntoAReadOnlyOrFullFolderSaysWhyAndThePanelComesBackWithTheName)
{
  char const* const readOnly = std::getenv("CORVEL_TEST_READONLY_FOLDER");
  char const* const full = std::getenv("CORVEL_TEST_FULL_FOLDER");
  if (readOnly == nullptr || full == nullptr)
    GTEST_SKIP() << "needs a read-only and a full folder (preset_save_folders.sh)";
  Open();
  for (auto const& [folder, reason] :
       {std::make_pair(std::string(readOnly), "the folder is read-only"), std::make_pair(std::string(full), "the disk is full")})
  {
    std::string const path = folder + "/Lead.preset";
    // The whole list is compared below, so the box from the previous folder must not remain.
    mBoxes.clear();
    Platform::AppKit::ResetFilePanelInfo();
    Platform::AppKit::PushFilePanelAnswer(path.c_str());
    ExpectBox();
    Platform::AppKit::PushFilePanelAnswer(nullptr);  // the panel that comes back is cancelled
    {
      System::CUserGestureScope menuChoice;
      Menu(CAudioPluginSkinGUI::kSavePresetAsAction).Execute();
    }
    Pump(0.05, 5);
    Boxes const said = {{"Save Preset Error", std::string("Could not save preset file: ") + reason + "."}};
    EXPECT_EQ(said, mBoxes) << folder;
    Platform::AppKit::SFilePanelInfo const info = LastPanel();
    EXPECT_EQ("Save Preset As", info.mTitle);
    EXPECT_EQ(folder, Folder(info.mDirectory)) << "the panel came back in the folder chosen";
    EXPECT_EQ("Lead.preset", info.mFile) << "with the name chosen";
    // access returns 0 when the path exists, so any other result is wanted here.
    EXPECT_NE(0, ::access(path.c_str(), F_OK)) << "nothing was written";
  }
}

TEST_F(PresetCommands, PasteTakesOnlyThisProductsIntactPresetData)
{
  CFakePresetObject preset;
  Open();
  EXPECT_FALSE(Menu(CAudioPluginSkinGUI::kPastePresetAction).IsEnabled()) << "no preset object";

  mConnections.presetObject = &preset;
  // The new preset object reaches the editor through another call of SetConnections, which Open
  // makes.
  Open();
  EXPECT_FALSE(Menu(CAudioPluginSkinGUI::kPastePresetAction).IsEnabled()) << "no preset data";
  preset.mValue = "copied";
  mEditor->CopyPreset();
  EXPECT_TRUE(Menu(CAudioPluginSkinGUI::kPastePresetAction).IsEnabled());
  // Changed between copy and paste, so that getting "copied" back proves the value came from the
  // clipboard.
  preset.mValue = "changed";
  Menu(CAudioPluginSkinGUI::kPastePresetAction).Execute();
  EXPECT_EQ("copied", preset.mValue);
  EXPECT_TRUE(mBoxes.empty());

  struct SCase
  {
    char const* mName;
    char const* mType;
    char const* mContent;
    bool mShownEnabled;  // only the type is looked at until the paste
  } const cases[] = {
      {"another product's preset", "_QuorvaneAudio_-[]-Preset_Other Maker_Other Product_",
       "<ClipboardData><Data value='other'/></ClipboardData>", false},
      {"a damaged document", "_QuorvaneAudio_-[]-Preset_", "<ClipboardData><Data value='damaged'", true},
      {"no data item", "_QuorvaneAudio_-[]-Preset_", "<ClipboardData/>", true},
  };
  for (SCase const& c : cases)
  {
    mBoxes.clear();
    System::IClipboard& clipboard = System::CClipboard::GetInstance();
    // Removes the valid data of the earlier copy or case, which could otherwise be pasted instead.
    clipboard.Clear();
    // The length counts the terminating zero: strlen plus one.
    ASSERT_TRUE(clipboard.SetData(c.mContent, static_cast<std::int32_t>(std::strlen(c.mContent) + 1), c.mType))
        << c.mName;
    EXPECT_EQ(c.mShownEnabled, Menu(CAudioPluginSkinGUI::kPastePresetAction).IsEnabled()) << c.mName;
    preset.mValue = "kept";
    ExpectBox();
    // Called directly and not through the menu, so the case whose menu item is disabled also
    // reaches the paste and must show the error box without touching the preset.
    mEditor->PastePreset();
    EXPECT_EQ("kept", preset.mValue) << c.mName;
    Boxes const expected = {{"Paste Preset Error", "Could not paste preset from clipboard."}};
    EXPECT_EQ(expected, mBoxes) << c.mName;
  }
}

// ---- MIDI settings ----

TEST_F(PresetCommands, ResetPresetMIDISettingsNeedsEveryService)
{
  Audio::Plugin::CMIDIController midi(2, 1);
  Audio::Plugin::CMTBoolValue useGlobalInput(false);
  Audio::Plugin::CMTBoolValue useGlobalOutput(false);
  mConnections.midiController = &midi;
  mConnections.midiInputUseDefault = &useGlobalInput;
  mConnections.midiOutputUseDefault = &useGlobalOutput;
  struct SCase
  {
    char const* mName;
    bool mSettings;
  } const cases[] = {{"without global settings", false}, {"with global settings", true}};
  // The case without settings comes first, while the numbers are still 0 and both flags false. The
  // other way round, the values 21 and 40 would remain and hide whether the reset had been
  // skipped.
  for (SCase const& c : cases)
  {
    mConnections.defaultSettings = c.mSettings ? &mSettings : nullptr;
    mEditor->SetConnections(&mConnections);
    Menu(CAudioPluginSkinGUI::kResetPresetMIDISettingsAction).Execute();
    EXPECT_EQ(c.mSettings ? 21 : 0, midi.GetInputMIDISettings().GetItem(1).GetNumber()) << c.mName;
    EXPECT_EQ(c.mSettings ? 40 : 0, midi.GetOutputMIDISettings().GetItem(0).GetNumber()) << c.mName;
    EXPECT_EQ(c.mSettings, useGlobalInput.GetValue()) << c.mName;
    EXPECT_EQ(c.mSettings, useGlobalOutput.GetValue()) << c.mName;
  }
  // Each of the two commands clears its own flag: after this one input is false while output is
  // still true.
  mEditor->UsePresetMIDIInputSettings();
  EXPECT_FALSE(useGlobalInput.GetValue());
  EXPECT_TRUE(useGlobalOutput.GetValue());
  mEditor->UsePresetMIDIOutputSettings();
  EXPECT_FALSE(useGlobalOutput.GetValue());
  // The controller and the flags are locals that end with this test, while the editor lives until
  // TearDown, so it must let go of them here.
  mEditor->SetConnections(nullptr);
}

// ---- Preset changes on another thread ----

TEST_F(PresetCommands, TwoChangesFromAnotherThreadWithinOneTickGiveOneRefreshWithTheLast)
{
  mPresets.Select("Init", "");
  Open();
  // Lets any refresh left over from opening run before the listener is added, so that it is not
  // counted.
  Pump(0.06, 3);
  SCount renamed;
  mEditor->GetPresetNameChangedEvent().AddListener(&renamed);
  std::string const user = PathOf("User/Presets/B.preset");
  // Joined at once, so both changes are complete before the clock moves and the outcome does not
  // depend on thread timing.
  std::thread([&]() {
    mPresets.Select("A", PathOf("User/Presets/A.preset"));
    mPresets.Select("B", user);
  }).join();
  EXPECT_STREQ("Init", mEditor->GetPresetNameText()) << "not on the calling thread";
  // The refresh happens in these passes on the test's own thread. It reads the manager's latest
  // state, so "A" is skipped and the listener runs once, for "B".
  Pump(0.06, 3);
  EXPECT_EQ(1, renamed.mRuns);
  EXPECT_STREQ("B", mEditor->GetPresetNameText());
  EXPECT_EQ(user, mEditor->GetCurrentPresetFile());
  Pump(0.2, 4);
  EXPECT_EQ(1, renamed.mRuns) << "nothing more without a change";
  Core::ICommand* listener = &renamed;
  // The listener is a local and must leave the event before it goes out of scope, since the editor
  // outlives it.
  mEditor->GetPresetNameChangedEvent().RemoveListener(listener, false);
}

} // namespace
} // namespace CAudioPluginSkinGUIPresetsTestUnit
