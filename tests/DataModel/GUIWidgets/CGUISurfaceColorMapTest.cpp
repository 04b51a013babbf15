/*
 * Checks a colour map that samples a surface into a bitmap of cells and stretches that bitmap over
 * the widget. The fixture sets up the surface, and the tests vary size, sample rate, positions
 * counts and orientation, draw, and then look at the recorded draw calls or the cell pixels.
 * Drawing is what refills the cells, so a test has to call Draw before it reads Cell. Some tests
 * count redraw, settings and extra-pixel notifications instead.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "DataModel/TestListener.h"

namespace CGUISurfaceColorMapTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUISurfaceColorMap;
using Corvel::DataModel::GUIWidgets::CGUISurfaceColorMapDrawer;
using Corvel::DataModel::Objects::CCaptureSurface;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

typedef Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Product> CProduct;

// z = x·y with all three axes continuous over 0..1.
class CSurfaceColorMapTest : public ::testing::Test
{
protected:
  CSurfaceColorMapTest()
  {
    mSurface.GetSurfaceInfo().SetXInfo(MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0));
    mSurface.GetSurfaceInfo().SetYInfo(MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0));
    mSurface.GetSurfaceInfo().SetZInfo(MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0));
    mSurface.SetValue(CProduct());
    // The axes and the function are set before the map is built, so the map starts from a complete
    // surface.
    mMap.reset(new CGUISurfaceColorMap(&mSurface));
  }
  CGUISurfaceColorMapDrawer& Drawer() { return mMap->GetDrawer(); }
  // A count of -1 makes an axis continuous, so its cells follow from the widget size and the
  // sample rate instead of a fixed grid.
  void SetPositions(int x, int y)
  {
    mMap->GetSurfaceViewer().GetXConfig().SetPositionsCount(x);
    mMap->GetSurfaceViewer().GetYConfig().SetPositionsCount(y);
  }
  CRecordingDrawSurface Draw()
  {
    CRecordingDrawSurface surface;
    Drawer().Draw(surface, nullptr);
    return surface;
  }
  // Pixels are 32 bits wide and stored row by row from the top. In a 3 x 2 grid Cell(2, 1) reads
  // index 1 * 3 + 2 = 5, the bottom right cell.
  uint32_t Cell(int column, int row) const
  {
    Corvel::Graphics::CDIBBitmap const& cells = mMap->GetDrawer().GetCells();
    return static_cast<uint32_t const*>(cells.GetPixels())[row * cells.GetSize().mWidth + column];
  }

  // mMap is given a pointer to mSurface, so it is declared later and destroyed first.
  CCaptureSurface mSurface;
  std::unique_ptr<CGUISurfaceColorMap> mMap;
};

TEST_F(CSurfaceColorMapTest, ContinuousAxesSampleTheSizeTimesTheRate)
{
  Drawer().SetSize(C2DSize(200, 100));
  Drawer().SetSampleRate(0.5f);
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("stretch").size(), 1u);
  SDrawCall const stretch = surface.Of("stretch")[0];
  // 200 x 100 at rate 0.5 gives 100 x 50 cells, which one draw call stretches back to the full
  // size.
  EXPECT_EQ(stretch.mSource.mWidth, 100);
  EXPECT_EQ(stretch.mSource.mHeight, 50);
  EXPECT_EQ(stretch.mDestination.mWidth, 200);
  EXPECT_EQ(stretch.mDestination.mHeight, 100);
  EXPECT_FALSE(Drawer().IsTransparent());
  EXPECT_FALSE(mMap->IsMouseSensitive());
}

TEST_F(CSurfaceColorMapTest, SteppedAxesGiveTheirGridWhateverTheSize)
{
  Drawer().SetSize(C2DSize(333, 77));
  SetPositions(8, 4);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(surface.Of("stretch").at(0).mSource.mWidth, 8);
  EXPECT_EQ(surface.Of("stretch").at(0).mSource.mHeight, 4);
}

TEST_F(CSurfaceColorMapTest, CellsRunFromLowToHighWithYUpward)
{
  Drawer().SetSize(C2DSize(30, 20));
  SetPositions(3, 2);
  Draw();
  // Bottom row y = 0: z = 0; top row y = 1: z = x.
  EXPECT_EQ(Cell(0, 1), 0xFF000000u);
  EXPECT_EQ(Cell(2, 1), 0xFF000000u);
  EXPECT_EQ(Cell(0, 0), 0xFF000000u);
  // x = 0.5 gives z = 0.5, and 0.5 * 255 = 127.5 is cut to 127, or 0x7F.
  EXPECT_EQ(Cell(1, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(Cell(2, 0), 0xFFFFFFFFu);

  // A new high colour shows at the next drawing only.
  CRedrawCounter redraws(Drawer());
  CorvelTest::CCountingListener settings(Drawer().GetSettingsChangedEvent());
  Drawer().SetLowColor(CColor(255, 0, 0));
  Drawer().SetHighColor(CColor(0, 0, 255));
  EXPECT_EQ(redraws.mCount, 0);
  EXPECT_EQ(settings.GetCount(), 2);
  EXPECT_EQ(Cell(1, 0), 0xFF7F7F7Fu);
  Draw();
  // Mixing channel by channel would give 0x7F007F here, so this value also pins down how colours
  // are interpolated.
  EXPECT_EQ(Cell(1, 0), 0xFF00FF00u);  // red to blue passes through green
}

TEST_F(CSurfaceColorMapTest, VerticalOrientationRunsXUpwardAndRedrawsAtOnce)
{
  Drawer().SetSize(C2DSize(30, 20));
  SetPositions(2, 3);
  CRedrawCounter redraws(Drawer());
  Drawer().SetOrientation(1);
  EXPECT_EQ(redraws.mCount, 1);
  CRecordingDrawSurface surface = Draw();
  EXPECT_EQ(surface.Of("stretch").at(0).mSource.mWidth, 3);  // y along the width
  EXPECT_EQ(surface.Of("stretch").at(0).mSource.mHeight, 2);
  // Top row: x = 1, so z = y from left to right; bottom row: x = 0.
  EXPECT_EQ(Cell(0, 0), 0xFF000000u);
  EXPECT_EQ(Cell(1, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(Cell(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Cell(2, 1), 0xFF000000u);
}

TEST_F(CSurfaceColorMapTest, OversizedGridsAreBoundedAndRefusedBitmapsDrawNothing)
{
  Drawer().SetSize(C2DSize(200, 100));
  struct SCase
  {
    char const* mName;
    float mRate;
    int mXPositions;
  };
  // The first two cases push size times rate beyond a usable bitmap; the last two do it through
  // the x count while y stays continuous.
  SCase const cases[] = {{"infinite rate", std::numeric_limits<float>::infinity(), -1},
                         {"huge rate", 1.0e9f, -1},
                         {"20000 positions", 1.0f, 20000},
                         {"a billion positions", 1.0f, 1000000000}};
  for (SCase const& c : cases)
  {
    Drawer().SetSampleRate(c.mRate);
    SetPositions(c.mXPositions, -1);
    EXPECT_TRUE(Draw().Of("stretch").empty()) << c.mName;
  }
  // Ordinary settings draw again, so a refusal must leave no lasting state behind.
  Drawer().SetSampleRate(1.0f);
  SetPositions(-1, -1);
  EXPECT_EQ(Draw().Of("stretch").size(), 1u);
}

TEST_F(CSurfaceColorMapTest, ZoomAndResizeNotifyExtraPixels)
{
  Drawer().SetSize(C2DSize(200, 100));
  CorvelTest::CCountingListener extra(Drawer().GetExtraPixelsChangedEvent());
  mMap->GetSurfaceViewer().GetXConfig().SetZoom(2.0);
  EXPECT_EQ(extra.GetCount(), 1);
  // Zoom 2 makes the 200 pixels span 400, which leaves 200 * (2 - 1) = 200 extra.
  EXPECT_DOUBLE_EQ(Drawer().GetXExtraPixels(), 200.0);
  Drawer().SetSize(C2DSize(100, 100));
  EXPECT_EQ(extra.GetCount(), 2);
  CRedrawCounter redraws(Drawer());
  // Assigning the same function again still counts as a surface change and redraws once.
  mSurface.SetValue(CProduct());
  EXPECT_EQ(redraws.mCount, 1);
}

TEST_F(CSurfaceColorMapTest, CellsStretchOnPixels)
{
  Drawer().SetSize(C2DSize(40, 20));
  SetPositions(2, 2);
  CPixelCanvas canvas(C2DSize(40, 20));
  Drawer().Draw(canvas.GetSurface(), nullptr);
  // Each cell covers 20 x 10 pixels. The probes sit near the bottom left corner, where z = 0, and
  // the top right one, where z = 1, away from the cell borders.
  EXPECT_EQ(canvas.Pixel(1, 18), CColor(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(38, 1), CColor(255, 255, 255));
}

} // namespace
} // namespace CGUISurfaceColorMapTestUnit
