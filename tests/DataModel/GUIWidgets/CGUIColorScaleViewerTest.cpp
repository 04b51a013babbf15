/*
 * Draws a colour scale for one parameter and checks both the recorded draw calls and the resulting
 * pixels. The graphics object fills a small strip of 32-bit colours during Draw and stretches it
 * over its area, so tests look at the strip for exact colours and at the canvas for orientation
 * and placement. The parameter info has to be set before Make builds the viewer from it, and the
 * strip can be read after a Draw.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIColorScaleViewer.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/GraphTestSupport.h"

namespace CGUIColorScaleViewerTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CColorScaleGraphics;
using Corvel::DataModel::GUIWidgets::CGUIColorScaleViewer;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

// Indexes the strip as a flat run of 0xAARRGGBB words, which for a horizontal scale is the
// position from the left. The index is not checked against the strip size.
uint32_t StripPixel(CColorScaleGraphics const& graphics, int i)
{
  return static_cast<uint32_t const*>(graphics.GetStrip().GetPixels())[i];
}

// A continuous linear parameter 0..10, black to white.
class CColorScaleTest : public ::testing::Test
{
protected:
  CColorScaleTest() : mInfo(MakeAxis(kParamTypeReal, 0.0, 10.0, 0.0)) {}
  CColorScaleGraphics& Graphics() { return mScale->GetColorScaleGraphics(); }
  void Make(int width, int height)
  {
    mScale.reset(new CGUIColorScaleViewer(mInfo));
    Graphics().SetSize(C2DSize(width, height));
  }

  CParamInfo mInfo;
  // Declared after mInfo, so the viewer is destroyed before the info it was built from.
  std::unique_ptr<CGUIColorScaleViewer> mScale;
};

TEST_F(CColorScaleTest, ContinuousScaleRunsFromLowToHighColour)
{
  Make(100, 10);
  CPixelCanvas canvas(C2DSize(100, 10));
  // Records each call and also forwards it to the canvas, which is why pixels can be checked after
  // the same Draw.
  CRecordingDrawSurface surface(&canvas.GetSurface());
  Graphics().Draw(surface, nullptr);
  ASSERT_EQ(surface.Of("stretch").size(), 1u);
  // A continuous parameter gets one strip pixel per pixel of width, so the stretch is 1:1 here.
  EXPECT_EQ(surface.Of("stretch")[0].mSource.mWidth, 100);
  EXPECT_EQ(surface.Of("stretch")[0].mDestination.mWidth, 100);
  EXPECT_EQ(surface.Of("clip").at(0).mDestination.mHeight, 10);
  EXPECT_EQ(StripPixel(Graphics(), 0), 0xFF000000u);
  EXPECT_EQ(StripPixel(Graphics(), 99), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Pixel(0, 5), CColor(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(99, 5), CColor(255, 255, 255));
  CColor const middle = canvas.Pixel(50, 5);
  // Pixel 50 of 0..99 lies at about 0.505, a grey near 129; the tolerance allows for rounding.
  EXPECT_NEAR(middle.mRed, 128, 3);
  EXPECT_EQ(middle.mRed, middle.mBlue);
  EXPECT_FALSE(Graphics().IsTransparent());
}

TEST_F(CColorScaleTest, SteppedScaleStretchesOnePixelPerPosition)
{
  mInfo = MakeAxis(kParamTypeInteger, 0.0, 4.0, 0.0);
  Make(100, 10);
  CPixelCanvas canvas(C2DSize(100, 10));
  CRecordingDrawSurface surface(&canvas.GetSurface());
  Graphics().Draw(surface, nullptr);
  // The integers 0 to 4 are five positions, and the stretch widens each to 20 pixels.
  EXPECT_EQ(surface.Of("stretch").at(0).mSource.mWidth, 5);
  // Steps of a quarter with the fraction cut off: 0.25 * 255 = 63.75 gives 0x3F, 127.5 gives 0x7F
  // and 191.25 gives 0xBF.
  uint32_t const expected[] = {0xFF000000u, 0xFF3F3F3Fu, 0xFF7F7F7Fu, 0xFFBFBFBFu, 0xFFFFFFFFu};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(StripPixel(Graphics(), i), expected[i]) << "pixel " << i;
  EXPECT_EQ(canvas.Pixel(0, 5), CColor(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(99, 5), CColor(255, 255, 255));
}

TEST_F(CColorScaleTest, VerticalScaleHasTheHighColourOnTop)
{
  Make(10, 100);
  Graphics().SetOrientation(1);
  Graphics().SetLowColor(CColor(255, 0, 0));
  Graphics().SetHighColor(CColor(0, 0, 255));
  CPixelCanvas canvas(C2DSize(10, 100));
  Graphics().Draw(canvas.GetSurface(), nullptr);
  // Row 0 is the top of the canvas, so the high end of the range comes first.
  EXPECT_EQ(canvas.Pixel(5, 0), CColor(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(5, 99), CColor(255, 0, 0));
  // The strip turns with the scale: one pixel wide, running along the height.
  EXPECT_EQ(Graphics().GetStrip().GetSize().mWidth, 1);
}

TEST_F(CColorScaleTest, RedToBluePassesThroughGreen)
{
  Make(101, 4);
  Graphics().SetLowColor(CColor(255, 0, 0));
  Graphics().SetHighColor(CColor(0, 0, 255));
  CRecordingDrawSurface surface;
  Graphics().Draw(surface, nullptr);
  // With 101 pixels, index 50 is exactly halfway. The blend runs through the hues, red at 0 and
  // blue at 240 degrees, which puts green at 120; mixing the channels directly would give a dark
  // purple.
  EXPECT_EQ(StripPixel(Graphics(), 50), 0xFF00FF00u);
}

TEST_F(CColorScaleTest, EqualMinimumAndMaximumUseTheOffsetFromTheMinimum)
{
  // The range is zero wide, so there is nothing to divide by; the offset 3 - 3 = 0 selects the low
  // colour.
  mInfo = MakeAxis(kParamTypeReal, 3.0, 3.0, 3.0);
  Make(20, 4);
  CRecordingDrawSurface surface;
  Graphics().Draw(surface, nullptr);
  EXPECT_EQ(StripPixel(Graphics(), 10), 0xFF000000u);
}

TEST_F(CColorScaleTest, StripsBeyondWhatTheToolkitAllocatesDrawNothing)
{
  Make(100, 10);
  struct SCase
  {
    char const* mName;
    int mPositions;
  };
  SCase const cases[] = {{"20000 positions", 20000}, {"a billion positions", 1000000000}};
  for (SCase const& c : cases)
  {
    mScale->GetConfig().SetPositionsCount(c.mPositions);
    // A fresh recorder per case keeps the calls of one case out of the next.
    CRecordingDrawSurface surface;
    Graphics().Draw(surface, nullptr);
    EXPECT_TRUE(surface.Of("stretch").empty()) << c.mName;
  }
  // Back to a size that fits: the strip is allocated and drawn again.
  mScale->GetConfig().SetPositionsCount(-1);
  CRecordingDrawSurface surface;
  Graphics().Draw(surface, nullptr);
  EXPECT_EQ(surface.Of("stretch").size(), 1u);
}

TEST_F(CColorScaleTest, ColoursAlwaysRedrawOrientationOnlyOnAChange)
{
  Make(50, 10);
  // Created after Make, so the redraw requests of the initial sizing are not counted.
  CRedrawCounter redraws(Graphics());
  // Black and white are already the colours in use, yet both calls request a redraw.
  Graphics().SetLowColor(CColor(0, 0, 0));
  Graphics().SetHighColor(CColor(255, 255, 255));
  EXPECT_EQ(redraws.mCount, 2);
  // Horizontal is the current orientation, so this call is silent.
  Graphics().SetOrientation(0);
  EXPECT_EQ(redraws.mCount, 2);
  Graphics().SetOrientation(1);
  EXPECT_EQ(redraws.mCount, 3);
  mScale->GetConfig().SetReverse(true);
  EXPECT_EQ(redraws.mCount, 4);
  EXPECT_FALSE(mScale->IsMouseSensitive());
}

} // namespace
} // namespace CGUIColorScaleViewerTestUnit
