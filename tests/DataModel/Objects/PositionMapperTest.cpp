/*
 * Checks the arithmetic between parameter values and positions, where 0 stands for the minimum and
 * 1 for the maximum. ConstrainParamValue adapts a value to its type, and the linear and
 * logarithmic mappers show the same rounding or snapping in their results. Tables cover both
 * directions, including ranges where the usual formula would divide by zero or take the logarithm
 * of an infinite ratio. Numbers outside the range are carried on instead of being clamped, so
 * callers have to limit them themselves.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"
#include "Corvel/DataModel/Objects/CLogPositionMapper.h"

using namespace Corvel::DataModel::Objects;

namespace {

struct SConstrainCase
{
  EParamType type;
  double value;
  double expected;
};

// Boolean and two-state values snap to an end of the range: above the midpoint (1 + 3) / 2 = 2
// gives 3, anything else gives 1. NaN fails the "above" comparison and so lands on the minimum.
// Integers round with ties away from zero, -2.5 to -3. Neither 7 nor -3 is pulled back into 1..3,
// and an unknown type passes through like a real.
const SConstrainCase kConstrainCases[] = {
    {kParamTypeBoolean, 2.2, 3.0},
    {kParamTypeBoolean, 1.9, 1.0},
    {kParamTypeBoolean, 2.0, 1.0},
    {kParamTypeTwoState, 2.2, 3.0},
    {kParamTypeTwoState, 1.9, 1.0},
    {kParamTypeTwoState, 2.0, 1.0},
    {kParamTypeTwoState, std::numeric_limits<double>::quiet_NaN(), 1.0},
    {kParamTypeInteger, 2.5, 3.0},
    {kParamTypeInteger, -2.5, -3.0},
    {kParamTypeInteger, -2.4, -2.0},
    {kParamTypeInteger, 7.0, 7.0},
    {kParamTypeReal, 2.2, 2.2},
    {kParamTypeReal, 7.0, 7.0},
    {static_cast<EParamType>(42), 2.2, 2.2},
};

TEST(ConstrainParamValueTest, ConstrainsByTypeOnRange1To3)
{
  for (SConstrainCase const& row : kConstrainCases)
    EXPECT_EQ(ConstrainParamValue(row.type, row.value, 1.0, 3.0), row.expected)
        << "type " << row.type << " value " << row.value;
}

// Shared by both mapper tables, with one flag choosing the direction.
struct SMapperCase
{
  char const* name;
  EParamType type;
  double minimum;
  double maximum;
  bool toPosition; // else position to value
  double input;
  double expected;
};

// Integer values are rounded before mapping, so 2.4 becomes 2 and then 0.2; positions are rounded
// after it, so 0.26 becomes 2.6 and then 3. In the empty range 5..5 position 0.7 must give 5:
// dividing by the substitute scale of 1 would give 5.7.
const SMapperCase kLinearCases[] = {
    {"real value", kParamTypeReal, 0, 10, true, 2.5, 0.25},
    {"real position", kParamTypeReal, 0, 10, false, 0.25, 2.5},
    {"no clamping", kParamTypeReal, 0, 10, true, 12.0, 1.2},
    {"no clamping of positions", kParamTypeReal, 0, 10, false, -0.5, -5.0},
    {"empty range value", kParamTypeReal, 5, 5, true, 5.0, 0.0},
    {"empty range position", kParamTypeReal, 5, 5, false, 0.7, 5.0},
    {"integer value", kParamTypeInteger, 0, 10, true, 2.4, 0.2},
    {"integer position", kParamTypeInteger, 0, 10, false, 0.26, 3.0},
    {"boolean midpoint", kParamTypeBoolean, 0, 1, true, 0.5, 0.0},
    {"boolean above midpoint", kParamTypeBoolean, 0, 1, true, 0.51, 1.0},
    {"boolean position", kParamTypeBoolean, 0, 1, false, 0.51, 1.0},
    {"boolean position at midpoint", kParamTypeBoolean, 0, 1, false, 0.5, 0.0},
};

TEST(CLinearPositionMapperTest, MapsValuesAndPositions)
{
  for (SMapperCase const& row : kLinearCases)
  {
    CLinearPositionMapper mapper(row.type, row.minimum, row.maximum);
    const double result = row.toPosition ? mapper.ValueToPosition(row.input) : mapper.PositionToValue(row.input);
    // Needs a tolerance because products such as 12 times 0.1 aren't exact in binary.
    EXPECT_NEAR(result, row.expected, 1e-12) << row.name;
  }
}

// The scale is 1 / (maximum - minimum) and has to be renewed by each range setter: 0..20 gives
// 0.05 and 10..20 gives 0.1. A stale scale would map values against the previous range.
TEST(CLinearPositionMapperTest, RangeSettersRecomputeTheScale)
{
  CLinearPositionMapper mapper(kParamTypeReal, 0, 10);
  EXPECT_EQ(mapper.GetScale(), 0.1);
  mapper.SetMax(20);
  EXPECT_EQ(mapper.GetScale(), 0.05);
  EXPECT_EQ(mapper.ValueToPosition(5.0), 0.25);
  mapper.SetMin(10);
  EXPECT_EQ(mapper.GetScale(), 0.1);
  mapper.SetMin(20);
  // The range is now 20..20, and 1 stands in for the division by zero.
  EXPECT_EQ(mapper.GetScale(), 1.0);
  mapper.SetType(kParamTypeInteger);
  mapper.SetMin(0);
  // The range is 0..20 again after passing through the empty one, so 0.26 gives 5.2, rounded to 5.
  EXPECT_EQ(mapper.PositionToValue(0.26), 5.0);
}

TEST(CLinearPositionMapperTest, CloneCopiesEveryField)
{
  CLinearPositionMapper mapper(kParamTypeInteger, 0, 10);
  std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
  // Changing the original must not reach the clone: over 0..100, position 0.26 would give 26
  // instead of 3.
  mapper.SetMax(100);
  EXPECT_EQ(clone->PositionToValue(0.26), 3.0);
  EXPECT_EQ(clone->ValueToPosition(2.4), 0.2);
}

// The position is ln(value / minimum) times the scale, and back it is minimum * (maximum /
// minimum)^position: 20 * 1000^0.5 is 632.46, or 632 for an integer. A zero minimum has no usable
// ratio, so only the maximum maps to 1 and the rest to 0; likewise position 1 gives the maximum
// and 0.5 the minimum.
const SMapperCase kLogCases[] = {
    {"decade", kParamTypeReal, 20, 20000, true, 200.0, 1.0 / 3.0},
    {"middle position", kParamTypeReal, 20, 20000, false, 0.5, 632.455532033675866},
    {"minimum", kParamTypeReal, 20, 20000, true, 20.0, 0.0},
    {"maximum", kParamTypeReal, 20, 20000, true, 20000.0, 1.0},
    {"position 0", kParamTypeReal, 20, 20000, false, 0.0, 20.0},
    {"position 1", kParamTypeReal, 20, 20000, false, 1.0, 20000.0},
    {"integer position", kParamTypeInteger, 20, 20000, false, 0.5, 632.0},
    {"zero minimum, maximum", kParamTypeReal, 0, 1, true, 1.0, 1.0},
    {"zero minimum, other value", kParamTypeReal, 0, 1, true, 0.999, 0.0},
    {"zero minimum, middle position", kParamTypeReal, 0, 1, false, 0.5, 0.0},
    {"zero minimum, position 1", kParamTypeReal, 0, 1, false, 1.0, 1.0},
};

TEST(CLogPositionMapperTest, MapsValuesAndPositions)
{
  for (SMapperCase const& row : kLogCases)
  {
    CLogPositionMapper mapper(row.type, row.minimum, row.maximum);
    const double result = row.toPosition ? mapper.ValueToPosition(row.input) : mapper.PositionToValue(row.input);
    // Wider than the linear tolerance, since results go up to 20000 and pass through logarithms
    // and powers.
    EXPECT_NEAR(result, row.expected, 1e-9) << row.name;
  }
}

TEST(CLogPositionMapperTest, ScaleAndClone)
{
  // 20000 / 20 is 1000, hence the logarithm of 1000. With a zero minimum or equal ends the scale
  // is 1 instead of a division by an infinite or zero logarithm.
  EXPECT_NEAR(CLogPositionMapper(kParamTypeReal, 20, 20000).GetScale(), 1.0 / std::log(1000.0), 1e-15);
  EXPECT_EQ(CLogPositionMapper(kParamTypeReal, 0, 1).GetScale(), 1.0);
  EXPECT_EQ(CLogPositionMapper(kParamTypeReal, 5, 5).GetScale(), 1.0);

  CLogPositionMapper mapper(kParamTypeReal, 20, 20000);
  std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
  // ln(2000 / 20) / ln(1000) is 2/3, so the clone has both range ends; a linear mapper would give
  // about 0.1.
  EXPECT_NEAR(clone->ValueToPosition(2000.0), 2.0 / 3.0, 1e-12);
}

} // namespace
