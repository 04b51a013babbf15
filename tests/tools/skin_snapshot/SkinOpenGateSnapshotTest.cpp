// What a skin opens (OpenUrl, FUNCTION_INVOKE_ACTION "OpenUrl", OpenDirectory, literal and from strings)
// opens only on the user's input: a timer firing every one of them opens nothing, while a click on a button
// running one opens it, once; a click whose value change fires two openers opens one, and an asynchronous
// trigger carries the click's gesture. A recording "xdg-open" stands first on PATH.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Corvel/AppEngine/CObjectActions.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Platform/AppKit/PasteboardTestHooks.h"
#include "System/OpenedProgramsTestSupport.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace SkinOpenGateSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;
typedef std::vector<std::string> Texts;

// Puts a shell script named xdg-open ahead of the real one on PATH, so whatever the skin opens is
// written to a record file instead of being launched. A test replays events through Replay() and
// then asks Opened() what was started since its last call.
class SkinOpenGate : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    MakeFolder("bin");
    MakeFolder("skin/docs");
    std::string const program = PathOf("bin/xdg-open");
    // The script appends its own name and then its arguments, each ended by a NUL byte, so an
    // argument with spaces or line breaks stays in one piece and a second run adds to the first.
    // The temporary stream closes at the end of this statement, so the script is complete before
    // chmod makes it executable.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\0' xdg-open \"$@\" >> '" << PathOf("record") << "'\n";
    ::chmod(program.c_str(), 0755);
    char const* const path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer hold the old value after
    // the setenv below.
    mOldPath = path != nullptr ? path : "";
    ::setenv("PATH", (PathOf("bin") + ":" + mOldPath).c_str(), 1);
  }
  void TearDown() override
  {
    // Waits while the recording script and its folder are still there, since a program started
    // late in a test may still be writing its record. An EXPECT lets the steps below run even when
    // the wait fails, so PATH is restored for the tests that follow.
    EXPECT_TRUE(WaitForOpenedPrograms());
    ::setenv("PATH", mOldPath.c_str(), 1);
    TemporaryFolderTest::TearDown();
  }
  // Returns the recorded command lines as one flat list and deletes the record, so a call sees
  // just the openings since the previous one. One opening gives {"xdg-open", target}; two would
  // give four texts, which is how the comparisons catch a double opening.
  Texts Opened()
  {
    EXPECT_TRUE(WaitForOpenedPrograms());
    Texts arguments;
    {
      // When nothing was opened there is no record file: the stream fails to open, the loop does
      // not run and the list stays empty. The inner block closes the file before it is removed.
      std::ifstream file(PathOf("record"), std::ios::binary);
      // Splits at the NUL bytes the script writes. The last one ends the last argument and adds no
      // empty text after it.
      for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    }
    std::remove(PathOf("record").c_str());
    return arguments;
  }
  // The boxes the events showed while they were handled ("alert TITLE: TEXT" lines).
  static Texts Replay(CSkinSnapshot& snapshot, std::string const& events)
  {
    std::istringstream in(events);
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(snapshot.ReplayEvents(in, out, error)) << error;
    // Lets work posted by the events run, such as an action behind an async trigger, before the
    // caller looks at what was opened. Boxes that appear in this pump are collected with
    // TakeAlerts() by the tests that need them.
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    Texts alerts;
    std::istringstream lines(out.str());
    // Keeps the lines that start with the six characters "alert " and drops the rest of the
    // replay's output. A line shorter than that compares unequal, so it needs no length check.
    for (std::string line; std::getline(lines, line);)
      if (line.compare(0, 6, "alert ") == 0)
        alerts.push_back(line);
    return alerts;
  }

  std::string mOldPath;
};

TEST_F(SkinOpenGate, EveryOpenerIsRefusedFromATimerAndOpensOnceFromAClick)
{
  // The order matters: it sets the order of the buttons in the row, and so which entry of the
  // expected table below belongs to which button.
  char const* const openers[] = {"lit", "str", "fnLit", "fnStr", "dirLit", "dirStr"};
  // A change of "p" fires fnLit directly and lit through an async trigger, for the case of two
  // openers in one click. A change of "q" fires just str, through an async trigger, so an opening
  // there must come from the posted action.
  std::string skin = "<SKIN width='320' height='40'>"
                     "<STRING id='s' default='https://quorvane.example/string'/>"
                     "<STRING id='d' default='$_DIR_$docs'/><PARAM id='p' max='1'/><PARAM id='q' max='1'/>"
                     "<ACTION type='OpenUrl' id='lit' url='https://quorvane.example/literal'/>"
                     "<ACTION type='OpenUrl' id='str' url_string_id='s'/>"
                     "<FUNCTION_INVOKE_ACTION id='fnLit' function='OpenUrl' arg_url=\"'https://quorvane.example/function'\"/>"
                     "<FUNCTION_INVOKE_ACTION id='fnStr' function='OpenUrl' arg_url='s'/>"
                     "<ACTION type='OpenDirectory' id='dirLit' url='$_DIR_$docs'/>"
                     "<ACTION type='OpenDirectory' id='dirStr' url_string_id='d'/>"
                     "<TIMER id='t' refresh_time_ms='50'/>"
                     "<ACTION_TRIGGER action_id='fnLit' event_id='p.value_changed'/>"
                     "<ACTION_TRIGGER action_id='lit' event_id='p.value_changed' async='true'/>"
                     "<ACTION_TRIGGER action_id='str' event_id='q.value_changed' async='true'/><ROW>";
  for (char const* opener : openers)
  {
    // The same action hangs on both the timer and a button, so the refusal and the opening differ
    // only in what started them.
    skin += std::string("<ACTION_TRIGGER action_id='") + opener + "' event_id='t.elapsed'/>";
    skin += std::string("<INVISIBLE_ACTION_BUTTON action_id='") + opener + "' width='40' height='40'/>";
  }
  // The two switches stand seventh and eighth in the row, after the six buttons; eight cells of 40
  // fill the skin's width of 320.
  skin += "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='p' width='40' height='40'/>"
          "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='q' width='40' height='40'/></ROW></SKIN>";
  std::ofstream(PathOf("skin/skin.xml")) << skin;
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(PathOf("skin/skin.xml").c_str(), 0, 0, {"p", "q"})) << snapshot.GetReport();
  // At 50 ms a tick, 1000 ms give twenty ticks, so 120 attempts to open come before the first
  // click.
  snapshot.Pump(1000);
  EXPECT_EQ(Texts{}, Opened()) << "twenty timer ticks of six openers";

  std::string const docs = PathOf("skin/docs");
  // One entry per cell, from left to right. In the seventh, fnLit's address is the one recorded,
  // and the lit action posted by the same click must add nothing to it.
  Texts const expected[] = {{"xdg-open", "https://quorvane.example/literal"},
                            {"xdg-open", "https://quorvane.example/string"},
                            {"xdg-open", "https://quorvane.example/function"},
                            {"xdg-open", "https://quorvane.example/string"},
                            {"xdg-open", docs},
                            {"xdg-open", docs},
                            {"xdg-open", "https://quorvane.example/function"},  // two openers, one click
                            {"xdg-open", "https://quorvane.example/string"}};   // carried across the post
  // Clicks the middle of each cell: cell 0 at x = 20, cell 7 at x = 300. The snapshot is shared by
  // all eight clicks, so an opening left over from one would show up in the comparison of the
  // next.
  for (int button = 0; button < 8; ++button)
  {
    std::string const x = std::to_string(button * 40 + 20);
    Replay(snapshot, "move " + x + " 20\nclick " + x + " 20\n");
    EXPECT_EQ(expected[button], Opened()) << "button " << button;
  }
}

// What FUNCTION_INVOKE_ACTION "OpenUrl" refuses is one line of the skin's report, never standard error: from a
// timer, one line each in the one box after the load; from a click on a file outside the skin, a line in a box
// of that click's own.
TEST_F(SkinOpenGate, ARefusedFunctionOpenIsALineOfTheSkinsReport)
{
  // The timer drives fnLit and fnStr, while the button drives fnOut alone, so the two kinds of
  // refusal can be told apart by when their boxes appear.
  std::ofstream(PathOf("skin/skin.xml"))
      << "<SKIN width='40' height='40'><STRING id='s' default='https://quorvane.example/string'/>"
         "<FUNCTION_INVOKE_ACTION id='fnLit' function='OpenUrl' arg_url=\"'https://quorvane.example/function'\"/>"
         "<FUNCTION_INVOKE_ACTION id='fnStr' function='OpenUrl' arg_url='s'/>"
         "<FUNCTION_INVOKE_ACTION id='fnOut' function='OpenUrl' arg_url=\"'/etc/passwd'\"/>"
         "<TIMER id='t' refresh_time_ms='50'/><ACTION_TRIGGER action_id='fnLit' event_id='t.elapsed'/>"
         "<ACTION_TRIGGER action_id='fnStr' event_id='t.elapsed'/>"
         "<INVISIBLE_ACTION_BUTTON action_id='fnOut' width='40' height='40'/></SKIN>";
  testing::internal::CaptureStderr();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(PathOf("skin/skin.xml").c_str())) << snapshot.GetReport();
  snapshot.Pump(1000);
  // Taken before the click, so that the boxes of the timer and those of the click are counted
  // apart.
  Texts const timer = snapshot.TakeAlerts();
  Replay(snapshot, "move 20 20\nclick 20 20\n");
  Texts const click = snapshot.TakeAlerts();
  Texts const unshown = snapshot.GetWidget().TakeUnshownReports();
  std::string const err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Texts{}, Opened());
  // Looks for the action's name alone, so unrelated output on standard error does not fail the
  // test.
  EXPECT_EQ(std::string::npos, err.find("OpenUrl")) << err;
  EXPECT_EQ(Texts{}, unshown);
  auto count = [](std::string const& text, std::string const& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  };
  // Stops the test here unless there is exactly one box, because the next check reads timer[0].
  ASSERT_EQ(1u, timer.size());
  // Two lines, one for fnLit and one for fnStr, although both were refused on every one of about
  // twenty ticks: a repeated refusal is not reported again.
  EXPECT_EQ(2, count(timer[0], "OpenUrl: only a click, a key or a menu choice may open anything; nothing was opened."))
      << timer[0];
  ASSERT_EQ(1u, click.size());
  EXPECT_EQ(1, count(click[0], "OpenUrl: \"/etc/passwd\" lies outside the skin's folders")) << click[0];
}

// What the skin's ACTION openers, object file and clipboard actions refuse or fail at after the load, and a
// message box without the user's input, is one line of the skin's report, shown by its box rule: a timer's
// line once, in the one box after the load and none on later ticks; a click's in one box of that click's own
// (a message box is then the skin's own), with nothing opened or written.
TEST_F(SkinOpenGate, RefusalsOfActionsAfterTheLoadAreLinesOfTheSkinsReport)
{
  // Longer than the 255 bytes that common Linux file systems allow for a name, so the write fails
  // with the system's "File name too long" although the folder itself is permitted.
  std::string const longName(300, 'n');
  // One action, with id 'a', and the line expected when the timer runs it and when a click does.
  // PRESET and DIR stand for paths known only at run time, which line() fills in.
  struct SRow
  {
    std::string mAction;
    std::string mTimerLine;
    std::string mClickLine;
  } const rows[] = {
      {"<ACTION type='OpenUrl' id='a' url='/etc/passwd'/>",
       "OpenUrl: only a click, a key or a menu choice may open anything; nothing was opened.",
       "OpenUrl: \"/etc/passwd\" lies outside the skin's folders"},
      {"<ACTION type='OpenDirectory' id='a' url='/etc'/>",
       "OpenDirectory: only a click, a key or a menu choice may open anything; nothing was opened.",
       "OpenDirectory: \"/etc\" lies outside the skin's folders"},
      {"<ACTION type='OpenDirectory' id='a' url='sftp://quorvane.example/x'/>",
       "OpenDirectory: \"sftp://quorvane.example/x\" is not a folder; nothing was opened.",
       "OpenDirectory: \"sftp://quorvane.example/x\" is not a folder; nothing was opened."},
      {"<ACTION type='SaveObject' id='a' object_id='g' file_path='My Mix.preset' root_path='$_DIR_$../../Presets'/>",
       "SaveObject: \"PRESET\" lies outside the skin's own folder and its data folder; nothing was written.",
       "SaveObject: \"PRESET\" lies outside the skin's own folder and its data folder; nothing was written."},
      {"<ACTION type='SaveObject' id='a' object_id='g' file_path='$_DIR_$x.xml' root_path='$_DIR_$sub'/>",
       "SaveObject: \"DIR/x.xml\" lies outside the action's root folders; nothing was written.",
       "SaveObject: \"DIR/x.xml\" lies outside the action's root folders; nothing was written."},
      {"<ACTION type='SaveObject' id='a' object_id='g' file_path='x.xml' root_path='/etc'/>",
       "SaveObject: the root folder \"/etc\" lies outside the skin's folders and the user data folders; nothing "
       "was written.",
       "SaveObject: the root folder \"/etc\" lies outside the skin's folders and the user data folders; nothing "
       "was written."},
      {"<ACTION type='SaveObject' id='a' object_id='g' file_path='$_DIR_$" + longName + "'/>",
       "SaveObject: \"DIR/" + longName + "\" could not be written (File name too long); nothing was written.",
       "SaveObject: \"DIR/" + longName + "\" could not be written (File name too long); nothing was written."},
      {"<ACTION type='SaveObject' id='a' object_id='a' file_path='$_DIR_$x.xml'/>",
       "SaveObject: the object has no value that can be saved; nothing was written.",
       "SaveObject: the object has no value that can be saved; nothing was written."},
      {"<ACTION type='LoadObject' id='a' object_id='g' file_path='$_DIR_$missing.xml'/>",
       "LoadObject: \"DIR/missing.xml\" does not exist; nothing was loaded.",
       "LoadObject: \"DIR/missing.xml\" does not exist; nothing was loaded."},
      {"<ACTION type='LoadObject' id='a' object_id='g' file_path='$_DIR_$bad.xml'/>",
       "LoadObject: \"DIR/bad.xml\" is not a data file that can be read; nothing was loaded.",
       "LoadObject: \"DIR/bad.xml\" is not a data file that can be read; nothing was loaded."},
      {"<ACTION type='LoadObject' id='a' object_id='g' file_path='passwd' root_path='/etc'/>",
       "LoadObject: the root folder \"/etc\" lies outside the skin's folders and the user data folders; not read",
       "LoadObject: the root folder \"/etc\" lies outside the skin's folders and the user data folders; not read"},
      {"<ACTION type='LoadObject' id='a' object_id='g' file_path='/etc/passwd'/>",
       "LoadObject: /etc/passwd: lies outside the skin's folders; not read",
       "LoadObject: /etc/passwd: lies outside the skin's folders; not read"},
      {"<ACTION type='PasteObject' id='a' object_id='g' applicative_type='Mixer'/>",
       "PasteObject: the clipboard holds no value the object takes; nothing was pasted.",
       "PasteObject: the clipboard holds no value the object takes; nothing was pasted."},
      {"<ACTION type='DisplayMessageBox' id='a' title='Stopped' message='The skin stopped.' style='error'/>",
       "DisplayMessageBox: \"Stopped\": The skin stopped.", "The skin stopped."},
  };
  auto count = [](std::string const& text, std::string const& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  };
  // Puts the boxes into one text, so the checks in the loop also work when there are no boxes, and
  // a failing row does not keep the later ones from running.
  auto join = [](Texts const& boxes) {
    std::string text;
    for (std::string const& box : boxes)
      text += box + "\n";
    return text;
  };
  // A user skin in the user data folder, whose presets lie outside its folders.
  MakeFolder("user/Skins/Mine");
  MakeFolder("user/Presets");
  std::string const preset = PathOf("user/Presets/My Mix.preset");
  std::ofstream(preset) << "my mix";
  struct SUserFolders
  {
    // Filled when the object is created, before the folders are replaced below. The destructor
    // puts them back even when an ASSERT leaves the test early.
    std::vector<std::string> const mKept = GetUserDataFolders();
    ~SUserFolders() { SetUserDataFolders(mKept); }
  } const kept;
  SetUserDataFolders({PathOf("user")});
  // The report shows the path as the action's root folder and file name join up, with "../.."
  // still in it, so the expected text must be spelled the same way and not as the shorter path in
  // "preset".
  std::string const named = PathOf("user/Skins/Mine/../../Presets/My Mix.preset");
  std::string const folder = PathOf("user/Skins/Mine");
  // The tag is never closed, so the file exists but cannot be parsed; that separates this row from
  // the one with the missing file.
  std::ofstream(folder + "/bad.xml") << "<Export content='0.75'";
  // Turns a table line into the real text: "DIR/x.xml" in quotes becomes the skin folder's path
  // followed by /x.xml. The search includes the opening quote and the slash, so just a quoted path
  // is replaced, and a line with neither mark comes back unchanged.
  auto line = [&named, &folder](std::string text) {
    std::size_t const at = text.find("PRESET");
    if (at != std::string::npos)
      text.replace(at, 6, named);
    std::size_t const dir = text.find("\"DIR/");
    return dir == std::string::npos ? text : text.replace(dir + 1, 3, folder);
  };
  // A damaged entry of the parameter's type on the clipboard: the paste is enabled, and fails.
  Platform::AppKit::ResetPasteboard();
  // The [Mixer] part matches the applicative_type of the PasteObject row.
  std::string const entry = std::string("_QuorvaneAudio_-[Mixer]-") + kObjectClipboardTypePrefix +
                            "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry(entry.c_str(), "damaged", 7));
  struct SPasteboard
  {
    ~SPasteboard() { Platform::AppKit::ResetPasteboard(); }
  } const emptied;
  for (SRow const& row : rows)
  {
    // Each row overwrites the same skin file and loads it into a new snapshot, so no row's
    // "already reported" state reaches the next. The stream closes at the end of the statement,
    // before the load reads the file.
    std::ofstream(PathOf("user/Skins/Mine/skin.xml"))
        << "<SKIN width='40' height='40'><PARAM id='g' max='1'/>" << row.mAction
        << "<TIMER id='t' refresh_time_ms='50'/><ACTION_TRIGGER action_id='a' event_id='t.elapsed'/>"
           "<INVISIBLE_ACTION_BUTTON action_id='a' width='40' height='40'/></SKIN>";
    CSkinSnapshot snapshot;
    // PasteObject holds the model's "alive" switch while it pastes.
    ASSERT_TRUE(snapshot.Load(PathOf("user/Skins/Mine/skin.xml").c_str(), 0, 0, {"g", "alive"}))
        << snapshot.GetReport();
    snapshot.GetWidget().GetSkinData().GetModel().GetAccount()->EnableTimeShare(false);
    snapshot.Pump(1000);
    Texts const timer = snapshot.TakeAlerts();
    // About twenty more ticks repeat the same refusal; a second box here would mean the line is
    // reported again.
    snapshot.Pump(1000);
    Texts const later = snapshot.TakeAlerts();
    // A click's box may come up while the events are handled or in the pump after them. Both
    // sources are put together, so the check for one box covers the whole click.
    Texts click = Replay(snapshot, "move 20 20\nclick 20 20\n");
    for (std::string const& box : snapshot.TakeAlerts())
      click.push_back(box);
    std::string const timerBoxes = join(timer);
    std::string const clickBoxes = join(click);
    EXPECT_EQ(1u, timer.size()) << row.mAction << "\n" << timerBoxes;
    EXPECT_EQ(1, count(timerBoxes, line(row.mTimerLine))) << row.mAction << "\n" << timerBoxes;
    EXPECT_EQ(Texts{}, later) << row.mAction;
    EXPECT_EQ(1u, click.size()) << row.mAction << "\n" << clickBoxes;
    // For the message box row the expected text is the bare message, since after a click the skin
    // shows its own box; the timer's line carries the action's name and the title in front.
    EXPECT_EQ(1, count(clickBoxes, line(row.mClickLine))) << row.mAction << "\n" << clickBoxes;
    EXPECT_EQ(Texts{}, Opened()) << row.mAction;
    // Read again after every row: the first SaveObject row aims at this very file, and its old
    // content shows that the refusal came before anything was written.
    std::ifstream in(preset);
    EXPECT_EQ("my mix", std::string(std::istreambuf_iterator<char>(in), {})) << row.mAction;
  }
}

// A skin menu's choice is the user's input: its item opens, once.
TEST_F(SkinOpenGate, ASkinMenuChoiceOpensItsItem)
{
  std::ofstream(PathOf("skin/skin.xml"))
      << "<SKIN width='40' height='40'><ACTION type='OpenUrl' id='lit' url='https://quorvane.example/menu'/>"
         "<INVISIBLE_ACTION_BUTTON action_id='m.Popup' width='40' height='40'/>"
         "<POPUP_MENU id='m'><MENU_ITEM name='Help' action_id='lit'/></POPUP_MENU></SKIN>";
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(PathOf("skin/skin.xml").c_str())) << snapshot.GetReport();
  // The click opens the menu through the m.Popup action, and "menu 0" then picks its first item,
  // so the opening comes from the menu's choice and not from the button itself.
  Replay(snapshot, "move 20 20\nclick 20 20\nmenu 0\n");
  // The extra parentheses are needed because the preprocessor would otherwise take the comma
  // inside the braces as one between macro arguments.
  EXPECT_EQ((Texts{"xdg-open", "https://quorvane.example/menu"}), Opened());
}

} // namespace
} // namespace SkinOpenGateSnapshotTestUnit
