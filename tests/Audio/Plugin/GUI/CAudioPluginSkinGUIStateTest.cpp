// The editor state ("GUI" item): the skin choice in portable form, the preset-modified flag by version and
// incremental streams, reloading another skin before its values apply, and a read off the GUI thread
// finished later on it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUIStateTestUnit {
namespace {

using namespace Corvel;
using Audio::Plugin::CAudioPluginSkinGUI;
using namespace SkinGUITestFakes;
namespace CF = Platform::CoreFoundation;

// A memory data object that reads as an undo step's stream.
class CIncrementalState : public Serialization::CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

// Gives the stored path as written in the stream, placeholders included, or "(none)" when the
// stream has no such item.
std::string ReadSkinFile(Serialization::IReadDataStream const& state)
{
  char* file = nullptr;
  if (!state.ReadString("skinFile", file))
    return "(none)";
  // ReadString hands over an array that the caller must free with delete[]. The returned
  // std::string is built from it before this owner is destroyed.
  std::unique_ptr<char[]> owned(file);
  return file;
}

// Works with two skins: A is 100 wide and has the parameter "keep", B is 140 wide and has "keep"
// and "bonly". The width tells which one is shown. SetUp connects the editor but does not open it;
// tests that need a loaded skin call Open or StateOfSkinB.
class EditorState : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    // The base goes first because PathOf below names files in its temporary folder.
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mSkinA = PathOf("a.xml");
    mSkinB = PathOf("b.xml");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the editor reads it.
    std::ofstream(mSkinA) << "<SKIN width='100' height='60'><MODEL><PARAM id='keep' persistent='true' max='10'/>"
                             "</MODEL></SKIN>";
    std::ofstream(mSkinB) << "<SKIN width='140' height='60'><MODEL><PARAM id='keep' persistent='true' max='10'/>"
                             "<PARAM id='bonly' persistent='true' max='10'/></MODEL></SKIN>";
    mSettings.mSkinFile = mSkinA;
    mConnections.defaultSettings = &mSettings;
    mEditor.reset(new CAudioPluginSkinGUI("https://www.quorvane-audio.example"));
    mEditor->GetSkinWidget().SetShowLoadReport(false);
    mEditor->GetSkinWidget().GetLoadedChangedEvent().AddListener(&mLoads);
    mEditor->SetConnections(&mConnections);
  }
  void TearDown() override
  {
    // mLoads is detached while the editor, which owns the event, still exists.
    Core::ICommand* listener = &mLoads;
    mEditor->GetSkinWidget().GetLoadedChangedEvent().RemoveListener(listener, false);
    mEditor.reset();
    objc_release(mWindow);
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount());
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }
  // Sets the same connections again with other data paths. Tests use this to move the editor from
  // one installation to another.
  void Connect(Audio::Plugin::IAudioPluginDataPath const* paths)
  {
    mConnections.dataPath = paths;
    mEditor->SetConnections(&mConnections);
  }
  // Advances the clock first, then runs one pass of the run loop, so timers due by then and work
  // posted to the GUI thread get their turn.
  void Pump(double seconds)
  {
    CF::AdvanceManualClock(seconds);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
  bool Open() { return mEditor->Open(ObjCSend<id>(mWindow, "contentView")); }
  // Looks the parameter up in the skin shown now, so the result must not be kept across a reload.
  // Null when that skin has no parameter of this name, as with "bonly" in skin A.
  DataModel::Objects::ICaptureParam* Param(char const* name)
  {
    return AppEngine::FindModelObject<DataModel::Objects::ICaptureParam>(
        mEditor->GetSkinWidget().GetSkinUI().GetModel().GetObjects(), name, false);
  }
  DataModel::Objects::ICaptureParam* Keep() { return Param("keep"); }
  int Width() { return mEditor->GetSize().GetWidth(); }
  // Shows skin B as the preset's skin with keep and bonly at 7 and returns its state; then sets bonly to 4
  // and shows the global skin A with keep at 2.
  void StateOfSkinB(Serialization::CMemDataObject& state)
  {
    ASSERT_TRUE(Open());
    mEditor->SetUseGlobalSkin(false);
    mEditor->SetSkinFile(mSkinB.c_str());
    // This shows the skin chosen by the two setters before it. The values can be set after that,
    // since "bonly" exists just in skin B.
    ASSERT_TRUE(mEditor->LoadSkinWithFallback());
    ASSERT_NE(nullptr, Keep());
    Keep()->SetValue(7.0);
    ASSERT_NE(nullptr, Param("bonly"));
    Param("bonly")->SetValue(7.0);
    ASSERT_TRUE(mEditor->Serialize(state));
    // Changed after the state was written: the state keeps 7, and a 4 seen later would be a
    // leftover value and not one from the state.
    Param("bonly")->SetValue(4.0);
    mEditor->SetUseGlobalSkin(true);
    ASSERT_TRUE(mEditor->LoadSkinWithFallback());
    // Confirms that skin A is back, which the callers rely on when they expect a reload to width
    // 140.
    ASSERT_EQ(100, Width());
    ASSERT_NE(nullptr, Keep());
    // Differs from the 7 in the state, so a test can tell whether the state has been applied.
    Keep()->SetValue(2.0);
    // Drops the loads made by this preparation, so the callers count from zero.
    mLoads.mRuns = 0;
  }

  id mWindow = nullptr;
  std::string mSkinA;
  std::string mSkinB;
  CFakeSettings mSettings;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
  SCount mLoads;
};

// A state written with the global skin in use has no path. Reading it turns the flag back on and
// takes the path the settings hold at that moment, "/global/now.xml", not the one they held when
// it was written.
TEST_F(EditorState, AGlobalSkinStateHasNoSkinFileAndReadsBackTheGlobalSkin)
{
  Serialization::CMemDataObject state;
  ASSERT_TRUE(mEditor->Serialize(state));
  EXPECT_FALSE(state.HasItem("skinFile"));
  mEditor->SetUseGlobalSkin(false);
  // The editor is not open in this test, so the paths need not name existing files; just the
  // strings are compared.
  mEditor->SetSkinFile("/elsewhere/other.xml");
  mSettings.mSkinFile = "/global/now.xml";
  EXPECT_TRUE(mEditor->DeSerialize(state));
  EXPECT_TRUE(mEditor->GetUseGlobalSkin());
  EXPECT_STREQ("/global/now.xml", mEditor->GetSkinFile());
}

// Writes a state in one installation and reads it in another. "/data/Skins/Dark/dark.xml" is
// stored with the factory placeholder and read back below "/opt/Tolvane/Skins/"; a path outside
// both skin folders is stored unchanged.
TEST_F(EditorState, SkinPathsAreWrittenPortableAndReadBackInAnotherInstallation)
{
  CFakeDataPath here("/data/Skins/", "/user/Skins/");
  CFakeDataPath there("/opt/Tolvane/Skins/", "/home/u/Skins/");
  struct SCase
  {
    char const* mName;
    char const* mSkin;
    char const* mStored;
    char const* mReadThere;
  } const cases[] = {
      {"factory skin", "/data/Skins/Dark/dark.xml", "%FACTORY_SKINS_PATH%/Dark/dark.xml",
       "/opt/Tolvane/Skins/Dark/dark.xml"},
      {"user skin", "/user/Skins/Mine/a.xml", "%USER_SKINS_PATH%/Mine/a.xml", "/home/u/Skins/Mine/a.xml"},
      {"other path", "/elsewhere/b.xml", "/elsewhere/b.xml", "/elsewhere/b.xml"},
      {"backslashes", "\\data\\Skins\\\\c.xml", "%FACTORY_SKINS_PATH%/c.xml", "/opt/Tolvane/Skins/c.xml"},
  };
  // In the last case the path is turned into slashes and its doubled separator made single before
  // the folder is compared, so it still matches "/data/Skins/" and is stored as
  // "%FACTORY_SKINS_PATH%/c.xml".
  for (SCase const& c : cases)
  {
    // The round before ended with the other installation, so the writing one is connected again.
    Connect(&here);
    mEditor->SetUseGlobalSkin(false);
    mEditor->SetSkinFile(c.mSkin);
    Serialization::CMemDataObject state;
    ASSERT_TRUE(mEditor->Serialize(state)) << c.mName;
    EXPECT_EQ(c.mStored, ReadSkinFile(state)) << c.mName;

    Connect(&there);
    // Emptied, so the path checked below can come just from the state.
    mEditor->SetSkinFile("");
    EXPECT_TRUE(mEditor->DeSerialize(state)) << c.mName;
    EXPECT_FALSE(mEditor->GetUseGlobalSkin()) << c.mName;
    EXPECT_STREQ(c.mReadThere, mEditor->GetSkinFile()) << c.mName;
  }
}

// With no data-path object, a file below the data folder is stored relative to it: folder +
// "/Skins/x.xml" becomes "Skins/x.xml". Reading puts the folder of the reading editor back in
// front.
TEST_F(EditorState, WithoutDataPathSkinPathsAreRelativeToTheDataFolder)
{
  std::string const folder = mEditor->GetDataFolder();
  ASSERT_FALSE(folder.empty());
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile((folder + "/Skins/x.xml").c_str());
  Serialization::CMemDataObject state;
  ASSERT_TRUE(mEditor->Serialize(state));
  EXPECT_EQ("Skins/x.xml", ReadSkinFile(state));
  mEditor->SetSkinFile("");
  EXPECT_TRUE(mEditor->DeSerialize(state));
  EXPECT_EQ(folder + "/Skins/x.xml", mEditor->GetSkinFile());
}

// The states are put together by hand, because Serialize already writes slashes and would not
// produce these strings.
TEST_F(EditorState, StoredBackslashesReadBackAsSlashes)
{
  CFakeDataPath here("/data/Skins/", "/user/Skins/");
  Connect(&here);
  struct SCase
  {
    char const* mStored;
    char const* mRead;
  } const cases[] = {
      {"%USER_SKINS_PATH%/sub\\my.xml", "/user/Skins/sub/my.xml"},
      {"\\abs\\dir\\x.xml", "/abs/dir/x.xml"},
      {"%FACTORY_SKINS_PATH%/a\\\\b.xml", "/data/Skins/a/b.xml"},
  };
  for (SCase const& c : cases)
  {
    Serialization::CMemDataObject state;
    state.WriteInt("version", 1);
    // A complete stream needs this item for its skin file to be read at all.
    state.WriteBool("useDefault", false);
    state.WriteString("skinFile", c.mStored);
    EXPECT_TRUE(mEditor->DeSerialize(state)) << c.mStored;
    EXPECT_STREQ(c.mRead, mEditor->GetSkinFile()) << c.mStored;
  }
}

// The flag is taken from the stream if that has version 1 or is incremental; otherwise, or when
// the item is absent, the editor keeps its own. For example, version 0 with a stored false leaves
// an initial true in place.
TEST_F(EditorState, ThePresetModifiedFlagIsReadFromVersion1AndIncrementalStreams)
{
  struct SCase
  {
    char const* mName;
    int mVersion;  // -1: no "version" item
    int mChanged;  // -1: no "changedSincePresetLoaded" item
    bool mIncremental;
    bool mInitial;
    bool mExpected;
  } const cases[] = {
      {"no version: ignored", -1, 1, false, false, false},
      {"version 0: ignored", 0, 0, false, true, true},
      {"version 1: set", 1, 1, false, false, true},
      {"version 1: cleared", 1, 0, false, true, false},
      {"version 1 without the item: kept", 1, -1, false, true, true},
      {"incremental without version: read", -1, 1, true, false, true},
  };
  SCount changes;
  mEditor->GetPresetModifiedChangedEvent().AddListener(&changes);
  for (SCase const& c : cases)
  {
    // Start from the initial flag through a version-1 state.
    Serialization::CMemDataObject start;
    start.WriteInt("version", 1);
    start.WriteBool("changedSincePresetLoaded", c.mInitial);
    mEditor->DeSerialize(start);
    ASSERT_EQ(c.mInitial, mEditor->IsPresetModified()) << c.mName;
    // Reading the start state may itself have changed the flag and fired the event, so counting
    // begins here.
    changes.mRuns = 0;

    std::unique_ptr<Serialization::CMemDataObject> state(c.mIncremental ? new CIncrementalState()
                                                                        : new Serialization::CMemDataObject());
    // A negative number leaves the item out altogether, which is a different case from writing 0.
    if (c.mVersion >= 0)
      state->WriteInt("version", c.mVersion);
    if (c.mChanged >= 0)
      state->WriteBool("changedSincePresetLoaded", c.mChanged == 1);
    EXPECT_TRUE(mEditor->DeSerialize(*state)) << c.mName;
    EXPECT_EQ(c.mExpected, mEditor->IsPresetModified()) << c.mName;
    // No event is due when the flag ends as it began: "version 1: set" goes from false to true and
    // expects one, "version 0: ignored" stays true and expects none.
    EXPECT_EQ(c.mExpected != c.mInitial ? 1 : 0, changes.mRuns) << c.mName << ": one event per change";
  }
  Core::ICommand* listener = &changes;
  mEditor->GetPresetModifiedChangedEvent().RemoveListener(listener, false);
}

// Without "useDefault" a complete stream changes neither the flag nor the path. An incremental
// stream may carry the path alone, and then the path is read while the flag stays.
TEST_F(EditorState, AStreamWithoutUseDefaultKeepsTheFlagAndReadsTheSkinFileOnlyWhenIncremental)
{
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile("/before.xml");
  Serialization::CMemDataObject complete;
  complete.WriteString("skinFile", "/complete.xml");
  EXPECT_TRUE(mEditor->DeSerialize(complete));
  EXPECT_FALSE(mEditor->GetUseGlobalSkin());
  EXPECT_STREQ("/before.xml", mEditor->GetSkinFile()) << "a complete stream without \"useDefault\"";

  CIncrementalState step;
  step.WriteString("skinFile", "/step.xml");
  EXPECT_TRUE(mEditor->DeSerialize(step));
  EXPECT_FALSE(mEditor->GetUseGlobalSkin());
  EXPECT_STREQ("/step.xml", mEditor->GetSkinFile());
}

// Skin B's state is read while skin A is shown. The reload has to come before the values, because
// "bonly" has no parameter to go to until B is loaded.
TEST_F(EditorState, AnotherSkinIsReloadedBeforeItsValuesApplyTheSameOneIsNot)
{
  Serialization::CMemDataObject state;
  StateOfSkinB(state);
  EXPECT_TRUE(mEditor->DeSerialize(state));
  EXPECT_EQ(140, Width());
  EXPECT_STREQ(mSkinB.c_str(), mEditor->GetSkinWidget().GetSkinFile());
  ASSERT_NE(nullptr, Keep());
  EXPECT_EQ(7.0, Keep()->GetValue());
  ASSERT_NE(nullptr, Param("bonly"));
  EXPECT_EQ(7.0, Param("bonly")->GetValue()) << "the state's value, applied to the reloaded skin";
  // Asks for at least one load event, not for an exact number.
  EXPECT_LT(0, mLoads.mRuns);

  mLoads.mRuns = 0;
  // Moves the value away from the state's 7, so the second read has something to restore although
  // it must not reload.
  Keep()->SetValue(3.0);
  EXPECT_TRUE(mEditor->DeSerialize(state));
  EXPECT_EQ(0, mLoads.mRuns) << "the skin shown: no reload";
  EXPECT_EQ(7.0, Keep()->GetValue());
}

// Runs a second thread (ThreadSanitizer).
TEST_F(EditorState, AReadOffTheGUIThreadReturnsAtOnceAndReloadsAndAppliesLaterOnIt)
{
  Serialization::CMemDataObject state;
  StateOfSkinB(state);
  bool result = false;
  // The GUI thread waits in join here, so a read that waited for work on the GUI thread would hang
  // the test. Joining also makes result readable without a race.
  std::thread([&]() { result = mEditor->DeSerialize(state); }).join();
  EXPECT_TRUE(result);
  EXPECT_EQ(100, Width()) << "nothing reloaded on the reading thread";
  EXPECT_EQ(0, mLoads.mRuns);
  EXPECT_EQ(2.0, Keep()->GetValue());
  // The one pass runs what the read has posted: first the reload to skin B, then its values.
  Pump(0.1);
  EXPECT_EQ(140, Width());
  ASSERT_NE(nullptr, Param("bonly"));
  EXPECT_EQ(7.0, Param("bonly")->GetValue());
}

} // namespace
} // namespace CAudioPluginSkinGUIStateTestUnit
