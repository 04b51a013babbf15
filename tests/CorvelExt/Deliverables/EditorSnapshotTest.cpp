// Each deliverable's editor as au-host snapshot opens it (the host view's call sequence in a headless window):
// the factory default skin loads with no message box, and the window matches the checked-in picture within 2
// a channel; with band 1's gain set to -12 dB, and after a -6 dBFS 1 kHz sine played through the instance,
// two more. The graph's labels, measured in the picture, keep clear of its grid and curves and of each other.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"

namespace EditorSnapshotTestUnit {
namespace {

using namespace DeliverableTestSupport;

struct SBuild
{
  char const* mName;
  int mChannels;
  char const* mBandGain;  // the band 1 gain parameter
  char const* mSize;
};

SBuild const kBuilds[] = {
    {"TolvaneMixerMono", 1, "B1 Gain", "718 x 705"},
    {"TolvaneMixerDual", 2, "B1 Gain Ch1", "1082 x 705"},
    {"TolvaneMixerStereo", 2, "B1 Gain", "878 x 705"},
};

class EditorSnapshotTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/editor-snapshot-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

  std::string mFolder;
};

TEST_F(EditorSnapshotTest, TheDefaultSkinMatchesTheReferencePictures)
{
  for (SBuild const& build : kBuilds) {
    const std::string sine = mFolder + "/sine" + std::to_string(build.mChannels) + ".wav";
    ASSERT_TRUE(WriteSine(sine, build.mChannels, 24000, std::pow(10.0, -6.0 / 20.0)));  // -6 dBFS, 0.5 s
    // After audio the analyser's spectrum differs from run to run (and between the Release and sanitizer
    // builds) by a few pixels along its line, which spans the whole logarithmic frequency axis.
    struct SVariant
    {
      char const* mSuffix;
      std::string mOptions;
      char const* mAllowedPercent;
    } const variants[] = {
        {"", "", "0"},
        {"_gain", std::string("--set \"") + build.mBandGain + "=-12\"", "0"},
        {"_play", "--play '" + sine + "'", "0.5"},
    };
    for (SVariant const& variant : variants) {
      const std::string name = std::string(build.mName) + variant.mSuffix;
      const std::string picture = mFolder + "/" + name + ".png";
      int status = -1;
      const std::string output =
          RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin '" +
                         BundlePath(CORVEL_TEST_DELIVERABLES, build.mName) + "' --out '" + picture + "' " +
                         variant.mOptions,
                     status);
      EXPECT_EQ(0, status) << name << ": " << output;
      EXPECT_EQ(std::string::npos, output.find("alert ")) << name << ": " << output;
      EXPECT_NE(std::string::npos, output.find(std::string("editor size: ") + build.mSize + "\n"))
          << name << ": " << output;
      const std::string reference = std::string(CORVEL_TEST_EDITOR_PICTURES) + "/" + name + ".png";
      const std::string compare = std::string(CORVEL_TEST_IMAGE_COMPARE) + " --png '" + picture + "' --compare '" +
                                  reference + "' --tolerance 2 --max-differing-percent " + variant.mAllowedPercent;
      const std::string differences = RunCommand(compare, status);
      EXPECT_EQ(0, status) << name << ": " << differences;
    }
  }
}

// A picture's pixels, 0xRRGGBB, top row first.
struct SPicture
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;

  uint32_t At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
};

bool LoadPicture(std::string const& path, SPicture& picture)
{
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const bool loaded = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (loaded) {
    picture.mWidth = cairo_image_surface_get_width(surface);
    picture.mHeight = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.mHeight; ++y)
      for (int x = 0; x < picture.mWidth; ++x)
        picture.mPixels.push_back(*reinterpret_cast<uint32_t const*>(data + y * stride + x * 4) & 0xFFFFFF);
  }
  cairo_surface_destroy(surface);
  return loaded;
}

// The largest difference of one channel between two colours.
int Distance(uint32_t a, uint32_t b)
{
  int largest = 0;
  for (int shift : {0, 8, 16})
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return largest;
}

// A curve's pixel: a coloured one (the bands') or a near-white one (the total response).
bool IsCurvePixel(uint32_t colour)
{
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  return std::max({r, g, b}) - std::min({r, g, b}) > 60 || std::min({r, g, b}) > 0xD0;
}

// The inked rectangle of a label, inclusive.
struct SBox
{
  int mLeft, mTop, mRight, mBottom;
};

// The gap between two boxes: the larger of the horizontal and vertical gaps (pixels strictly between them).
int Gap(SBox const& a, SBox const& b)
{
  const int horizontal = std::max(b.mLeft - a.mRight, a.mLeft - b.mRight) - 1;
  const int vertical = std::max(b.mTop - a.mBottom, a.mTop - b.mBottom) - 1;
  return std::max(horizontal, vertical);
}

uint32_t const kBackground = 0x1C2024;
uint32_t const kGrid = 0x34404A;
bool IsInk(uint32_t colour) { return Distance(colour, kBackground) > 24; }

TEST_F(EditorSnapshotTest, TheGraphLabelsKeepClearOfTheGridTheCurvesAndEachOther)
{
  const double kMarks[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000};
  for (SBuild const& build : kBuilds) {
    // The labels' texts in the deliverable's skin.
    std::ifstream file(BundlePath(CORVEL_TEST_DELIVERABLES, build.mName) + "/Contents/Resources/" + build.mName +
                       " data/Skins/default.xml");
    std::stringstream skin;
    skin << file.rdbuf();
    std::string texts;
    const std::string text = skin.str();
    std::regex const hertz("value=\"([^\"]*Hz)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), hertz), end; it != end; ++it)
      texts += (*it)[1].str() + ";";
    EXPECT_EQ("50 Hz;100 Hz;200 Hz;500 Hz;1 kHz;2 kHz;5 kHz;10 kHz;", texts) << build.mName;

    const std::string path = mFolder + "/" + build.mName + ".png";
    int status = -1;
    const std::string output = RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin '" +
                                              BundlePath(CORVEL_TEST_DELIVERABLES, build.mName) + "' --out '" + path +
                                              "'",
                                          status);
    ASSERT_EQ(0, status) << output;
    SPicture picture;
    ASSERT_TRUE(LoadPicture(path, picture)) << path;

    // The plot: the rows and columns drawn in the grid's colour over a long run.
    std::vector<int> gridRows, gridColumns;
    for (int y = 0; y < picture.mHeight; ++y) {
      int count = 0;
      for (int x = 0; x < picture.mWidth; ++x)
        count += Distance(picture.At(x, y), kGrid) <= 6;
      if (count > picture.mWidth / 3)
        gridRows.push_back(y);
    }
    ASSERT_GE(gridRows.size(), 2u) << build.mName;
    for (int x = 0; x < picture.mWidth; ++x) {
      int count = 0;
      for (int y = gridRows.front(); y <= gridRows.back(); ++y)
        count += Distance(picture.At(x, y), kGrid) <= 6;
      if (count > (gridRows.back() - gridRows.front()) / 2)
        gridColumns.push_back(x);
    }
    ASSERT_GE(gridColumns.size(), 2u) << build.mName;
    const int left = gridColumns.front(), right = gridColumns.back();
    const int top = gridRows.front(), bottom = gridRows.back();

    // The dB labels: the inked runs of rows left of the plot, beside it.
    std::vector<SBox> dbBoxes;
    for (int y = top - 12; y <= bottom + 12; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < left; ++x)
        if (IsInk(picture.At(x, y))) {
          first = first < 0 ? x : first;
          last = x;
        }
      if (first < 0)
        continue;
      if (!dbBoxes.empty() && dbBoxes.back().mBottom == y - 1) {
        SBox& box = dbBoxes.back();
        box = {std::min(box.mLeft, first), box.mTop, std::max(box.mRight, last), y};
      }
      else
        dbBoxes.push_back({first, y, last, y});
    }
    ASSERT_EQ(9u, dbBoxes.size()) << build.mName;  // -24 to +24 dB in steps of 6
    for (size_t i = 0; i < dbBoxes.size(); ++i) {
      SBox const& box = dbBoxes[i];
      // Level with its grid line, and off the plot (its grid lines run from its left column to its right
      // one): no grid line or curve pixel within a pixel of the box.
      const double line = top + (bottom - top) * i / 8.0;
      EXPECT_NEAR(line, (box.mTop + box.mBottom) / 2.0, 2.0) << build.mName << " dB label " << i;
      EXPECT_LT(box.mRight + 1, left) << build.mName << " dB label " << i;
      for (int y = box.mTop - 1; y <= box.mBottom + 1; ++y)
        for (int x = box.mLeft - 1; x <= box.mRight + 1; ++x)
          EXPECT_FALSE(IsCurvePixel(picture.At(x, y))) << build.mName << " dB label " << i << " at " << x << " " << y;
    }

    // The frequency labels: the inked runs of columns under the plot (a run ends at a gap of 4 columns).
    std::vector<SBox> hzBoxes;
    for (int x = left; x <= right; ++x) {
      int first = -1, last = -1;
      for (int y = bottom + 1; y <= bottom + 14 && y < picture.mHeight; ++y)
        if (IsInk(picture.At(x, y))) {
          first = first < 0 ? y : first;
          last = y;
        }
      if (first < 0)
        continue;
      if (!hzBoxes.empty() && hzBoxes.back().mRight >= x - 4) {
        SBox& box = hzBoxes.back();
        box = {box.mLeft, std::min(box.mTop, first), x, std::max(box.mBottom, last)};
      }
      else
        hzBoxes.push_back({x, first, x, last});
    }
    ASSERT_EQ(8u, hzBoxes.size()) << build.mName;
    for (size_t i = 0; i < hzBoxes.size(); ++i) {
      // Centred on the logarithmic place of its 1-2-5 value (20 Hz to 22 kHz), where a grid line runs.
      const double x = left + (right - left) * std::log(kMarks[i] / 20.0) / std::log(22000.0 / 20.0);
      EXPECT_NEAR(x, (hzBoxes[i].mLeft + hzBoxes[i].mRight) / 2.0, 2.0) << build.mName << " " << kMarks[i] << " Hz";
      bool lined = false;
      for (int column : gridColumns)
        lined = lined || std::abs(column - x) <= 1.0;
      EXPECT_TRUE(lined) << build.mName << " " << kMarks[i] << " Hz";
      EXPECT_GT(hzBoxes[i].mTop, bottom + 1) << build.mName << " " << kMarks[i] << " Hz";
    }

    // No two labels closer than 4 pixels.
    std::vector<SBox> all = dbBoxes;
    all.insert(all.end(), hzBoxes.begin(), hzBoxes.end());
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j)
        EXPECT_GE(Gap(all[i], all[j]), 4) << build.mName << " labels " << i << " and " << j;
  }
}

} // namespace
} // namespace EditorSnapshotTestUnit
