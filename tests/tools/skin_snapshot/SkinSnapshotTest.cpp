// The skin snapshot: fixture skins (tests/data/AppEngine/skins) rendered headless against checked-in
// references within 2 per channel, with key pixels checked by value; events, printed and set values, the
// Control-click action, the load report; the command line's options and exit statuses.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace SkinSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

char const* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Skins()
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins";
}

std::string Skin(char const* name)
{
  return Skins() + "/" + name;
}

class SkinSnapshot : public TemporaryFolderTest
{
protected:
  std::string Write(std::string const& name, std::string const& text)
  {
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  // The layout fixture with its images and a font file, in the temporary folder.
  std::string CopyLayoutSkin()
  {
    namespace fs = std::filesystem;
    fs::copy(Skin("layout.xml"), PathOf("layout.xml"));
    fs::copy(Skin("box"), PathOf("box"), fs::copy_options::recursive);
    fs::copy(kFontFile, PathOf("layout-font.ttf"));
    return PathOf("layout.xml");
  }
  // The picture matches the reference within 2 per channel.
  static void ExpectMatches(SSnapshotImage const& image, char const* reference)
  {
    SSnapshotImage expected;
    ASSERT_TRUE(ReadSnapshotPNG(Skin(reference).c_str(), expected)) << reference;
    EXPECT_EQ(expected.mWidth, image.mWidth) << reference;
    EXPECT_EQ(expected.mHeight, image.mHeight) << reference;
    EXPECT_EQ(0, CountDifferingPixels(image, expected, 2)) << reference;
  }
  // A left click at (x, y) of the content (top-left origin) with the modifier flags.
  static void Click(CSkinSnapshot& snapshot, int x, int y, NSEventModifierFlags flags)
  {
    id const window = static_cast<id>(snapshot.GetWindow());
    int const height = static_cast<int>(ObjCSend<CGRect>(ObjCSend<id>(window, "contentView"), "frame").size.height);
    NSPoint const point{x + 0.5, height - y - 0.5};
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, point, 1, flags);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, point, 1, flags);
  }
  // The command line in-process: exit status, standard output and error.
  static int Run(std::vector<std::string> const& arguments, std::string& out, std::string& err)
  {
    std::vector<char const*> argv{"skin_snapshot"};
    for (std::string const& argument : arguments)
      argv.push_back(argument.c_str());
    std::ostringstream outStream;
    std::ostringstream errStream;
    int const status = RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
  }
};

// The background image (red, blue, a yellow band) and the green sub-skin at (90, 65), 60 x 30.
TEST_F(SkinSnapshot, BackgroundImageAndSubSkinPicture)
{
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Skin("picture.xml").c_str())) << snapshot.GetReport();
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "picture.png");
  EXPECT_EQ(0xC83C28u, image.RGB(5, 5));
  EXPECT_EQ(0x2878C8u, image.RGB(150, 5));
  EXPECT_EQ(0xFADC3Cu, image.RGB(5, 95));
  EXPECT_EQ(0x2878C8u, image.RGB(89, 64));
  EXPECT_EQ(0x1EA050u, image.RGB(90, 65));
  EXPECT_EQ(0x1EA050u, image.RGB(149, 94));
  EXPECT_EQ(0xFADC3Cu, image.RGB(150, 95));
}

TEST_F(SkinSnapshot, ControlClickRunsTheSkinsRightClickAction)
{
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Skin("picture.xml").c_str())) << snapshot.GetReport();
  Click(snapshot, 5, 5, 0);
  EXPECT_TRUE(snapshot.TakeAlerts().empty());
  Click(snapshot, 5, 5, NSControlKeyMask);
  std::vector<std::string> const alerts = snapshot.TakeAlerts();
  ASSERT_EQ(1u, alerts.size());
  EXPECT_EQ("alert Clicked: The right-click action ran.", alerts[0]);
}

// With the default light root the root light widget covers the host and takes its clicks.
TEST_F(SkinSnapshot, ControlClickOnALightRootRunsTheRightClickAction)
{
  std::string const skin = Write("light-root.xml",
                                     "<SKIN width='40' height='30' background_color='#102030' right_click_action='clicked'>"
                                     "<MODEL><ACTION id='clicked' type='DisplayMessageBox' title='Clicked' "
                                     "message='From the light root.'/></MODEL></SKIN>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
  Click(snapshot, 5, 5, 0);
  EXPECT_TRUE(snapshot.TakeAlerts().empty());
  Click(snapshot, 5, 5, NSControlKeyMask);
  std::vector<std::string> const alerts = snapshot.TakeAlerts();
  ASSERT_EQ(1u, alerts.size());
  EXPECT_EQ("alert Clicked: From the light root.", alerts[0]);
}

// Each text drawn with its box in the picture: a centred label above a fixed-width one.
TEST_F(SkinSnapshot, TextBoxesOfTheLastPaint)
{
  std::string const skin = Write("texts.xml", "<SKIN width='200' height='100' background_color='#000000'><COLUMN>"
                                              "<TEXT value='Hello' text_color='#FFFFFF' font_size='14'/>"
                                              "<WIDGET width='10' height='40'/>"
                                              "<TEXT value='World' width='120' text_color='#FFFFFF'/>"
                                              "</COLUMN></SKIN>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
  std::vector<SSnapshotTextBox> boxes;
  ASSERT_TRUE(snapshot.PaintTextBoxes(boxes));
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("Hello", boxes[0].mText);
  EXPECT_EQ("World", boxes[1].mText);
  // The world label's box is its area: 120 wide, centred; the column stacks them downward.
  EXPECT_EQ(40, boxes[1].mX);
  EXPECT_EQ(120, boxes[1].mWidth);
  EXPECT_LT(boxes[0].mY + boxes[0].mHeight, boxes[1].mY);
  EXPECT_NEAR(200, 2 * boxes[0].mX + boxes[0].mWidth, 1);
  // Some of the label's pixels are lit inside its box, none above it.
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  int lit = 0;
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (image.RGB(x, y) != 0)
      {
        ++lit;
        EXPECT_GE(y, boxes[0].mY - 1) << x << "," << y;
      }
  EXPECT_GT(lit, 0);
}

// c1 red in the row, c2 hidden; the table's green and yellow blocks; the nine-image box (white corners,
// grey edges, teal centre) under hot. Moving over hot shows c2 through the link, and the row re-centres.
TEST_F(SkinSnapshot, LayoutPictureAndTheLinkFromHotToC2)
{
  std::string const skin = CopyLayoutSkin();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {"c1.width", "c2.display"})) << snapshot.GetReport();
  EXPECT_EQ("c1.width 50 \"50\"", snapshot.Print("c1.width"));
  EXPECT_EQ("c2.display 0 \"false\"", snapshot.Print("c2.display"));
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "layout.png");
  EXPECT_EQ(0x202020u, image.RGB(2, 2));
  EXPECT_EQ(0xC83C28u, image.RGB(75, 21));
  EXPECT_EQ(0xC83C28u, image.RGB(124, 40));
  EXPECT_EQ(0xFFFFFFu, image.RGB(60, 119));
  EXPECT_EQ(0xFFFFFFu, image.RGB(139, 168));
  EXPECT_EQ(0x145A64u, image.RGB(100, 140));

  std::istringstream events("move 100 140\n");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  EXPECT_EQ("c2.display 1 \"true\"", snapshot.Print("c2.display"));
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "layout_hot.png");
  EXPECT_EQ(0xC83C28u, image.RGB(48, 21));
  EXPECT_EQ(0x2878C8u, image.RGB(102, 21));
  EXPECT_EQ(0x2878C8u, image.RGB(151, 40));
}

TEST_F(SkinSnapshot, SetWritesParametersAndTextsThroughTheirConverters)
{
  std::string const skin =
      Write("values.xml", "<SKIN width='20' height='20'><MODEL><PARAM id='gain' min='-10' max='10'/>"
                          "<STRING id='name' default='a'/></MODEL></SKIN>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {"gain", "name"})) << snapshot.GetReport();
  std::string error;
  EXPECT_TRUE(snapshot.Set("gain", "2.5", error)) << error;
  EXPECT_EQ("gain 2.5", snapshot.Print("gain").substr(0, 8));
  EXPECT_TRUE(snapshot.Set("name", "Tolvane", error)) << error;
  EXPECT_EQ("name Tolvane \"Tolvane\"", snapshot.Print("name"));
  EXPECT_FALSE(snapshot.Set("gain", "loud", error));
  EXPECT_FALSE(snapshot.Set("missing", "1", error));
  EXPECT_EQ("missing ?", snapshot.Print("missing"));
}

// A click on the menu button shows the parameter's menu, answered by the "menu" line after it; a tooltip
// is read where it is attached.
TEST_F(SkinSnapshot, MenuAndTooltipEvents)
{
  std::string const skin = Write(
      "menu.xml",
      "<SKIN width='100' height='60' background_color='#000000'>"
      "<MODEL><PARAM id='mode' type='enumeration' enum_values='Low;Mid;High' max='2'/></MODEL><ROW>"
      "<INVISIBLE_PARAM_MENU_BUTTON param_id='mode' width='40' height='40'/>"
      "<WIDGET width='40' height='40' mouse_sensitive='true'><TOOLTIP text='Tolvane tip'/></WIDGET></ROW></SKIN>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {"mode"})) << snapshot.GetReport();
  struct SCase
  {
    char const* mEvents;
    char const* mOut;
    char const* mPrinted;
  } const kCases[] = {
      {"click 30 30\nmenu 2\n", "", "mode 2 \"High\""},
      {"click 30 30\nmenu dismiss\n", "", "mode 2 \"High\""},
      {"click 30 30\nmenu 1\ntooltip 70 30\ntooltip 5 5\n", "tooltip 70 30: Tolvane tip\ntooltip 5 5: \n",
       "mode 1 \"Mid\""},
  };
  for (SCase const& row : kCases)
  {
    std::istringstream events(row.mEvents);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << row.mEvents << error;
    EXPECT_EQ(row.mOut, out.str()) << row.mEvents;
    EXPECT_EQ(row.mPrinted, snapshot.Print("mode")) << row.mEvents;
  }
}

TEST_F(SkinSnapshot, BadEventLinesAreRefusedWithTheirLine)
{
  std::string const skin = Write("empty.xml", "<SKIN width='20' height='20'/>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
  struct SCase
  {
    char const* mEvents;
    char const* mError;  // empty: accepted
  } const kCases[] = {
      {"# comment\n\nmove 1 1\nclick 2 2\ndouble 3 3\nright 4 4\nwheel 5 5 -2\ntick 100\n", ""},
      {"key return\nkey left shift\nkey a ctrl\ntype Tolvane\n", ""},
      {"click 1\n", "line 1: expected X Y: click 1"},
      {"move 1 1\nfly 1 1\n", "line 2: unknown event: fly 1 1"},
      {"key nosuchkey\n", "line 1: unknown key: key nosuchkey"},
      {"key a meta\n", "line 1: unknown modifier: key a meta"},
      {"right 1 1\nmenu 1/x\n", "line 2: bad menu path: menu 1/x"},
      {"tick -5\n", "line 1: expected MS: tick -5"},
  };
  for (SCase const& row : kCases)
  {
    std::istringstream events(row.mEvents);
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(row.mError[0] == '\0', snapshot.ReplayEvents(events, out, error)) << row.mEvents;
    EXPECT_EQ(row.mError, error) << row.mEvents;
  }
}

TEST_F(SkinSnapshot, CommandLineWritesThePngAndPrintsValues)
{
  std::string const skin = CopyLayoutSkin();
  std::string const events = Write("events.txt", "move 100 140\n");
  std::string out;
  std::string err;
  ASSERT_EQ(0, Run({skin, PathOf("out.png"), "--events", events, "--print", "c1.width", "c2.display"}, out, err))
      << err;
  EXPECT_EQ("c1.width 50 \"50\"\nc2.display 1 \"true\"\n", out);
  SSnapshotImage image;
  ASSERT_TRUE(ReadSnapshotPNG(PathOf("out.png").c_str(), image));
  ExpectMatches(image, "layout_hot.png");

  ASSERT_EQ(0, Run({skin, PathOf("sized.png"), "--size", "240x200", "--set", "c2.display=1"}, out, err)) << err;
  ASSERT_TRUE(ReadSnapshotPNG(PathOf("sized.png").c_str(), image));
  EXPECT_EQ(240, image.mWidth);
  EXPECT_EQ(200, image.mHeight);
}

TEST_F(SkinSnapshot, CommandLineFailures)
{
  std::string const broken = Write("broken.xml", "<SKIN><MODEL><PARAM_LINK from='a' to='b'/></MODEL></SKIN>");
  std::string out;
  std::string err;
  EXPECT_EQ(1, Run({broken, PathOf("out.png")}, out, err));
  EXPECT_NE(std::string::npos, err.find("CVML Loading Error")) << err;
  EXPECT_NE(std::string::npos, err.find("broken.xml")) << err;
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.png")));

  struct SCase
  {
    std::vector<std::string> mArguments;
  } const kBadUse[] = {
      {{}},
      {{"skin.xml"}},
      {{"skin.xml", "out.png", "--size", "10"}},
      {{"skin.xml", "out.png", "--size", "0x10"}},
      {{"skin.xml", "out.png", "--set", "=1"}},
      {{"skin.xml", "out.png", "--frobnicate"}},
  };
  for (SCase const& row : kBadUse)
    EXPECT_EQ(2, Run(row.mArguments, out, err)) << err;
  std::string const empty = Write("empty.xml", "<SKIN width='20' height='20'/>");
  EXPECT_EQ(1, Run({empty, PathOf("e.png"), "--events", PathOf("none.txt")}, out, err));
  EXPECT_EQ(1, Run({empty, PathOf("e.png"), "--set", "x=1"}, out, err));
}

// A SKIN, a window element or their content asking for more than 8192 pixels a side gets 8192, with a line
// in the load report: the picture of the editor, or the content size of the skin's window, shows it.
TEST_F(SkinSnapshot, HugeSkinsAndWindowsAreBoundedAndPicturesThatDoNotFitAreRefused)
{
  struct SCase
  {
    char const* mSkin;
    bool mWindow; // the size checked is that of the skin's one window, else the picture's
    int mWidth;
    int mHeight;
    std::vector<char const*> mReport;
  } const kCases[] = {
      {"<SKIN width='20000' height='3' background_color='#FF0000'/>", false, 8192, 3,
       {"SKIN: a width of 20000 pixels is more than a skin may have; 8192 is used."}},
      {"<SKIN><WIDGET width='20000' height='3'/></SKIN>", false, 8192, 3,
       {"SKIN: its content asks for 20000 x 3 pixels, more than a skin may have; 8192 x 3 is used."}},
      {"<SKIN><TEXT text='a' width='2147483647' height='10'/></SKIN>", false, 8192, 10,
       {"SKIN: its content asks for 16777216 x 10 pixels, more than a skin may have; 8192 x 10 is used."}},
      {"<SKIN light_mode='false'><WIDGET width='3' height='20000'/></SKIN>", false, 3, 8192,
       {"SKIN: its content asks for 3 x 20000 pixels, more than a skin may have; 3 x 8192 is used."}},
      {"<SKIN width='20' height='20'><WINDOW visible='true' width='20000' height='20000'/></SKIN>", true, 8192,
       8192,
       {"WINDOW: a width of 20000 pixels is more than a window may have; 8192 is used.",
        "WINDOW: a height of 20000 pixels is more than a window may have; 8192 is used."}},
      {"<SKIN width='20' height='20'><WINDOW visible='true'><WIDGET width='20000' height='2147483647'/></WINDOW>"
       "</SKIN>",
       true, 8192, 8192,
       {"WINDOW: its content asks for 20000 x 16777216 pixels, more than a window may have; 8192 x 8192 is used."}},
      {"<SKIN width='20' height='20'><CVML_WINDOW visible='true' "
       "innerCVML=\"&lt;SKIN&gt;&lt;WIDGET width='30000' height='5'/&gt;&lt;/SKIN&gt;\"/></SKIN>",
       true, 8192, 5,
       {"CVML_WINDOW: its content asks for 30000 x 5 pixels, more than a window may have; 8192 x 5 is used."}},
  };
  // Each case on its own (an ASSERT ends only its case).
  auto const check = [this](SCase const& row) {
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(Write("huge.xml", row.mSkin).c_str())) << snapshot.GetReport();
    for (char const* line : row.mReport)
      EXPECT_NE(std::string::npos, snapshot.GetReport().find(line)) << snapshot.GetReport();
    Core::C2DSize size;
    if (row.mWindow)
    {
      std::vector<GUI::IChildCreate*> const& windows = snapshot.GetWidget().GetSkinData().GetChildObjects();
      ASSERT_EQ(1u, windows.size());
      GUI::IWindow* const window = dynamic_cast<GUI::IWindow*>(windows[0]);
      ASSERT_NE(nullptr, window);
      size = window->GetClientSize();
    }
    else
    {
      SSnapshotImage image;
      ASSERT_TRUE(snapshot.Paint(image));
      size = Core::C2DSize(image.mWidth, image.mHeight);
    }
    EXPECT_EQ(row.mWidth, size.mWidth);
    EXPECT_EQ(row.mHeight, size.mHeight);
  };
  for (SCase const& row : kCases)
  {
    SCOPED_TRACE(row.mSkin);
    check(row);
  }

  // A picture larger than a PNG holds (here by the command line's size) is refused with exit status 2.
  std::string out;
  std::string err;
  std::string const small = Write("small.xml", "<SKIN background_color='#FF0000'/>");
  EXPECT_EQ(2, Run({small, PathOf("large.png"), "--size", "40000x10"}, out, err));
  EXPECT_NE(std::string::npos, err.find("cannot write")) << err;
  EXPECT_FALSE(std::filesystem::exists(PathOf("large.png")));
}

// Sixty windows of 8000 x 8000 pixels: one fits the skin's windows' area (one of 8192 x 8192), the others are
// refused with a line each and never opened; a small window after them still opens.
TEST_F(SkinSnapshot, WindowsOfASkinAreBoundedInTotalArea)
{
  std::string text = "<SKIN width='20' height='20'>";
  for (int i = 0; i < 60; ++i)
    text += "<WINDOW visible='true' width='8000' height='8000'/>";
  text += "<WINDOW visible='true' width='10' height='10'/></SKIN>";
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Write("windows.xml", text).c_str())) << snapshot.GetReport();
  std::string const refused = "WINDOW: a window of 8000 x 8000 pixels would take the skin's windows past "
                              "67108864 pixels in all; it is not opened.";
  std::string const& report = snapshot.GetReport();
  size_t lines = 0;
  for (size_t at = report.find(refused); at != std::string::npos; at = report.find(refused, at + 1))
    ++lines;
  EXPECT_EQ(59u, lines) << report;
  std::vector<GUI::IChildCreate*> const& windows = snapshot.GetWidget().GetSkinData().GetChildObjects();
  ASSERT_EQ(61u, windows.size());
  std::vector<int> opened;
  for (size_t i = 0; i < windows.size(); ++i)
  {
    GUI::IWindow* const window = dynamic_cast<GUI::IWindow*>(windows[i]);
    ASSERT_NE(nullptr, window);
    if (window->IsCreated())
      opened.push_back(static_cast<int>(i));
  }
  EXPECT_EQ((std::vector<int>{0, 60}), opened);
}

// Windows sized after the build take their area from the same account: three windows grown to 8000 x 8000
// pixels, by writing their content's width then height, or by the sub-skin they load. The first grows; the
// others keep the size they had (a written width alone still fits) and are named once each in the skin's
// report. A destroyed window gives its area back: the second may then grow.
TEST_F(SkinSnapshot, WindowsSizedAfterTheBuildAreBoundedInTotalArea)
{
  Write("big.xml", "<SKIN width='8000' height='8000'/>");
  struct SCase
  {
    char const* mElement;
    char const* mAttributes;
    Core::C2DSize mKept;
  } const kCases[] = {{"WINDOW", "width='16' height='16'", Core::C2DSize(8000, 16)},
                      {"CVML_WINDOW", "src='big.xml'", Core::C2DSize(0, 0)}};
  for (SCase const& row : kCases)
  {
    SCOPED_TRACE(row.mElement);
    std::string text = "<SKIN width='20' height='20'>";
    for (int i = 0; i < 3; ++i)
      text += std::string("<") + row.mElement + " id='w" + std::to_string(i) + "' visible='true' " + row.mAttributes +
              "/>";
    CSkinSnapshot snapshot;
    std::vector<std::string> referenced;
    for (int i = 0; i < 3; ++i)
      for (char const* side : {".content.width", ".content.height"})
        referenced.push_back("w" + std::to_string(i) + side);
    ASSERT_TRUE(snapshot.Load(Write("windows.xml", text + "</SKIN>").c_str(), 0, 0, referenced))
        << snapshot.GetReport();
    std::string error;
    if (std::string(row.mElement) == "WINDOW")
    {
      for (std::string const& name : referenced)
        ASSERT_TRUE(snapshot.Set(name.c_str(), "8000", error)) << error;
    }
    snapshot.Pump(100);
    std::string report = snapshot.GetReport();
    for (std::string const& alert : snapshot.TakeAlerts())
      report += alert + "\n";

    std::vector<GUI::IChildCreate*> const& children = snapshot.GetWidget().GetSkinData().GetChildObjects();
    ASSERT_EQ(3u, children.size());
    std::vector<GUI::IWindow*> windows;
    for (GUI::IChildCreate* child : children)
      windows.push_back(dynamic_cast<GUI::IWindow*>(child));
    std::vector<Core::C2DSize> const grown{Core::C2DSize(8000, 8000), row.mKept, row.mKept};
    for (size_t i = 0; i < windows.size(); ++i)
    {
      ASSERT_NE(nullptr, windows[i]);
      EXPECT_TRUE(windows[i]->IsCreated()) << i;
      EXPECT_EQ(grown[i], windows[i]->GetSize()) << i;
    }
    std::string const refused = std::string(row.mElement) +
                                ": a window of 8000 x 8000 pixels would take the skin's windows past 67108864 "
                                "pixels in all; it keeps its size of " +
                                std::to_string(row.mKept.mWidth) + " x " + std::to_string(row.mKept.mHeight) + ".";
    size_t lines = 0;
    for (size_t at = report.find(refused); at != std::string::npos; at = report.find(refused, at + 1))
      ++lines;
    EXPECT_EQ(2u, lines) << report;

    windows[0]->Destroy();
    ASSERT_TRUE(snapshot.Set("w1.content.width", "7999", error)) << error;
    ASSERT_TRUE(snapshot.Set("w1.content.height", "8000", error)) << error;
    snapshot.Pump(100);
    EXPECT_EQ(Core::C2DSize(7999, 8000), windows[1]->GetSize());
    EXPECT_EQ(row.mKept, windows[2]->GetSize());
  }
}

// --help names every event verb the events file takes.
TEST_F(SkinSnapshot, HelpListsTheEventVerbs)
{
  std::string out;
  std::string err;
  ASSERT_EQ(0, Run({"--help"}, out, err)) << err;
  for (char const* verb : {"move X Y", "down X Y", "up X Y", "click X Y", "double X Y", "right X Y", "wheel X Y N",
                           "key NAME", "type TEXT", "menu PATH", "menu dismiss", "menu items [PATH]", "tooltip X Y",
                           "tick MS"})
    EXPECT_NE(std::string::npos, out.find(std::string("\n  ") + verb)) << verb;
}

// A timer script that never ends, first run after the load, in the skin or in a sub-skin it holds: stopped at
// its budget, printed once as a load problem and written once to the report, each box one "alert" line.
TEST_F(SkinSnapshot, ScriptStoppedAfterTheLoadIsReportedOnce)
{
  std::string const spin = "<SKIN width='40' height='20'><TIMER id='t' refresh_time_ms='50'/>"
                           "<ACTION type='Script' id='spin' script='for (;;) {}'/>"
                           "<ACTION_TRIGGER action_id='spin' event_id='t.elapsed'/></SKIN>";
  Write("spin-sub.xml", spin);
  struct SRow
  {
    char const* mName;
    std::string mSkin;
  } const rows[] = {{"skin", spin}, {"sub-skin", "<SKIN><CVML_WIDGET src='spin-sub.xml'/></SKIN>"}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    std::string const skin = Write("spin.xml", row.mSkin);
    std::string out;
    std::string err;
    ASSERT_EQ(0, Run({skin, PathOf("spin.png"), "--report", PathOf("report.txt")}, out, err)) << err;
    std::ifstream file(PathOf("report.txt"));
    std::string const report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string const stopped = "Error: Script stopped: it ran longer than its time budget of 100 ms";
    for (std::string const& text : {out, report})
    {
      std::istringstream lines(text);
      int stops = 0;
      for (std::string line; std::getline(lines, line);)
      {
        EXPECT_EQ(0u, line.rfind("alert CVML Loading Error: ", 0)) << line;
        stops += line.find(stopped) != std::string::npos ? 1 : 0;
      }
      EXPECT_EQ(1, stops) << text;
    }
  }
}

// After the load's box, each edit of the user that meets a problem gets one box of its own: three toggles whose
// parameters' value-changed scripts never end, each clicked once.
TEST_F(SkinSnapshot, EachUserEditGetsOneBoxOfItsOwn)
{
  std::string skin = "<SKIN><MODEL>";
  for (char const* const name : {"p1", "p2", "p3"})
    skin += std::string("<PARAM id='") + name + "' min='0' max='1' on_value_changed_script='for (;;) {}'/>";
  skin += "</MODEL><ROW>";
  for (char const* const name : {"p1", "p2", "p3"})
    skin += std::string("<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='") + name + "' width='20' height='20'/>";
  skin += "</ROW></SKIN>";
  Write("edits.xml", skin);
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(PathOf("edits.xml").c_str())) << snapshot.GetReport();
  for (char const* const click : {"click 10 10\n", "click 30 10\n", "click 50 10\n"})
  {
    SCOPED_TRACE(click);
    std::istringstream events(click);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    std::string alerts = out.str();
    for (std::string const& alert : snapshot.TakeAlerts())
      alerts += alert + "\n";
    int boxes = 0;
    for (std::size_t at = alerts.find("alert "); at != std::string::npos; at = alerts.find("alert ", at + 1))
      ++boxes;
    EXPECT_EQ(1, boxes) << alerts;
    EXPECT_NE(std::string::npos, alerts.find("Script stopped: it ran longer than its time budget")) << alerts;
  }
}

// A menu choice and a key press are user actions as an edit is: after the load, each choice in the skin's
// right-click menu whose script never ends gets one box of its own, and so does each key press (the gesture
// its dispatch opens) running such a script.
TEST_F(SkinSnapshot, EachMenuChoiceAndKeyGetsOneBoxOfItsOwn)
{
  std::string skin = "<SKIN width='40' height='20' right_click_action='m.Popup'><POPUP_MENU id='m'>";
  for (char const* const name : {"s0", "s1", "s2"})
    skin += std::string("<MENU_ITEM name='") + name + "' action_id='" + name + "'/>";
  skin += "</POPUP_MENU>";
  for (char const* const name : {"s0", "s1", "s2", "k0", "k1", "k2"})
    skin += std::string("<ACTION type='Script' id='") + name + "' script='for (;;) {}'/>";
  skin += "<MODEL><EXPOSED_OBJECTS object_ids='k0;k1;k2'/></MODEL></SKIN>";
  Write("choices.xml", skin);
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(PathOf("choices.xml").c_str())) << snapshot.GetReport();
  // Six runs that each take their whole budget can pass the skin's share of the GUI thread on a loaded
  // machine; the share has tests of its own, these count boxes.
  snapshot.GetWidget().GetSkinData().GetModel().GetAccount()->EnableTimeShare(false);
  auto boxesOf = [&snapshot](std::string alerts) {
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    for (std::string const& alert : snapshot.TakeAlerts())
      alerts += alert + "\n";
    int boxes = 0;
    for (std::size_t at = alerts.find("alert "); at != std::string::npos; at = alerts.find("alert ", at + 1))
      ++boxes;
    EXPECT_NE(std::string::npos, alerts.find("Script stopped: it ran longer than its time budget")) << alerts;
    return boxes;
  };
  for (char const* const choice : {"right 20 10\nmenu 0\n", "right 20 10\nmenu 1\n", "right 20 10\nmenu 2\n"})
  {
    SCOPED_TRACE(choice);
    std::istringstream events(choice);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
    EXPECT_EQ(1, boxesOf(out.str()));
  }
  ISkinDynamicObjectsDictionary& objects = snapshot.GetWidget().GetSkinData().GetModel().GetObjects();
  for (char const* const name : {"k0", "k1", "k2"})
  {
    SCOPED_TRACE(name);
    DataModel::Objects::IConstAction* const action =
        FindModelObject<DataModel::Objects::IConstAction>(objects, name, false);
    ASSERT_NE(nullptr, action);
    {
      System::CUserGestureScope key;
      action->Execute();
    }
    EXPECT_EQ(1, boxesOf(""));
  }
}

// Timers of a skin and of its sub-skins each exec a text the compiler takes long over: every text is checked
// once, from the one allowance of the skin (the sub-skins' checks are the skin's), refused once, and never
// compiled in this process.
TEST_F(SkinSnapshot, SlowCompilesOfASkinAndItsSubSkinsAreCheckedOnceFromOneAllowance)
{
  auto timer = [](std::string const& prefix) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
      text += "int " + prefix + std::to_string(i) + " = 1; ";
    return "<TIMER id='t" + prefix + "' refresh_time_ms='50'/><ACTION type='Script' id='a" + prefix +
           "' script='exec(\"" + text + "\");'/><ACTION_TRIGGER action_id='a" + prefix + "' event_id='t" + prefix +
           ".elapsed'/>";
  };
  std::string skin = "<SKIN width='40' height='20'>";
  for (std::string const prefix : {"x", "y"})
  {
    Write("sub-" + prefix + ".xml", "<SKIN width='2' height='2'>" + timer(prefix) + "</SKIN>");
    skin += "<CVML_WIDGET src='sub-" + prefix + ".xml'/>";
  }
  skin += timer("z") + "</SKIN>";
  Write("slow.xml", skin);
  CSkinSnapshot snapshot;
  Core::CSkinAccount& account = *snapshot.GetWidget().GetSkinData().GetSkinModel().GetAccount();
  account.SetCheckAllowance(0.05);
  ASSERT_TRUE(snapshot.Load(PathOf("slow.xml").c_str())) << snapshot.GetReport();
  snapshot.Pump(1000);
  // Three slow texts, and the three snippets that exec them; every check is counted where the skin's are.
  EXPECT_GE(account.GetCheckedCompiles(), 3u);
  EXPECT_LE(account.GetCheckedCompiles(), 6u);
  std::string report = snapshot.GetReport();
  for (std::string const& alert : snapshot.TakeAlerts())
    report += alert + "\n";
  for (std::string const& line : snapshot.GetWidget().TakeUnshownReports())
    report += line + "\n";
  int refused = 0;
  char const* const text = "Script refused: ";
  for (std::size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1))
    ++refused;
  EXPECT_EQ(3, refused) << report;
}

// A timer script that raises a script exception at each tick, and an OpenGL render script stopped by its budget
// or raising one, are reported once each, as a stopped timer script is.
TEST_F(SkinSnapshot, ScriptExceptionsAfterTheLoadAreReportedOnce)
{
  auto timer = [](std::string const& script) {
    return "<SKIN width='40' height='20'><TIMER id='t' refresh_time_ms='50'/><ACTION type='Script' id='a' script='" +
           script + "'/><ACTION_TRIGGER action_id='a' event_id='t.elapsed'/></SKIN>";
  };
  auto render = [](std::string const& script) {
    return "<SKIN width='60' height='40' background_color='#000000'><VIEW_3D id='v' width='60' height='40'>"
           "<GL_OBJECT_3D id='q' render_script='" + script + "'/></VIEW_3D></SKIN>";
  };
  struct SRow
  {
    char const* mName;
    std::string mSkin;
    char const* mReport;
  } const rows[] = {
      {"null handle", timer("array&lt;int&gt;@ a; a.insertLast(1);"), "Script stopped: Exception: Null pointer access"},
      {"index out of range", timer("array&lt;int&gt; a; a[3] = 1;"), "Script stopped: Exception: Index out of bounds"},
      {"INT_MIN / -1", timer("int a = -2147483647 - 1; int b = -1; a = a / b;"),
       "Script stopped: Exception: Overflow in integer division"},
      {"render script over its budget", render("for (;;) {}"),
       "Script stopped: it ran longer than its time budget of 100 ms"},
      {"render script raising", render("array&lt;float&gt; a; glLightfv(GL_LIGHT0, GL_POSITION, a);"),
       "Script stopped: Exception: Index out of bounds"},
  };
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    std::string const skin = Write("raise.xml", row.mSkin);
    std::string out;
    std::string err;
    ASSERT_EQ(0, Run({skin, PathOf("raise.png"), "--report", PathOf("report.txt")}, out, err)) << err;
    std::ifstream file(PathOf("report.txt"));
    std::string const report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (std::string const& text : {out, report})
    {
      int reported = 0;
      for (std::size_t at = text.find(row.mReport); at != std::string::npos; at = text.find(row.mReport, at + 1))
        ++reported;
      EXPECT_EQ(1, reported) << text;
    }
  }
}

// Problems of a skin's parts and its stopped runs are one line each in the skin's report, shown in one box for
// the load and never one box per timer tick: a collection of 1,100 sub-skins (the template item checks and
// loads its own too: of 1,102 loads at least the last 102 are refused, more where the loads pass 5 s, as under
// the sanitizers; 2,000 items take 7 s on two cores, 18 s under the sanitizers: tools/collection_boxes.sh
// runs 2,000 and 10,000) and five timer scripts stopped one after another after the load.
TEST_F(SkinSnapshot, PartsProblemsAndStoppedRunsAreOneLineEachAndOneBox)
{
  Write("tiny.xml", "<SKIN width='2' height='2'/>");
  std::string spins = "<SKIN width='40' height='20'>";
  for (int i = 0; i < 5; ++i)
  {
    std::string const n = std::to_string(i);
    spins += "<TIMER id='t" + n + "' refresh_time_ms='" + std::to_string(50 + 100 * i) + "'/>";
    spins += "<ACTION type='Script' id='s" + n + "' script='for (;;) {}'/>";
    spins += "<ACTION_TRIGGER action_id='s" + n + "' event_id='t" + n + ".elapsed'/>";
  }
  spins += "</SKIN>";
  struct SRow
  {
    char const* mName;
    std::string mSkin;
    char const* mLine;
    // The lines there are at least and at most.
    int mLines;
    int mMostLines;
  } const rows[] = {
      {"1,100 sub-skins",
       "<SKIN><COLUMN><COLLECTION id='c' count='1100'><CVML_WIDGET src='tiny.xml' width='2' height='2'/>"
       "</COLLECTION></COLUMN></SKIN>",
       "Sub-skin refused: ", 102, 1102},
      {"five timer scripts stopped", spins, "Script stopped: it ran longer than its time budget", 5, 5},
  };
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    std::string const skin = Write("parts.xml", row.mSkin);
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
    snapshot.Pump(1000);
    // One line a box, the load's and those after it.
    std::vector<std::string> alerts;
    std::istringstream loadBoxes(snapshot.GetReport());
    for (std::string box; std::getline(loadBoxes, box);)
      alerts.push_back(box);
    for (std::string const& alert : snapshot.TakeAlerts())
      alerts.push_back(alert);
    EXPECT_EQ(1u, alerts.size());
    auto count = [&row](std::string const& text) {
      int lines = 0;
      for (std::size_t at = text.find(row.mLine); at != std::string::npos; at = text.find(row.mLine, at + 1))
        ++lines;
      return lines;
    };
    int lines = 0;
    for (std::string const& alert : alerts)
      lines += count(alert);
    for (std::string const& line : snapshot.GetWidget().TakeUnshownReports())
      lines += count(line);
    EXPECT_GE(lines, row.mLines);
    EXPECT_LE(lines, row.mMostLines);
  }
}

// Under a 2 GB address-space limit a picture of 30000 x 30000 pixels (3.6 GB) cannot be allocated: the
// program says so and exits with status 2 instead of aborting. Sanitizer runtimes need more address space
// than the limit leaves, so the case runs in the Release build only.
TEST_F(SkinSnapshot, APictureThatCannotBeAllocatedIsRefused)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space limit does not suit the sanitizer runtimes";
#endif
  std::string const small = Write("small.xml", "<SKIN background_color='#FF0000'/>");
  std::string const command = "ulimit -v 2000000 && '" + std::string(CORVEL_TEST_SKIN_SNAPSHOT) + "' '" + small +
                              "' '" + PathOf("huge.png") + "' --size 30000x30000 2>&1";
  FILE* const pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string out;
  char buffer[256];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, count);
  int const status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(2, WEXITSTATUS(status)) << out;
  EXPECT_NE(std::string::npos, out.find("a picture of 30000 x 30000 pixels cannot be allocated")) << out;
  EXPECT_FALSE(std::filesystem::exists(PathOf("huge.png")));
}

} // namespace
} // namespace SkinSnapshotTestUnit
