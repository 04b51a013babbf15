// The skin snapshot's replay of input as a real pointer and keyboard give it: modifiers held during mouse
// events, the snapshot window as the key window (a plain move then the wheel), a pop-up menu's items
// printed, Escape closing a fine-edit dialog, and every message box written to a report file. Positions lie
// inside their controls by more than a pixel row, whatever the row convention of the events.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/TestData.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace SnapshotInputTestUnit {
namespace {

using namespace Corvel::AppEngine;

std::string Skin(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/" + name;
}

// The parameter controls fixture: the knob on gain (-24..12, at -6) at (40, 35)-(80, 75), the menu button on
// mode ("Off;On;Auto") at (230, 35)-(270, 75).
class SnapshotInput : public TemporaryFolderTest
{
protected:
  void LoadControls(CSkinSnapshot& snapshot)
  {
    ASSERT_TRUE(snapshot.Load(Skin("paramcontrols/paramcontrols.xml").c_str(), 0, 0, {"gain", "mode"}))
        << snapshot.GetReport();
  }
  static std::string Replay(CSkinSnapshot& snapshot, std::string const& events)
  {
    std::istringstream in(events);
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(snapshot.ReplayEvents(in, out, error)) << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    return out.str();
  }
};

TEST_F(SnapshotInput, ControlHeldDuringAClickRunsTheRightClickAction)
{
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Skin("picture.xml").c_str())) << snapshot.GetReport();
  EXPECT_EQ("", Replay(snapshot, "click 5 5\n"));
  EXPECT_EQ("alert Clicked: The right-click action ran.\n", Replay(snapshot, "click 5 5 ctrl\n"));
  EXPECT_EQ("alert Clicked: The right-click action ran.\n", Replay(snapshot, "click 5 5 shift ctrl\n"));
  std::istringstream bad("click 5 5 meta\n");
  std::ostringstream out;
  std::string error;
  EXPECT_FALSE(snapshot.ReplayEvents(bad, out, error));
  EXPECT_NE(std::string::npos, error.find("line 1")) << error;
}

// The window is key: the pointer moved over the knob gives it the wheel.
TEST_F(SnapshotInput, WheelAfterAPlainMoveReachesTheControl)
{
  CSkinSnapshot snapshot;
  LoadControls(snapshot);
  EXPECT_EQ("gain -6 \"-6.0\"", snapshot.Print("gain"));
  Replay(snapshot, "move 60 55\nwheel 60 55 3\n");
  EXPECT_NE("gain -6 \"-6.0\"", snapshot.Print("gain"));
}

TEST_F(SnapshotInput, MenuItemsArePrintedAndTheMenuDismissed)
{
  CSkinSnapshot snapshot;
  LoadControls(snapshot);
  EXPECT_EQ("menu Off*, On, Auto\n", Replay(snapshot, "move 250 55\nclick 250 55\nmenu items\n"));
  EXPECT_EQ("mode 0 \"Off\"", snapshot.Print("mode"));
}

// A double click opens the knob's fine-edit dialog, the key window; Escape closes it during the key-down,
// and the key-up goes to the window that is key then.
TEST_F(SnapshotInput, EscapeClosesTheFineEditDialog)
{
  CSkinSnapshot snapshot;
  LoadControls(snapshot);
  Replay(snapshot, "move 60 55\ndouble 60 55\nkey escape\nmove 60 55\n");
  EXPECT_EQ("gain -6 \"-6.0\"", snapshot.Print("gain"));
}

TEST_F(SnapshotInput, ReportFileHoldsEveryMessageBox)
{
  std::string const events = PathOf("events.txt");
  std::ofstream(events) << "click 5 5 ctrl\n";
  std::string const report = PathOf("report.txt");
  std::vector<std::string> const arguments = {"skin_snapshot", Skin("picture.xml"), PathOf("out.png"),
                                              "--events",      events,              "--report",
                                              report};
  std::vector<char const*> argv;
  for (std::string const& argument : arguments)
    argv.push_back(argument.c_str());
  std::ostringstream out, err;
  ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), out, err)) << err.str();
  std::ifstream file(report);
  std::string const text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ("alert Clicked: The right-click action ran.\n", text);
}

} // namespace
} // namespace SnapshotInputTestUnit
