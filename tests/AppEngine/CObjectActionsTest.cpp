/*
 * Saves, loads, copies and pastes the value of a model object through skin actions, and checks
 * what reaches the disk, the clipboard and the skin's report. A test puts files and folders under
 * its own root, builds a small XML model, runs actions by id and then compares object values, file
 * contents and report lines. Refusals have to show in the report and through unchanged values and
 * files, while the list of shown alerts stays empty. Report lines add up over a test, and a
 * repeated refusal is collapsed unless a user gesture is in scope, so the expected counts depend
 * on how an action was run.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "AppEngine/PlatformActionTestSupport.h"
#include "Corvel/AppEngine/CCustomActionWrapper.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/IClipboard.h"
#include "Corvel/System/UserGesture.h"
#include "System/FifoTestSupport.h"

namespace Corvel {
namespace AppEngine {
namespace CObjectActionsTestUnit {
namespace {

using Testing::TitleAndText;
typedef std::vector<std::string> Texts;

// Appears as data_type in a saved file and at the end of the clipboard format name. Both are
// compared as text, so the mixed case has to stay as it is.
constexpr char const* kParamType = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

// Fixture for the actions that work on files. LoadModel must run before Run, Value or SetValue can
// reach the model's objects, and files or folders a model depends on are made before that.
class ObjectFileActionTest : public Testing::CPlatformActionTest
{
protected:
  // A model with gain, a string object, the alive switch and load and save actions on both objects, their
  // root folder the test's folder.
  void LoadModel(std::string const& extra = "", std::string const& folder = "")
  {
    // Closes the file_path attribute and leaves root_path open for the quote that follows in the
    // model text. With the root /t this gives file_path='/t/gain.xml' root_path='/t', so one
    // string fills two attributes.
    std::string const file = PathOf("gain.xml") + "' root_path='" + mRoot;
    // A failed assertion here leaves only this helper, not the calling test. The actions load and
    // save name the applicative type Mixer; loadAny and loadName name none and so accept any.
    ASSERT_TRUE(Load("<MODEL><PARAM id='gain' max='1' default='0.25'/><STRING id='name' default='n'/>"
                     "<ACTION type='SaveObject' id='save' object_id='gain' applicative_type='Mixer' file_path='" +
                     file + "'/>"
                     "<ACTION type='LoadObject' id='load' object_id='gain' applicative_type='Mixer' file_path='" +
                     file + "'/>"
                     "<ACTION type='LoadObject' id='loadAny' object_id='gain' file_path='" + file +
                     "'/><ACTION type='LoadObject' id='loadName' object_id='name' file_path='" + file + "'/>" + extra +
                     "</MODEL>",
                     folder))
        << ::testing::PrintToString(mBuild.mLog.Errors());
  }
  void TearDown() override
  {
    // The user data folders a test has set are emptied first, so that they do not carry over into
    // the next test.
    SetUserDataFolders({});
    Testing::CPlatformActionTest::TearDown();
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next line reads it.
  void WriteFile(std::string const& name, std::string const& text) { std::ofstream(PathOf(name)) << text; }
};

// Saves gain at its default 0.25, moves it to 0.5 and loads. Getting 0.25 back proves that the
// value came from the file.
TEST_F(ObjectFileActionTest, SavedParameterLoadsBackFromAnExportDocument)
{
  LoadModel();
  Run("save");
  std::string const text = ReadFile(PathOf("gain.xml"));
  EXPECT_NE(std::string::npos, text.find("<Export")) << text;
  EXPECT_NE(std::string::npos, text.find("applicative_type=\"Mixer\"")) << text;
  EXPECT_NE(std::string::npos, text.find(std::string("data_type=\"") + kParamType + "\"")) << text;
  EXPECT_NE(std::string::npos, text.find("content=")) << text;
  SetValue("gain", 0.5);
  Run("load");
  EXPECT_EQ(0.25, Value("gain"));
  EXPECT_TRUE(mAlerts.mShown.empty());
}

// One document, the action that loads it, and the end of the report line expected when it is
// refused.
struct SLoadRow
{
  char const* mName;
  std::string mDocument;
  char const* mAction;
  char const* mRefusal;  // null when the file loads
};

// Runs the rows against one model; a file is either taken with no report line or refused with
// exactly one.
TEST_F(ObjectFileActionTest, TypeItemsDecideWhichObjectsAFileLoadsInto)
{
  LoadModel();
  std::string const type = std::string(" data_type='") + kParamType + "'";
  // Only the end of the message; the loop puts the action type and the quoted path before it.
  char const* const other = " holds no value the object takes; nothing was loaded.";
  // A file without type items goes into either object, whatever its root element is called. A
  // data_type has to fit the object, so a parameter file is refused by the string. The applicative
  // type counts only when the action names one: the file marked Other fails with load, which names
  // Mixer, but passes with loadAny.
  SLoadRow const rows[] = {
      {"no type items", "<Export content='0.75'/>", "load", nullptr},
      {"no type items into a string", "<Other content='t'/>", "loadName", nullptr},
      {"parameter file into a string", "<Export applicative_type='Mixer'" + type + " content='0.75'/>", "loadName",
       other},
      {"other applicative type", "<Export applicative_type='Other'" + type + " content='0.75'/>", "load", other},
      {"any applicative type accepted", "<Export applicative_type='Other'" + type + " content='0.75'/>", "loadAny",
       nullptr},
      {"not XML", "<Export content='0.75'", "load", " is not a data file that can be read; nothing was loaded."},
  };
  for (SLoadRow const& row : rows)
  {
    // Both objects go back to known values for each row, because the check for a change below
    // compares with exactly 0.5 and "n".
    SetValue("gain", 0.5);
    SetText("name", "n");
    WriteFile("gain.xml", row.mDocument);
    // The report keeps the lines of earlier rows, so the expected list is what was there before
    // plus one line at most.
    Texts const before = ReportLines("LoadObject: ");
    {
      // Makes the run count as a user's click. Two rows end in the same refusal text, and a click
      // gets its line even when the text repeats.
      System::CUserGestureScope click;
      Run(row.mAction);
    }
    const bool changed = Value("gain") != 0.5 || Text("name") != "n";
    EXPECT_EQ(row.mRefusal == nullptr, changed) << row.mName;
    Texts expected = before;
    if (row.mRefusal != nullptr)
      expected.push_back("LoadObject: \"" + PathOf("gain.xml") + "\"" + row.mRefusal);
    EXPECT_EQ(expected, ReportLines("LoadObject: ")) << row.mName << ": a line of the skin's report for each click";
  }
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
}

// A load that fails must not wake or pause the model. Both states of alive are tried, since a load
// that always wrote 1 or always wrote 0 would go unnoticed with one of them.
TEST_F(ObjectFileActionTest, FailedLoadLeavesAliveAsItWas)
{
  LoadModel();
  for (double alive : {1.0, 0.0})
  {
    SetValue("alive", alive);
    // Makes sure that the file is missing; the result is ignored because it may never have
    // existed.
    std::remove(PathOf("gain.xml").c_str());
    Run("load");
    EXPECT_EQ(alive, Value("alive"));
  }
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_EQ(Texts{"LoadObject: \"" + PathOf("gain.xml") + "\" does not exist; nothing was loaded."},
            ReportLines("LoadObject: "))
      << "one line for two runs without the user's input";
}

// A relative file_path is resolved against root_path, both when saving and when loading. The value
// can only come back if the two actions arrive at the same file.
TEST_F(ObjectFileActionTest, RelativePathWithRootsIsReadWhereItWasWritten)
{
  // The folder has to exist before the save, which refuses a target whose folder is missing.
  MakeFolder("root");
  LoadModel("<ACTION type='SaveObject' id='saveRel' object_id='gain' file_path='rel.xml' root_path='" +
            PathOf("root") + "'/><ACTION type='LoadObject' id='loadRel' object_id='gain' file_path='rel.xml'"
            " root_path='" + PathOf("root") + "'/>");
  Run("saveRel");
  EXPECT_TRUE(std::ifstream(PathOf("root/rel.xml")).good());
  SetValue("gain", 0.5);
  Run("loadRel");
  EXPECT_EQ(0.25, Value("gain"));
  EXPECT_TRUE(mAlerts.mShown.empty());
}

// The folder "none" lies inside the allowed root but is never made, so the root check passes and
// the missing folder is what stops the save.
TEST_F(ObjectFileActionTest, FailedSaveIsALineOfTheSkinsReport)
{
  LoadModel("<ACTION type='SaveObject' id='saveNowhere' object_id='gain' file_path='" + PathOf("none/x.xml") +
            "' root_path='" + mRoot + "'/>");
  Run("saveNowhere");
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_EQ(Texts{"SaveObject: the folder of \"" + PathOf("none/x.xml") + "\" does not exist; nothing was written."},
            ReportLines("SaveObject: "));
}

// Here the path comes from a string object and is only known when the action runs, so the check
// has to happen at that moment and not while the model loads.
TEST_F(ObjectFileActionTest, PathStringsThatLeaveTheRootsAreRefused)
{
  // The root lies three levels deep so that a path climbing out of it still ends inside the test's
  // folder, where it can be checked: from a/b/root, ../../x is a/x.
  MakeFolder("a/b/root");
  WriteFile("a/outside.xml", "<Export content='0.75'/>");
  LoadModel("<STRING id='path'/><ACTION type='SaveObject' id='saveStr' object_id='gain' file_path_string_id='path'"
            " root_path='" + PathOf("a/b/root") + "'/><ACTION type='LoadObject' id='loadStr' object_id='gain'"
            " file_path_string_id='path' root_path='" + PathOf("a/b/root") + "'/>");
  // The same target written in two ways, relative to the root and absolute.
  for (std::string const& path : {std::string("../../x"), PathOf("a/x")})
  {
    SetText("path", path);
    // With the gesture each refused run gets its own line, which the count of two at the end
    // relies on.
    System::CUserGestureScope click;
    Run("saveStr");
    EXPECT_FALSE(std::ifstream(PathOf("a/x")).good()) << path;
  }
  // This file exists and holds 0.75, so a load that got through would show as a gain other than
  // 0.25.
  for (std::string const& path : {std::string("../../outside.xml"), PathOf("a/outside.xml")})
  {
    SetText("path", path);
    System::CUserGestureScope click;
    Run("loadStr");
    EXPECT_EQ(0.25, Value("gain")) << path;
  }
  // A path inside the root works with the same action, so the refusals above come from the path.
  // It adds no line to the report.
  SetText("path", "in.xml");
  Run("saveStr");
  EXPECT_TRUE(std::ifstream(PathOf("a/b/root/in.xml")).good());
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  for (char const* prefix : {"SaveObject: ", "LoadObject: "})
  {
    Texts const lines = ReportLines(prefix);
    // Two refused paths per action type give two lines; the save to in.xml went through.
    ASSERT_EQ(2u, lines.size()) << prefix << "a line for each click";
    for (std::string const& line : lines)
      EXPECT_NE(std::string::npos, line.find("\" lies outside the action's root folders; ")) << line;
  }
}

// The skin is loaded from its own folder "skin", and its model names fixed paths outside it, with
// and without a root_path. A root outside the permitted folders is refused as a root, even for a
// file lying directly inside it, as saveInRoot shows.
TEST_F(ObjectFileActionTest, LiteralPathsOutsideTheRootsAndTheSkinsFoldersAreRefused)
{
  MakeFolder("home/notes");
  MakeFolder("a/b/root");
  MakeFolder("user/Skin Data/skin");
  MakeFolder("skin");
  WriteFile("home/notes/notes.txt", "my notes");
  WriteFile("home/notes/export.xml", "<Export content='0.75'/>");
  WriteFile("user/in.xml", "<Export content='0.75'/>");
  WriteFile("user/Skin Data/skin/in.xml", "<Export content='0.75'/>");
  SetUserDataFolders({PathOf("user")});
  // Starts with the quote that closes file_path, adds the root and ends the element, so the action
  // texts that use it leave their file_path open.
  std::string const root = "' root_path='" + PathOf("a/b/root") + "'/>";
  LoadModel("<ACTION type='SaveObject' id='saveNotes' object_id='gain' file_path='" + PathOf("home/notes/notes.txt") +
            "'/><ACTION type='SaveObject' id='saveUp' object_id='gain' file_path='../../../x" + root +
            "<ACTION type='SaveObject' id='saveUpAbsolute' object_id='gain' file_path='" + PathOf("a/b/root/../x") +
            root + "<ACTION type='SaveObject' id='saveRelative' object_id='gain' file_path='x.xml'/>"
            "<ACTION type='LoadObject' id='loadNotes' object_id='gain' file_path='" + PathOf("home/notes/export.xml") +
            "'/><ACTION type='LoadObject' id='loadUp' object_id='gain' file_path='../../../home/notes/export.xml" +
            root + "<ACTION type='SaveObject' id='saveInRoot' object_id='gain' file_path='in.xml" + root +
            "<ACTION type='SaveObject' id='saveUser' object_id='gain' file_path='" + PathOf("user/out.xml") + "'/>"
            "<ACTION type='LoadObject' id='loadUser' object_id='gain' file_path='" + PathOf("user/in.xml") + "'/>"
            "<ACTION type='LoadObject' id='loadData' object_id='gain' file_path='" +
            PathOf("user/Skin Data/skin/in.xml") + "'/>",
            "skin");
  // Each refusal, of a root outside the skin's folders or of where it would read or write, is a line of the
  // skin's report.
  std::string const rootRefused = "the root folder \"" + PathOf("a/b/root") +
                                  "\" lies outside the skin's folders and the user data folders";
  // Action id and the complete report line expected for it. An empty text means that a line has to
  // appear but its wording is not compared.
  std::pair<char const*, std::string> const saves[] = {
      {"saveNotes", "SaveObject: \"" + PathOf("home/notes/notes.txt") +
                        "\" lies outside the skin's own folder and its data folder; nothing was written."},
      {"saveUp", "SaveObject: " + rootRefused + "; nothing was written."},
      {"saveUpAbsolute", "SaveObject: " + rootRefused + "; nothing was written."},
      {"saveRelative", ""},
      {"loadNotes", ""},
      {"loadUp", "LoadObject: " + rootRefused + "; not read"},
      {"saveInRoot", "SaveObject: " + rootRefused + "; nothing was written."},
      {"saveUser", ""},
      {"loadUser", ""}};
  for (auto const& action : saves)
  {
    // The first four letters of the id choose the prefix: saveUp is looked up under SaveObject,
    // loadUp under LoadObject.
    std::string const prefix = std::string(action.first).substr(0, 4) == "save" ? "SaveObject: " : "LoadObject: ";
    Texts const before = ReportLines(prefix);
    Run(action.first);
    Texts const after = ReportLines(prefix);
    // Three of the saves expect the same text and each must still add a line, so repeats are
    // collapsed per action and not per text.
    ASSERT_EQ(before.size() + 1, after.size()) << action.first;
    if (!action.second.empty())
    {
      EXPECT_EQ(action.second, after.back()) << action.first;
    }
    EXPECT_EQ(0.25, Value("gain")) << action.first;
  }
  // The report alone would not prove that nothing was written, so the targets themselves are
  // looked at too.
  EXPECT_EQ("my notes", ReadFile(PathOf("home/notes/notes.txt")));
  EXPECT_FALSE(std::ifstream(PathOf("x")).good());
  EXPECT_FALSE(std::ifstream(PathOf("a/x")).good());
  // Without a dialog the skin writes in neither, and reads only its own data folder of the user's.
  EXPECT_FALSE(std::ifstream(PathOf("a/b/root/in.xml")).good());
  EXPECT_FALSE(std::ifstream(PathOf("user/out.xml")).good());
  // The one load that is allowed, from the skin's data folder below the user folder. It runs last
  // because it changes gain, which the loop expects at 0.25.
  Run("loadData");
  EXPECT_EQ(0.75, Value("gain"));
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the actions' own";
}

// Timer events run these actions, so no user input is involved. The refused saves and loads repeat
// on every tick but may leave one report line per action.
TEST_F(ObjectFileActionTest, RootsOutsideTheSkinAndTheUserDataFoldersAreRefusedOncePerLoad)
{
  MakeFolder("skin/presets");
  MakeFolder("home");
  std::string const home = PathOf("home");
  // The value is copied into a string before HOME is changed, because the pointer returned by
  // getenv need not stay valid after setenv.
  char const* const oldHome = std::getenv("HOME");
  std::string const savedHome = oldHome != nullptr ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  WriteFile("home/.bashrc", "my settings");
  WriteFile("home/in.xml", "<Export content='0.75'/>");
  // The last row has a list of two roots, one inside the skin and one outside. The file lies below
  // the outer one, so the load is refused and the line names that root alone.
  struct SRow
  {
    char const* mType;
    std::string mRoot;
    std::string mPath;
  } const rows[] = {{"SaveObject", home, ".bashrc"}, {"SaveObject", "/", home + "/.bashrc"},
                    {"LoadObject", home, home + "/in.xml"}, {"LoadObject", "/", home + "/in.xml"},
                    {"LoadObject", PathOf("skin/presets") + ";" + home, home + "/in.xml"}};
  // Begins with an action whose root lies inside the skin. It shares the timer with the refused
  // ones and shows that the trigger does fire.
  std::string model = "<MODEL><PARAM id='gain' max='1' default='0.25'/><TIMER id='t' refresh_time_ms='100'/>"
                      "<ACTION type='SaveObject' id='saveInSkin' object_id='gain' file_path='in.xml' root_path='" +
                      PathOf("skin/presets") + "'/><ACTION_TRIGGER action_id='saveInSkin' event_id='t.elapsed'/>";
  for (SRow const& row : rows)
  {
    // The row's index, taken from its address in the array, gives the ids a0 to a4.
    std::string const id = "a" + std::to_string(&row - rows);
    model += std::string("<ACTION type='") + row.mType + "' id='" + id + "' object_id='gain' file_path='" +
             row.mPath + "' root_path='" + row.mRoot + "'/><ACTION_TRIGGER action_id='" + id +
             "' event_id='t.elapsed'/>";
  }
  ASSERT_TRUE(Load(model + "</MODEL>", "skin")) << ::testing::PrintToString(mBuild.mLog.Errors());
  // With a period of 100 ms this makes five ticks, enough for a refusal that is not collapsed to
  // show up several times.
  mBuild.mTimers.Advance(500);
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ("my settings", ReadFile(home + "/.bashrc"));
  EXPECT_EQ(0.25, Value("gain"));
  EXPECT_TRUE(std::ifstream(PathOf("skin/presets/in.xml")).good()) << "a root inside the skin is taken";
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the actions' own";
  // Builds the complete refusal line; saves and loads differ only in how it ends.
  auto refused = [](char const* type, std::string const& root, char const* end) {
    return std::string(type) + ": the root folder \"" + root +
           "\" lies outside the skin's folders and the user data folders" + end;
  };
  char const* const written = "; nothing was written.";
  // The lines follow the order of the rows, since the actions were added to the model in that
  // order.
  EXPECT_EQ((Texts{refused("SaveObject", home, written), refused("SaveObject", "/", written)}),
            ReportLines("SaveObject: "))
      << "one line per action, not one per tick";
  // The first and third lines read the same but belong to different actions, a2 and a4, so both
  // are kept.
  EXPECT_EQ((Texts{refused("LoadObject", home, "; not read"), refused("LoadObject", "/", "; not read"),
                   refused("LoadObject", home, "; not read")}),
            ReportLines("LoadObject: "))
      << "one line per action, not one per tick";
}

// Loads one skin per row from the given folder and lets a timer run its save. Besides the skin's
// own folder only the folder in Skin Data that bears the skin folder's name may be written: Mine
// may write in Skin Data/Mine but not in Skin Data/Other.
TEST_F(ObjectFileActionTest, WithoutADialogASkinWritesOnlyInItsOwnFolderAndItsDataFolder)
{
  MakeFolder("user/Skins/Mine");
  MakeFolder("user/Presets");
  MakeFolder("product/Skins");
  MakeFolder("elsewhere");
  WriteFile("user/Presets/My Mix.preset", "my mix");
  SetUserDataFolders({PathOf("user")});
  SetProductDataFolders({PathOf("product")});
  // $_DIR_$ stands for the skin's folder, so for user/Skins/Mine the root $_DIR_$../../Presets
  // means user/Presets. Being inside its own folder is not enough for a skin below the product
  // data, nor for one whose folder is the user data folder itself.
  struct SRow
  {
    char const* mSkin;
    char const* mRoot;
    char const* mFile;
    char const* mWritten;  // the file written, or null when refused
  } const rows[] = {
      {"user/Skins/Mine", "$_DIR_$../../Presets", "My Mix.preset", nullptr},
      {"user/Skins/Mine", "$_DIR_$", "mine.xml", "user/Skins/Mine/mine.xml"},
      {"user/Skins/Mine", "$PLUGIN_USER_DATA$", "outside.xml", nullptr},
      {"user/Skins/Mine", "$_DIR_$../../Skin Data/Mine", "data.xml", "user/Skin Data/Mine/data.xml"},
      {"user/Skins/Mine", "$_DIR_$../../Skin Data/Other", "data.xml", nullptr},
      {"product/Skins", "$_DIR_$", "factory.xml", nullptr},
      {"product/Skins", "$_DIR_$../../user/Skin Data/Skins", "data.xml", "user/Skin Data/Skins/data.xml"},
      {"user", "$_DIR_$Presets", "My Mix.preset", nullptr},
  };
  for (SRow const& row : rows)
  {
    std::string root = row.mRoot;
    // In this table the text only marks the row that gets a folder outside the skin's and the
    // user's; it is swapped before the model is built.
    if (root == "$PLUGIN_USER_DATA$")
      root = PathOf("elsewhere");
    // The rows load into the same fixture one after another, so the number keeps their ids apart.
    std::string const n = std::to_string(&row - rows);
    std::string const model = "<MODEL><PARAM id='gain" + n + "' max='1' default='0.25'/><TIMER id='t" + n +
                              "' refresh_time_ms='100'/><ACTION type='SaveObject' id='save" + n + "' object_id='gain" +
                              n + "' file_path='" + row.mFile + "' root_path='" + root +
                              "'/><ACTION_TRIGGER action_id='save" + n + "' event_id='t" + n + ".elapsed'/></MODEL>";
    // A root outside the skin's and the user's folders is refused before any write.
    bool const outsideRoots = root != row.mRoot;
    // Counted before loading, so that a line written during the load is included as well.
    std::size_t const lines = ReportLines("SaveObject: ").size();
    ASSERT_TRUE(Load(model, row.mSkin)) << row.mSkin << " " << row.mRoot;
    mBuild.mTimers.Advance(500);
    std::string const where = std::string(row.mSkin) + " " + row.mRoot + " " + row.mFile;
    if (row.mWritten != nullptr)
    {
      EXPECT_NE(std::string::npos, ReadFile(PathOf(row.mWritten)).find("<Export")) << where;
    }
    Texts const after = ReportLines("SaveObject: ");
    // A save that works leaves no line, and a refused one leaves a single line although the timer
    // ran it five times.
    ASSERT_EQ(row.mWritten != nullptr ? lines : lines + 1, after.size())
        << where << ": one line of the report for five ticks";
    if (outsideRoots)
    {
      EXPECT_NE(std::string::npos, after.back().find("the root folder \"" + root + "\" lies outside")) << after.back();
    }
  }
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_EQ("my mix", ReadFile(PathOf("user/Presets/My Mix.preset")));
  EXPECT_FALSE(std::ifstream(PathOf("elsewhere/outside.xml")).good());
  EXPECT_FALSE(std::ifstream(PathOf("product/Skins/factory.xml")).good());
  EXPECT_FALSE(std::ifstream(PathOf("user/Skin Data/Other/data.xml")).good());
  // TearDown resets only the user data folders, so the product folders are emptied here.
  SetProductDataFolders({});
}

// The same save action is refused for a path put into the string as text and accepted for one the
// user picked in the dialog, though both lie in the same folder outside the skin.
TEST_F(ObjectFileActionTest, APathChosenInTheSkinsDialogStaysWritableForTheSkin)
{
  MakeFolder("skin");
  MakeFolder("documents");
  ASSERT_TRUE(Load("<MODEL><PARAM id='gain' max='1' default='0.25'/><STRING id='path'/>"
                   "<ACTION type='DisplayFileSaveDialog' id='choose' file_path_string_id='path'/>"
                   "<ACTION type='SaveObject' id='save' object_id='gain' file_path_string_id='path'/></MODEL>",
                   "skin"));
  SetText("path", PathOf("documents/not chosen.xml"));
  Run("save");
  EXPECT_FALSE(std::ifstream(PathOf("documents/not chosen.xml")).good());
  // The answer has to be queued before the action runs, because the dialog takes it as soon as it
  // opens.
  Platform::AppKit::PushFilePanelAnswer(PathOf("documents/chosen.xml").c_str());
  Run("choose");
  ASSERT_EQ(PathOf("documents/chosen.xml"), Text("path"));
  Run("save");
  EXPECT_NE(std::string::npos, ReadFile(PathOf("documents/chosen.xml")).find("<Export"));
  EXPECT_TRUE(mAlerts.mShown.empty());
  // The single line belongs to the first save; the one after the dialog adds none.
  EXPECT_EQ(1u, ReportLines("SaveObject: ").size());
}

// A write target is checked when it is built and written later, so the path can change in between.
// The first two parts make such a change by hand; the third saves through an action to a name that
// shares its file with one outside.
TEST_F(ObjectFileActionTest, NoSaveGoesThroughALinkSwappedInAfterTheCheckOrAHardLink)
{
  MakeFolder("skin/sub");
  MakeFolder("outside");
  WriteFile("outside/kept.xml", "kept");
  WriteFile("skin/sub/object.xml", "old");
  {
    CSkinWriteTarget const target({PathOf("skin")}, nullptr, PathOf("skin/sub/object.xml"));
    // An empty refusal means that the path passed the check, so whatever happens next is up to
    // Write.
    ASSERT_EQ("", target.Refusal());
    std::remove(PathOf("skin/sub/object.xml").c_str());
    // The checked name now leads out of the skin. Write has to replace the link itself and not
    // follow it: the outer file keeps its text and the name inside the skin holds the new one.
    MakeLink(PathOf("outside/kept.xml"), "skin/sub/object.xml");
    EXPECT_TRUE(target.Write("new", 3));
    EXPECT_EQ("kept", ReadFile(PathOf("outside/kept.xml")));
    EXPECT_EQ("new", ReadFile(PathOf("skin/sub/object.xml")));
  }
  {
    CSkinWriteTarget const target({PathOf("skin")}, nullptr, PathOf("skin/sub/object.xml"));
    ASSERT_EQ("", target.Refusal());
    // This time the folder is swapped: the real one moves away and a link to the outer folder
    // takes its name.
    std::rename(PathOf("skin/sub").c_str(), PathOf("skin/away").c_str());
    MakeLink(PathOf("outside"), "skin/sub");
    // Cleared so that the EXDEV checked below can only have been set by Write.
    errno = 0;
    EXPECT_FALSE(target.Write("new", 3));
    EXPECT_EQ(EXDEV, errno);
    EXPECT_EQ("kept", ReadFile(PathOf("outside/kept.xml")));
    EXPECT_FALSE(std::ifstream(PathOf("outside/object.xml")).good());
  }
  // Removes only the link, not the folder it points to, and makes room for a real folder.
  std::remove(PathOf("skin/sub").c_str());
  MakeFolder("skin/sub");
  // A hard link is a second name for the same file, so its path looks like any other inside the
  // skin. Writing in place would change the outer file; the save must give the name a new file.
  ASSERT_EQ(0, ::link(PathOf("outside/kept.xml").c_str(), PathOf("skin/sub/linked.xml").c_str()));
  ASSERT_TRUE(Load("<MODEL><PARAM id='gain' max='1' default='0.25'/><ACTION type='SaveObject' id='save'"
                   " object_id='gain' file_path='" + PathOf("skin/sub/linked.xml") + "'/></MODEL>", "skin"));
  Run("save");
  EXPECT_EQ("kept", ReadFile(PathOf("outside/kept.xml")));
  EXPECT_NE(std::string::npos, ReadFile(PathOf("skin/sub/linked.xml")).find("<Export"));
  EXPECT_TRUE(mAlerts.mShown.empty());
}

// Opening a pipe normally blocks until another process opens its other end, which would hang the
// caller. Both actions have to recognise it and refuse.
TEST_F(ObjectFileActionTest, AFifoAsObjectFileIsRefusedWithoutWaiting)
{
  // Made under the name that the model's load and save actions use.
  CFifoWithWatchdog fifo(PathOf("gain.xml"));
  ASSERT_TRUE(fifo.Made());
  LoadModel();
  SetValue("gain", 0.5);
  Run("load");
  EXPECT_EQ(0.5, Value("gain"));
  Run("save");
  // Asked after both actions, so it covers the load and the save.
  EXPECT_FALSE(fifo.Waited());
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_EQ(1u, ReportLines("LoadObject: ").size());
  EXPECT_EQ(Texts{"SaveObject: \"" + PathOf("gain.xml") + "\" is not a regular file; nothing was written."},
            ReportLines("SaveObject: "));
}

// The result parameter starts at 0.5, so that both the 1 for success and the 0 for cancel show as
// changes.
TEST_F(ObjectFileActionTest, DialogsLoadAndSaveTheChosenFileAndCancelWritesZero)
{
  LoadModel("<PARAM id='ok' max='1' default='0.5'/>"
            "<ACTION type='DisplayObjectSaveDialog' id='saveDlg' object_id='gain' file_types='*.gain'"
            " result_param_id='ok'/><ACTION type='DisplayObjectLoadDialog' id='loadDlg' object_id='gain'"
            " result_param_id='ok'/>");
  // The name is chosen without an extension. The save adds the one from file_types, which is why
  // the load below picks chosen.gain.
  Platform::AppKit::PushFilePanelAnswer(PathOf("chosen").c_str());
  Run("saveDlg");
  EXPECT_EQ(1.0, Value("ok"));
  SetValue("gain", 0.5);
  Platform::AppKit::PushFilePanelAnswer(PathOf("chosen.gain").c_str());
  Run("loadDlg");
  EXPECT_EQ(0.25, Value("gain"));
  // A null answer stands for cancelling the dialog; the result becomes 0 and gain keeps its value.
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  Run("loadDlg");
  EXPECT_EQ(0.0, Value("ok"));
  EXPECT_EQ(0.25, Value("gain"));
}

// Fixture for copying and pasting between the objects of one model. Copy takes gain; paste writes
// to a parameter and pasteName to a string, so one clipboard content suits the first and not the
// second.
class ClipboardActionTest : public Testing::CPlatformActionTest
{
protected:
  void LoadModel()
  {
    ASSERT_TRUE(Load("<MODEL><PARAM id='gain' max='1' default='0.25'/><PARAM id='other' max='1'/><STRING id='name'/>"
                     "<ACTION id='act' type='Count'/>"
                     "<ACTION type='CopyObject' id='copy' object_id='gain' applicative_type='Mixer'/>"
                     "<ACTION type='CopyObject' id='copyAction' object_id='act'/>"
                     "<ACTION type='PasteObject' id='paste' object_id='other' applicative_type='Mixer'/>"
                     "<ACTION type='PasteObject' id='pasteName' object_id='name' applicative_type='Mixer'/>"
                     "</MODEL>"));
  }
  // Reads the enabled state that the model keeps beside an action. The joined name is a temporary
  // that lives until the call has returned.
  double Enabled(char const* id) { return Value((std::string(id) + ".enabled").c_str()); }
};

// Follows a value from copy to paste, together with the paste action's enabled state, which time
// has to pass for.
TEST_F(ClipboardActionTest, CopyWritesTheObjectTypeAndPasteFollowsTheClipboard)
{
  LoadModel();
  EXPECT_EQ(0.0, Enabled("paste"));
  Run("copy");
  // The applicative type stands in brackets and the data type at the end, so the format name
  // itself tells what kind of value is held.
  std::string const format =
      std::string("_QuorvaneAudio_-[Mixer]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}") + kParamType;
  EXPECT_TRUE(System::CClipboard::GetInstance().HasFormat(format.c_str()));
  mBuild.mTimers.Advance(500);
  EXPECT_EQ(1.0, Enabled("paste"));
  // The clipboard holds a parameter, which the string object cannot take, so its paste stays
  // disabled.
  EXPECT_EQ(0.0, Enabled("pasteName"));
  Run("paste");
  EXPECT_EQ(0.25, Value("other"));
  EXPECT_EQ(1.0, Value("alive"));
  // Left alone while the clipboard does not change.
  SetValue("paste.enabled", 0.0);
  // Three times the earlier wait. If the state were written again without a clipboard change, the
  // 0 set by hand would turn back into 1.
  mBuild.mTimers.Advance(1500);
  EXPECT_EQ(0.0, Enabled("paste"));
}

// Actions without id are not registered by a model, so these are connected to the built model by hand.
class ClipboardActionWithoutIdTest : public ClipboardActionTest
{
protected:
  // Builds a paste action from attributes in code. The caller owns it and disconnects it before it
  // is destroyed, while the model still exists.
  std::unique_ptr<CObjectPasteAction> MakePaste(char const* objectId)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("object_id", objectId);
    attributes.SetValue("applicative_type", "Mixer");
    std::unique_ptr<CObjectPasteAction> paste(new CObjectPasteAction(attributes));
    CLinkAppModel link(mBuild.mFactory.get());
    // A function that returns a value cannot use the ASSERT macros, so a failed connection is
    // recorded and the action is still returned.
    EXPECT_TRUE(paste->Connect(link));
    return paste;
  }
};

// The copied parameter value does not fit the string "name", so both runs fail, and without a
// gesture they share one line.
TEST_F(ClipboardActionWithoutIdTest, FailedPasteIsALineOfTheSkinsReportAndWakesTheModel)
{
  LoadModel();
  Run("copy");
  std::unique_ptr<CObjectPasteAction> paste = MakePaste("name");
  // The action was not created by the model, so it has to be told whose report takes its lines.
  paste->SetReportModel(&mBuild.mModel);
  paste->Execute();
  paste->Execute();
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_EQ(Texts{"PasteObject: the clipboard holds no value the object takes; nothing was pasted."},
            ReportLines("PasteObject: "))
      << "one line for two runs without the user's input";
  EXPECT_EQ(1.0, Value("alive"));
  paste->Disconnect();
}

TEST_F(ClipboardActionWithoutIdTest, PasteStillPastesAndStartsNoTimer)
{
  LoadModel();
  Run("copy");
  // Counted after the model is loaded, so timers belonging to the model's own actions do not
  // disturb the comparison.
  const int timers = mBuild.mTimers.GetTimersCount();
  std::unique_ptr<CObjectPasteAction> paste = MakePaste("other");
  EXPECT_EQ(timers, mBuild.mTimers.GetTimersCount());
  paste->Execute();
  EXPECT_EQ(0.25, Value("other"));
  paste->Disconnect();
}

// The Count action has no value to copy. What the user had on the clipboard must survive, so the
// copy may not clear it before finding that out.
TEST_F(ClipboardActionTest, CopyOfAnObjectWithoutValueLeavesTheClipboardAlone)
{
  LoadModel();
  // The length 9 covers "user text" without a terminating zero.
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry("public.utf8-plain-text", "user text", 9));
  Run("copyAction");
  EXPECT_TRUE(System::CClipboard::GetInstance().HasFormat("public.utf8-plain-text"));
}

} // namespace
} // namespace CObjectActionsTestUnit
} // namespace AppEngine
} // namespace Corvel
