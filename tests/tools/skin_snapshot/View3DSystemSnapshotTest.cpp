// A 3-D viewer through the skin snapshot: a grid and a red quad drawn by a GL_OBJECT_3D render script,
// rendered by Mesa headless against checked-in references (at most 1 % of the pixels off by more than 16),
// the quad's pixels checked by value; a wheel over the viewer zooms out, a right click resets the view.
// Skipped where no OpenGL context can be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/OpenGL.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace View3DSystemSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

std::string Skin(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/view3dsystem/" + name;
}

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlack = 0x000000u;

// Each channel of the pixel within tolerance of rgb.
::testing::AssertionResult Near(SSnapshotImage const& image, int x, int y, uint32_t rgb, int tolerance = 2)
{
  uint32_t const actual = image.RGB(x, y);
  for (int shift = 0; shift <= 16; shift += 8)
  {
    int const a = static_cast<int>((actual >> shift) & 0xFFu);
    int const b = static_cast<int>((rgb >> shift) & 0xFFu);
    if (std::abs(a - b) > tolerance)
      return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << std::hex << actual << ", not "
                                           << rgb;
  }
  return ::testing::AssertionSuccess();
}

class View3DSnapshot : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    if (!Platform::AppKit::IsOpenGLAvailable())
      GTEST_SKIP() << "no OpenGL context can be made";
  }
  // Rasterisers differ at edges: at most 1 % of the pixels off by more than 16 in a channel.
  static void ExpectMatches(SSnapshotImage const& image, char const* reference)
  {
    SSnapshotImage expected;
    ASSERT_TRUE(ReadSnapshotPNG(Skin(reference).c_str(), expected)) << reference;
    ASSERT_EQ(expected.mWidth, image.mWidth) << reference;
    ASSERT_EQ(expected.mHeight, image.mHeight) << reference;
    EXPECT_LE(CountDifferingPixels(image, expected, 16), image.mWidth * image.mHeight / 100) << reference;
  }
  // The quad spans 70..129 x 45..104 at the default distance, 79..120 x 54..95 after the wheel.
  static void ExpectQuad(SSnapshotImage const& image, bool zoomedOut)
  {
    EXPECT_TRUE(Near(image, 100, 75, kRed));
    EXPECT_TRUE(Near(image, 81, 57, kRed));
    EXPECT_TRUE(Near(image, 118, 93, kRed));
    EXPECT_TRUE(Near(image, 73, 75, zoomedOut ? kBlack : kRed));
    EXPECT_TRUE(Near(image, 126, 101, zoomedOut ? kBlack : kRed));
    EXPECT_TRUE(Near(image, 66, 75, kBlack));
    EXPECT_TRUE(Near(image, 10, 140, kBlack));
  }
};

TEST_F(View3DSnapshot, ARenderScriptDrawsTheQuadInTheViewer)
{
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Skin("view3d.xml").c_str(), 0, 0, {"v.transform.tz"})) << snapshot.GetReport();
  EXPECT_EQ("v.transform.tz -2 \"-2.00\"", snapshot.Print("v.transform.tz"));
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "view3d.png");
  ExpectQuad(image, false);
}

// The wheel moves the eye back 0.3 a step; a right click puts the viewpoint back, picture and all.
TEST_F(View3DSnapshot, TheWheelZoomsOutAndARightClickResetsTheView)
{
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(Skin("view3d.xml").c_str(), 0, 0, {"v.transform.tz"})) << snapshot.GetReport();
  struct SStep
  {
    char const* mEvent;
    char const* mPrinted;
    char const* mReference;
    bool mZoomedOut;
  };
  SStep const steps[] = {
      {"wheel 100 75 2", "v.transform.tz -2.599999905 \"-2.60\"", "view3d_wheel.png", true},
      {"right 100 75", "v.transform.tz -2 \"-2.00\"", "view3d.png", false},
  };
  for (SStep const& step : steps)
  {
    SCOPED_TRACE(step.mEvent);
    std::istringstream events(step.mEvent);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    EXPECT_EQ("", out.str());
    EXPECT_EQ(step.mPrinted, snapshot.Print("v.transform.tz"));
    SSnapshotImage image;
    ASSERT_TRUE(snapshot.Paint(image));
    ExpectMatches(image, step.mReference);
    ExpectQuad(image, step.mZoomedOut);
  }
}

// The program (run as its own process: its GL driver comes and goes with it): the skin script engine is
// linked in, so the render script draws there too.
TEST_F(View3DSnapshot, TheProgramWritesTheSamePicture)
{
  std::string const events = PathOf("events.txt");
  {
    std::ofstream(events) << "# zoom out\nwheel 100 75 2\n";
  }
  std::string const picture = PathOf("view3d.png");
  std::string const command = std::string("'") + CORVEL_TEST_SKIN_SNAPSHOT + "' '" + Skin("view3d.xml") + "' '" +
                              picture + "' --events '" + events + "' --print v.transform.tz 2>'" +
                              PathOf("err.txt") + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string out;
  char buffer[256];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, count);
  int const status = pclose(pipe);
  std::ifstream errors(PathOf("err.txt"));
  std::string const err((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  ASSERT_EQ(0, status) << err;
  EXPECT_EQ("v.transform.tz -2.599999905 \"-2.60\"\n", out);
  SSnapshotImage image;
  ASSERT_TRUE(ReadSnapshotPNG(picture.c_str(), image));
  ExpectMatches(image, "view3d_wheel.png");
  ExpectQuad(image, true);
}

} // namespace
} // namespace View3DSystemSnapshotTestUnit
