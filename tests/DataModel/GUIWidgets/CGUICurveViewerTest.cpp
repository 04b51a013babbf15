/*
 * Checks how the curve viewer's graphics turn a curve into draw calls, hit tests and change
 * events. The fixture binds a viewer to an identity curve, so an expected point follows directly
 * from its sample index. Most tests call Make, adjust the graphics or the viewer's ranges, then
 * look at the polyline and line calls of one recorded draw. The last test draws on a real pixel
 * canvas instead.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "DataModel/TestListener.h"

namespace CGUICurveViewerTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CCurveGraphics;
using Corvel::DataModel::GUIWidgets::CGUICurveViewer;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

// The identity curve: output position = input position, on a continuous x axis 0..1 unless changed.
class CCurveGraphTest : public ::testing::Test
{
protected:
  CCurveGraphTest()
  {
    SetUpCurve(mCurve, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0),
               CIdentityFunction());
  }
  // Needs a prior call of Make, since mWidget is null until then.
  CCurveGraphics& Graphics() { return mWidget->GetCurveGraphics(); }
  // Builds a new viewer on each call, so sample rate, style and colour set on the previous one are
  // gone. The curve stays the same object.
  void Make(int width, int height)
  {
    mWidget.reset(new CGUICurveViewer(&mCurve));
    Graphics().SetSize(C2DSize(width, height));
  }
  // Starts from an empty surface, so the result holds the calls of this draw alone.
  CRecordingDrawSurface Draw()
  {
    CRecordingDrawSurface surface;
    Graphics().Draw(surface, nullptr);
    return surface;
  }

  // Declared before mWidget so that it is destroyed after it: the viewer is built on this curve's
  // address and reacts to its changes.
  CCaptureCurve mCurve;
  std::unique_ptr<CGUICurveViewer> mWidget;
};

TEST_F(CCurveGraphTest, ContinuousAxisOneSamplePerPixelReachesTheEdge)
{
  Make(200, 101);
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("polyline").size(), 1u);
  std::vector<C2DFloatPair> const points = surface.Of("polyline")[0].mPoints;
  ASSERT_EQ(points.size(), 200u);
  for (int i = 0; i < 200; ++i)
  {
    EXPECT_EQ(points[i].mX, i);
    // Rows count downward, so value 0 lies on row 100 and value 1 on row 0. For i = 100, 100 / 199
    // x 100 is 50.25, which rounds to 50 and gives row 50.
    EXPECT_EQ(points[i].mY, 100 - std::floor(i / 199.0 * 100 + 0.5)) << i;
  }
  EXPECT_TRUE(surface.Of("line").empty());
  EXPECT_TRUE(surface.mTransparentBackground);
  EXPECT_FALSE(surface.Of("polyline")[0].mFractional);
}

TEST_F(CCurveGraphTest, HalfSampleRateClosesWithASegmentToTheLastColumn)
{
  Make(200, 101);
  Graphics().SetSampleRate(0.5f);
  CRecordingDrawSurface surface = Draw();
  std::vector<C2DFloatPair> const points = surface.Of("polyline").at(0).mPoints;
  // 200 pixels at rate 0.5 give 100 samples, 2 pixels apart. The last one falls on 99 x 2 = 198,
  // so column 199 would stay empty without the separate closing line checked below.
  ASSERT_EQ(points.size(), 100u);
  EXPECT_EQ(points[1].mX, 2);
  EXPECT_EQ(points.back().mX, 198);
  ASSERT_EQ(surface.Of("line").size(), 1u);
  SDrawCall const closing = surface.Of("line")[0];
  EXPECT_EQ(closing.mPoints[0].mX, 198);
  EXPECT_EQ(closing.mPoints[1].mX, 199);
  EXPECT_EQ(closing.mPoints[1].mY, 0);  // the value at position 1.0, on the top row
}

TEST_F(CCurveGraphTest, SteppedAxisDrawsOnePointPerPosition)
{
  SetUpCurve(mCurve, MakeAxis(kParamTypeInteger, 0.0, 6.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 6.0, 0.0),
             CIdentityFunction());
  Make(301, 50);
  Graphics().SetSampleRate(3.0f);
  CRecordingDrawSurface surface = Draw();
  std::vector<C2DFloatPair> const points = surface.Of("polyline").at(0).mPoints;
  // The integers 0..6 are 7 positions, spread over 300 pixel steps at 50 each. A rate of 3 adds no
  // points between them, and the last one lands on column 300, so no closing line is needed.
  ASSERT_EQ(points.size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(points[i].mX, 50 * i);
  EXPECT_TRUE(surface.Of("line").empty());
}

TEST_F(CCurveGraphTest, DegenerateAxesAndSizesDrawNothing)
{
  struct SCase
  {
    char const* mName;
    int mWidth, mHeight, mPositions;
    float mRate;
  };
  SCase const cases[] = {
      {"one position", 100, 50, 1, 1.0f},      {"zero width", 0, 50, -1, 1.0f},
      {"zero height", 100, 0, -1, 1.0f},         {"zero rate", 100, 50, -1, 0.0f},
      {"negative rate", 100, 50, -1, -2.0f},
      {"infinite rate", 100, 50, -1, std::numeric_limits<float>::infinity()},
  };
  for (SCase const& c : cases)
  {
    // A new viewer for each case keeps the rate and positions count of one case from leaking into
    // the next.
    Make(c.mWidth, c.mHeight);
    mWidget->GetCurveViewer().GetInputRange().SetPositionsCount(c.mPositions);
    Graphics().SetSampleRate(c.mRate);
    CRecordingDrawSurface surface = Draw();
    EXPECT_TRUE(surface.Of("polyline").empty() && surface.Of("line").empty()) << c.mName;
  }
}

TEST_F(CCurveGraphTest, HugeSampleRatesAndPositionCountsAreBoundedPerAxis)
{
  Make(200, 100);
  Graphics().SetSampleRate(1.0e7f);  // 2e9 samples asked for
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("polyline").size(), 1u);
  std::vector<C2DFloatPair> const points = surface.Of("polyline")[0].mPoints;
  // The request of 200 x 1e7 samples is cut to 65536. The cut must widen the sample spacing, not
  // drop the tail, hence the check that the last point still reaches column 199.
  EXPECT_EQ(points.size(), 65536u);
  EXPECT_EQ(points.front().mX, 0);
  EXPECT_GE(points.back().mX, 199);  // still spread over the whole width

  Graphics().SetSampleRate(1.0f);
  // A huge positions count meets the same limit, even at rate 1 and with far fewer pixels than
  // positions.
  mWidget->GetCurveViewer().GetInputRange().SetPositionsCount(1000000000);
  surface = Draw();
  EXPECT_EQ(surface.Of("polyline").at(0).mPoints.size(), 65536u);

  Graphics().SetGraphStyle(1);
  surface = Draw();
  // Bars are separate line calls, so the limit must hold for them too. The bound is one above the
  // sample limit.
  EXPECT_LE(surface.Of("line").size(), 65537u);
}

TEST_F(CCurveGraphTest, VerticalOrientationRunsTheInputDownward)
{
  Make(101, 200);
  mWidget->GetCurveViewer().SetVertical(true);
  CRecordingDrawSurface surface = Draw();
  std::vector<C2DFloatPair> const points = surface.Of("polyline").at(0).mPoints;
  ASSERT_EQ(points.size(), 200u);
  for (int i = 0; i < 200; i += 33)
  {
    EXPECT_EQ(points[i].mY, i);
    // With the orientation swapped, the output runs from left to right and needs no flip: value 0
    // is column 0 and value 1 is column 100.
    EXPECT_EQ(points[i].mX, std::floor(i / 199.0 * 100 + 0.5)) << i;
  }
}

TEST_F(CCurveGraphTest, AntiAliasedLineUsesFractionalPoints)
{
  Make(11, 11);
  Graphics().SetSampleRate(0.3f);
  Graphics().SetAntiAlias(true);
  CRecordingDrawSurface surface = Draw();
  SDrawCall const line = surface.Of("polyline").at(0);
  EXPECT_TRUE(line.mFractional);
  ASSERT_EQ(line.mPoints.size(), 3u);  // 11 x 0.3 + 0.5 -> 3
  // The spacing is 1 / 0.3 = 3.33 pixels, so the points lie at 0, 3.33 and 6.67. Anti-aliasing
  // keeps these fractions instead of rounding them to pixels, and the closing line covers the rest
  // up to column 10.
  EXPECT_NEAR(line.mPoints[1].mX, 10.0 / 3.0, 1e-5);
  EXPECT_NEAR(line.mPoints[1].mY, 10.0 - 10.0 / 3.0, 1e-4);
  ASSERT_EQ(surface.Of("line").size(), 1u);
  EXPECT_FLOAT_EQ(surface.Of("line")[0].mPoints[1].mX, 10.0f);
}

TEST_F(CCurveGraphTest, BarsGrowFromTheDefaultRowAndSkipColumnsOnIt)
{
  SetUpCurve(mCurve, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.5),
             CIdentityFunction());
  Make(11, 11);
  Graphics().SetGraphStyle(1);
  Graphics().SetColor(CColor(200, 10, 20));
  CRecordingDrawSurface surface = Draw();
  std::vector<SDrawCall> const bars = surface.Of("line");
  // The default 0.5 lies on row 5 of 0..10. Column 5 has the value 0.5 as well, so its bar would
  // have no length and is left out; the other 10 of 11 columns get one.
  ASSERT_EQ(bars.size(), 10u);  // column 5 sits on the default value
  for (SDrawCall const& bar : bars)
  {
    EXPECT_NE(bar.mPoints[0].mX, 5);
    EXPECT_EQ(bar.mPoints[0].mY, 5);
    // The free end follows the identity curve: column 2 has the value 0.2 and ends on row 8, below
    // the default row, while column 8 ends on row 2, above it.
    EXPECT_EQ(bar.mPoints[1].mY, 10 - bar.mPoints[0].mX);
    EXPECT_EQ(bar.mColor, CColor(200, 10, 20));
  }
}

TEST_F(CCurveGraphTest, HitTestTakesAFourRowBandAroundTheLine)
{
  Make(101, 101);
  struct SCase
  {
    int mY;
    bool mHit;
  };
  // At column 50 the curve lies on row 50. The band is not symmetric: it takes two rows above the
  // line but one below, so rows 48 to 51 hit.
  SCase const line[] = {{47, false}, {48, true}, {50, true}, {51, true}, {52, false}};
  for (SCase const& c : line)
    EXPECT_EQ(Graphics().HitTest(C2DPoint(50, c.mY)), c.mHit) << "row " << c.mY;
  // Bars from the bottom row (default 0) up to the curve at row 50.
  Graphics().SetGraphStyle(1);
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(50, 50)));
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(50, 90)));
  // Row 49 is just above the bar's end. The line style would accept it, so this also shows that
  // the bar style has no such margin.
  EXPECT_FALSE(Graphics().HitTest(C2DPoint(50, 49)));
}

TEST_F(CCurveGraphTest, OutputZoomGivesExtraPixelsWithOneEvent)
{
  Make(200, 100);
  CorvelTest::CCountingListener extra(Graphics().GetExtraPixelsChangedEvent());
  mWidget->GetCurveViewer().GetOutputRange().SetZoom(2.0);
  // Zoom 2 makes the 100 pixel height stand for 200, which leaves 100 outside the view. After the
  // resize to 50 the same zoom leaves 50, so a size change has to send the event as well.
  EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 100.0);
  EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 0.0);
  EXPECT_EQ(extra.GetCount(), 1);
  Graphics().SetSize(C2DSize(200, 50));
  EXPECT_EQ(extra.GetCount(), 2);
  EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 50.0);
}

TEST_F(CCurveGraphTest, SettersRedrawOnlyOnAChange)
{
  Make(20, 20);
  CRedrawCounter redraws(Graphics());
  Graphics().SetAntiAlias(false);
  // NaN compares unequal to every number, so a plain inequality test would count it as a change.
  // It must be ignored, as must the setters here that repeat the values in force.
  Graphics().SetSampleRate(std::nanf(""));
  Graphics().SetSampleRate(1.0f);
  Graphics().SetColor(CColor(0, 0, 0));
  EXPECT_EQ(redraws.mCount, 0);
  Graphics().SetAntiAlias(true);
  Graphics().SetPenStyle(2);
  EXPECT_EQ(redraws.mCount, 2);
  EXPECT_EQ(redraws.mLast.mWidth, 20);
  // The curve itself changes here, not a setter of the graphics, so the redraw has to come through
  // the viewer's link to the curve.
  mCurve.SetValue(CSquareFunction());
  EXPECT_EQ(redraws.mCount, 3);
}

TEST_F(CCurveGraphTest, WidgetIsNotMouseSensitiveAndDrawsOnPixels)
{
  SetUpCurve(mCurve, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0),
             CSquareFunction());
  Make(100, 100);
  EXPECT_FALSE(mWidget->IsMouseSensitive());
  EXPECT_EQ(mWidget->GetGraphics(), &Graphics());
  Graphics().SetColor(CColor(255, 0, 0));
  CPixelCanvas canvas(C2DSize(100, 100));
  Graphics().Draw(canvas.GetSurface(), nullptr);
  // x = 50: 99 - rnd((50/99)^2 x 99) = 74.
  EXPECT_GT(canvas.Pixel(50, 74).mRed, 200);
  // The red and green limits leave room for the exact shade of the line pixel. Pixel (50, 20) is
  // far from the curve and must keep the white of the canvas.
  EXPECT_LT(canvas.Pixel(50, 74).mGreen, 100);
  EXPECT_EQ(canvas.Pixel(50, 20), CColor(255, 255, 255));
}

} // namespace
} // namespace CGUICurveViewerTestUnit
