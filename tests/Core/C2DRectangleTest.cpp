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
  EXPECT_PRED2(Same, C2DRectangle(C2DPoint(2, 3), C2DPoint(2, 3)), C2DRectangle(2, 3, 1, 1));
  EXPECT_PRED2(Same, C2DRectangle(C2DPoint(1, 1), C2DPoint(10, 4)), C2DRectangle(1, 1, 10, 4));
}

TEST(C2DRectangleTest, ReversedCornersNormalizeToTopLeft) {
  C2DRectangle r(C2DPoint(5, 5), C2DPoint(2, 2));
  EXPECT_PRED2(Same, r, C2DRectangle(5, 5, -2, -2));
  r.Normalize();
  EXPECT_PRED2(Same, r, C2DRectangle(3, 3, 2, 2));
  r.Normalize();
  EXPECT_PRED2(Same, r, C2DRectangle(3, 3, 2, 2)) << "normalising twice changes nothing";
}

TEST(C2DRectangleTest, NormalizeTouchesOnlyNegativeAxes) {
  C2DRectangle r(10, 10, -4, 6);
  r.Normalize();
  EXPECT_PRED2(Same, r, C2DRectangle(6, 10, 4, 6));
  C2DRectangle s(10, 10, 4, -6);
  s.Normalize();
  EXPECT_PRED2(Same, s, C2DRectangle(10, 4, 4, 6));
}

TEST(C2DRectangleTest, MoveByVector) {
  C2DRectangle r(1, 2, 3, 4);
  r += C2DVector(-5, 10);
  EXPECT_PRED2(Same, r, C2DRectangle(-4, 12, 3, 4));
}

struct IntersectionCase {
  char const* name;
  C2DRectangle a;
  C2DRectangle b;
  C2DRectangle expected;
};

TEST(C2DRectangleTest, Intersection) {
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
    EXPECT_PRED2(Same, c.b.Intersection(c.a), c.expected) << c.name << " (swapped)";
  }
}

struct SubtractCase {
  char const* name;
  C2DRectangle from;
  C2DRectangle other;
  C2DRectangle expected;
};

TEST(C2DRectangleTest, Subtract) {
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
  EXPECT_TRUE(C2DPoint(INT_MAX - 1, 0).IsInside(C2DRectangle(INT_MAX - 5, 0, 10, 1))) << "no overflow at the edge";
}

TEST(C2DPointTest, AccessAndArithmetic) {
  C2DPoint p(3, 4);
  EXPECT_EQ(p.GetX(), 3);
  EXPECT_EQ(p.GetY(), 4);
  p.SetX(-7);
  p.SetY(8);
  EXPECT_EQ(p.GetX(), -7);
  EXPECT_EQ(p.GetY(), 8);
  p += C2DVector(2, -3);
  EXPECT_FALSE(p != C2DPoint(-5, 5));
  EXPECT_TRUE(p != C2DPoint(-5, 6));
  EXPECT_TRUE(p != C2DPoint(-4, 5));
}

TEST(C2DVectorTest, NegateAndCompare) {
  C2DVector v(3, -4);
  v.Negate();
  EXPECT_FALSE(v != C2DVector(-3, 4));
  EXPECT_TRUE(v != C2DVector(-3, 5));
  EXPECT_TRUE(v != C2DVector(3, 4));
}

TEST(C2DSizeTest, AccessAndCompare) {
  C2DSize s(5, -6);
  EXPECT_EQ(s.GetWidth(), 5);
  EXPECT_EQ(s.GetHeight(), -6);
  C2DSize t;
  t = s;
  EXPECT_TRUE(t == s);
  EXPECT_FALSE(t != s);
  t.SetWidth(7);
  EXPECT_TRUE(t != s);
  t.SetWidth(5);
  t.SetHeight(6);
  EXPECT_FALSE(t == s);
}

TEST(C2DFloatPairTest, HoldsFractions) {
  C2DFloatPair const pair(0.5f, -1.25f);
  EXPECT_FLOAT_EQ(pair.mX, 0.5f);
  EXPECT_FLOAT_EQ(pair.mY, -1.25f);
}

} // namespace
} // namespace Core
} // namespace Corvel
