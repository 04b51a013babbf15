/*
 * Checks the drawing of one curve's output against another's, both evaluated at the same inputs.
 * The graphics sample a given number of positions and send dots or a polyline to a recording
 * surface, whose stored calls the tests read back; the last test looks at real pixels instead. The
 * fixture starts from two identity curves, which give a rising diagonal.
 */
#include "Corvel/DataModel/GUIWidgets/CXYCurvesViewer.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "DataModel/TestListener.h"

namespace CXYCurvesViewerTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CXYCurvesGraphics;
using Corvel::DataModel::GUIWidgets::CXYCurvesViewer;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

// Two identity curves over 0..1.
class CXYCurvesTest : public ::testing::Test
{
protected:
  // Size 101 leaves 100 steps between the first and the last pixel, so an output v from 0 to 1
  // lands on x = 100v and y = 100 - 100v.
  CXYCurvesTest()
  {
    SetUpCurve(mX, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), CIdentityFunction());
    SetUpCurve(mY, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), CIdentityFunction());
    mViewer.reset(new CXYCurvesViewer(&mX, &mY));
    Graphics().SetSize(C2DSize(101, 101));
  }
  CXYCurvesGraphics& Graphics() { return mViewer->GetXYCurvesGraphics(); }
  CRecordingDrawSurface Draw()
  {
    CRecordingDrawSurface surface;
    Graphics().Draw(surface, nullptr);
    return surface;
  }

  // The viewer is given pointers to both curves, so they are declared before it and outlive it.
  CCaptureCurve mX;
  CCaptureCurve mY;
  std::unique_ptr<CXYCurvesViewer> mViewer;
};

TEST_F(CXYCurvesTest, TwoPositionsJoinTheOutputsAtBothEnds)
{
  SetUpCurve(mY, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 2.0, 0.0), CSquareFunction());
  Graphics().SetPositionsCount(2);
  Graphics().SetGraphStyle(CXYCurvesGraphics::eCurve);
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("polyline").size(), 1u);
  // Copied out, because Of returns its vector by value and a reference into that temporary would
  // dangle after this statement.
  std::vector<C2DFloatPair> const points = surface.Of("polyline")[0].mPoints;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].mX, 0);
  EXPECT_EQ(points[0].mY, 100);
  EXPECT_EQ(points[1].mX, 100);
  EXPECT_EQ(points[1].mY, 50);  // 1² on a 0..2 axis: half way up
  EXPECT_EQ(surface.mCalls.front().mKind, "save");
  EXPECT_EQ(surface.mCalls.back().mKind, "restore");
}

TEST_F(CXYCurvesTest, EqualCurvesDrawTheRisingDiagonalAsDots)
{
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("points").size(), 1u);
  SDrawCall const dots = surface.Of("points")[0];
  EXPECT_FALSE(dots.mFractional);
  // 1024 is the number of positions used when none is set.
  ASSERT_EQ(dots.mPoints.size(), 1024u);
  for (C2DFloatPair const& point : dots.mPoints)
    EXPECT_EQ(point.mX + point.mY, 100);
  EXPECT_EQ(dots.mPoints.front().mY, 100);
  EXPECT_EQ(dots.mPoints.back().mX, 100);
}

TEST_F(CXYCurvesTest, AntiAliasGivesFractionalPoints)
{
  Graphics().SetAntiAlias(true);
  Graphics().SetPositionsCount(3);
  Graphics().SetGraphStyle(CXYCurvesGraphics::eCurve);
  Graphics().SetColor(CColor(9, 8, 7));
  CRecordingDrawSurface surface = Draw();
  SDrawCall const curve = surface.Of("polyline").at(0);
  EXPECT_TRUE(curve.mFractional);
  EXPECT_EQ(curve.mColor, CColor(9, 8, 7));
  EXPECT_FLOAT_EQ(curve.mPoints[1].mX, 50.0f);
  EXPECT_FLOAT_EQ(curve.mPoints[1].mY, 50.0f);
  EXPECT_TRUE(surface.mTransparentBackground);
}

TEST_F(CXYCurvesTest, PositionCountsBelowTwoDrawNothingHugeOnesAreBounded)
{
  Graphics().SetPositionsCount(1);
  // Not even a save and restore pair is recorded.
  EXPECT_TRUE(Draw().mCalls.empty());
  Graphics().SetPositionsCount(2147483647);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(surface.Of("points").at(0).mPoints.size(), 65536u);
  // The last dot is still at the right edge, so the limit makes the sampling coarser and does not
  // cut the curve short.
  EXPECT_EQ(surface.Of("points")[0].mPoints.back().mX, 100);
}

TEST_F(CXYCurvesTest, ZoomGivesExtraPixelsAndCurvesRedraw)
{
  Graphics().SetSize(C2DSize(200, 100));
  CorvelTest::CCountingListener extra(Graphics().GetExtraPixelsChangedEvent());
  CRedrawCounter redraws(Graphics());
  mViewer->GetYViewer().GetOutputRange().SetZoom(2.0);
  EXPECT_EQ(extra.GetCount(), 1);
  // At zoom 2 the height of 100 pixels shows half of the range, which leaves 100 pixels out of
  // view. The other axis is not zoomed and has none.
  EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 100.0);
  EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 0.0);
  // Read after the zoom, so that redraws caused by it do not count for the curve.
  int const before = redraws.mCount;
  mX.SetValue(CSquareFunction());
  EXPECT_EQ(redraws.mCount, before + 1);
  Graphics().SetPositionsCount(1024);
  Graphics().SetAntiAlias(false);
  // The two setters above repeat the values in force, so they ask for no redraw.
  EXPECT_EQ(redraws.mCount, before + 1);
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(3, 90)));
  EXPECT_FALSE(mViewer->IsMouseSensitive());
}

TEST_F(CXYCurvesTest, DiagonalShowsOnPixels)
{
  Graphics().SetGraphStyle(CXYCurvesGraphics::eCurve);
  Graphics().SetColor(CColor(0, 0, 0));
  CPixelCanvas canvas(C2DSize(101, 101));
  Graphics().Draw(canvas.GetSurface(), nullptr);
  // Both points lie on x + y = 100, where the black line darkens them; (10, 10) is far from it and
  // stays white.
  EXPECT_LT(canvas.Pixel(50, 50).mRed, 100);
  EXPECT_LT(canvas.Pixel(10, 90).mRed, 100);
  EXPECT_EQ(canvas.Pixel(10, 10), CColor(255, 255, 255));
}

} // namespace
} // namespace CXYCurvesViewerTestUnit
