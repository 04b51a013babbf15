/*
 * Checks integer points, vectors, sizes and rectangles. A rectangle is an origin plus an extent,
 * so its right and bottom edges, origin plus extent, lie just outside it. Larger sets of cases
 * stand in tables that one loop runs through, with the case name or the values printed on failure.
 * Same and PrintTo let GoogleTest compare rectangles field by field and show them. Several cases
 * sit at the ends of the int range, where a plain sum would overflow.
 */
#include "Corvel/Core/C2DRectangle.h"

#include <climits>
#include <ostream>

#include <gtest/gtest.h>

#include "Corvel/Core/C2DFloatPair.h"

namespace Corvel {
namespace Core {

// Printed by GoogleTest when a comparison fails.
void PrintTo(C2DRectangle const& r, std::ostream* os) {
  *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << ", " << r.mHeight << ")";
}

namespace {

// Used through EXPECT_PRED2, which prints both rectangles when this returns false.
bool Same(C2DRectangle const& a, C2DRectangle const& b) {
  return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

TEST(C2DRectangleTest, ConstructorsFillOriginAndExtent) {
  C2DRectangle const fromFields(1, 2, 3, 4);
  EXPECT_PRED2(Same, fromFields, C2DRectangle(C2DPoint(1, 2), C2DSize(3, 4)));
  EXPECT_PRED2(Same, C2DRectangle(), C2DRectangle(0, 0, 0, 0));
  // A rectangle is laid out as a point followed by a size.
  static_assert(sizeof(C2DRectangle) == sizeof(C2DPoint) + sizeof(C2DSize), "layout");
}

TEST(C2DRectangleTest, CornersAreInclusive) {
  // Both corners belong to the rectangle, so an extent is last - first + 1: from 1 to 10 is 10
  // wide, from 1 to 4 is 4 high, and a single pixel is 1 by 1.
  EXPECT_PRED2(Same, C2DRectangle(C2DPoint(2, 3), C2DPoint(2, 3)), C2DRectangle(2, 3, 1, 1));
  EXPECT_PRED2(Same, C2DRectangle(C2DPoint(1, 1), C2DPoint(10, 4)), C2DRectangle(1, 1, 10, 4));
}

TEST(C2DRectangleTest, ReversedCornersNormalizeToTopLeft) {
  C2DRectangle r(C2DPoint(5, 5), C2DPoint(2, 2));
  // The same formula gives 2 - 5 + 1 = -2 on each axis; the constructor keeps the negative extent
  // until Normalize is called.
  EXPECT_PRED2(Same, r, C2DRectangle(5, 5, -2, -2));
  r.Normalize();
  // A negative extent is added to the origin and then changes its sign: 5 - 2 = 3, with extent 2.
  EXPECT_PRED2(Same, r, C2DRectangle(3, 3, 2, 2));
  r.Normalize();
  EXPECT_PRED2(Same, r, C2DRectangle(3, 3, 2, 2)) << "normalising twice changes nothing";
}

TEST(C2DRectangleTest, NormalizeTouchesOnlyNegativeAxes) {
  C2DRectangle r(10, 10, -4, 6);
  r.Normalize();
  // Only x is negative, so its origin becomes 10 - 4 = 6 while y and the height stay as they were.
  EXPECT_PRED2(Same, r, C2DRectangle(6, 10, 4, 6));
  C2DRectangle s(10, 10, 4, -6);
  s.Normalize();
  EXPECT_PRED2(Same, s, C2DRectangle(10, 4, 4, 6));
}

struct IntersectionCase {
  char const* name;
  C2DRectangle a;
  C2DRectangle b;
  C2DRectangle expected;
};

// On each axis the result starts at the larger origin and ends at the smaller far edge, with an
// extent of at least zero. For "overlap", x starts at 5 and ends at min(10, 15) = 10, giving 5; y
// starts at 6 and ends at 10, giving 4. For "disjoint on x", 10 - 20 is negative, so the width is
// 0 and the origin stays at 20.
TEST(C2DRectangleTest, Intersection) {
  // In the extreme case the far edge of the first rectangle is INT_MIN + INT_MAX = -1, so the
  // extent is -1 - (-10) = 9.
  IntersectionCase const cases[] = {
      {"disjoint on x keeps the larger origin", {0, 0, 10, 10}, {20, 5, 4, 4}, {20, 5, 0, 4}},
      {"disjoint on y", {0, 0, 10, 10}, {2, 30, 4, 4}, {2, 30, 4, 0}},
      {"disjoint on both", {0, 0, 10, 10}, {20, 20, 4, 4}, {20, 20, 0, 0}},
      {"overlap", {0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}},
      {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {"identical", {1, 1, 5, 5}, {1, 1, 5, 5}, {1, 1, 5, 5}},
      {"touching edges", {0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}},
      {"empty operand", {0, 0, 10, 10}, {3, 3, 0, 0}, {3, 3, 0, 0}},
      {"extreme coordinates", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-10, -10, 20, 20}, {-10, -10, 9, 9}},
  };
  for (auto const& c : cases) {
    EXPECT_PRED2(Same, c.a.Intersection(c.b), c.expected) << c.name;
    // The result must not depend on which rectangle is the operand.
    EXPECT_PRED2(Same, c.b.Intersection(c.a), c.expected) << c.name << " (swapped)";
  }
}

struct SubtractCase {
  char const* name;
  C2DRectangle from;
  C2DRectangle other;
  C2DRectangle expected;
};

// A piece is cut off only if the other rectangle spans this one fully on one axis and covers one
// of its ends on the other. "Top band" covers y up to 20, so the origin moves there and 60 - 20 =
// 40 rows stay. A middle band changes nothing, because what is left would not be one rectangle.
TEST(C2DRectangleTest, Subtract) {
  // In "covering everything" the top edge moves to -5 + 200 = 195, and the height, 60 - 195, is
  // held at 0. Negative extents become zero even where nothing is cut.
  SubtractCase const cases[] = {
      {"top band", {0, 10, 100, 50}, {0, 0, 100, 20}, {0, 20, 100, 40}},
      {"bottom band", {0, 10, 100, 50}, {-1, 40, 102, 30}, {0, 10, 100, 30}},
      {"bottom band ending exactly at the bottom", {0, 10, 100, 50}, {0, 50, 100, 10}, {0, 10, 100, 40}},
      {"band above touches nothing", {0, 10, 100, 50}, {0, 0, 100, 10}, {0, 10, 100, 50}},
      {"band below touches nothing", {0, 10, 100, 50}, {0, 60, 100, 10}, {0, 10, 100, 50}},
      {"middle band spanning the width", {0, 10, 100, 50}, {0, 20, 100, 10}, {0, 10, 100, 50}},
      {"left band", {0, 10, 100, 50}, {-5, 0, 25, 100}, {20, 10, 80, 50}},
      {"right band", {0, 10, 100, 50}, {70, 10, 30, 50}, {0, 10, 70, 50}},
      {"band left of it touches nothing", {0, 10, 100, 50}, {-10, 10, 10, 50}, {0, 10, 100, 50}},
      {"band right of it touches nothing", {0, 10, 100, 50}, {100, 10, 10, 50}, {0, 10, 100, 50}},
      {"middle band spanning the height", {0, 10, 100, 50}, {40, 0, 10, 100}, {0, 10, 100, 50}},
      {"spanning neither direction", {0, 10, 100, 50}, {10, 20, 5, 5}, {0, 10, 100, 50}},
      {"covering everything", {0, 10, 100, 50}, {-5, -5, 200, 200}, {0, 195, 100, 0}},
      {"negative extents become zero", {0, 0, -5, -5}, {10, 20, 5, 5}, {0, 0, 0, 0}},
  };
  for (auto const& c : cases) {
    // Subtract changes its object, so each case works on a copy.
    C2DRectangle r = c.from;
    r.Subtract(c.other);
    EXPECT_PRED2(Same, r, c.expected) << c.name;
  }
}

struct InsideCase {
  char const* name;
  C2DPoint point;
  bool inside;
};

TEST(C2DPointTest, IsInsideExcludesRightAndBottomEdges) {
  C2DRectangle const r(0, 0, 10, 10);
  InsideCase const cases[] = {
      {"origin", {0, 0}, true},
      {"last pixel", {9, 9}, true},
      {"right edge", {10, 0}, false},
      {"bottom edge", {0, 10}, false},
      {"left of it", {-1, 5}, false},
      {"above it", {5, -1}, false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.point.IsInside(r), c.inside) << c.name;
  }
  EXPECT_FALSE(C2DPoint(0, 0).IsInside(C2DRectangle(0, 0, 0, 0))) << "an empty rectangle holds no point";
  // INT_MAX - 5 + 10 does not fit in an int, so the far edge cannot be computed as a plain sum.
  // The distance from the origin, 4, is below the width of 10, hence inside.
  EXPECT_TRUE(C2DPoint(INT_MAX - 1, 0).IsInside(C2DRectangle(INT_MAX - 5, 0, 10, 1))) << "no overflow at the edge";
}

struct MoveCase {
  char const* name;
  C2DPoint start;
  C2DVector by;
  C2DPoint expected;
};

// Points and rectangles move alike.
TEST(C2DPointTest, MovesWrapAroundTheCoordinateRange) {
  // Sums wrap as in 32-bit two's complement: INT_MAX + INT_MAX gives -2 and INT_MIN + INT_MIN
  // gives 0. Signed overflow is undefined in C++, so a plain int addition does not guarantee this.
  MoveCase const cases[] = {
      {"plain move", {3, 4}, {2, -3}, {5, 1}},
      {"against both axes", {1, 2}, {-5, 10}, {-4, 12}},
      {"x past the largest coordinate", {INT_MAX, 0}, {1, 0}, {INT_MIN, 0}},
      {"y below the smallest coordinate", {0, INT_MIN}, {0, -1}, {0, INT_MAX}},
      {"both far", {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}, {-2, 0}},
  };
  for (auto const& c : cases) {
    C2DPoint p = c.start;
    p += c.by;
    EXPECT_EQ(p.mX, c.expected.mX) << c.name;
    EXPECT_EQ(p.mY, c.expected.mY) << c.name;
    // The same start and move are applied to a rectangle, whose size of 7 by 8 must come through
    // unchanged.
    C2DRectangle r(c.start, C2DSize(7, 8));
    r += c.by;
    EXPECT_PRED2(Same, r, C2DRectangle(c.expected, C2DSize(7, 8))) << c.name << " (rectangle)";
  }
}

struct NegateCase {
  C2DVector vector;
  C2DVector expected;
};

TEST(C2DVectorTest, NegateWrapsTheSmallestCoordinate) {
  // The negative of INT_MIN does not fit in an int, so it wraps back to INT_MIN; INT_MAX has an
  // ordinary negative.
  NegateCase const cases[] = {
      {{3, -4}, {-3, 4}},
      {{0, 0}, {0, 0}},
      {{INT_MIN, INT_MAX}, {INT_MIN, -INT_MAX}},
  };
  for (auto const& c : cases) {
    C2DVector v = c.vector;
    v.Negate();
    EXPECT_EQ(v.mDx, c.expected.mDx);
    EXPECT_EQ(v.mDy, c.expected.mDy);
  }
}

// Each comparison looks at both coordinates: a difference in either one alone counts.
TEST(C2DPairsTest, ComparisonsSeeEitherCoordinate) {
  struct Case {
    char const* name;
    int dx;
    int dy;
    bool equal;
  };
  Case const cases[] = {
      {"same", 0, 0, true},
      {"x differs", 1, 0, false},
      {"y differs", 0, -1, false},
      {"both differ", 2, 2, false},
  };
  for (auto const& c : cases) {
    // Points and vectors are compared with != alone, so the result is negated to match c.equal;
    // sizes are checked with both operators.
    EXPECT_EQ(!(C2DPoint(5, 6) != C2DPoint(5 + c.dx, 6 + c.dy)), c.equal) << c.name << " (point)";
    EXPECT_EQ(!(C2DVector(5, 6) != C2DVector(5 + c.dx, 6 + c.dy)), c.equal) << c.name << " (vector)";
    EXPECT_EQ(C2DSize(5, 6) == C2DSize(5 + c.dx, 6 + c.dy), c.equal) << c.name << " (size ==)";
    EXPECT_EQ(C2DSize(5, 6) != C2DSize(5 + c.dx, 6 + c.dy), !c.equal) << c.name << " (size !=)";
  }
}

TEST(C2DPairsTest, DefaultsAreZero) {
  // Without initialisation in the default constructors these reads would give indeterminate
  // values.
  EXPECT_EQ(C2DPoint().GetX(), 0);
  EXPECT_EQ(C2DPoint().GetY(), 0);
  EXPECT_EQ(C2DSize().GetWidth(), 0);
  EXPECT_EQ(C2DSize().GetHeight(), 0);
  EXPECT_EQ(C2DVector().mDx, 0);
  EXPECT_EQ(C2DVector().mDy, 0);
  EXPECT_EQ(C2DFloatPair().mX, 0.0f);
  EXPECT_EQ(C2DFloatPair().mY, 0.0f);
}

} // namespace
} // namespace Core
} // namespace Corvel
