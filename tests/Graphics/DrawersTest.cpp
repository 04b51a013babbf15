/*
 * Checks the rectangle and colour drawers, the size and colour events of their base, and the
 * region class that limits drawing. Drawing tests paint onto a small white bitmap through its
 * software surface, then read the pixels back and count them by colour. Event tests attach a
 * recording listener, change a property and look at what arrived. Region tests work on bounds
 * alone, without a canvas.
 */
#include "Corvel/Graphics/C2DGraphicsBase.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

class CountingCommand : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// Keeps a copy of each rectangle it receives, so a test can check both how many notifications came
// and which areas they named.
class RectangleRecorder : public Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const& rectangle) override { mRectangles.push_back(rectangle); }
  std::vector<C2DRectangle> mRectangles;
};

// A white 32-bit bitmap of the given size with its software surface.
struct SCanvas
{
  explicit SCanvas(C2DSize const& size) : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface())
  {
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    mAccess.reset(mBitmap.CreatePixelAccess());
  }
  // Scans the whole bitmap, so a pixel painted outside the expected area changes the count as
  // well.
  int Count(CColor const& color)
  {
    int count = 0;
    for (int y = 0; y < mBitmap.GetSize().mHeight; ++y)
      for (int x = 0; x < mBitmap.GetSize().mWidth; ++x)
        count += mAccess->GetPixel(C2DPoint(x, y)) == color ? 1 : 0;
    return count;
  }
  // Must stay declared before the two pointers: the constructor creates the surface from it, and
  // members are destroyed in reverse order, so the surface and pixel access go before their
  // bitmap.
  CDIBBitmap mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::unique_ptr<IRGBPixelAccess> mAccess;
};

TEST(C2DGraphicsBase, SetSizeStoresNonNegativeAndNotifiesChangesOnly)
{
  C2DRectangleGraphics drawer;
  CountingCommand listener;
  drawer.GetSizeChangedEvent().AddListener(&listener);
  drawer.SetSize(C2DSize(-5, 10));
  // The negative width is stored as 0 while the valid height is kept.
  EXPECT_EQ(C2DSize(0, 10), drawer.GetSize());
  EXPECT_EQ(1, listener.mCount);
  // Equals the stored size after clamping, so no second event is due.
  drawer.SetSize(C2DSize(0, 10));
  EXPECT_EQ(1, listener.mCount);
  // The listener is declared after the drawer and is destroyed first, so it is detached before the
  // event could be left with a dangling pointer.
  drawer.GetSizeChangedEvent().RemoveAllListenersOf(&listener);
}

TEST(C2DRectangleGraphics, FrameOfFourByThreeIsTenPixels)
{
  SCanvas canvas(C2DSize(8, 6));
  C2DRectangleGraphics drawer;
  drawer.SetColor(CColor(0, 0, 0));
  drawer.SetSize(C2DSize(4, 3));
  drawer.Draw(*canvas.mSurface, nullptr);
  // The outline of 4 by 3 covers 12 pixels less the 2 inside, (1,1) and (2,1), which leaves 10.
  EXPECT_EQ(10, canvas.Count(CColor(0, 0, 0)));
  EXPECT_EQ(CColor(255, 255, 255), canvas.mAccess->GetPixel(C2DPoint(1, 1)));
  // The far corner lies at width - 1, height - 1, so the frame stays within its size.
  EXPECT_EQ(CColor(0, 0, 0), canvas.mAccess->GetPixel(C2DPoint(3, 2)));
  EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
  EXPECT_TRUE(drawer.IsTransparent());
}

TEST(C2DRectangleGraphics, EmptySizesDrawNothing)
{
  // The second size has a width but no height, which must not leave a line of 5 pixels.
  for (C2DSize const& size : {C2DSize(0, 0), C2DSize(5, 0)})
  {
    SCanvas canvas(C2DSize(8, 6));
    C2DRectangleGraphics drawer;
    drawer.SetColor(CColor(0, 0, 0));
    drawer.SetSize(size);
    drawer.Draw(*canvas.mSurface, nullptr);
    EXPECT_EQ(48, canvas.Count(CColor(255, 255, 255))) << size.mWidth;
  }
}

TEST(C2DRectangleGraphics, SetColorInvalidatesTheWholeAreaOnChange)
{
  C2DRectangleGraphics drawer;
  drawer.SetSize(C2DSize(7, 4));
  RectangleRecorder recorder;
  drawer.GetInvalidateEvent().AddListener(&recorder);
  drawer.SetColor(CColor(255, 255, 255)); // the initial colour
  EXPECT_TRUE(recorder.mRectangles.empty());
  drawer.SetColor(CColor(1, 2, 3));
  // Fatal on failure, because the next line reads the first element.
  ASSERT_EQ(1u, recorder.mRectangles.size());
  C2DRectangle const& r = recorder.mRectangles[0];
  EXPECT_EQ(0, r.mX);
  EXPECT_EQ(0, r.mY);
  EXPECT_EQ(7, r.mWidth);
  EXPECT_EQ(4, r.mHeight);
  drawer.GetInvalidateEvent().RemoveAllListenersOf(&recorder);
}

TEST(CColorDrawer, FillsTheUpdateRegionBoundsOrTheWholeArea)
{
  SCanvas canvas(C2DSize(8, 8));
  CColorDrawer drawer(CColor(0, 0, 200), false);
  drawer.SetSize(C2DSize(6, 5));
  CSimple2DRegion region(C2DRectangle(2, 2, 3, 3));
  drawer.Draw(*canvas.mSurface, &region);
  // The region covers 2 to 4 on both axes, 3 by 3 pixels, all within the drawer's 6 by 5.
  EXPECT_EQ(9, canvas.Count(CColor(0, 0, 200)));
  EXPECT_EQ(CColor(0, 0, 200), canvas.mAccess->GetPixel(C2DPoint(4, 4)));
  drawer.Draw(*canvas.mSurface, nullptr);
  // Without a region the whole 6 by 5 area is filled; the 9 earlier pixels lie inside it and are
  // not counted twice.
  EXPECT_EQ(30, canvas.Count(CColor(0, 0, 200)));
  EXPECT_FALSE(drawer.IsTransparent());
}

TEST(CColorDrawer, HitFlag)
{
  CColorDrawer off(CColor(), false), on(CColor(), true);
  on.SetSize(C2DSize(2, 2));
  EXPECT_FALSE(off.HitTest(C2DPoint(0, 0)));
  EXPECT_TRUE(on.HitTest(C2DPoint(0, 0)));
  // The flag alone decides: a point far outside the 2 by 2 size still hits.
  EXPECT_TRUE(on.HitTest(C2DPoint(50, -3)));
}

TEST(CSimple2DRegion, EmptyRegionGrowsByAddedRectangles)
{
  // Only the size makes it empty. Its origin must not enter later bounds, or adding the 5 by 5
  // rectangle would give 10 by 20.
  CSimple2DRegion region(C2DRectangle(10, 20, 0, 0));
  EXPECT_TRUE(region.IsEmpty());
  region.AddRectangle(C2DRectangle(0, 0, 5, 5));
  EXPECT_FALSE(region.IsEmpty());
  C2DRectangle const b = region.GetBounds();
  EXPECT_EQ(0, b.mX);
  EXPECT_EQ(0, b.mY);
  EXPECT_EQ(5, b.mWidth);
  EXPECT_EQ(5, b.mHeight);
}

TEST(CSimple2DRegion, IntersectOffsetAndBounds)
{
  CSimple2DRegion region(C2DRectangle(0, 0, 10, 10));
  region.AddRectangle(C2DRectangle(20, 0, 5, 5));
  // The query spans x 5 to 25 and meets the region in 5 to 10 and 20 to 25. The bounds enclose
  // both pieces and the gap between them, hence width 20.
  C2DRectangle const inside = region.GetIntersectionBounds(C2DRectangle(5, 2, 20, 2));
  EXPECT_EQ(5, inside.mX);
  EXPECT_EQ(2, inside.mY);
  EXPECT_EQ(20, inside.mWidth);
  EXPECT_EQ(2, inside.mHeight);
  // Unchanged by the query.
  EXPECT_EQ(25, region.GetBounds().mWidth);
  EXPECT_EQ(10, region.GetBounds().mHeight);

  region.Offset(Core::C2DVector(3, -1));
  EXPECT_EQ(3, region.GetBounds().mX);
  EXPECT_EQ(-1, region.GetBounds().mY);

  // Nothing overlaps here, and the emptied region reports all-zero bounds instead of keeping its
  // old position.
  region.IntersectRectangle(C2DRectangle(100, 100, 4, 4));
  EXPECT_TRUE(region.IsEmpty());
  C2DRectangle const b = region.GetBounds();
  EXPECT_EQ(0, b.mX);
  EXPECT_EQ(0, b.mY);
  EXPECT_EQ(0, b.mWidth);
  EXPECT_EQ(0, b.mHeight);
}

TEST(CSimple2DRegion, CloneIsIndependent)
{
  CSimple2DRegion region(C2DRectangle(0, 0, 4, 4));
  std::unique_ptr<ISimple2DRegion> clone(region.Clone());
  // The reference cast throws if the clone is of another type. The clone then reaches from 0 to
  // 12, while the original must stay at 4.
  dynamic_cast<CSimple2DRegion&>(*clone).AddRectangle(C2DRectangle(10, 10, 2, 2));
  EXPECT_EQ(12, clone->GetBounds().mWidth);
  EXPECT_EQ(4, region.GetBounds().mWidth);
}

} // namespace
} // namespace Graphics
} // namespace Corvel
