// The pads, text and menu fixture (tests/data/AppEngine/skins/padstextsmenus) through the skin snapshot: a
// scratch pad, a joystick and an XY pad on x, y and z, a zoom selector over the curve graph g, a text
// control and viewer on level and a button popping up a menu with a file menu over a temporary folder. Its
// pictures before and after the events match their references within 2 per channel, texts by their boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace PadsTextsMenusSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

std::string Fixture(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/padstextsmenus/" + name;
}

// The objects the test prints, published as if the skin referred to them.
std::vector<std::string> const kPrinted = {"x", "y", "z", "level", "g.x_zoom", "g.y_zoom", "f.selected_file_index"};

// The texts of the pictures: the control's and the viewer's, each with its box.
struct SExpectedBox
{
  char const* mText;
  int mX, mY, mWidth, mHeight;
};

class PadsTextsMenusSnapshot : public TemporaryFolderTest
{
protected:
  // The fixture with its images in the temporary folder, its file menu over presets/ (two preset files and
  // a text file it does not list).
  std::string CopySkin()
  {
    namespace fs = std::filesystem;
    for (char const* image : {"thumb.png", "button.png", "button_hover.png"})
      fs::copy(Fixture(image), PathOf(image));
    MakeFolder("presets");
    MakeFile("presets/one.preset");
    MakeFile("presets/readme.txt");
    MakeFile("presets/two.preset");
    std::ifstream in(Fixture("padstextsmenus.xml"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string const marker = "@PRESETS@";
    size_t const at = text.rfind(marker);
    if (at != std::string::npos)
      text.replace(at, marker.size(), PathOf("presets"));
    std::ofstream(PathOf("skin.xml")) << text;
    return PathOf("skin.xml");
  }

  // The command line in-process: exit status and standard output (errors added on failure).
  static int Run(std::vector<std::string> const& arguments, std::string& out)
  {
    std::vector<char const*> argv{"skin_snapshot"};
    for (std::string const& argument : arguments)
      argv.push_back(argument.c_str());
    std::ostringstream outStream;
    std::ostringstream errStream;
    int const status = RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), outStream, errStream);
    out = outStream.str() + errStream.str();
    return status;
  }

  // A left-button drag from (x0, y0) to (x1, y1) of the content (top-left origin) in steps of at most 5 px.
  static void Drag(CSkinSnapshot& snapshot, int x0, int y0, int x1, int y1)
  {
    id const window = static_cast<id>(snapshot.GetWindow());
    int const height = static_cast<int>(ObjCSend<CGRect>(ObjCSend<id>(window, "contentView"), "frame").size.height);
    auto point = [height](int x, int y) { return NSPoint{x + 0.5, height - y - 0.5}; };
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, point(x0, y0), 1, 0);
    int const steps = (std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 4) / 5;
    for (int i = 1; i <= steps; ++i)
      Platform::AppKit::PostMouseEvent(window, NSLeftMouseDragged,
                                       point(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps), 0, 0);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, point(x1, y1), 1, 0);
  }

  // The picture matches the reference within 2 per channel outside the text boxes; each box is where
  // expected within 2 px.
  static void ExpectMatches(CSkinSnapshot& snapshot, char const* reference, std::vector<SExpectedBox> const& texts,
                            SSnapshotImage& image)
  {
    std::vector<SSnapshotTextBox> boxes;
    ASSERT_TRUE(snapshot.PaintTextBoxes(boxes));
    ASSERT_EQ(texts.size(), boxes.size()) << reference;
    for (size_t i = 0; i < texts.size(); ++i)
    {
      EXPECT_EQ(texts[i].mText, boxes[i].mText) << reference << " box " << i;
      EXPECT_NEAR(texts[i].mX, boxes[i].mX, 2) << reference << " " << texts[i].mText;
      EXPECT_NEAR(texts[i].mY, boxes[i].mY, 2) << reference << " " << texts[i].mText;
      EXPECT_NEAR(texts[i].mWidth, boxes[i].mWidth, 2) << reference << " " << texts[i].mText;
      EXPECT_NEAR(texts[i].mHeight, boxes[i].mHeight, 2) << reference << " " << texts[i].mText;
    }
    ASSERT_TRUE(snapshot.Paint(image));
    SSnapshotImage expected;
    ASSERT_TRUE(ReadSnapshotPNG(Fixture(reference).c_str(), expected)) << reference;
    ASSERT_EQ(expected.mWidth, image.mWidth) << reference;
    ASSERT_EQ(expected.mHeight, image.mHeight) << reference;
    // Blank the text boxes (and 2 px round them) in both pictures.
    for (SSnapshotTextBox const& box : boxes)
      for (int y = box.mY - 2; y < box.mY + box.mHeight + 2; ++y)
        for (int x = box.mX - 2; x < box.mX + box.mWidth + 2; ++x)
          if (x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight)
            expected.mPixels[y * expected.mWidth + x] = image.mPixels[y * image.mWidth + x];
    EXPECT_EQ(0, CountDifferingPixels(image, expected, 2)) << reference;
  }
};

// The layout: the row (scratch pad 30..69, joystick 70..149, XY pad 150..189, button 190..229, texts
// 230..289) 80 high from y 10, above the 200 x 100 graph at (60, 90) under its zoom pad.
TEST_F(PadsTextsMenusSnapshot, PictureOfTheSkin)
{
  std::string const skin = CopySkin();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, kPrinted)) << snapshot.GetReport();
  EXPECT_TRUE(snapshot.TakeAlerts().empty());
  SSnapshotImage image;
  ExpectMatches(snapshot, "padstextsmenus.png", {{"-6.0 dB", 230, 34, 60, 20}, {"-6.0 dB", 243, 54, 33, 11}}, image);
  struct SPixel
  {
    char const* mWhat;
    int mX, mY;
    uint32_t mRGB;
  } const kPixels[] = {
      {"background", 5, 5, 0x202830},
      {"scratch pad (draws nothing)", 50, 50, 0x202830},
      {"thumb at (0.5, 0.5), top left", 100, 40, 0xE08020},
      {"thumb at (0.5, 0.5), bottom right", 119, 59, 0xE08020},
      {"left of the thumb", 99, 50, 0x202830},
      {"button", 190, 40, 0x30A060},
      {"button", 229, 59, 0x30A060},
      {"graph below its curve", 70, 100, 0x202830},
  };
  for (SPixel const& pixel : kPixels)
    EXPECT_EQ(pixel.mRGB, image.RGB(pixel.mX, pixel.mY)) << pixel.mWhat;
}

// "menu items" lists the menu the click shows, "menu items 2" the file sub-menu at its third item; each
// leaves the menu without a choice.
TEST_F(PadsTextsMenusSnapshot, MenuItemsListASubMenu)
{
  std::string const skin = CopySkin();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, kPrinted)) << snapshot.GetReport();
  std::istringstream events("click 210 50\nmenu items\nclick 210 50\nmenu items 2\nclick 210 50\nmenu items 0\n");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
  EXPECT_EQ("menu Checked*, -, Presets{}\n"
            "menu one, two\n"
            "menu ? (no sub-menu at that path)\n",
            out.str());
  EXPECT_EQ("f.selected_file_index -1 \"-1.00\"", snapshot.Print("f.selected_file_index"));
}

// The scratch pad dragged 20 px right and 10 px up, the zoom pad from (50, 25) to (149, 74) of its own, the
// text control 30 px up, then the button clicked and the file menu's second preset chosen.
TEST_F(PadsTextsMenusSnapshot, EventsMovePadsZoomTextAndChooseAFile)
{
  std::string const skin = CopySkin();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, kPrinted)) << snapshot.GetReport();
  Drag(snapshot, 50, 50, 70, 40);
  Drag(snapshot, 60 + 50, 90 + 25, 60 + 149, 90 + 74);
  Drag(snapshot, 260, 44, 260, 14);
  std::istringstream events("click 210 50\nmenu 2/1\n");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
  EXPECT_EQ("", out.str());
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  EXPECT_TRUE(snapshot.TakeAlerts().empty());

  struct SPrinted
  {
    char const* mName;
    char const* mLine;
  } const kPrintedLines[] = {
      {"x", "x 1 \"1.0\""},
      {"y", "y 0.75 \"0.8\""},
      {"z", "z 0.5 \"0.5\""},
      {"g.x_zoom", "g.x_zoom 2 \"2.00\""},
      {"g.y_zoom", "g.y_zoom 2 \"2.00\""},
      {"level", "level 12 \"12.0\""},
      {"f.selected_file_index", "f.selected_file_index 1 \"1.00\""},
  };
  for (SPrinted const& row : kPrintedLines)
    EXPECT_EQ(row.mLine, snapshot.Print(row.mName)) << row.mName;

  SSnapshotImage image;
  ExpectMatches(snapshot, "padstextsmenus_events.png", {{"12.0 dB", 230, 34, 60, 20}, {"12.0 dB", 243, 54, 33, 11}},
                image);
  // The thumb at (1, 0.75): 60 px right of the joystick's left edge, 15 px below its top.
  EXPECT_EQ(0xE08020u, image.RGB(130, 25));
  EXPECT_EQ(0xE08020u, image.RGB(149, 44));
  EXPECT_EQ(0x202830u, image.RGB(129, 35));
  EXPECT_EQ(0x202830u, image.RGB(110, 50)) << "the thumb left its centre";
  // The pointer stays over the button: its hover image.
  EXPECT_EQ(0x40C080u, image.RGB(190, 40));
  EXPECT_EQ(0x40C080u, image.RGB(229, 59));
}

// The command line's events have no drag: the zoom pad selects between a press and a release, the button
// pops the menu up and the second preset is chosen; the picture is written.
TEST_F(PadsTextsMenusSnapshot, CommandLineZoomsAndChoosesAFile)
{
  std::string const skin = CopySkin();
  std::ofstream(PathOf("events.txt")) << "down 110 115\nup 209 164\nclick 210 50\nmenu 2/1\n";
  std::string out;
  ASSERT_EQ(0, Run({skin, PathOf("out.png"), "--events", PathOf("events.txt"), "--print", "g.x_zoom", "g.y_zoom",
                    "level", "f.selected_file_index"},
                   out));
  EXPECT_EQ("g.x_zoom 2 \"2.00\"\ng.y_zoom 2 \"2.00\"\nlevel -6 \"-6.0\"\nf.selected_file_index 1 \"1.00\"\n", out);
  SSnapshotImage image;
  ASSERT_TRUE(ReadSnapshotPNG(PathOf("out.png").c_str(), image));
  EXPECT_EQ(0x40C080u, image.RGB(190, 40)) << "the button under the pointer";
}

} // namespace
} // namespace PadsTextsMenusSnapshotTestUnit
