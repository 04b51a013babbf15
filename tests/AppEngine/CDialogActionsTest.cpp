/*
 * Runs the file dialog, message box and open actions of small skin models and compares what they
 * ask of the platform with what they leave in the model. A test loads a model, queues the answers
 * a dialog will give, runs an action by id, then reads strings, parameters, recorded alerts or
 * opened commands. Many actions depend on whether a CUserGestureScope is alive: inside one a run
 * counts as the user's input, outside it as a timer or a load. Opened() gives only the commands
 * since its last call, while ReportLines() keeps growing through a test, so the order of these
 * calls matters.
 */
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "AppEngine/PlatformActionTestSupport.h"
#include "Corvel/AppEngine/CDialogActions.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace Corvel {
namespace AppEngine {
namespace CDialogActionsTestUnit {
namespace {

using Platform::AppKit::PushFilePanelAnswer;
using Platform::AppKit::SFilePanelInfo;
using Testing::TitleAndText;
typedef std::vector<std::string> Texts;

// Adds a look at the last file panel to the shared fixture. The answer has to be queued with
// PushFilePanelAnswer before Run, and a null answer stands for a cancelled panel.
class FileDialogActionTest : public Testing::CPlatformActionTest
{
protected:
  SFilePanelInfo Panel()
  {
    SFilePanelInfo info;
    // Fails the test when there is no panel to describe, so that a default-built info is not
    // compared by mistake.
    EXPECT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
    return info;
  }
};

TEST_F(FileDialogActionTest, WithoutFileTypesEveryTypeIsAllowedAndNoExtensionAdded)
{
  ASSERT_TRUE(Load("<MODEL><STRING id='path'/><PARAM id='ok' max='1'/>"
                   "<ACTION type='DisplayFileSaveDialog' id='save' file_path_string_id='path' result_param_id='ok'/>"
                   "</MODEL>"));
  PushFilePanelAnswer(PathOf("x").c_str());
  Run("save");
  EXPECT_TRUE(Panel().mAnyType);
  // With no file_types there is no default extension, so the answer "x" is stored as it is.
  EXPECT_EQ(PathOf("x"), Text("path"));
  EXPECT_EQ(1.0, Value("ok"));
  EXPECT_EQ("", DefaultExtensionOf("*"));
  // The first pattern of a list gives the extension: "*.preset;*.xml" yields "preset", while a
  // bare "*" yields none.
  EXPECT_EQ("preset", DefaultExtensionOf("*.preset;*.xml"));
}

TEST_F(FileDialogActionTest, SaveDialogStartsOnTheBareNameInTheDefaultFolderAndAddsTheExtension)
{
  std::string const folder = PathOf("D");
  ASSERT_TRUE(Load("<MODEL><STRING id='path' default='bare'/>"
                   "<ACTION type='DisplayFileSaveDialog' id='save' file_path_string_id='path' file_types='*.preset'"
                   " default_path='" + folder + "'/></MODEL>"));
  // The answer has no extension, so "preset" from file_types is added to it: D/x is stored as
  // D/x.preset.
  PushFilePanelAnswer((folder + "/x").c_str());
  Run("save");
  SFilePanelInfo const info = Panel();
  EXPECT_EQ(folder + "/", info.mDirectory);
  // The string held only "bare", so default_path supplies the folder and the string supplies the
  // file name.
  EXPECT_EQ("bare", info.mFile);
  EXPECT_EQ(Texts{"preset"}, info.mTypes);
  EXPECT_EQ(folder + "/x.preset", Text("path"));
}

TEST_F(FileDialogActionTest, OpenDialogFindsTheRelativePathUnderTheSecondRootAndStoresItRelative)
{
  // r1 exists but holds no sub/a.xml, so the search has to go on to the second root. Roots count
  // from 0, which makes the expected index 1.
  MakeFolder("r1");
  MakeFolder("r2/sub");
  MakeFile("r2/sub/a.xml");
  ASSERT_TRUE(Load("<MODEL><STRING id='path' default='sub/a.xml'/><PARAM id='root' min='-1' max='4' default='-1'/>"
                   "<PARAM id='ok' max='1'/><ACTION type='DisplayFileOpenDialog' id='open' file_path_string_id='path'"
                   " root_path_index_param_id='root' result_param_id='ok' root_path='" +
                   PathOf("r1") + ";" + PathOf("r2") + "'/></MODEL>"));
  PushFilePanelAnswer(PathOf("r2/sub/a.xml").c_str());
  Run("open");
  SFilePanelInfo const info = Panel();
  EXPECT_TRUE(info.mOpen);
  EXPECT_EQ(PathOf("r2/sub/"), info.mDirectory);
  EXPECT_EQ("a.xml", info.mFile);
  // The chosen r2/sub/a.xml loses its root: the string keeps "sub/a.xml" and the root parameter
  // says which root to put in front.
  EXPECT_EQ("sub/a.xml", Text("path"));
  EXPECT_EQ(1.0, Value("root"));

  // This file lies under neither root, so the full path is stored and the index falls back to -1.
  // The parameter needs min='-1' to be able to hold that.
  MakeFile("outside.xml");
  PushFilePanelAnswer(PathOf("outside.xml").c_str());
  Run("open");
  EXPECT_EQ(PathOf("outside.xml"), Text("path"));
  EXPECT_EQ(-1.0, Value("root"));

  // Cancelled: only the result changes.
  PushFilePanelAnswer(nullptr);
  Run("open");
  EXPECT_EQ(0.0, Value("ok"));
  EXPECT_EQ(PathOf("outside.xml"), Text("path"));
  EXPECT_EQ(-1.0, Value("root"));
}

TEST_F(FileDialogActionTest, WithoutAPathStringNoInitialFileOrFolderIsSet)
{
  ASSERT_TRUE(Load("<MODEL><ACTION type='DisplayFileOpenDialog' id='open' default_path='" + PathOf("D") +
                   "' root_path='" + PathOf("r") + "'/></MODEL>"));
  PushFilePanelAnswer(nullptr);
  Run("open");
  SFilePanelInfo const info = Panel();
  // Both default_path and root_path are given, yet neither is used as a starting place, because no
  // string names the path to start from.
  EXPECT_FALSE(info.mHasDirectory);
  EXPECT_FALSE(info.mHasFile);
}

TEST_F(FileDialogActionTest, RootsContainPathsOnlyWithTheSameLetterCase)
{
  // Two folders whose names differ only in case: the root is presets and the picked file lies in
  // Presets. A comparison that ignored case would store "a.xml" with index 0 instead of the full
  // path with -1.
  MakeFolder("presets");
  MakeFolder("Presets");
  MakeFile("Presets/a.xml");
  ASSERT_TRUE(Load("<MODEL><STRING id='path'/><PARAM id='root' min='-1' max='4'/>"
                   "<ACTION type='DisplayFileOpenDialog' id='open' file_path_string_id='path'"
                   " root_path_index_param_id='root' root_path='" + PathOf("presets") + "'/></MODEL>"));
  PushFilePanelAnswer(PathOf("Presets/a.xml").c_str());
  Run("open");
  EXPECT_EQ(PathOf("Presets/a.xml"), Text("path"));
  EXPECT_EQ(-1.0, Value("root"));
}

TEST_F(FileDialogActionTest, FolderDialogStoresTheChosenFolderRelativeToItsRoot)
{
  MakeFolder("r/a");
  ASSERT_TRUE(Load("<MODEL><STRING id='dir' default='a'/><ACTION type='DisplayFolderSelectDialog' id='pick'"
                   " file_path_string_id='dir' root_path='" + PathOf("r") + "'/></MODEL>"));
  // Made after the model is loaded, so the root is matched against the folder as it is chosen, not
  // against what was there at load time.
  MakeFolder("r/b");
  PushFilePanelAnswer(PathOf("r/b").c_str());
  Run("pick");
  // A folder dialog starts in the folder the string names, r/a, with no slash at the end; the file
  // dialogs above give their directory with one.
  EXPECT_EQ(PathOf("r/a"), Panel().mDirectory);
  EXPECT_EQ("b", Text("dir"));
}

TEST_F(FileDialogActionTest, WrongKindOfPathStringIsReportedWithItsKindWord)
{
  // p1 exists but is a parameter, not a string. The load itself fails, so the mistake shows before
  // the action is ever run.
  EXPECT_FALSE(Load("<MODEL><PARAM id='p1'/><ACTION type='DisplayFileOpenDialog' id='open' file_path_string_id='p1'/>"
                    "</MODEL>"));
  EXPECT_EQ(Texts{"p1: Unknown writable string identifier (wrong object type)."}, mBuild.mLog.Errors());
}

class MessageBoxActionTest : public Testing::CPlatformActionTest
{
};

TEST_F(MessageBoxActionTest, ButtonsAreTakenUpToTheFirstMissingOne)
{
  // button1 is left out, so the list ends after button0 and the C of button2 never reaches the
  // box.
  ASSERT_TRUE(Load("<MODEL><PARAM id='r' min='-1' max='3'/><ACTION type='DisplayMessageBox' id='box' title='T'"
                   " message='M' button0='A' button2='C' result_param_id='r'/></MODEL>"));
  ExpectAlerts(1, 0);
  System::CUserGestureScope click;
  Run("box");
  ASSERT_EQ(1u, mAlerts.mButtons.size());
  EXPECT_EQ(Texts{"A"}, mAlerts.mButtons[0]);
  EXPECT_EQ((TitleAndText{"T", "M"}), mAlerts.mShown[0]);
  // The result parameter receives the index of the pressed button, counted from 0.
  EXPECT_EQ(0.0, Value("r"));
}

// State shared between the calls of AdvancePastTimeOut; it must live until the box has closed,
// since the script holds only a pointer to it.
struct STimeOut
{
  int mStep = 0;
};

void AdvancePastTimeOut(id, void* context)
{
  // Only the first call moves the clock, by 2.5 seconds from 100.0 to 102.5, which is past the
  // time-out of 2. It then queues itself once more; a second call finds mStep at 1 and leaves the
  // clock alone, so time advances just once.
  if (static_cast<STimeOut*>(context)->mStep++ == 0)
  {
    Platform::CoreFoundation::AdvanceManualClock(2.5);
    Platform::AppKit::PushModalScript(&AdvancePastTimeOut, context);
  }
}

TEST_F(MessageBoxActionTest, TimeOutReportsTheCloseButtonAndRunsItsAction)
{
  // Nobody presses a button here. When the time runs out, close_button='button1' decides the
  // outcome: r becomes 1, the index of that button, and its action inc raises c from 0 to 1.
  ASSERT_TRUE(Load("<MODEL><PARAM id='r' min='-1' max='3' default='-1'/><PARAM id='c' max='10'/>"
                   "<ACTION type='Count' id='inc' param_id='c'/>"
                   "<ACTION type='DisplayMessageBox' id='box' button0='Yes' button1='No' timeout='2'"
                   " close_button='button1' button1_action_id='inc' result_param_id='r'/></MODEL>"));
  // The clock has to be manual before the box opens, so that its time-out is measured from 100.0
  // and the test need not wait.
  Platform::CoreFoundation::SetManualClock(true, 100.0);
  STimeOut run;
  Platform::AppKit::PushModalScript(&AdvancePastTimeOut, &run);
  {
    System::CUserGestureScope click;
    Run("box");
  }
  // The manual clock is not part of the fixture's model, so it is switched off here to keep it
  // from reaching later tests.
  Platform::CoreFoundation::SetManualClock(false);
  EXPECT_EQ(1.0, Value("r"));
  EXPECT_EQ(1.0, Value("c"));
}

// Without the user's input (a timer, a load) the skin's box is a line of its report, once, whatever its style,
// and no button runs; a click shows it.
TEST_F(MessageBoxActionTest, WithoutTheUsersInputTheBoxIsALineOfTheSkinsReport)
{
  char const* const styles[] = {"error", "info", "warning", "none"};
  std::string model = "<MODEL><PARAM id='c' max='10'/><ACTION type='Count' id='inc' param_id='c'/>";
  // Each style gets a box whose id is the style's name and a result parameter of its own, such as
  // rerror, so one style's click can't hide another's result. The counter c is shared by all four
  // boxes.
  for (char const* style : styles)
    model += std::string("<PARAM id='r") + style + "' min='-1' max='3' default='-1'/><ACTION type='DisplayMessageBox'"
             " id='" + style + "' title='Stopped " + style + "' message='The skin stopped.' style='" + style +
             "' button0='OK' close_button='button0' button0_action_id='inc' result_param_id='r" + style + "'/>";
  ASSERT_TRUE(Load(model + "</MODEL>")) << ::testing::PrintToString(mBuild.mLog.Errors());
  ExpectAlerts(static_cast<int>(std::size(styles)), 0);
  // Collects the expected lines over all styles, because the report still holds the lines of the
  // styles run before.
  Texts lines;
  for (char const* style : styles)
  {
    std::string const result = std::string("r") + style;
    // Earlier clicks have already raised the shared counter, so it is compared with its value at
    // the start of this style, not with 0.
    double const count = Value("c");
    std::size_t const shown = mAlerts.mShown.size();
    for (int tick = 0; tick < 5; ++tick)
      Run(style);
    EXPECT_EQ(shown, mAlerts.mShown.size()) << style << ": no box without the user's input";
    lines.push_back(std::string("DisplayMessageBox: \"Stopped ") + style + "\": The skin stopped.");
    EXPECT_EQ(lines, ReportLines("DisplayMessageBox: ")) << style << ": one line for five runs";
    // The result keeps its default of -1, so a box that was not shown can't be mistaken for one
    // closed with button 0.
    EXPECT_EQ(-1.0, Value(result.c_str())) << style;
    EXPECT_EQ(count, Value("c")) << style << ": no button ran";
    {
      System::CUserGestureScope click;
      Run(style);
    }
    ASSERT_EQ(shown + 1, mAlerts.mShown.size()) << style;
    EXPECT_EQ((TitleAndText{std::string("Stopped ") + style, "The skin stopped."}), mAlerts.mShown.back()) << style;
    EXPECT_EQ(0.0, Value(result.c_str())) << style;
    EXPECT_EQ(count + 1, Value("c")) << style;
  }
}

class OpenActionTest : public Testing::CPlatformActionTest
{
protected:
  // The program calls of recorded arguments, sorted.
  static std::vector<Texts> Commands(Texts const& arguments)
  {
    // The recorded arguments come as one flat list, so a new command starts at each "xdg-open" or
    // "gio". For example {"xdg-open", u, "gio", "launch", d, u} becomes two commands of two and
    // four words. The test for empty makes sure back() has an element even if the first word is
    // neither of them. Sorting then makes lists equal whatever order the commands started in.
    std::vector<Texts> commands;
    for (std::string const& argument : arguments)
    {
      if (commands.empty() || argument == "xdg-open" || argument == "gio")
        commands.emplace_back();
      commands.back().push_back(argument);
    }
    std::sort(commands.begin(), commands.end());
    return commands;
  }
  // Runs the action as a click would: inside a user's input gesture of its own.
  void Click(char const* id)
  {
    System::CUserGestureScope click;
    Run(id);
  }
};

TEST_F(OpenActionTest, EmptyUrlStringWithoutApplicationOpensNothing)
{
  // url_string_id takes precedence over url even while the string is empty: the first click opens
  // nothing rather than falling back to the address in the element.
  ASSERT_TRUE(Load("<MODEL><STRING id='u'/><ACTION type='OpenUrl' id='open' url='https://quorvane.example'"
                   " url_string_id='u'/></MODEL>"));
  Click("open");
  EXPECT_EQ(Texts{}, Opened());
  SetText("u", "https://quorvane.example/help");
  Click("open");
  EXPECT_EQ((Texts{"xdg-open", "https://quorvane.example/help"}), Opened());
}

TEST_F(OpenActionTest, OpenDirectoryGivenAFileOpensItsFolder)
{
  MakeFolder("docs");
  MakeFile("docs/manual.pdf");
  // The relative text is resolved against root_path. It names a file, so the folder that holds it
  // is opened instead.
  ASSERT_TRUE(Load("<MODEL><STRING id='u' default='docs/manual.pdf'/><ACTION type='OpenDirectory' id='dir'"
                   " url_string_id='u' root_path='" + mRoot + "'/></MODEL>"));
  Click("dir");
  EXPECT_EQ((Texts{"xdg-open", PathOf("docs")}), Opened());
}

// One click of the table below; an empty mExpected means that nothing may be opened.
struct SOpenRow
{
  char const* mName;
  std::string mUrl;          // the url string's text
  std::string mApplication;  // the application string's text
  Texts mExpected;
};

TEST_F(OpenActionTest, TargetsAndApplicationsFromStringsAreCheckedBeforeAnythingStarts)
{
  MakeFile("manual.pdf");
  MakeFile("tool.sh");
  ::chmod(PathOf("tool.sh").c_str(), 0755);
  MakeFile("run.desktop");
  // The element names viewer, but application_string_id decides at the click. An empty string uses
  // the desktop's opener, not viewer. The string may repeat the element's own application, and
  // Finder opens the folder that holds the file. Naming another application, such as xterm, opens
  // nothing, even for a web address that would open otherwise.
  ASSERT_TRUE(Load("<MODEL><STRING id='u'/><STRING id='a'/>"
                   "<ACTION type='OpenUrl' id='open' url_string_id='u' application_string_id='a'"
                   " application='viewer'/></MODEL>"));
  SOpenRow const rows[] = {
      {"web page", "https://quorvane.example", "", {"xdg-open", "https://quorvane.example"}},
      {"plain file", PathOf("manual.pdf"), "", {"xdg-open", PathOf("manual.pdf")}},
      {"file URL", "file:///bin/sh", "", {}},
      {"script URL", "javascript:x", "", {}},
      {"executable", PathOf("tool.sh"), "", {}},
      {"desktop launcher", PathOf("run.desktop"), "", {}},
      {"other application", "https://quorvane.example", "xterm", {}},
      {"the element's application", PathOf("manual.pdf"), "viewer",
       {"gio", "launch", DesktopEntry("viewer"), PathOf("manual.pdf")}},
      {"file manager", PathOf("manual.pdf"), "Finder", {"xdg-open", mRoot}},
  };
  for (SOpenRow const& row : rows)
  {
    SetText("u", row.mUrl);
    SetText("a", row.mApplication);
    Click("open");
    EXPECT_EQ(row.mExpected, Opened()) << row.mName;
  }
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  Texts const lines = ReportLines("OpenUrl: ");
  ASSERT_EQ(4u, lines.size()) << "a line for each refused click";
  EXPECT_EQ("OpenUrl: \"file:///bin/sh\" is neither a web or mail address nor a file; nothing was opened.", lines[0]);
}

TEST_F(OpenActionTest, ATimerFiredOpenWithAProgramStartsNothingAndIsReportedOnce)
{
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before any action could read it.
  std::ofstream(PathOf("run.sh")) << "touch '" << PathOf("ran") << "'\n";
  struct SRow
  {
    char const* mApplication;
    std::string mUrl;
  } const rows[] = {{"touch", PathOf("made")}, {"rm", PathOf("run.sh")}, {"sh", PathOf("run.sh")},
                    {"/usr/bin/touch", PathOf("made")}, {"../bin/touch", PathOf("made")},
                    {"viewer", PathOf("run.sh")}};
  std::string model = "<MODEL><TIMER id='t' refresh_time_ms='100'/>";
  for (SRow const& row : rows)
  {
    // The index comes from the address of the row, so the loop has to take rows by reference; with
    // a copy the subtraction would be meaningless.
    std::string const id = "open" + std::to_string(&row - rows);
    model += "<ACTION type='OpenUrl' id='" + id + "' application='" + row.mApplication + "' url='" + row.mUrl +
             "'/><ACTION_TRIGGER action_id='" + id + "' event_id='t.elapsed'/>";
  }
  ASSERT_TRUE(Load(model + "</MODEL>"));
  // At 100 ms per tick this gives ten ticks. Each of the six actions is refused ten times but adds
  // one line, hence six equal lines below.
  mBuild.mTimers.Advance(1000);
  EXPECT_EQ(Texts{}, Opened());
  EXPECT_FALSE(std::filesystem::exists(PathOf("made")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("ran")));
  // Shows that the rm row did not run: the script it names is still there.
  EXPECT_TRUE(std::filesystem::exists(PathOf("run.sh")));
  EXPECT_TRUE(mAlerts.mShown.empty()) << "a timer's refusal shows no box";
  Texts const timer = ReportLines("OpenUrl: ");
  EXPECT_EQ(Texts(6, "OpenUrl: only a click, a key or a menu choice may open anything; nothing was opened."), timer)
      << "each action's refusal once for ten ticks";
  for (SRow const& row : rows)
    Click(("open" + std::to_string(&row - rows)).c_str());
  EXPECT_EQ(Texts{}, Opened());
  // The report keeps the timer's six lines, so the lines of the clicks are expected after them.
  Texts shown = timer;
  // Rows 0 to 4 are refused for their application. Row 5 names viewer, which is installed, so
  // there the target itself, a script, is the reason given.
  for (int i = 0; i < 5; ++i)
    shown.push_back("OpenUrl: \"" + std::string(rows[i].mApplication) +
                    "\" is not an installed desktop application; nothing was opened.");
  shown.push_back("OpenUrl: \"" + PathOf("run.sh") + "\" is a program, script or launcher; nothing was opened.");
  EXPECT_EQ(shown, ReportLines("OpenUrl: ")) << "each click's refusal is a line of the report";
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
}

// What a skin names, as the element's own text and from a string: what the open service is asked, or
// nothing (then a line of the skin's report for each refused click).
struct SSkinOpenRow
{
  std::string mUrl;
  char const* mApplication;
  Texts mExpected;
};

TEST_F(OpenActionTest, ASkinOpensOnlyAddressesAndItsOwnDocumentsWithApplicationsThatDeclareThem)
{
  MakeFolder("skin");
  MakeFolder("home");
  // These files get no execute permission. plain.sh and payload.py therefore have to be refused
  // for their names, whereas payload, written next, has a harmless name and has to be recognised
  // by how its text begins.
  for (char const* name : {"skin/notes.txt", "skin/plain.sh", "skin/evil.desktop", "skin/payload.py", "home/notes.txt"})
    std::ofstream(PathOf(name)) << "text\n";
  std::ofstream(PathOf("skin/payload")) << "#!/bin/sh\ntouch x\n";
  std::ofstream(PathOf("skin/evil.sh")) << "touch x\n";
  ::chmod(PathOf("skin/evil.sh").c_str(), 0755);
  ::mkfifo(PathOf("skin/pipe.txt").c_str(), 0600);
  std::string const skin = PathOf("skin/");
  std::string const web = "https://quorvane.example/help";
  SSkinOpenRow const rows[] = {
      {web, "", {"xdg-open", web}},
      {web, "browser", {"gio", "launch", DesktopEntry("browser"), web}},
      {skin + "notes.txt", "", {"xdg-open", skin + "notes.txt"}},
      {skin + "notes.txt", "viewer", {"gio", "launch", DesktopEntry("viewer"), skin + "notes.txt"}},
      {web, "viewer", {}},                          // no https handler
      {"mailto:help@quorvane.example", "browser", {}},
      {"ftp://quorvane.example/x", "", {}},
      {skin + "notes.txt", "browser", {}},          // does not declare text/plain
      {skin + "notes.txt", "vim", {}},              // a terminal application
      {skin + "notes.txt", "perl", {}},             // declares text/plain, not the desktop's default
      {skin + "notes.txt", "shell", {}},
      {skin + "notes.txt", "envpython", {}},
      {skin + "payload.py", "python3.11", {}},
      {"payload.py", "python3.11", {}},
      {skin + "payload.py", "", {}},
      {skin + "evil.sh", "", {}},
      {skin + "plain.sh", "", {}},
      {skin + "evil.desktop", "", {}},
      {"file://" + skin + "evil.sh", "", {}},
      {skin + "payload", "", {}},                   // starts as a script
      {skin + "pipe.txt", "", {}},
      {skin + "missing.txt", "", {}},
      {PathOf("home/notes.txt"), "", {}},           // outside the skin's folders
      {skin + "../home/notes.txt", "", {}},
  };
  std::string model = "<MODEL>";
  for (SSkinOpenRow const& row : rows)
  {
    std::string const n = std::to_string(&row - rows);
    model += "<STRING id='s" + n + "' default='" + row.mUrl + "'/>"
             "<ACTION type='OpenUrl' id='lit" + n + "' url='" + row.mUrl + "' application='" + row.mApplication +
             "'/><ACTION type='OpenUrl' id='str" + n + "' url_string_id='s" + n + "' application='" +
             row.mApplication + "'/>";
  }
  // The second argument makes skin/ the skin's own folder, which is why skin/notes.txt may be
  // opened and home/notes.txt may not, even when it is reached through skin/../home.
  ASSERT_TRUE(Load(model + "</MODEL>", "skin")) << ::testing::PrintToString(mBuild.mLog.Errors());
  int refused = 0;
  // Each refused row counts 2, for its literal and its string action. With 20 refused rows out of
  // 24 this gives 40, and the two rounds of clicks below double it to 80 report lines.
  for (SSkinOpenRow const& row : rows)
    refused += row.mExpected.empty() ? 2 : 0;
  Texts expected;
  // The second round shows that a repeated click is reported again, unlike a repeated timer tick,
  // and that opening once does not stop the next click from opening.
  for (int twice = 0; twice < 2; ++twice)
  {
    for (SSkinOpenRow const& row : rows)
    {
      std::string const n = std::to_string(&row - rows);
      Click(("lit" + n).c_str());
      Click(("str" + n).c_str());
      // Once for the literal action and once for the string action, as both have to ask for the
      // same command.
      for (int both = 0; both < 2; ++both)
        expected.insert(expected.end(), row.mExpected.begin(), row.mExpected.end());
    }
  }
  EXPECT_EQ(Commands(expected), Commands(Opened())) << "the openers run at once, in any order";
  EXPECT_EQ(static_cast<std::size_t>(2 * refused), ReportLines("OpenUrl: ").size())
      << "each refused click is a line of the report";
  EXPECT_TRUE(mAlerts.mShown.empty()) << "no box of the action's own";
  EXPECT_FALSE(std::filesystem::exists(PathOf("x")));
}

TEST_F(OpenActionTest, ANamedApplicationOpensAFileOnlyAsTheDesktopsDefaultAndNoInterpreterThroughEnv)
{
  MakeFolder("skin");
  std::ofstream(PathOf("skin/notes.txt")) << "text\n";
  std::string const notes = PathOf("skin/notes.txt");
  std::string model = "<MODEL>";
  for (char const* application : {"viewer", "perl", "shell", "envpython", ""})
    model += std::string("<ACTION type='OpenUrl' id='with") + application + "' url='" + notes + "' application='" +
             application + "'/>";
  ASSERT_TRUE(Load(model + "</MODEL>", "skin"));
  // Perl is refused while viewer is the default and opened once perl itself is, so the desktop's
  // choice decides. envpython stays refused even as the default. The row with no application goes
  // to xdg-open whatever the default is, because the rule concerns named applications only.
  struct SRow
  {
    char const* mDefault;  // the desktop's default for text/plain
    char const* mApplication;
    Texts mExpected;
  } const rows[] = {
      {"viewer", "viewer", {"gio", "launch", DesktopEntry("viewer"), notes}},
      {"viewer", "perl", {}},
      {"viewer", "shell", {}},
      {"viewer", "envpython", {}},
      {"envpython", "envpython", {}},  // the default, but it runs python3 through env
      {"envpython", "viewer", {}},
      {"envpython", "", {"xdg-open", notes}},
      {"perl", "perl", {"gio", "launch", DesktopEntry("perl"), notes}},
  };
  for (SRow const& row : rows)
  {
    // The default changes while the model stays loaded, so the action has to look it up at each
    // click rather than remember it from the load.
    SetDefaultApplications(std::string("text/plain=") + row.mDefault + ".desktop\n");
    ExpectAlerts(row.mExpected.empty() ? 1 : 0);
    Click((std::string("with") + row.mApplication).c_str());
    EXPECT_EQ(row.mExpected, Opened()) << row.mDefault << " " << row.mApplication;
    Platform::AppKit::ClearModalScripts();
  }
}

TEST_F(OpenActionTest, OpenDirectoryOpensOnlyFoldersOfTheSkinWhateverItsUrl)
{
  MakeFolder("skin/docs");
  std::string const docs = PathOf("skin/docs");
  // Two remote folders, one local folder outside the skin, one inside it, and one that is written
  // as a path below skin/ but leads to its parent. Only docs may open, so the last has to be
  // resolved before it is compared.
  std::string const urls[] = {"sftp://quorvane.example/home", "smb://quorvane.example/share", "/etc", docs,
                              PathOf("skin/../")};
  std::string model = "<MODEL>";
  for (std::string const& url : urls)
  {
    std::string const n = std::to_string(&url - urls);
    model += "<ACTION type='OpenDirectory' id='lit" + n + "' url='" + url + "'/><STRING id='s" + n + "' default='" +
             url + "'/><ACTION type='OpenDirectory' id='str" + n + "' url_string_id='s" + n + "'/>";
  }
  ASSERT_TRUE(Load(model + "</MODEL>", "skin"));
  for (std::string const& url : urls)
  {
    std::string const n = std::to_string(&url - urls);
    // The same action first runs without a gesture, where even docs must stay closed. Reading
    // Opened() here also empties it for the two clicks that follow.
    Run(("lit" + n).c_str());
    EXPECT_EQ(Texts{}, Opened()) << url << ": not from a click";
    Click(("lit" + n).c_str());
    Click(("str" + n).c_str());
    EXPECT_EQ(url == docs ? (Texts{"xdg-open", docs, "xdg-open", docs}) : Texts{}, Opened()) << url;
  }
}

TEST_F(OpenActionTest, WhatAStateLoadFiresOpensNothingEvenInsideAClick)
{
  ASSERT_TRUE(Load("<MODEL><PARAM id='p' max='1' persistent='true'/>"
                   "<ACTION type='OpenUrl' id='open' url='https://quorvane.example/state'/>"
                   "<ACTION_TRIGGER action_id='open' event_id='p.value_changed'/></MODEL>"));
  SetValue("p", 1.0);
  CModelState state;
  mBuild.mModel.SaveState(state);
  // Moves p away from the saved 1.0, so that loading the state really changes it and fires the
  // trigger. Without this step the test would pass even if loads could open things.
  SetValue("p", 0.0);
  EXPECT_EQ(Texts{}, Opened()) << "not the user's input";
  {
    System::CUserGestureScope click;  // a click that loads a preset or a state
    mBuild.mModel.LoadState(state, false);
  }
  // Confirms that the load did set p, so the empty result below comes from the open being held
  // back.
  EXPECT_EQ(1.0, Value("p"));
  EXPECT_EQ(Texts{}, Opened());
  {
    System::CUserGestureScope click;
    // Has to differ from the 1.0 just loaded, or there would be no change to fire the trigger.
    SetValue("p", 0.5);
  }
  EXPECT_EQ((Texts{"xdg-open", "https://quorvane.example/state"}), Opened()) << "the user's own change opens";
}

TEST_F(OpenActionTest, WithRootFoldersAStringTargetMustLieInsideOne)
{
  MakeFolder("root");
  MakeFile("root/a.pdf");
  // b.pdf exists but lies beside the root, so the refusals below are due to its place and not to a
  // missing file. The loop reaches it both by a relative path that climbs out and by its full
  // path, for the file and for its folder.
  MakeFile("b.pdf");
  ASSERT_TRUE(Load("<MODEL><STRING id='u'/><ACTION type='OpenUrl' id='open' url_string_id='u' root_path='" +
                   PathOf("root") + "'/><ACTION type='OpenDirectory' id='dir' url_string_id='u' root_path='" +
                   PathOf("root") + "'/></MODEL>"));
  SetText("u", "a.pdf");
  Click("open");
  EXPECT_EQ((Texts{"xdg-open", PathOf("root/a.pdf")}), Opened());
  for (std::string const& text : {std::string("../b.pdf"), PathOf("b.pdf")})
  {
    SetText("u", text);
    Click("open");
    Click("dir");
    EXPECT_EQ(Texts{}, Opened()) << text;
  }
}

} // namespace
} // namespace CDialogActionsTestUnit
} // namespace AppEngine
} // namespace Corvel
