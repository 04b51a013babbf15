/*
 * Checks which grid lines are drawn for a pair of axes, and in what order. The three line roles
 * get different colours, so Columns and Rows can sort the recorded line calls by role and
 * direction. Lines start from the origin, which is the axis default, and run outward both ways at
 * the spacing given by the positions count. Further tests cover limits on the line count, change
 * events, a grid bound to a curve, and real pixels.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/GUIWidgets/CGUICurveGridViewer.h"
#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "DataModel/TestListener.h"

namespace CGUIGridTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGridGraphics;
using Corvel::DataModel::GUIWidgets::CGUICurveGridViewer;
using Corvel::DataModel::GUIWidgets::CGUIGrid;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

// These must differ from each other, because colour is the one thing that tells a main line from a
// subdivision or the origin.
CColor const kMain(255, 0, 0);
CColor const kSubdiv(0, 255, 0);
CColor const kOrigin(0, 0, 255);

// The columns of the vertical lines (and the rows of the horizontal ones) drawn in colour, in drawing order.
std::vector<int> Columns(CRecordingDrawSurface const& surface, CColor const& color)
{
  std::vector<int> columns;
  for (SDrawCall const& line : surface.Of("line"))
    if (line.mColor == color && line.mPoints[0].mX == line.mPoints[1].mX)
      columns.push_back(static_cast<int>(line.mPoints[0].mX));
  return columns;
}

// The counterpart of Columns: both end points on the same y mark a horizontal line. Drawing order
// is kept, so callers that don't care about it pass the result through Sorted.
std::vector<int> Rows(CRecordingDrawSurface const& surface, CColor const& color)
{
  std::vector<int> rows;
  for (SDrawCall const& line : surface.Of("line"))
    if (line.mColor == color && line.mPoints[0].mY == line.mPoints[1].mY)
      rows.push_back(static_cast<int>(line.mPoints[0].mY));
  return rows;
}

std::vector<int> Sorted(std::vector<int> values)
{
  std::sort(values.begin(), values.end());
  return values;
}

// Both ends are included when the step hits them: Range(5, 95, 10) gives 5, 15 and so on up to 95.
// The step must be positive, or the loop would not end.
std::vector<int> Range(int from, int to, int step)
{
  std::vector<int> values;
  for (int v = from; v <= to; v += step)
    values.push_back(v);
  return values;
}

// An x axis of 11 positions (integers 0..10) and a continuous y axis 0..1.
class CGridTest : public ::testing::Test
{
protected:
  CGridTest() : mX(MakeAxis(kParamTypeInteger, 0.0, 10.0, 0.0)), mY(MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0)) {}
  CGridGraphics& Graphics() { return mGrid->GetGridGraphics(); }
  // Builds the grid from mX and mY, so tests change the axes first and call this afterwards. Size
  // and colours have to be set again each time because the graphics belong to the new grid.
  void Make(int width, int height)
  {
    mGrid.reset(new CGUIGrid(mX, mY));
    Graphics().SetSize(C2DSize(width, height));
    Graphics().SetColor(kMain);
    Graphics().SetSubdivColor(kSubdiv);
    Graphics().SetOriginColor(kOrigin);
  }
  CRecordingDrawSurface Draw()
  {
    CRecordingDrawSurface surface;
    Graphics().Draw(surface, nullptr);
    return surface;
  }

  CParamInfo mX;
  CParamInfo mY;
  std::unique_ptr<CGUIGrid> mGrid;
};

TEST_F(CGridTest, MainLinesRunFromTheOriginAtTheMinimum)
{
  Make(101, 20);
  Graphics().SetShowYLines(false);
  CRecordingDrawSurface surface = Draw();
  // 11 positions on 101 pixels are 100 / 10 = 10 pixels apart. Column 0 is missing from the main
  // lines because the origin line takes it.
  EXPECT_EQ(Columns(surface, kMain), Range(10, 100, 10));
  EXPECT_EQ(Columns(surface, kOrigin), std::vector<int>{0});
  EXPECT_TRUE(Columns(surface, kSubdiv).empty());
  // Full-height lines, the origin drawn last, the state saved around everything.
  SDrawCall const last = surface.Of("line").back();
  EXPECT_EQ(last.mColor, kOrigin);
  EXPECT_EQ(last.mPoints[0].mY, 0);
  // The end point is the height itself, one past the last row 19, so the line covers the full
  // height.
  EXPECT_EQ(last.mPoints[1].mY, 20);
  EXPECT_EQ(surface.mCalls.front().mKind, "save");
  EXPECT_EQ(surface.mCalls.back().mKind, "restore");
  EXPECT_TRUE(surface.mTransparentBackground);

  Graphics().SetXSubdivCount(1);
  surface = Draw();
  // One subdivision splits each 10 pixel interval in half, hence 5, 15 and so on up to 95.
  EXPECT_EQ(Sorted(Columns(surface, kSubdiv)), Range(5, 95, 10));
}

TEST_F(CGridTest, DefaultInTheMiddleDrawsBothWays)
{
  mX.SetDefault(5.0);
  Make(101, 20);
  Graphics().SetShowYLines(false);
  CRecordingDrawSurface surface = Draw();
  // The default 5 puts the origin on column 50. The order shows two passes: first rightward from
  // 60 to the edge, then leftward from 40 down to 0.
  EXPECT_EQ(Columns(surface, kMain), (std::vector<int>{60, 70, 80, 90, 100, 40, 30, 20, 10, 0}));
  EXPECT_EQ(Columns(surface, kOrigin), std::vector<int>{50});
}

TEST_F(CGridTest, DefaultBeyondTheRangeDrawsOnlyLeftward)
{
  mX = MakeAxis(kParamTypeReal, 0.0, 10.0, 15.0);  // position 1.5
  Make(101, 20);
  mGrid->GetXConfig().SetPositionsCount(11);
  Graphics().SetShowYLines(false);
  Graphics().SetXSubdivCount(1);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(Columns(surface, kMain), (std::vector<int>{140, 130, 120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
  EXPECT_EQ(Columns(surface, kOrigin), std::vector<int>{150});
}

TEST_F(CGridTest, OnePixelContinuousAxisKeepsOnlyTheOriginLine)
{
  mX = MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0);
  Make(1, 20);
  Graphics().SetShowYLines(false);
  CRecordingDrawSurface surface = Draw();
  EXPECT_TRUE(Columns(surface, kMain).empty());
  EXPECT_EQ(Columns(surface, kOrigin), std::vector<int>{0});
}

TEST_F(CGridTest, HiddenAxesDrawNoLinesOfTheirOwn)
{
  Make(101, 11);
  mGrid->GetYConfig().SetPositionsCount(3);
  Graphics().SetShowXLines(false);
  CRecordingDrawSurface surface = Draw();
  EXPECT_TRUE(Columns(surface, kMain).empty());
  EXPECT_TRUE(Columns(surface, kOrigin).empty());
  // y: origin row at the bottom, then 5 and 0 upward.
  EXPECT_EQ(Rows(surface, kOrigin), std::vector<int>{10});
  // 3 positions on 11 rows are 5 rows apart. Hiding the x lines removes their main and origin
  // lines but must leave the y axis as it was.
  EXPECT_EQ(Rows(surface, kMain), (std::vector<int>{5, 0}));
}

TEST_F(CGridTest, RowsRunUpwardAndDownwardWithSubdivisions)
{
  mY.SetDefault(0.5);
  Make(20, 101);
  mGrid->GetYConfig().SetPositionsCount(5);
  Graphics().SetShowXLines(false);
  Graphics().SetYSubdivCount(1);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(Rows(surface, kOrigin), std::vector<int>{50});
  // 5 positions on 101 rows are 25 apart, and the default 0.5 is row 50. The upward pass comes
  // first with 25 and 0, then the downward one with 75 and 100.
  EXPECT_EQ(Rows(surface, kMain), (std::vector<int>{25, 0, 75, 100}));
  // Rows below the origin round toward zero; the interval crossing the bottom edge draws its subdivision
  // too (below the rectangle, clipped away).
  EXPECT_EQ(Sorted(Rows(surface, kSubdiv)), (std::vector<int>{13, 38, 62, 87, 111}));
}

TEST_F(CGridTest, EdgeIntervalSubdivisionsInsideTheRectangleAreDrawn)
{
  // 4 positions on 101 pixels: lines at 0, 33, 67, 100; 2 subdivisions each 11 px apart.
  mX = MakeAxis(kParamTypeReal, 0.0, 3.0, 1.0);
  Make(101, 20);
  mGrid->GetXConfig().SetPositionsCount(4);
  Graphics().SetShowYLines(false);
  Graphics().SetXSubdivCount(2);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(Sorted(Columns(surface, kMain)), (std::vector<int>{0, 67, 100}));
  // The default 1 of 0..3 puts the origin near column 33, which is why 33 is not a main line.
  // Subdivisions sit 22 and 11 pixels before the right-hand line of each interval: 33 gives 11 and
  // 22, 67 gives 45 and 56, 100 gives 78 and 89.
  EXPECT_EQ(Sorted(Columns(surface, kSubdiv)), (std::vector<int>{11, 22, 45, 56, 78, 89}));
}

TEST_F(CGridTest, HugePositionCountsAndSubdivisionsStayWithinOneLinePerPixel)
{
  mX = MakeAxis(kParamTypeReal, 0.0, 1.0, 0.5);
  mY = MakeAxis(kParamTypeReal, 0.0, 1.0, 0.5);
  Make(200, 100);
  mGrid->GetXConfig().SetPositionsCount(1000000000);
  mGrid->GetYConfig().SetPositionsCount(1000000000);
  Graphics().SetXSubdivCount(1000000000);
  Graphics().SetYSubdivCount(1000000000);
  CRecordingDrawSurface surface = Draw();
  // One line for each of the 200 columns and 100 rows, plus a small allowance. The lower bound
  // below makes sure that the limit thins the grid to about one line per pixel and no further.
  EXPECT_LE(surface.Of("line").size(), 200u + 100u + 8u);
  EXPECT_GE(Columns(surface, kMain).size(), 198u);
}

TEST_F(CGridTest, FarAwayOriginsAreReachedInBoundedSteps)
{
  // The origins lie 1e9 axis lengths away, about 1e11 pixels. Walking there in 10 pixel steps
  // would take about 1e10 steps, so the grid has to reach the visible part without visiting each
  // line.
  mX = MakeAxis(kParamTypeReal, 0.0, 1.0, -1.0e9);
  mY = MakeAxis(kParamTypeReal, 0.0, 1.0, 1.0e9);
  Make(101, 101);
  mGrid->GetXConfig().SetPositionsCount(11);
  mGrid->GetYConfig().SetPositionsCount(11);
  CRecordingDrawSurface surface = Draw();
  // Drops lines outside 0..100, since a few beyond the edges are allowed; the total is bounded
  // separately below.
  auto inside = [](std::vector<int> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](int v) { return v < 0 || v > 100; }), values.end());
    return Sorted(values);
  };
  // With the origin out of view, no column is taken by its line, so all 11 positions including 0
  // show in the main colour.
  EXPECT_EQ(inside(Columns(surface, kMain)), Range(0, 100, 10));
  EXPECT_EQ(inside(Rows(surface, kMain)), Range(0, 100, 10));
  EXPECT_LE(surface.Of("line").size(), 2u * 32u);
}

TEST_F(CGridTest, ZoomAndResizeNotifyExtraPixels)
{
  Make(100, 50);
  CorvelTest::CCountingListener extra(Graphics().GetExtraPixelsChangedEvent());
  CRedrawCounter redraws(Graphics());
  mGrid->GetXConfig().SetZoom(3.0);
  EXPECT_EQ(extra.GetCount(), 1);
  EXPECT_GE(redraws.mCount, 1);
  // Zoom 3 makes the width of 100 stand for 300, which leaves 200 outside the view.
  EXPECT_DOUBLE_EQ(Graphics().GetXExtraPixels(), 200.0);
  Graphics().SetSize(C2DSize(50, 50));
  EXPECT_EQ(extra.GetCount(), 2);
  mGrid->GetYConfig().SetZoom(2.0);
  EXPECT_EQ(extra.GetCount(), 3);
  EXPECT_DOUBLE_EQ(Graphics().GetYExtraPixels(), 50.0);
  int const before = redraws.mCount;
  Graphics().SetColor(kMain);
  // Setting the colour already in force must not cause a redraw, while the new pen style below
  // causes exactly one.
  EXPECT_EQ(redraws.mCount, before);
  Graphics().SetPenStyle(1);
  EXPECT_EQ(redraws.mCount, before + 1);
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(3, 3)));
  EXPECT_FALSE(mGrid->IsMouseSensitive());
}

TEST_F(CGridTest, CurveGridFollowsTheCurveAxes)
{
  CCaptureCurve curve;
  SetUpCurve(curve, MakeAxis(kParamTypeInteger, 0.0, 10.0, 0.0), MakeAxis(kParamTypeInteger, 0.0, 4.0, 0.0),
             CIdentityFunction());
  CGUICurveGridViewer viewer(&curve);
  CGridGraphics& graphics = viewer.GetGridGraphics();
  graphics.SetSize(C2DSize(101, 101));
  graphics.SetColor(kMain);
  graphics.SetOriginColor(kOrigin);
  CRecordingDrawSurface surface;
  graphics.Draw(surface, nullptr);
  EXPECT_EQ(Columns(surface, kMain), Range(10, 100, 10));
  // The integers 0..4 of the curve's y axis are 25 rows apart on 101 rows. The default 0 is on row
  // 100, drawn as the origin, so the main lines go up from 75.
  EXPECT_EQ(Rows(surface, kMain), (std::vector<int>{75, 50, 25, 0}));
  CRedrawCounter redraws(graphics);
  // The viewer's range is changed after the grid was set up, so the redraw shows that the grid
  // stays linked to it.
  viewer.GetCurveViewer().GetInputRange().SetReverse(true);
  EXPECT_GE(redraws.mCount, 1);
}

TEST_F(CGridTest, DrawsOnPixels)
{
  Make(101, 20);
  // Without horizontal lines, the sampled row 10 can be coloured by column lines alone. Column 35
  // lies between the lines at 30 and 40 and has to stay white.
  Graphics().SetShowYLines(false);
  CPixelCanvas canvas(C2DSize(101, 20));
  Graphics().Draw(canvas.GetSurface(), nullptr);
  EXPECT_EQ(canvas.Pixel(30, 10), kMain);
  EXPECT_EQ(canvas.Pixel(0, 10), kOrigin);
  EXPECT_EQ(canvas.Pixel(35, 10), CColor(255, 255, 255));
}

} // namespace
} // namespace CGUIGridTestUnit
