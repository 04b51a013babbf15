// The graph elements through the skin snapshot: the fixture skin graphs/graphs.xml (curve graph over its
// grid with both curve scales, grid, ruler, colour scale, XY curves, surface map, curve over time, a knob
// on k and a slider on z, z linked to the graph's x zoom) against checked-in references within 2 per
// channel, texts compared by their boxes; then a knob drag and a click on the slider zoom the graph.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace GraphsSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;

std::string Graphs(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/graphs/" + name;
}

uint32_t const kBackground = 0x101418;

// Whether two 0xRRGGBB colours are within 2 per channel.
bool Near(uint32_t a, uint32_t b)
{
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

struct SLabel
{
  char const* mText;
  int mX;
  int mY;
};

// Every label of the skin, in drawing order: the y scale (0..4 upward), the x scale (0..1 on the graph's
// 200 px), the ruler (k's 1..4 on 100 px, drawn from the default 2 rightward, then leftward). The labels at
// the ends of the scales stay inside them: the y scale's 0 above its bottom, the last x scale and ruler
// labels left of their right ends.
SLabel const kLabels[] = {
    {"0.0", 27, 105}, {"1.0", 27, 88},   {"2.0", 27, 63},   {"3.0", 27, 39},   {"4.0", 27, 14},
    {"0.0", 45, 117}, {"0.2", 95, 117},  {"0.5", 145, 117}, {"0.8", 194, 117}, {"1.0", 232, 117},
    {"2.0", 163, 147}, {"3.0", 196, 147}, {"4.0", 217, 147}, {"1.0", 130, 147},
};

class GraphsSnapshot : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mSnapshot.Load(Graphs("graphs.xml").c_str(), 0, 0, {"k", "z", "g.x_extra_pixels"}))
        << mSnapshot.GetReport();
  }

  // The labels are where they belong (within 2 px, their sizes depend on the fonts) and the rest of the
  // picture matches the reference within 2 per channel.
  void ExpectPicture(char const* reference)
  {
    std::vector<SSnapshotTextBox> boxes;
    ASSERT_TRUE(mSnapshot.PaintTextBoxes(boxes));
    ASSERT_EQ(sizeof kLabels / sizeof kLabels[0], boxes.size()) << reference;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
      std::string text = boxes[i].mText;
      while (!text.empty() && text.back() == ' ')
        text.pop_back();
      EXPECT_EQ(kLabels[i].mText, text) << reference << " label " << i;
      EXPECT_NEAR(kLabels[i].mX, boxes[i].mX, 2) << reference << " label " << i;
      EXPECT_NEAR(kLabels[i].mY, boxes[i].mY, 2) << reference << " label " << i;
    }
    ASSERT_TRUE(mSnapshot.Paint(mImage));
    SSnapshotImage expected;
    ASSERT_TRUE(ReadSnapshotPNG(Graphs(reference).c_str(), expected)) << reference;
    ASSERT_EQ(expected.mWidth, mImage.mWidth) << reference;
    ASSERT_EQ(expected.mHeight, mImage.mHeight) << reference;
    // The texts' boxes, one pixel wider each side, are left out of the pixel comparison.
    auto const inText = [&boxes](int x, int y) {
      for (SSnapshotTextBox const& box : boxes)
        if (x >= box.mX - 1 && x <= box.mX + box.mWidth && y >= box.mY - 1 && y <= box.mY + box.mHeight)
          return true;
      return false;
    };
    int differing = 0;
    for (int y = 0; y < mImage.mHeight; ++y)
      for (int x = 0; x < mImage.mWidth; ++x)
      {
        if (inText(x, y))
          continue;
        uint32_t const a = mImage.RGB(x, y);
        uint32_t const b = expected.RGB(x, y);
        if (!Near(a, b) && differing++ < 5)
          ADD_FAILURE() << reference << ": pixel " << x << "," << y << std::hex << " is " << a << ", expected " << b;
      }
    EXPECT_EQ(0, differing) << reference;
  }

  CSkinSnapshot mSnapshot;
  SSnapshotImage mImage;
};

// k 2, z 1: c = 2x² ends at half the graph's height; the colour scale runs black to white over k's range;
// the surface x·y is black along the left and bottom edges, white at the top right.
TEST_F(GraphsSnapshot, TheWholeSkinMatchesItsReference)
{
  EXPECT_EQ("k 2 \"2.0\"", mSnapshot.Print("k"));
  EXPECT_EQ("z 1 \"1.0\"", mSnapshot.Print("z"));
  EXPECT_EQ("g.x_extra_pixels 0 \"0.00\"", mSnapshot.Print("g.x_extra_pixels"));
  ExpectPicture("graphs.png");
  struct SPixel
  {
    char const* mWhat;
    int mX;
    int mY;
    uint32_t mRGB;
  } const kPixels[] = {
      {"curve grid line", 243, 13, 0x405060},
      {"colour scale low end", 130, 160, 0x000000},
      {"colour scale high end", 229, 160, 0xFFFFFF},
      {"grid line", 24, 180, 0x60A060},
      {"surface bottom left", 183, 286, 0x000000},
      {"surface top left", 183, 187, 0x000000},
      {"surface bottom right", 282, 286, 0x000000},
      {"surface top right", 282, 187, 0xFEFEFE},
      {"knob frame 3 of 10", 303, 50, 0x5A9B28},
      {"slider thumb at the minimum", 250, 70, 0xE68C14},
  };
  for (SPixel const& p : kPixels)
    EXPECT_EQ(p.mRGB, mImage.RGB(p.mX, p.mY)) << p.mWhat;
  // The curve's right end, at half the height of the graph (rows 13..112).
  EXPECT_NE(kBackground, mImage.RGB(243, 63));
  EXPECT_EQ(kBackground, mImage.RGB(243, 104));
}

// events.txt: a knob drag takes k from 2 to 3.4 (frame 8), a click on the slider's track sets z 3; the
// link zooms the graph's x three times, so its extra pixels are twice its width and the curve ends lower.
TEST_F(GraphsSnapshot, AKnobDragAndASliderClickZoomTheGraph)
{
  std::ifstream events(Graphs("events.txt"));
  ASSERT_TRUE(events.good());
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(mSnapshot.ReplayEvents(events, out, error)) << error;
  mSnapshot.Pump(CSkinSnapshot::kPumpMs);
  EXPECT_EQ("", out.str());
  EXPECT_EQ("k 3.4 \"3.4\"", mSnapshot.Print("k"));
  EXPECT_EQ("z 3 \"3.0\"", mSnapshot.Print("z"));
  EXPECT_EQ("g.x_extra_pixels 400 \"400.00\"", mSnapshot.Print("g.x_extra_pixels"));
  ExpectPicture("graphs_zoomed.png");
  // The knob's frame 8 in its normal border (the pointer left it, the slider took the focus); the hovered
  // thumb at z 3 (centre 254 + 2/3 of 100 px), the filled track left of it.
  EXPECT_EQ(0xBE5028u, mImage.RGB(303, 50));
  EXPECT_EQ(0x3C3C3Cu, mImage.RGB(303, 41));
  EXPECT_EQ(0xFAC83Cu, mImage.RGB(320, 70));
  EXPECT_EQ(0x3C82C8u, mImage.RGB(260, 78));
  // c(1/3) = 3.4 / 9 of 4: the curve's right end near the bottom.
  EXPECT_EQ(kBackground, mImage.RGB(243, 63));
  EXPECT_NE(kBackground, mImage.RGB(243, 103));
}

// The command line gives the same: --print after the events, the PNG within 2 per channel outside texts.
TEST_F(GraphsSnapshot, CommandLinePrintsTheZoomedExtraPixels)
{
  std::string const png = ::testing::TempDir() + "graphs_zoomed_cli.png";
  std::string const events = Graphs("events.txt");
  std::string const skin = Graphs("graphs.xml");
  std::vector<char const*> argv{"skin_snapshot", skin.c_str(), png.c_str(), "--events", events.c_str(),
                                "--print", "k", "g.x_extra_pixels"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), out, err)) << err.str();
  EXPECT_EQ("k 3.4 \"3.4\"\ng.x_extra_pixels 400 \"400.00\"\n", out.str());
  SSnapshotImage written;
  SSnapshotImage expected;
  ASSERT_TRUE(ReadSnapshotPNG(png.c_str(), written));
  ASSERT_TRUE(ReadSnapshotPNG(Graphs("graphs_zoomed.png").c_str(), expected));
  // Texts may differ by a pixel or two between machines: only the graph's area is compared.
  ASSERT_EQ(expected.mWidth, written.mWidth);
  ASSERT_EQ(expected.mHeight, written.mHeight);
  int differing = 0;
  for (int y = 13; y <= 112; ++y)
    for (int x = 44; x <= 243; ++x)
      differing += Near(written.RGB(x, y), expected.RGB(x, y)) ? 0 : 1;
  EXPECT_EQ(0, differing);
  std::remove(png.c_str());
}

} // namespace
} // namespace GraphsSnapshotTestUnit
