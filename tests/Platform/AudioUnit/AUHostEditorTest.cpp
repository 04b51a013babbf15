// au-host snapshot and edit on the test unit with an editor: the PNG of the headless window, the printed
// editor size, message boxes and their exit status, and the usage errors.

#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "CorvelExt/Deliverables/DeliverableTestSupport.h"

namespace AUHostEditorTestUnit {
namespace {

using namespace DeliverableTestSupport;

std::string Bundle(char const* name)
{
  return BundlePath(CORVEL_TEST_AU_BUNDLES, name);
}

// Runs au-host with the arguments (and environment assignments before it); the output and the exit status.
std::string RunHost(std::string const& environment, std::string const& arguments, int& status)
{
  // The environment text goes in front of the program in the command line, so it can be an
  // assignment such as NAME=7 or a prefix command such as env -u DISPLAY.
  return RunCommand(environment + " " + CORVEL_TEST_AU_HOST + " " + arguments, status);
}

// Gives each test its own temporary folder for the pictures, sound and state files that au-host
// writes, and removes it with its contents afterwards.
class AUHostEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/au-host-editor-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

  std::string mFolder;
};

TEST_F(AUHostEditorTest, SnapshotWritesTheEditorWindowAndPrintsItsSize)
{
  const std::string png = mFolder + "/editor.png";
  // Starts at a value none of the tests expect, so a status that was never filled in can't pass
  // for success.
  int status = -1;
  const std::string output =
      RunHost("", "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + png + "'", status);
  EXPECT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("editor size: 240 x 120\n")) << output;
  EXPECT_EQ(std::string::npos, output.find("alert")) << output;
  // The size is checked in the file as well as in the printed line, since the two could disagree.
  cairo_surface_t* const image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(image)) << output;
  EXPECT_EQ(240, cairo_image_surface_get_width(image));
  EXPECT_EQ(120, cairo_image_surface_get_height(image));
  // The editor's view fills the window with the colour of gain 1: (0.2, 0.5, 0.8).
  cairo_surface_flush(image);
  // Row 60 and column 120 are the middle of the 240 x 120 picture. The stride is in bytes, so it
  // is added to the byte pointer before the cast to 32-bit pixels.
  auto const* const row = reinterpret_cast<uint32_t const*>(cairo_image_surface_get_data(image) +
                                                            60 * cairo_image_surface_get_stride(image));
  const uint32_t pixel = row[120] & 0xFFFFFF;
  // Scaled to 255 the colour is 51, 127.5 and 204. The margin of 2 absorbs rounding on the way
  // through drawing and the PNG.
  EXPECT_NEAR(51, int(pixel >> 16), 2);
  EXPECT_NEAR(128, int((pixel >> 8) & 0xFF), 2);
  EXPECT_NEAR(204, int(pixel & 0xFF), 2);
  cairo_surface_destroy(image);
}

TEST_F(AUHostEditorTest, BoxesArePrintedAndAnErrorBoxGivesStatusOne)
{
  const std::string png = mFolder + "/editor.png";
  int status = -1;
  const std::string arguments = "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + png + "'";
  // The variable makes the test editor raise an error box with this text. The size line is
  // expected as well, so the box changes the exit status but doesn't cut the snapshot short.
  const std::string output = RunHost("TEST_EDITOR_ALERT='Skin broken.'", arguments, status);
  EXPECT_EQ(1, status) << output;
  EXPECT_NE(std::string::npos, output.find("alert Error: Skin broken.\n")) << output;
  EXPECT_NE(std::string::npos, output.find("editor size: 240 x 120\n")) << output;
}

TEST_F(AUHostEditorTest, ErrorsAndUsage)
{
  const std::string png = mFolder + "/editor.png";
  // One au-host run: name labels a failure, environment and arguments form the command, and the
  // run must end with status and print the given text somewhere in its output.
  struct Case
  {
    char const* name;
    std::string environment;
    std::string arguments;
    int status;
    // In this table, status 1 stands for a unit that was found but gave no usable editor. Status 2
    // covers wrong or missing options, a display that can't be used, and files that don't exist.
    char const* printed;
  } const cases[] = {
      {"a unit without an editor", "", "snapshot --plugin '" + Bundle("TestGainA") + "' --out '" + png + "'", 1,
       "no editor"},
      {"a record of another version", "TEST_EDITOR_RECORD_VERSION=7",
       "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + png + "'", 1, "not a record of this version"},
      {"snapshot without --out", "", "snapshot --plugin '" + Bundle("TestEditorUnit") + "'", 2, "--out"},
      {"snapshot with render's --in", "", "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --in x.wav", 2,
       "unknown option --in"},
      {"edit without a display", "env -u DISPLAY", "edit --plugin '" + Bundle("TestEditorUnit") + "'", 2,
       "display"},
      {"edit with a display that does not open", "DISPLAY=:9999", "edit --plugin '" + Bundle("TestEditorUnit") + "'",
       2, "display"},
      {"a missing bundle", "", "snapshot --plugin '" + mFolder + "/none.component' --out '" + png + "'", 2, ""},
      {"a missing --play file", "",
       "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + png + "' --play '" + mFolder + "/none.wav'",
       2, "none.wav"},
  };
  // The checks don't abort the loop, so one failing case still lets the others run. The case name
  // and the whole output go into the message.
  for (Case const& c : cases) {
    int status = -1;
    const std::string output = RunHost(c.environment, c.arguments, status);
    EXPECT_EQ(c.status, status) << c.name << ": " << output;
    EXPECT_NE(std::string::npos, output.find(c.printed)) << c.name << ": " << output;
  }
}

// --play renders a file through the instance before the editor opens; --save-state saves after it closed.
TEST_F(AUHostEditorTest, PlayAndStateFilesGoThroughRendersSession)
{
  const std::string wav = mFolder + "/in.wav";
  const std::string state = mFolder + "/state.austate";
  int status = -1;
  // The sound file comes from au-host's own generate command, so the test needs no stored file. It
  // is asserted because the next run can't play a file that was not written.
  std::string output = RunHost("", "generate '" + wav + "' 0.2 48000 2", status);
  ASSERT_EQ(0, status) << output;
  output = RunHost("", "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + mFolder + "/e.png' --play '" +
                           wav + "' --save-state '" + state + "'",
                   status);
  EXPECT_EQ(0, status) << output;
  // The state file must exist and be readable before the last run is asked to load it.
  EXPECT_EQ(0, access(state.c_str(), R_OK)) << output;
  // This is a new process, so the state can reach it only through the file. The check is that
  // loading succeeds; the restored values are not compared.
  output = RunHost("",
                   "snapshot --plugin '" + Bundle("TestEditorUnit") + "' --out '" + mFolder + "/f.png' --load-state '" +
                       state + "'",
                   status);
  EXPECT_EQ(0, status) << output;
}

} // namespace
} // namespace AUHostEditorTestUnit
