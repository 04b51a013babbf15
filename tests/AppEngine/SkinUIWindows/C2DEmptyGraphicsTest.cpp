/*
 * Checks that a hit-testable empty graphics object catches the points inside its size and an inert
 * one catches none.
 */
#include "Corvel/Graphics/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

namespace C2DEmptyGraphicsTestUnit {
namespace {

namespace Core = Corvel::Core;
using Corvel::Graphics::C2DEmptyGraphics;

TEST(C2DEmptyGraphicsTest, HitTestCoversExactlyItsSizeWhenHitTestable)
{
  struct SRow
  {
    int x;
    int y;
    bool hit;
  };
  // The right and bottom edges are exclusive: with a size of 10, coordinate 9 is the last inside
  // and 10 already misses.
  SRow const rows[] = {{9, 9, true}, {0, 0, true}, {10, 0, false}, {0, 10, false}, {-1, 5, false}, {5, -1, false}};
  C2DEmptyGraphics hitTestable(true, true);
  hitTestable.SetSize(Core::C2DSize(10, 10));
  C2DEmptyGraphics inert(false, false);
  inert.SetSize(Core::C2DSize(10, 10));
  for (SRow const& row : rows)
  {
    EXPECT_EQ(row.hit, hitTestable.HitTest(Core::C2DPoint(row.x, row.y))) << row.x << "," << row.y;
    EXPECT_FALSE(inert.HitTest(Core::C2DPoint(row.x, row.y))) << row.x << "," << row.y;
  }
  EXPECT_TRUE(hitTestable.IsTransparent());
  EXPECT_FALSE(inert.IsTransparent());
}

TEST(C2DEmptyGraphicsTest, NegativeSizeCatchesNothing)
{
  C2DEmptyGraphics drawer(true, true);
  // The width of -5 reads back as 0, so even the corner point (0, 0) lies outside.
  drawer.SetSize(Core::C2DSize(-5, 4));
  EXPECT_EQ(0, drawer.GetSize().GetWidth());
  EXPECT_FALSE(drawer.HitTest(Core::C2DPoint(0, 0)));
}

} // namespace
} // namespace C2DEmptyGraphicsTestUnit
