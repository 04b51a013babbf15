// The plug-in's skin editor, headless on the manual clock: the host's call sequence (Open, re-parenting,
// Close and reopening, visibility, placement, resizing), its connections (menu actions, the refresh command,
// the "load_plugin_action" type) and the skin choice with its fallback chain, message boxes and file dialog.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Corvel/AppEngine/ICustomAction.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/OpenedProgramsTestSupport.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUITestUnit {
namespace {

using namespace Corvel;
using Audio::Plugin::CAudioPluginSkinGUI;
using namespace SkinGUITestFakes;
namespace CF = Platform::CoreFoundation;

// Sets up an editor with a 120 wide global skin and a 300 wide factory default, so the width tells
// which one was loaded. The editor is neither connected nor opened in SetUp; tests change the
// settings, connections or skin choice first and then call Connect and Open.
class SkinEditor : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    // A second parent, for moving an open editor from one window to another.
    mOtherWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mSettings.mSkinFile = DataFile("small.xml");
    mSettings.mDefaultSkinFile = DataFile("large.xml");
    mConnections.defaultSettings = &mSettings;
    NewEditor();
  }
  void TearDown() override
  {
    // The editor is destroyed before the windows are released, since its views may still sit in
    // one of them.
    mEditor.reset();
    objc_release(mWindow);
    objc_release(mOtherWindow);
    // Scripts still queued mean that fewer boxes or dialogs came than the test announced. They are
    // then removed so they do not answer those of the next test.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected box or dialog did not come";
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }

  void NewEditor()
  {
    // Destroys the old editor before the new one is constructed. A single reset with the new
    // object would construct first, and two editors would exist for a moment.
    mEditor.reset();
    mEditor.reset(new CAudioPluginSkinGUI("https://www.quorvane-audio.example"));
    mEditor->GetSkinWidget().SetShowLoadReport(false);
  }
  void Connect() { mEditor->SetConnections(&mConnections); }
  id Content(id window) { return ObjCSend<id>(window, "contentView"); }
  // Splits the time into equal steps with one run loop pass after each, so a repeating timer gets
  // its turn at every step. Pump(1.0, 100) makes 100 passes 10 ms apart.
  void Pump(double seconds, int steps = 1)
  {
    for (int i = 0; i < steps; ++i)
    {
      CF::AdvanceManualClock(seconds / steps);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    }
  }
  // Queues one recorder per expected box. Each adds its box to mBoxes, so the order and wording
  // can be compared afterwards; one too many is reported by TearDown.
  void ExpectBoxes(int count)
  {
    for (int i = 0; i < count; ++i)
      Platform::AppKit::PushModalScript(&RecordBox, &mBoxes);
  }
  // Answers the next boxes and file dialogs in order: "box" records a box, "cancel" cancels a dialog,
  // anything else is the file the dialog chooses.
  void Script(std::vector<std::string> const& steps)
  {
    // Boxes and file dialogs are queued in the order in which the editor is expected to show them,
    // so the steps have to follow the fallback chain exactly.
    for (std::string const& step : steps)
    {
      if (step == "box")
        ExpectBoxes(1);
      else
        Platform::AppKit::PushFilePanelAnswer(step == "cancel" ? nullptr : step.c_str());
    }
  }
  int Width() { return mEditor->GetSize().GetWidth(); }

  id mWindow = nullptr;
  id mOtherWindow = nullptr;
  CFakeSettings mSettings;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
  Boxes mBoxes;
};

// An empty list, compared with mBoxes where no box may have come.
Boxes const kNone;
char const* const kCouldNotLoad = "Could not load skin. Please choose a valid skin file or cancel.";
char const* const kLoadingGlobal = "Loading global skin.";
char const* const kCouldNotLoadGlobal = "Could not load global skin. Loading factory default skin instead.";
char const* const kCouldNotLoadDefault = "Could not load factory default skin. Please reinstall the software.";

// ---- The host's call sequence ----

TEST_F(SkinEditor, TextIsEmptyAndANullParentOpensNothing)
{
  ASSERT_NE(nullptr, mEditor->GetText());
  EXPECT_STREQ("", mEditor->GetText());
  // Without a parent Open fails and creates no view, so GetNativeView stays null.
  EXPECT_FALSE(mEditor->Open(nullptr));
  EXPECT_EQ(nullptr, mEditor->GetNativeView());
}

// The global skin changes from small to large between the calls, so the width shows when a skin is
// read: the second Open keeps 120, the one after Close gives 300.
TEST_F(SkinEditor, SecondOpenOnlyReparentsAndOpenAfterCloseReloads)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  void* const view = mEditor->GetNativeView();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(Content(mWindow), GUI::GetParentWidgetHandle(view));
  EXPECT_EQ(120, Width());

  mSettings.mSkinFile = DataFile("large.xml");
  ASSERT_TRUE(mEditor->Open(Content(mOtherWindow)));
  EXPECT_EQ(view, mEditor->GetNativeView()) << "the views stay";
  EXPECT_EQ(Content(mOtherWindow), GUI::GetParentWidgetHandle(view));
  EXPECT_EQ(120, Width()) << "not reloaded";

  mEditor->Close();
  EXPECT_EQ(nullptr, mEditor->GetNativeView());
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  EXPECT_EQ(300, Width()) << "reloaded with the global skin of now";
  EXPECT_EQ(300, mEditor->GetContainer().GetSize().GetWidth());
  EXPECT_EQ(kNone, mBoxes);
}

// The preset's and the global skin are broken and the factory default does not exist, so the whole
// chain runs to its end.
TEST_F(SkinEditor, OpenWithNoLoadableSkinStillSucceedsAfterEveryBox)
{
  mSettings.mSkinFile = DataFile("broken.xml");
  mSettings.mDefaultSkinFile = PathOf("missing.xml");
  Connect();
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile(DataFile("broken.xml").c_str());
  // Four boxes and one file dialog: the dialog follows the first box, and cancelling it leads on
  // to the global skin and then the factory default.
  Script({"box", "cancel", "box", "box", "box"});
  // Open still reports success and has created its view, so the host gets an editor area even with
  // no skin in it.
  EXPECT_TRUE(mEditor->Open(Content(mWindow)));
  Boxes const expected = {{"Error", kCouldNotLoad},
                          {"Information", kLoadingGlobal},
                          {"Error", kCouldNotLoadGlobal},
                          {"Error", kCouldNotLoadDefault}};
  EXPECT_EQ(expected, mBoxes);
  EXPECT_NE(nullptr, mEditor->GetNativeView());
  // No skin was loaded, so there is none to save as the new global skin.
  EXPECT_EQ(0, mSettings.mSaves);
}

// The container starts hidden, so after Open the host has to call SetVisible(true) before the
// editor shows.
TEST_F(SkinEditor, VisibilityFollowsTheContainerOnlyWhenItDiffers)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  EXPECT_FALSE(mEditor->GetContainer().IsVisible()) << "created hidden";
  mEditor->SetVisible(true);
  EXPECT_TRUE(mEditor->GetContainer().IsVisible());
  EXPECT_TRUE(mEditor->GetSkinWidget().IsVisibleOnScreen());
  mEditor->SetVisible(false);
  EXPECT_FALSE(mEditor->GetContainer().IsVisible());
}

// The position goes to the container alone, while the size goes to the container and the skin
// widget. The rectangle is built from left, top, width and height.
TEST_F(SkinEditor, SetRectPlacesTheContainerAndSizesBothWidgets)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  // Left 10, top 20, right 410, bottom 320.
  mEditor->SetRect(Core::C2DRectangle(10, 20, 400, 300));
  Core::C2DPoint const position = mEditor->GetContainer().GetPosition();
  EXPECT_EQ(10, position.mX);
  EXPECT_EQ(20, position.mY);
  EXPECT_EQ(Core::C2DSize(400, 300), mEditor->GetContainer().GetSize());
  EXPECT_EQ(Core::C2DSize(400, 300), mEditor->GetSkinWidget().GetSize());
  EXPECT_EQ(Core::C2DSize(400, 300), mEditor->GetSize());
}

// The resize is put off to the run loop. Three changes before it runs (200, 210, 220) end in one
// event, with the container at 220.
TEST_F(SkinEditor, SizeChangesBeforeTheInvokerRunGiveOneResizeToTheLastSize)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  // Lets work left over from opening run first, so it does not count as a resize below.
  Pump(0.1);
  SCount resized;
  mEditor->GetSizeChangedEvent().AddListener(&resized);
  for (int width : {200, 210, 220})
    mEditor->GetSkinWidget().SetSize(Core::C2DSize(width, 100));
  EXPECT_EQ(0, resized.mRuns) << "deferred";
  // Two passes, so a second event posted by one of the three changes would have time to show up.
  Pump(0.1, 2);
  EXPECT_EQ(1, resized.mRuns);
  EXPECT_EQ(Core::C2DSize(220, 100), mEditor->GetContainer().GetSize());
  // Checks that the deferred resize can be asked for again once it has run; a pending mark left
  // set would swallow this change.
  mEditor->GetSkinWidget().SetSize(Core::C2DSize(230, 100));
  Pump(0.1);
  EXPECT_EQ(2, resized.mRuns) << "the next change resizes again";
  Core::ICommand* listener = &resized;
  mEditor->GetSizeChangedEvent().RemoveListener(listener, false);
}

// ---- Connections ----

TEST_F(SkinEditor, PresetSavingOffDisablesTheSaveActions)
{
  struct SCase
  {
    char const* mName;
    bool mSaving;
  } const cases[] = {{"saving allowed", true}, {"saving off", false}};
  for (SCase const& c : cases)
  {
    // A new editor for each case, so the state of its menu actions comes from these connections
    // alone.
    NewEditor();
    // Set before Connect, which hands the options to the editor.
    mConnections.options.saveState = c.mSaving;
    Connect();
    for (auto action : {CAudioPluginSkinGUI::kSavePresetAsAction, CAudioPluginSkinGUI::kSaveAsUserDefaultAction})
      EXPECT_EQ(c.mSaving, mEditor->GetMenuAction(action).IsEnabled())
          << c.mName << ": " << mEditor->GetMenuAction(action).GetInfo().GetName();
    EXPECT_FALSE(mEditor->GetMenuAction(CAudioPluginSkinGUI::kSavePresetAction).IsEnabled())
        << c.mName << ": no preset file to save to";
    EXPECT_STREQ("Save As User Default",
                 mEditor->GetMenuAction(CAudioPluginSkinGUI::kSaveAsUserDefaultAction).GetInfo().GetName());
  }
}

// One second in steps of 10 ms should give about ten runs at 100 ms. The range of 9 to 11 allows
// for the timer's first run and for rounding in the summed steps.
TEST_F(SkinEditor, TheRefreshCommandRunsEvery100MsWhileConnected)
{
  SCount refresh;
  mConnections.refreshCommand = &refresh;
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  Pump(1.0, 100);
  EXPECT_GE(refresh.mRuns, 9);
  EXPECT_LE(refresh.mRuns, 11);
  // The command is a local of this test, so the editor must let go of it before the test ends.
  mEditor->SetConnections(nullptr);
  int const runs = refresh.mRuns;
  // Long enough for about five more runs if the timer were still registered.
  Pump(0.5, 50);
  EXPECT_EQ(runs, refresh.mRuns) << "unregistered with the connections";
}

// The arguments of the last call to the maker and the number of calls. Tests reset it before they
// count.
struct SMakerCall
{
  int mCalls = 0;
  Core::ICommand* mRefresh = nullptr;
  AppEngine::ISkinModel* mModel = nullptr;
  std::atomic<bool> const* mOfflineRender = nullptr;
};
// A global because the maker is a plain function pointer and has no context argument to carry the
// record.
SMakerCall gMakerCall;

// Creates no action. The test asks just whether the action type is registered, so a factory that
// can be installed is enough.
class CFakeActionFactory : public AppEngine::ICustomActionFactory
{
public:
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    // After the swap log holds the earlier message log, which is what the caller gets back.
    std::swap(log, mLog);
    return log;
  }
  AppEngine::ICustomAction* Create(Containers::IConstNamedAttributes const&) const override { return nullptr; }
  Core::IMessageLog* mLog = nullptr;
};

// Records what the editor passes in and returns a new factory. Nothing here keeps the pointer, so
// the caller has to own it.
AppEngine::ICustomActionFactory* MakeFakeFactory(AppEngine::ISkinUI&, Core::ICommand* refresh,
                                                 AppEngine::ISkinModel* model, std::atomic<bool> const* offlineRender)
{
  ++gMakerCall.mCalls;
  gMakerCall.mRefresh = refresh;
  gMakerCall.mModel = model;
  gMakerCall.mOfflineRender = offlineRender;
  return new CFakeActionFactory();
}

// Follows the action type through its stages: absent without a maker, present once a maker is set
// and the editor is connected again, made anew at the next connect, and gone after disconnecting.
TEST_F(SkinEditor, LoadPluginActionExistsOnlyWithARegisteredMaker)
{
  // The same editor is used throughout, so this reference stays good over the changes of
  // connections.
  AppEngine::CSkinModelFactory& factory = mEditor->GetSkinWidget().GetFactory().GetHandler().GetModelFactory();
  Connect();
  EXPECT_EQ(nullptr, factory.FindCustomActionType("load_plugin_action")) << "no maker";

  gMakerCall = SMakerCall();
  Audio::PluginHost::SetLoadAudioPluginActionFactoryMaker(&MakeFakeFactory);
  std::atomic<bool> offline{false};
  // Just the address is passed on, and it must arrive unchanged so the action sees the host's
  // current value.
  mConnections.offlineRender = &offline;
  Connect();
  EXPECT_NE(nullptr, factory.FindCustomActionType("load_plugin_action"));
  EXPECT_EQ(1, gMakerCall.mCalls);
  EXPECT_NE(nullptr, gMakerCall.mRefresh);
  EXPECT_EQ(nullptr, gMakerCall.mModel) << "no plug-in model";
  EXPECT_EQ(&offline, gMakerCall.mOfflineRender) << "the host's offline rendering";
  Connect();
  EXPECT_EQ(2, gMakerCall.mCalls) << "made again for the new connections";
  // Disconnected before the local offline flag goes out of scope.
  mEditor->SetConnections(nullptr);
  EXPECT_EQ(nullptr, factory.FindCustomActionType("load_plugin_action"));
  // The maker was set for the whole process, not for this editor, so it is cleared for the tests
  // that follow.
  Audio::PluginHost::SetLoadAudioPluginActionFactoryMaker(nullptr);
}

// ---- Skin choice and fallback ----

TEST_F(SkinEditor, AnEmptyPathLoadsTheGlobalSkinWithoutABox)
{
  Connect();
  // The preset claims a skin of its own but names none. The editor treats this as a choice of the
  // global skin and turns the flag back on, without an error.
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile("");
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  EXPECT_EQ(kNone, mBoxes);
  EXPECT_TRUE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(DataFile("small.xml"), mEditor->GetSkinFile());
  EXPECT_EQ(120, Width());
  EXPECT_EQ(0, mSettings.mSaves) << "the global skin is already the saved one";
}

// Each case names the files to start with, the answers of the user, the boxes expected and the
// outcome. Replacing a failing global skin saves the replacement as the new global skin; replacing
// a failing preset skin leaves the saved one alone.
TEST_F(SkinEditor, FallbackChains)
{
  struct SCase
  {
    char const* mName;
    bool mUseGlobal;
    char const* mPresetSkin;
    char const* mGlobalSkin;
    // Steps for Script, with files given by their bare names.
    std::vector<std::string> mScript;
    Boxes mBoxes;
    char const* mLoaded;    // null: nothing loaded
    char const* mNewGlobal;  // the saved global skin afterwards; null: not saved
  };
  SCase const cases[] = {
      {"preset skin fails, cancel: the global skin", false, "broken.xml", "small.xml", {"box", "cancel", "box"},
       {{"Error", kCouldNotLoad}, {"Information", kLoadingGlobal}}, "small.xml", nullptr},
      {"global skin fails, cancel: the factory default becomes the global skin", true, nullptr, "broken.xml",
       {"box", "cancel"}, {{"Error", kCouldNotLoad}}, "large.xml", "large.xml"},
      {"global skin fails, the user picks one: it becomes the global skin", true, nullptr, "broken.xml",
       {"box", "small.xml"}, {{"Error", kCouldNotLoad}}, "small.xml", "small.xml"},
      {"preset skin fails, the user picks one: the global skin stays", false, "broken.xml", "small.xml",
       {"box", "large.xml"}, {{"Error", kCouldNotLoad}}, "large.xml", nullptr},
      {"everything fails", false, "broken.xml", "broken.xml", {"box", "cancel", "box", "box", "box"},
       {{"Error", kCouldNotLoad}, {"Information", kLoadingGlobal}, {"Error", kCouldNotLoadGlobal},
        {"Error", kCouldNotLoadDefault}},
       nullptr, nullptr},
  };
  for (SCase const& c : cases)
  {
    // A new editor and cleared records for each case, since the case before may have loaded a
    // skin, shown boxes and saved settings.
    NewEditor();
    mBoxes.clear();
    mSettings.mSaves = 0;
    mSettings.mSkinFile = DataFile(c.mGlobalSkin);
    // Where nothing should load, the factory default has to fail as well, so it points to a file
    // that is expected not to load.
    mSettings.mDefaultSkinFile = DataFile(c.mLoaded == nullptr ? "missing.xml" : "large.xml");
    Connect();
    mEditor->SetUseGlobalSkin(c.mUseGlobal);
    if (c.mPresetSkin != nullptr)
      mEditor->SetSkinFile(DataFile(c.mPresetSkin).c_str());
    std::vector<std::string> script;
    // "box" and "cancel" go through as they are; other steps are file names and get the path of
    // the test data.
    for (std::string const& step : c.mScript)
      script.push_back(step == "box" || step == "cancel" ? step : DataFile(step.c_str()));
    Script(script);
    ASSERT_TRUE(mEditor->Open(Content(mWindow))) << c.mName;
    EXPECT_EQ(c.mBoxes, mBoxes) << c.mName;
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << c.mName;
    // Removes what a failed case left in the queue, so it cannot answer the boxes of the next one.
    Platform::AppKit::ClearModalScripts();
    EXPECT_EQ(c.mLoaded != nullptr, mEditor->GetSkinWidget().IsLoaded()) << c.mName;
    if (c.mLoaded != nullptr)
    {
      EXPECT_EQ(DataFile(c.mLoaded), mEditor->GetSkinFile()) << c.mName;
    }
    EXPECT_EQ(c.mNewGlobal != nullptr ? 1 : 0, mSettings.mSaves) << c.mName;
    // Without a save the settings must still name the skin the case started with, even if another
    // one is shown.
    EXPECT_EQ(DataFile(c.mNewGlobal != nullptr ? c.mNewGlobal : c.mGlobalSkin), mSettings.mSkinFile) << c.mName;
    // For a preset with its own skin, the use-global flag must end on exactly when the skin loaded
    // is the global one. The first case loads small.xml, which is the global skin, so it is on;
    // the fourth loads large.xml while small.xml is global, so it is off.
    if (!c.mUseGlobal && c.mLoaded != nullptr && c.mNewGlobal == nullptr)
    {
      EXPECT_EQ(std::string(c.mLoaded) == c.mGlobalSkin, mEditor->GetUseGlobalSkin()) << c.mName;
    }
  }
}

// The preset's skin fails, then the file chosen in the dialog fails too, and the second choice
// loads. The same box precedes both dialogs.
TEST_F(SkinEditor, AChosenFileThatFailsBringsTheDialogBackOnTheEarlierFile)
{
  Connect();
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile(DataFile("broken.xml").c_str());
  std::string const alsoBroken = PathOf("also-broken.xml");
  // MODEL is not closed, so the file exists and can be chosen but is not well-formed XML.
  std::ofstream(alsoBroken) << "<SKIN><MODEL></SKIN>";
  Script({"box", alsoBroken, "box", DataFile("large.xml")});
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  Boxes const expected = {{"Error", kCouldNotLoad}, {"Error", kCouldNotLoad}};
  EXPECT_EQ(expected, mBoxes);
  Platform::AppKit::SFilePanelInfo info;
  // The information is about the last panel shown, which is the second dialog.
  ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
  EXPECT_TRUE(info.mOpen);
  EXPECT_EQ("Choose skin for current preset", info.mTitle);
  EXPECT_EQ(std::vector<std::string>{"xml"}, info.mTypes);
  ASSERT_TRUE(info.mHasFile);
  EXPECT_EQ("broken.xml", info.mFile) << "the file current before the first dialog";
  EXPECT_EQ(DataFile("large.xml"), mEditor->GetSkinFile());
  EXPECT_EQ(300, Width());
}

// ---- Forwarding, defines, web pages and the editor state ----

class SkinEditorServices : public SkinEditor
{
protected:
  // The base goes first, since the record and the opener script are put into its temporary folder.
  void SetUp() override
  {
    SkinEditor::SetUp();
    mDataPath.mManual = "/data/Manual.pdf";
    mDataPath.mLegal = "/data/Legal";
    // A recording "xdg-open" first on PATH: what the open service was asked is read back.
    mRecord = PathOf("record");
    MakeFolder("bin");
    std::string const opener = PathOf("bin/xdg-open");
    // The script writes each argument on a line of its own and appends, so several programs add to
    // one record without replacing what is there.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << mRecord << "'\n";
    ::chmod(opener.c_str(), 0755);
    // A null result means PATH is not set and is taken as empty, because a std::string must not be
    // built from null. The copy is made before PATH is changed, as the pointer may not stay good
    // after that.
    char const* const path = std::getenv("PATH");
    mOldPath = path != nullptr ? path : "";
    ::setenv("PATH", (PathOf("bin") + ":" + mOldPath).c_str(), 1);
  }
  // PATH belongs to the whole process, so it is put back before the base cleans up and other tests
  // run.
  void TearDown() override
  {
    ::setenv("PATH", mOldPath.c_str(), 1);
    SkinEditor::TearDown();
  }
  // What the open service was asked, in sorted order (the programs run side by side), once all have finished.
  std::vector<std::string> Opened()
  {
    // The programs run beside the test, so reading the record before they have ended could miss
    // lines.
    EXPECT_TRUE(WaitForOpenedPrograms());
    std::vector<std::string> lines;
    std::ifstream file(mRecord);
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    // Removed after reading, so the next call returns just what was opened since. If nothing was
    // opened there is no file, the stream fails to open and the list is empty.
    std::remove(mRecord.c_str());
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::string mRecord;
  std::string mOldPath;
  CFakeDataPath mDataPath{"/data/Skins/", "/user/Skins/"};
};

// First without a data-path object, where just the two web pages open; then with one, where the
// menu actions open something if a user gesture is in progress.
TEST_F(SkinEditorServices, WebPagesManualAndLegalInformationOpenThroughTheOpenService)
{
  Connect();
  EXPECT_TRUE(mEditor->OpenSkinsPage());
  EXPECT_TRUE(mEditor->OpenWebsite());
  mEditor->OpenManual();
  mEditor->ShowLegalInformation();
  // In the order Opened sorts them: the addresses first differ at '?' and 'S', and '?' is the
  // smaller character.
  std::vector<std::string> const web = {"https://www.quorvane-audio.example/?plugin",
                                        "https://www.quorvane-audio.example/Skins/?plugin"};
  EXPECT_EQ(web, Opened()) << "no data-path object: no manual, no legal information";

  mConnections.dataPath = &mDataPath;
  Connect();
  CAudioPluginSkinGUI::EMenuAction const actions[] = {CAudioPluginSkinGUI::kUserManualAction,
                                                     CAudioPluginSkinGUI::kCheckForUpdatesAction,
                                                     CAudioPluginSkinGUI::kLegalInformationAction};
  // Run outside a CUserGestureScope, as a skin could do from a timer, the actions must not start a
  // program.
  for (CAudioPluginSkinGUI::EMenuAction action : actions)
    mEditor->GetMenuAction(action).Execute();
  EXPECT_EQ(std::vector<std::string>{}, Opened()) << "a skin's timer running the actions opens nothing";
  for (CAudioPluginSkinGUI::EMenuAction action : actions)
  {
    // Stands for one choice in the menu. The action runs twice inside it, but the gesture allows a
    // single open, so each target appears once below.
    System::CUserGestureScope menuChoice;
    mEditor->GetMenuAction(action).Execute();
    mEditor->GetMenuAction(action).Execute();
  }
  std::vector<std::string> const local = {"/data/Legal", "/data/Manual.pdf",
                                          "https://www.quorvane-audio.example/?plugin"};
  EXPECT_EQ(local, Opened()) << "one open a menu choice";
}

// The open program cannot be found here, so the failure is known during the call: OpenSkinsPage
// returns false and the boxes come at once, in the order of the calls.
TEST_F(SkinEditorServices, APageOrFolderTheDesktopCannotOpenIsSaidInABox)
{
  MakeFolder("empty");
  ::setenv("PATH", PathOf("empty").c_str(), 1);  // no open service
  mConnections.dataPath = &mDataPath;
  Connect();
  ExpectBoxes(3);
  for (auto const action : {CAudioPluginSkinGUI::kCheckForUpdatesAction, CAudioPluginSkinGUI::kLegalInformationAction})
  {
    System::CUserGestureScope menuChoice;
    mEditor->GetMenuAction(action).Execute();
  }
  {
    // A scope of its own, since one gesture is good for one open.
    System::CUserGestureScope menuChoice;
    EXPECT_FALSE(mEditor->OpenSkinsPage());  // "Get More Skins"
  }
  Boxes const said = {
      {"Error", "Could not open the web page https://www.quorvane-audio.example/?plugin: no application of this "
                "desktop opens it."},
      {"Error", "Could not open the folder /data/Legal: no application of this desktop opens it."},
      {"Error", "Could not open the web page https://www.quorvane-audio.example/Skins/?plugin: no application of "
                "this desktop opens it."}};
  EXPECT_EQ(said, mBoxes);
}

// The program starts here and fails later. The calls therefore succeed, and the boxes come from
// the run loop once the programs have ended.
TEST_F(SkinEditorServices, AnOpenServiceThatFindsNoApplicationIsSaidInABox)
{
  mConnections.dataPath = &mDataPath;
  Connect();
  // Listed in sorted order, because the programs may end in a different order from the one they
  // were started in.
  Boxes const failed = {
      {"Error", "Could not open the folder /data/Legal: no application of this desktop opens it."},
      {"Error", "Could not open the web page https://www.quorvane-audio.example/?plugin: no application of this "
                "desktop opens it."},
      {"Error", "Could not open the web page https://www.quorvane-audio.example/Skins/?plugin: no application of "
                "this desktop opens it."}};
  // xdg-open exits 4 when no application opens the target.
  struct
  {
    int mExit;
    Boxes mSaid;
  } const cases[] = {{4, failed}, {0, kNone}};
  for (auto const& c : cases)
  {
    // Overwrites the recording script with one that just ends with the exit code of this case.
    std::string const opener = PathOf("bin/xdg-open");
    std::ofstream(opener) << "#!/bin/sh\nexit " << c.mExit << "\n";
    ::chmod(opener.c_str(), 0755);
    mBoxes.clear();
    // Three answers are queued for exit code 0 as well, so an unwanted box would be recorded and
    // fail the comparison. Unused ones are removed at the end of the case.
    ExpectBoxes(3);
    for (auto const action : {CAudioPluginSkinGUI::kCheckForUpdatesAction, CAudioPluginSkinGUI::kLegalInformationAction})
    {
      System::CUserGestureScope menuChoice;
      mEditor->GetMenuAction(action).Execute();
    }
    {
      System::CUserGestureScope menuChoice;
      EXPECT_TRUE(mEditor->OpenSkinsPage());  // "Get More Skins"
    }
    // Checked before the run loop gets a pass, which is where the end of a program is noticed.
    EXPECT_EQ(kNone, mBoxes) << c.mExit << ": the open returned before the program ended";
    // The run loop reaps the programs and says what failed: until every box came, or all were reaped and
    // the reaper's next pass told their ends.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int passesAfterReaped = 0;
    // Both conditions are needed. With exit code 0 no box is expected, so the count is met from
    // the start, and the two passes after the last program was reaped are what gives a wrong box
    // time to appear.
    while (mBoxes.size() < c.mSaid.size() || passesAfterReaped < 2)
    {
      // Measured on the real clock, since the programs take real time while Pump moves just the
      // manual clock.
      ASSERT_TRUE(std::chrono::steady_clock::now() < end) << c.mExit << ": " << mBoxes.size() << " boxes in 30 s";
      // Counts passes in a row with no program left to reap; one still running sets the count back
      // to 0.
      passesAfterReaped = System::Private::ReapOpenedPrograms() == 0 ? passesAfterReaped + 1 : 0;
      Pump(0.5);
      // Gives the programs real time to end, which the manual clock cannot do.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Boxes said = mBoxes;
    std::sort(said.begin(), said.end());
    EXPECT_EQ(c.mSaid, said) << c.mExit;
    // Empties the queue for the next case and for the check in TearDown that nothing is left.
    Platform::AppKit::ClearModalScripts();
  }
}

// Connecting and opening the editor adds the plug-in's user folder to the folders skin objects may
// be read from.
TEST_F(SkinEditorServices, SkinObjectFilesMayLieInThePluginsUserFolder)
{
  mDataPath.mUser = PathOf("user/");
  mConnections.dataPath = &mDataPath;
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  // A copy taken while the editor is open. The list is process-wide and is emptied on the next
  // line, so the checks work on the copy and later tests do not see this folder.
  std::vector<std::string> const folders = AppEngine::GetUserDataFolders();
  AppEngine::SetUserDataFolders({});
  mEditor->Close();
  EXPECT_TRUE(AppEngine::IsInsideRoots(folders, PathOf("user/gain.xml")));
  // This file lies in the parent of the user folder, so it is outside although its path starts
  // alike.
  EXPECT_FALSE(AppEngine::IsInsideRoots(folders, PathOf("gain.xml")));
}

// The skin takes its width from the define EDITOR_WIDTH. Setting 140 and then 150 must leave one
// value, the later, so the editor is 150 wide. The defines are added before Open, which reads the
// skin.
TEST_F(SkinEditor, ExtraDefinesReachEverySkinAndReplaceEachOther)
{
  std::string const skin = PathOf("defined.xml");
  std::ofstream(skin) << "<SKIN width='$EDITOR_WIDTH$' height='80'/>";
  mSettings.mSkinFile = skin;
  Connect();
  mEditor->AddDefine("EDITOR_WIDTH", "140");
  mEditor->AddDefine("EDITOR_WIDTH", "150");
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  EXPECT_EQ(150, Width());
  EXPECT_EQ(kNone, mBoxes);
}

// Drives the editor as a host does, through ICustomPluginGUI: connect, open, show, close,
// disconnect. The caller owns the object and deletes it through the interface.
TEST_F(SkinEditor, CreatePluginGUIGivesTheEditorThroughItsInterface)
{
  std::unique_ptr<Audio::Plugin::ICustomPluginGUI> editor(Audio::Plugin::CreatePluginGUI("https://x.example"));
  // Makes sure of the concrete type before the static_cast on the next line relies on it.
  ASSERT_NE(nullptr, dynamic_cast<CAudioPluginSkinGUI*>(editor.get()));
  static_cast<CAudioPluginSkinGUI*>(editor.get())->GetSkinWidget().SetShowLoadReport(false);
  editor->SetConnections(&mConnections);
  ASSERT_TRUE(editor->Open(Content(mWindow)));
  editor->SetVisible(true);
  EXPECT_EQ(120, editor->GetSize().GetWidth());
  EXPECT_DOUBLE_EQ(1.0, editor->GetWindowOpacity());
  editor->Close();
  editor->SetConnections(nullptr);
}

// On the GUI thread both calls act at once. From another thread they are posted, and the model
// changes state at the next run loop pass.
TEST_F(SkinEditor, ModelUpdatesDisableAndEnableTheSkinModelOnTheGUIThread)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  AppEngine::ISkinModel& model = mEditor->GetSkinWidget().GetSkinUI().GetModel();
  mEditor->BeginModelUpdate();
  EXPECT_FALSE(model.IsEnabled());
  mEditor->EndModelUpdate();
  EXPECT_TRUE(model.IsEnabled());

  std::thread([&]() { mEditor->BeginModelUpdate(); }).join();
  // The other thread has already been joined, so the call is complete and the model is still
  // enabled just because the work waits for the run loop.
  EXPECT_TRUE(model.IsEnabled()) << "from another thread: later, on the GUI thread";
  Pump(0.1);
  EXPECT_FALSE(model.IsEnabled());
  std::thread([&]() { mEditor->EndModelUpdate(); }).join();
  Pump(0.1);
  EXPECT_TRUE(model.IsEnabled());
}

// Reads one number from a nested object, so a test can look into the "skin" part of the state
// without loading it into a skin widget.
struct SVersionReader : Serialization::IDeSerialize
{
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    return stream.ReadInt("version", mVersion);
  }
  int mVersion = 0;
};

// The skin file is written just when the preset has a skin of its own. The version, the
// use-default flag, the modified flag and the nested skin state are there in both cases.
TEST_F(SkinEditor, SerializeWritesTheSkinChoiceAndTheSkinState)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  struct SCase
  {
    char const* mName;
    bool mUseGlobal;
    bool mHasSkinFile;
  } const cases[] = {{"global skin", true, false}, {"preset skin", false, true}};
  for (SCase const& c : cases)
  {
    mEditor->SetUseGlobalSkin(c.mUseGlobal);
    Serialization::CMemDataObject state;
    ASSERT_TRUE(mEditor->Serialize(state)) << c.mName;
    int version = 0;
    EXPECT_TRUE(state.ReadInt("version", version)) << c.mName;
    EXPECT_EQ(1, version) << c.mName;
    // Starts as the opposite of the expected value, so a read that leaves it alone cannot pass the
    // check below.
    bool useDefault = !c.mUseGlobal;
    EXPECT_TRUE(state.ReadBool("useDefault", useDefault)) << c.mName;
    EXPECT_EQ(c.mUseGlobal, useDefault) << c.mName;
    char* file = nullptr;
    EXPECT_EQ(c.mHasSkinFile, state.ReadString("skinFile", file)) << c.mName;
    // ReadString allocates the array and leaves freeing it to the caller. In the global case the
    // pointer is still null, which delete[] accepts.
    delete[] file;
    bool modified = true;
    EXPECT_TRUE(state.ReadBool("changedSincePresetLoaded", modified)) << c.mName;
    EXPECT_FALSE(modified) << c.mName;
    SVersionReader skin;
    EXPECT_TRUE(state.ReadObject("skin", skin)) << c.mName;
    // The nested object has a version of its own, 2, separate from the editor state's 1.
    EXPECT_EQ(2, skin.mVersion) << c.mName << ": the skin widget's own state";
    EXPECT_TRUE(mEditor->DeSerialize(state)) << c.mName;
  }
}

TEST_F(SkinEditor, AStateReadOffTheGUIThreadIsAppliedLaterOnIt)
{
  std::string const skin = PathOf("persistent.xml");
  std::ofstream(skin) << "<SKIN width='100' height='60'><MODEL><PARAM id='keep' persistent='true' max='10'/>"
                         "</MODEL></SKIN>";
  mSettings.mSkinFile = skin;
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  // Looks the parameter up at every call instead of holding a pointer to an object of the loaded
  // skin.
  auto keep = [this]() {
    return AppEngine::FindModelObject<DataModel::Objects::ICaptureParam>(
        mEditor->GetSkinWidget().GetSkinUI().GetModel().GetObjects(), "keep", false);
  };
  ASSERT_NE(nullptr, keep());
  keep()->SetValue(7.0);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(mEditor->Serialize(state));
  // The state holds 7; moving the parameter to 2 makes it visible when the state is applied.
  keep()->SetValue(2.0);

  bool result = false;
  std::thread([&]() { result = mEditor->DeSerialize(state); }).join();
  EXPECT_TRUE(result);
  EXPECT_EQ(2.0, keep()->GetValue()) << "not applied on the reading thread";
  // The first run loop pass on the GUI thread after the read applies the waiting state.
  Pump(0.1);
  EXPECT_EQ(7.0, keep()->GetValue());

  keep()->SetValue(3.0);
  EXPECT_TRUE(mEditor->DeSerialize(state));
  EXPECT_EQ(7.0, keep()->GetValue()) << "at once on the GUI thread";
}

// Tells two signals of the skin widget apart: its deferred refresh fires the edit event alone,
// while its model-modified event marks the preset modified.
TEST_F(SkinEditor, SkinChangesFireTheEditEventAndACommittedChangeMarksThePresetModifiedOnce)
{
  Connect();
  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  SCount edits;
  SCount modified;
  mEditor->GetEditEvent().AddListener(&edits);
  mEditor->GetPresetModifiedChangedEvent().AddListener(&modified);
  mEditor->GetSkinWidget().mDeferredRefreshCommand.Execute();
  Pump(0.1);
  EXPECT_EQ(1, edits.mRuns);
  EXPECT_FALSE(mEditor->IsPresetModified()) << "no edit gesture in progress";
  // The second notification finds the flag already set, so the changed event must have fired just
  // once.
  for (int i = 0; i < 2; ++i)
    mEditor->GetSkinWidget().mModelModifiedEvent.Notify();
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_EQ(1, modified.mRuns);
  Core::ICommand* listener = &edits;
  mEditor->GetEditEvent().RemoveListener(listener, false);
  listener = &modified;
  mEditor->GetPresetModifiedChangedEvent().RemoveListener(listener, false);
}

// The undo and redo actions exist while a history is connected. They take their enabled state from
// it, and choosing one posts the work to the run loop.
TEST_F(SkinEditor, UndoAndRedoFollowTheConnectedHistoryAndRunLater)
{
  Connect();
  EXPECT_EQ(nullptr, mEditor->GetUndoAction()) << "no history";
  CFakeHistory history;
  // Redo is possible and undo is not when the history is connected, so the checks show that each
  // action takes its own state at that moment.
  history.mCanRedo = true;
  mConnections.historyManager = &history;
  Connect();
  ASSERT_NE(nullptr, mEditor->GetUndoAction());
  ASSERT_NE(nullptr, mEditor->GetRedoAction());
  EXPECT_STREQ("Undo", mEditor->GetUndoAction()->GetInfo().GetName());
  EXPECT_FALSE(mEditor->GetUndoAction()->IsEnabled());
  EXPECT_TRUE(mEditor->GetRedoAction()->IsEnabled());
  history.mCanUndo = true;
  // Setting mCanUndo alone tells the editor nothing; this event is what makes it ask the history
  // again.
  history.mUndoEvent.Notify();
  EXPECT_TRUE(mEditor->GetUndoAction()->IsEnabled());

  ASSERT_TRUE(mEditor->Open(Content(mWindow)));
  EXPECT_EQ(1, history.mUpdates) << "the history takes the opened state";
  // Not run inside the call: the count stays 0 until the run loop has had a pass.
  mEditor->GetUndoAction()->Execute();
  EXPECT_EQ(0, history.mUndos) << "posted";
  Pump(0.1);
  EXPECT_EQ(1, history.mUndos);

  // The history is a local, so the editor has to drop its actions and its listeners before the
  // test ends.
  mEditor->SetConnections(nullptr);
  EXPECT_EQ(nullptr, mEditor->GetUndoAction());
  EXPECT_EQ(nullptr, mEditor->GetRedoAction());
  history.mUndoEvent.Notify();  // no listener left behind
}

// The proxy follows the connections: absent without a controller, created when one is connected,
// and gone once the editor is disconnected.
TEST_F(SkinEditor, AConnectedMIDIControllerGetsALastMessageProxyUntilDisconnected)
{
  Connect();
  EXPECT_EQ(nullptr, mEditor->GetMIDIMessageProxy());
  Audio::Plugin::CMIDIController midi(2, 1);
  mConnections.midiController = &midi;
  Connect();
  EXPECT_NE(nullptr, mEditor->GetMIDIMessageProxy());
  // Disconnected while the local controller still exists, so the proxy does not outlive it.
  mEditor->SetConnections(nullptr);
  EXPECT_EQ(nullptr, mEditor->GetMIDIMessageProxy());
}

} // namespace
} // namespace CAudioPluginSkinGUITestUnit
