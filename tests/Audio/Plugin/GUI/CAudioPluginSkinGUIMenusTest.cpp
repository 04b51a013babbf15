// The editor's main and presets menus, headless: preset numbering for MIDI program changes, the "MIDI
// Program Change" channel choice, the skins found on disk and the parts that depend on files and services.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Audio/Plugin/GUI/SkinGUIMenusTestSupport.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/GUI/OSX/CMenu.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUIMenusTestUnit {
namespace {

using namespace Corvel;
using namespace SkinGUIMenusTestSupport;
using Audio::Plugin::CAudioPluginSkinGUI;
namespace CF = Platform::CoreFoundation;

// Builds the editor's presets and main menus over fake settings, presets, paths and history, then
// checks the rows and what choosing one does. SetUp creates the editor but leaves connecting and
// opening to each test, since many first choose which services mConnections names. PresetsMenu and
// MainMenu build a menu without showing it and return its rows; to choose a row, a test queues an
// answer and calls the editor's Show method or an action. Work that the editor posts runs only
// when the test advances the manual clock and runs a pass of the run loop.
class EditorMenus : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mSettings.mSkinFile = DataFile("small.xml");
    mSettings.mDefaultSkinFile = DataFile("small.xml");
    mConnections.defaultSettings = &mSettings;
    mConnections.presetsManager = &mPresets;
    mEditor.reset(new CAudioPluginSkinGUI("https://www.quorvane-audio.example"));
    mEditor->GetSkinWidget().SetShowLoadReport(false);
  }
  void TearDown() override
  {
    // The editor goes first, while its window and the fakes it is connected to still exist.
    mEditor.reset();
    objc_release(mWindow);
    // This has to come before the scripts are cleared: a script still queued here means that a
    // menu, box or dialog the test prepared for was not shown.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected menu did not come";
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }
  void Connect() { mEditor->SetConnections(&mConnections); }
  // A fatal assertion in a helper leaves only the helper, so after a failed open the calling test
  // still goes on.
  void Open() { ASSERT_TRUE(mEditor->Open(ObjCSend<id>(mWindow, "contentView"))); }
  std::vector<SRow> PresetsMenu()
  {
    GUI::CPopupMenu menu;
    mEditor->FillPresetsMenu(menu);
    // The menu ends with this scope, so its rows are read out first, and its listeners are
    // detached once nothing more is needed from it.
    std::vector<SRow> rows = ReadMenu(static_cast<id>(menu.GetNativeMenu()));
    menu.DetachListeners(true);
    return rows;
  }
  std::vector<SRow> MainMenu()
  {
    GUI::CPopupMenu menu;
    mEditor->BuildMainMenu(menu);
    std::vector<SRow> rows = ReadMenu(static_cast<id>(menu.GetNativeMenu()));
    menu.DetachListeners(true);
    return rows;
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk when
  // this returns. An empty root element is enough for tests that only list names.
  void Write(std::string const& name) { std::ofstream(PathOf(name)) << "<SKIN/>"; }

  id mWindow = nullptr;
  CFakeSettings mSettings;
  CFakePresetsManager mPresets;
  CFakeDataPath mPaths;
  CFakeHistory mHistory;
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
};

// The preset rows before the separator that ends the preset list.
std::vector<SRow> PresetRows(std::vector<SRow> const& rows)
{
  std::vector<SRow> list;
  for (SRow const& row : rows)
  {
    // Rows after the first separator are the menu's commands; a menu without a separator would
    // come back whole.
    if (row.mSeparator)
      break;
    list.push_back(row);
  }
  return list;
}

TEST_F(EditorMenus, NoPresetsShowOnlyADisabledNone)
{
  Connect();
  std::vector<SRow> const rows = PresetRows(PresetsMenu());
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("(None)", rows[0].mTitle);
  EXPECT_FALSE(rows[0].mEnabled);
  EXPECT_GE(mPresets.mRescans, 1) << "the preset files are rescanned";
}

TEST_F(EditorMenus, PresetNumbersFollowTheProgramChangeChannel)
{
  // The three sources take the banks in turn: the legacy list is 000, the folder Bass is 001, and
  // a preset loose in the root of the files tree falls into the bank after the folders, 002.
  CFakePresetsManager::Add(mPresets.mLegacy, mPresets.mLegacyTree, "Init");
  CFakePresetsManager::Add(mPresets.mLegacy, mPresets.mLegacyTree, "Warm");
  mPresets.mLegacyTree.SetName("Factory");
  CFakeFolder& bass = mPresets.mFilesTree.AddSubFolder("Bass");
  CFakePresetsManager::Add(mPresets.mFiles, bass, "Deep");
  CFakePresetsManager::Add(mPresets.mFiles, mPresets.mFilesTree, "Loose");
  Connect();
  struct SCase
  {
    // Title numbers are bank/program, both from zero, so Warm, second in the first bank, is
    // 000/001. With channel -1 the titles have no numbers, and channels 0 and 5 give the same
    // ones.
    char const* mName;
    int mChannel;
    std::vector<std::string> mTop;
    std::vector<std::string> mLegacy;
    std::vector<std::string> mBass;
  } const cases[] = {
      {"disabled", -1, {"Factory", "Bass", "Loose"}, {"Init", "Warm"}, {"Deep"}},
      {"all channels", 0, {"000 - Factory", "001 - Bass", "002/000 - Loose"}, {"000/000 - Init", "000/001 - Warm"},
       {"001/000 - Deep"}},
      {"channel 5", 5, {"000 - Factory", "001 - Bass", "002/000 - Loose"}, {"000/000 - Init", "000/001 - Warm"},
       {"001/000 - Deep"}},
  };
  for (SCase const& c : cases)
  {
    // Only the fake setting changes between passes, without connecting again, so the channel has
    // to be read each time the menu is filled.
    mSettings.mChannel = c.mChannel;
    std::vector<SRow> const rows = PresetRows(PresetsMenu());
    EXPECT_EQ(c.mTop, Titles(rows)) << c.mName;
    // Fatal, because the next two checks index the first two rows.
    ASSERT_EQ(3u, rows.size()) << c.mName;
    EXPECT_EQ(c.mLegacy, Titles(rows[0].mSubmenu)) << c.mName;
    EXPECT_EQ(c.mBass, Titles(rows[1].mSubmenu)) << c.mName;
  }
}

TEST_F(EditorMenus, PresetsPast128InABankHaveNoNumber)
{
  mSettings.mChannel = 0;
  CFakeFolder& big = mPresets.mFilesTree.AddSubFolder("Big");
  // Makes P0 to P129. A MIDI program number runs from 0 to 127, so P127 is the last preset a
  // program change can reach, and P128 and P129 are listed by name alone.
  for (int i = 0; i < 130; ++i)
    CFakePresetsManager::Add(mPresets.mFiles, big, "P" + std::to_string(i));
  big.AddItem(500);  // beyond the list: skipped
  Connect();
  std::vector<SRow> const rows = PresetRows(PresetsMenu());
  ASSERT_EQ(1u, rows.size());
  std::vector<SRow> const& items = rows[0].mSubmenu;
  ASSERT_EQ(130u, items.size());
  // The folder is the only row, yet its bank is 001: bank 000 stays with the legacy list even when
  // that list is empty and has no row.
  EXPECT_EQ("001/127 - P127", items[127].mTitle);
  EXPECT_EQ("P128", items[128].mTitle);
  EXPECT_EQ("P129", items[129].mTitle);
}

TEST_F(EditorMenus, NestedFoldersNumberDepthFirstWithinTheirBank)
{
  // A holds B and one preset; B holds C and one preset; C holds two presets.
  mSettings.mChannel = 0;
  CFakeFolder& a = mPresets.mFilesTree.AddSubFolder("A");
  CFakeFolder& b = a.AddSubFolder("B");
  CFakeFolder& c = b.AddSubFolder("C");
  // Within bank 001 a folder's subfolders are numbered before its own presets, so C1 is 0, C2 is
  // 1, B1 is 2 and A1 is 3. B and C show their parent's bank number instead of taking one of their
  // own.
  CFakePresetsManager::Add(mPresets.mFiles, c, "C1");
  CFakePresetsManager::Add(mPresets.mFiles, c, "C2");
  CFakePresetsManager::Add(mPresets.mFiles, b, "B1");
  CFakePresetsManager::Add(mPresets.mFiles, a, "A1");
  mPresets.mFilesTree.AddSubFolder("Empty");
  Connect();
  std::vector<SRow> const rows = PresetRows(PresetsMenu());
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("001 - A", rows[0].mTitle);
  std::vector<SRow> const& inA = rows[0].mSubmenu;
  ASSERT_EQ(2u, inA.size());
  EXPECT_EQ("001 - B", inA[0].mTitle);
  EXPECT_EQ("001/003 - A1", inA[1].mTitle);
  ASSERT_EQ(2u, inA[0].mSubmenu.size());
  EXPECT_EQ("001 - C", inA[0].mSubmenu[0].mTitle);
  EXPECT_EQ((std::vector<std::string>{"001/000 - C1", "001/001 - C2"}), Titles(inA[0].mSubmenu[0].mSubmenu));
  EXPECT_EQ("001/002 - B1", inA[0].mSubmenu[1].mTitle);
  // A top-level folder uses up a bank number even with nothing in it; otherwise filling it later
  // would shift the banks after it.
  EXPECT_EQ("002 - Empty", rows[1].mTitle);
  ASSERT_EQ(1u, rows[1].mSubmenu.size());
  EXPECT_EQ("(None)", rows[1].mSubmenu[0].mTitle);
  EXPECT_FALSE(rows[1].mSubmenu[0].mEnabled);
}

TEST_F(EditorMenus, ChoosingAPresetLoadsItAndClearsTheModifiedFlag)
{
  CFakePresetsManager::Add(mPresets.mFiles, mPresets.mFilesTree, "Lead");
  mConnections.historyManager = &mHistory;
  Connect();
  Open();
  // Lets work posted by the opening run now, so that it is not counted as the undo step of the
  // load.
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  mHistory.mPushes = 0;
  // Stands for an edit by the user: the skin's model reports a change and the preset counts as
  // modified.
  mEditor->GetSkinWidget().mModelModifiedEvent.Notify();
  ASSERT_TRUE(mEditor->IsPresetModified());
  SMenuAnswer answer;
  // There is no legacy list and no folder, so the only preset is row 0 of the menu.
  answer.mPath = {0};
  PushMenuAnswer(answer);
  mEditor->ShowPresetsMenu();
  EXPECT_EQ(1, static_cast<CFakePreset&>(mPresets.mFiles.GetItem(0)).mLoads);
  EXPECT_FALSE(mEditor->IsPresetModified());
  EXPECT_EQ(0, mHistory.mPushes) << "the undo step is posted";
  // The undo step waits for the run loop, so it takes a later time and one more pass to see it
  // recorded.
  CF::AdvanceManualClock(0.01);
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(1, mHistory.mPushes);
}

// A preset that cannot be loaded says so with the box "Load..." shows, and changes nothing: the modified
// flag stays and no undo step is recorded.
TEST_F(EditorMenus, ChoosingAPresetThatFailsShowsTheLoadErrorBox)
{
  CFakePresetsManager::Add(mPresets.mFiles, mPresets.mFilesTree, "Foreign");
  static_cast<CFakePreset&>(mPresets.mFiles.GetItem(0)).mFails = true;
  mConnections.historyManager = &mHistory;
  Connect();
  Open();
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  mHistory.mPushes = 0;
  mEditor->GetSkinWidget().mModelModifiedEvent.Notify();
  SMenuAnswer answer;
  answer.mPath = {0};
  PushMenuAnswer(answer);
  Boxes boxes;
  // Scripts answer modal loops in the order they were queued: the menu's answer first, then the
  // box that the failed load brings up.
  Platform::AppKit::PushModalScript(&RecordBox, &boxes);
  mEditor->ShowPresetsMenu();
  EXPECT_EQ(1, static_cast<CFakePreset&>(mPresets.mFiles.GetItem(0)).mLoads);
  Boxes const expected = {{"Load Preset Error", "Could not load preset file. Invalid preset file."}};
  EXPECT_EQ(expected, boxes);
  EXPECT_TRUE(mEditor->IsPresetModified());
  // The same wait that lets a successful load record its undo step; a count still at zero after it
  // shows that none was posted.
  CF::AdvanceManualClock(0.01);
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(0, mHistory.mPushes);
}

TEST_F(EditorMenus, ProgramChangeSubmenuMarksTheChannelAndSavesAtOnce)
{
  Connect();
  Open();
  // The marked row is the channel plus one: -1 gives row 0, 0 gives row 1 and 16 gives row 17.
  // That makes 18 rows, two for Disabled and All Channels and sixteen for the channels.
  struct SCase
  {
    int mChannel;
    int mMarked;
    char const* mTitle;
  } const cases[] = {{-1, 0, "Disabled"}, {0, 1, "All Channels"}, {16, 17, "Channel 16"}, {3, 4, "Channel 3"}};
  for (SCase const& c : cases)
  {
    mSettings.mChannel = c.mChannel;
    std::vector<SRow> const rows = PresetsMenu();
    SRow const* const sub = Find(rows, "MIDI Program Change");
    ASSERT_NE(nullptr, sub);
    ASSERT_EQ(18u, sub->mSubmenu.size());
    // Checks the unmarked rows too, so a mark left on a second row fails the test.
    for (int i = 0; i < 18; ++i)
      EXPECT_EQ(i == c.mMarked, sub->mSubmenu[static_cast<size_t>(i)].mChecked) << c.mTitle << " item " << i;
    EXPECT_EQ(c.mTitle, sub->mSubmenu[static_cast<size_t>(c.mMarked)].mTitle);
  }
  // The presets menu: "(None)", a separator, then the submenu; choose "Channel 7".
  SMenuAnswer answer;
  // Row 8 of the submenu is channel 7, because Disabled and All Channels take the first two rows.
  answer.mPath = {2, 8};
  PushMenuAnswer(answer);
  int const saves = mSettings.mSaves;
  mEditor->ShowPresetsMenu();
  EXPECT_EQ(7, mSettings.mChannel);
  EXPECT_EQ(saves + 1, mSettings.mSaves);
}

TEST_F(EditorMenus, PresetCommandsOnlyWithAPresetObject)
{
  Connect();
  // The rows are a temporary here, so the pointer from Find may only be compared within this
  // statement and not kept.
  EXPECT_EQ(nullptr, Find(PresetsMenu(), "Save As..."));
  CFakePresetObject state;
  mConnections.presetObject = &state;
  Connect();
  std::vector<std::string> const titles = Titles(PresetsMenu());
  std::vector<std::string> const expected = {"Load...", "Save", "Save As...", "-", "Copy", "Paste", "-",
                                             "Save As User Default", "Clear User Default"};
  // Guards the step back of nine rows from the end in the next check.
  ASSERT_GE(titles.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(titles.end() - 9, titles.end()));
}

TEST_F(EditorMenus, SkinItemsComeFromTheSkinFolders)
{
  // Each entry covers one listing rule. The factory group is expected to show only dark.xml,
  // without the file in its subfolder, the upper-case extension or the text file. In the user
  // group a folder with one skin becomes an item and a folder with two becomes a submenu.
  MakeFolder("factory/Sub");
  MakeFolder("user/single");
  MakeFolder("user/Pair");
  Write("factory/dark.xml");
  Write("factory/Sub/hidden.xml");
  Write("factory/upper.XML");
  Write("factory/notes.txt");
  Write("user/single/only.xml");
  Write("user/Pair/a.xml");
  Write("user/Pair/b.xml");
  Write("user/my.skin.xml");
  mPaths.mFactorySkins = PathOf("factory/");
  mPaths.mUserSkins = PathOf("user/");
  mConnections.dataPath = &mPaths;
  Connect();
  std::vector<SRow> const main = MainMenu();
  SRow const* const skins = Find(main, "Preset Skin");
  ASSERT_NE(nullptr, skins);
  std::vector<std::string> titles = Titles(skins->mSubmenu);
  // The directory listing's order is kept: compare the two groups as sets.
  auto const sep = std::find(titles.begin(), titles.end(), "-");
  // The separator between the factory and user groups must be found before the iterators are moved
  // past it.
  ASSERT_NE(titles.end(), sep);
  EXPECT_EQ((std::vector<std::string>{"Dark"}), std::vector<std::string>(titles.begin(), sep));
  std::vector<std::string> user(sep + 1, std::find(sep + 1, titles.end(), "-"));
  std::sort(user.begin(), user.end());
  // Titles drop only the last extension and start with a capital, so my.skin.xml becomes My.skin;
  // the folder single gives the title, not the only.xml inside it.
  EXPECT_EQ((std::vector<std::string>{"My.skin", "Pair", "Single"}), user);
  SRow const* const pair = Find(skins->mSubmenu, "Pair");
  ASSERT_NE(nullptr, pair);
  std::vector<std::string> inPair = Titles(pair->mSubmenu);
  std::sort(inPair.begin(), inPair.end());
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), inPair);
  EXPECT_TRUE(Find(skins->mSubmenu, "Single")->mSubmenu.empty()) << "one skin: an item, not a submenu";
  std::vector<std::string> const end(titles.end() - 4, titles.end());
  EXPECT_EQ((std::vector<std::string>{"Use Global Skin", "Load...", "-", "Save As Global Skin"}), end);
}

TEST_F(EditorMenus, ChoosingASkinItemLoadsItForThePreset)
{
  MakeFolder("user");
  // Choosing the item loads the skin, so this needs a complete skin file and not the empty one
  // that Write makes.
  std::ifstream source(DataFile("large.xml"));
  std::ofstream(PathOf("user/large.xml")) << source.rdbuf();
  mPaths.mUserSkins = PathOf("user/");
  mConnections.dataPath = &mPaths;
  mConnections.historyManager = &mHistory;
  Connect();
  Open();
  mHistory.mPushes = 0;
  ASSERT_TRUE(mEditor->GetUseGlobalSkin());
  // Presets, separator, "Preset Skin" > "Large".
  SMenuAnswer answer;
  // No factory folder is set, so the submenu starts with the user's skins and Large is its row 0.
  answer.mPath = {2, 0};
  PushMenuAnswer(answer);
  mEditor->ShowMainMenu();
  EXPECT_FALSE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(PathOf("user/large.xml"), mEditor->GetSkinFile());
  // The width comes from large.xml, while small.xml gives 120, so this shows that the chosen skin
  // was really loaded.
  EXPECT_EQ(300, mEditor->GetSize().GetWidth());
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_EQ(1, mHistory.mPushes);
}

TEST_F(EditorMenus, SettingAnotherSkinFileMarksThePresetWithoutLoading)
{
  mConnections.historyManager = &mHistory;
  Connect();
  mHistory.mPushes = 0;
  ASSERT_FALSE(mEditor->IsPresetModified());
  // The editor is connected but not opened, so the path and the flags change while the size stays
  // zero.
  mEditor->SetSkinFile("/skins/a.xml");
  EXPECT_STREQ("/skins/a.xml", mEditor->GetSkinFile());
  EXPECT_FALSE(mEditor->GetUseGlobalSkin());
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_EQ(1, mHistory.mPushes);
  EXPECT_EQ(0, mEditor->GetSize().GetWidth()) << "not loaded";

  // Setting the flag directly records no undo step, as the unchanged count below shows.
  mEditor->SetUseGlobalSkin(true);
  // The doubled slash and the backslash normalise to the path already set, so the call ends before
  // it would clear the use-global flag.
  mEditor->SetSkinFile("//skins\\a.xml");
  EXPECT_TRUE(mEditor->GetUseGlobalSkin()) << "the same file once normalised changes nothing";
  EXPECT_EQ(1, mHistory.mPushes);
}

TEST_F(EditorMenus, GlobalSkinItemsFollowTheUseGlobalFlag)
{
  Connect();
  for (bool useGlobal : {true, false})
  {
    mEditor->SetUseGlobalSkin(useGlobal);
    std::vector<SRow> const main = MainMenu();
  SRow const* const skins = Find(main, "Preset Skin");
    ASSERT_NE(nullptr, skins);
    SRow const* const use = Find(skins->mSubmenu, "Use Global Skin");
    SRow const* const save = Find(skins->mSubmenu, "Save As Global Skin");
    ASSERT_TRUE(use != nullptr && save != nullptr);
    // Use Global Skin is marked and disabled while the flag is set, since choosing it would change
    // nothing. Save As Global Skin is disabled too, as the preset then has no skin of its own to
    // save.
    EXPECT_EQ(useGlobal, use->mChecked);
    EXPECT_EQ(!useGlobal, use->mEnabled);
    EXPECT_EQ(!useGlobal, save->mEnabled);
  }
}

TEST_F(EditorMenus, ManualAndLegalItemsNeedTheirFiles)
{
  mConnections.dataPath = &mPaths;
  // Both paths are set but nothing exists there yet, so a path alone must not produce an item.
  mPaths.mManual = PathOf("Manual.pdf");
  mPaths.mLegal = PathOf("Legal");
  Connect();
  std::vector<std::string> titles = Titles(MainMenu());
  EXPECT_EQ(titles.end(), std::find(titles.begin(), titles.end(), "User Manual"));
  EXPECT_EQ(titles.end(), std::find(titles.begin(), titles.end(), "Legal Information"));
  EXPECT_EQ("About", titles.back());
  Write("Manual.pdf");
  MakeFolder("Legal");
  // No new connection is made after the files are created: the menu looks for them each time it is
  // built.
  titles = Titles(MainMenu());
  std::vector<std::string> const expectedTail = {"-", "Preset Settings...", "Global Settings...", "-", "User Manual",
                                                 "Check for Updates", "Get More Skins", "-", "Legal Information",
                                                 "About"};
  EXPECT_EQ(expectedTail, std::vector<std::string>(titles.end() - 10, titles.end()));
}

TEST_F(EditorMenus, MainMenuWithoutServicesHasNoPresetsAndUndoOnlyWithAHistory)
{
  mConnections.presetsManager = nullptr;
  Connect();
  // Without a presets manager the Presets row and its separator drop out, so the skin submenu
  // comes first.
  std::vector<std::string> titles = Titles(MainMenu());
  EXPECT_EQ("Preset Skin", titles.front());
  EXPECT_EQ(titles.end(), std::find(titles.begin(), titles.end(), "Undo"));
  mConnections.historyManager = &mHistory;
  Connect();
  titles = Titles(MainMenu());
  std::vector<std::string> const head = {"Preset Skin", "-", "Undo", "Redo", "-", "Preset Settings..."};
  EXPECT_EQ(head, std::vector<std::string>(titles.begin(), titles.begin() + 6));
  mEditor->SetConnections(nullptr);
}

TEST_F(EditorMenus, UseAndSaveAsGlobalSkin)
{
  mConnections.historyManager = &mHistory;
  mEditor->SetUseGlobalSkin(false);
  Connect();
  // Gives the preset a skin of its own before opening, so that going back to the global skin
  // causes a visible reload from 300 to 120 wide.
  mEditor->SetSkinFile(DataFile("large.xml").c_str());
  Open();
  ASSERT_EQ(300, mEditor->GetSize().GetWidth());
  mHistory.mPushes = 0;

  mEditor->UseGlobalSkin();
  EXPECT_TRUE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(DataFile("small.xml"), mEditor->GetSkinFile());
  EXPECT_EQ(120, mEditor->GetSize().GetWidth()) << "reloaded";
  EXPECT_TRUE(mEditor->IsPresetModified());
  EXPECT_EQ(1, mHistory.mPushes);
  // With the flag already set, the call returns without another undo step.
  mEditor->UseGlobalSkin();
  EXPECT_EQ(1, mHistory.mPushes) << "already global: nothing";

  // The preset's own skin becomes the global skin.
  mEditor->SetUseGlobalSkin(false);
  mEditor->SetSkinFile(DataFile("large.xml").c_str());
  int const saves = mSettings.mSaves;
  // Stores the preset's skin path as the global one, saves the settings and sets the use-global
  // flag, so the skin in use stays the same.
  mEditor->SaveAsGlobalSkin();
  EXPECT_TRUE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(DataFile("large.xml"), mSettings.mSkinFile);
  EXPECT_EQ(saves + 1, mSettings.mSaves);
  mEditor->SaveAsGlobalSkin();
  EXPECT_EQ(saves + 1, mSettings.mSaves) << "unchanged: not saved again";
}

TEST_F(EditorMenus, CancelledSkinDialogKeepsTheSkinChoice)
{
  Connect();
  Open();
  ASSERT_TRUE(mEditor->GetUseGlobalSkin());
  // A null answer stands for the user cancelling the file panel.
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  mEditor->LoadSkinFromDialog();
  EXPECT_TRUE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(DataFile("small.xml"), mEditor->GetSkinFile());
  EXPECT_FALSE(mEditor->IsPresetModified());

  std::string const large = DataFile("large.xml");
  // The same dialog with a real choice: the file is loaded, becomes the preset's own skin and
  // marks the preset as modified.
  Platform::AppKit::PushFilePanelAnswer(large.c_str());
  mEditor->LoadSkinFromDialog();
  EXPECT_FALSE(mEditor->GetUseGlobalSkin());
  EXPECT_EQ(large, mEditor->GetSkinFile());
  EXPECT_EQ(300, mEditor->GetSize().GetWidth());
  EXPECT_TRUE(mEditor->IsPresetModified());
}

TEST_F(EditorMenus, MenuActionsOpenTheirMenusLaterOnTheGUIThread)
{
  Connect();
  Open();
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  struct SCase
  {
    char const* mName;
    CAudioPluginSkinGUI::EMenuAction mAction;
    std::string mFirst;
  } const cases[] = {{"main menu", CAudioPluginSkinGUI::kMainMenuAction, "Presets"},
                     {"presets menu", CAudioPluginSkinGUI::kPresetsAction, "(None)"}};
  for (SCase const& c : cases)
  {
    // An answer without a path dismisses the menu but still records its rows. It lives for one
    // pass of the loop, so the menu has to come before the pass ends.
    SMenuAnswer answer;
    PushMenuAnswer(answer);
    {
      // The scope closes before the menu appears, so whether the user asked for it is settled when
      // Execute is called and not at the later pass.
      Corvel::System::CUserGestureScope menuChoice;
      mEditor->GetMenuAction(c.mAction).Execute();
    }
    EXPECT_EQ(0, answer.mAnswered) << c.mName << ": posted, not shown at once";
    CF::AdvanceManualClock(0.01);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    EXPECT_EQ(1, answer.mAnswered) << c.mName;
    ASSERT_FALSE(answer.mShown.empty()) << c.mName;
    EXPECT_EQ(c.mFirst, answer.mShown[0].mTitle) << c.mName;
  }
}

} // namespace
} // namespace CAudioPluginSkinGUIMenusTestUnit
