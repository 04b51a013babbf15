/*
 * Checks the plain numeric functions of Corvel::Math::FunctionsLibrary, and three helpers from
 * Corvel::Math, against expected values written out by hand. Most tests are tables: a row holds a
 * label, a function pointer, its arguments and the expected result, and a loop calls through the
 * pointer and prints the label on failure. Exact comparison is used where a result has to be hit
 * precisely, and a tolerance where exponentials and logarithms round. NaN results and the sign of
 * a zero are tested apart from the table comparisons, because equality cannot see either.
 */
#include "Corvel/Math/FunctionsLibrary.h"

#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::DenormalizeValue;
using Corvel::Math::NormalizeValue;
using Corvel::Math::RoundToSignificantDigits;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so rows may pass it as an argument but cannot list it as
// the expected value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct UnaryCase
{
  char const* name;
  double (*function)(double);
  double x;
  double expected;
};

TEST(FunctionsLibraryTest, UnaryValues)
{
  // Rows worth noting: the square root of a negative number is 0, not NaN; Round takes halves away
  // from zero, so 2.5 gives 3 and -2.5 gives -3; Not counts -0 as zero but 0.001 as true; decibels
  // are 20 * log10(x), so 10 gives 20.
  const UnaryCase cases[] = {
    {"Identity(-3.5)", &FL::Identity, -3.5, -3.5},
    {"Negate(2)", &FL::Negate, 2.0, -2.0},
    {"Square(-3)", &FL::Square, -3.0, 9.0},
    {"SquareRoot(-4)", &FL::SquareRoot, -4.0, 0.0},
    {"SquareRoot(0)", &FL::SquareRoot, 0.0, 0.0},
    {"SquareRoot(9)", &FL::SquareRoot, 9.0, 3.0},
    {"Exp(0)", &FL::Exp, 0.0, 1.0},
    {"Log(1)", &FL::Log, 1.0, 0.0},
    {"TodB(1)", &FL::TodB, 1.0, 0.0},
    {"TodB(10)", &FL::TodB, 10.0, 20.0},
    {"FromdB(20)", &FL::FromdB, 20.0, 10.0},
    {"Not(0)", &FL::Not, 0.0, 1.0},
    {"Not(-0)", &FL::Not, -0.0, 1.0},
    {"Not(0.001)", &FL::Not, 0.001, 0.0},
    {"Cos(0)", &FL::Cos, 0.0, 1.0},
    {"Sin(0)", &FL::Sin, 0.0, 0.0},
    {"Tan(0)", &FL::Tan, 0.0, 0.0},
    {"Cosh(0)", &FL::Cosh, 0.0, 1.0},
    {"Sinh(0)", &FL::Sinh, 0.0, 0.0},
    {"Tanh(0)", &FL::Tanh, 0.0, 0.0},
    {"Floor(-1.5)", &FL::Floor, -1.5, -2.0},
    {"Ceil(-1.5)", &FL::Ceil, -1.5, -1.0},
    {"Round(2.5)", &FL::Round, 2.5, 3.0},
    {"Round(-2.5)", &FL::Round, -2.5, -3.0},
    {"Round(0)", &FL::Round, 0.0, 0.0},
    {"Round(-0.4)", &FL::Round, -0.4, 0.0},
    {"Round(0.49)", &FL::Round, 0.49, 0.0},
    {"Round(1.5)", &FL::Round, 1.5, 2.0},
    {"Abs(-2)", &FL::Abs, -2.0, 2.0},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place and takes -0 and +0 as equal, which is
  // why zero signs have their own checks in the next test.
  for (auto const& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, c.function(c.x)) << c.name;
}

TEST(FunctionsLibraryTest, EdgesOfTheArithmetic)
{
  EXPECT_EQ(-kInf, FL::Log(0.0));
  EXPECT_TRUE(std::isnan(FL::Log(-1.0)));
  EXPECT_EQ(-kInf, FL::TodB(0.0));
  EXPECT_TRUE(std::isnan(FL::TodB(-1.0)));
  // 10^(-6.0206 / 20) is 10^(-0.30103), about 0.5; the argument is itself rounded, hence the wide
  // tolerance.
  EXPECT_NEAR(0.5, FL::FromdB(-6.0206), 1e-5);
  // Negate has to flip the sign bit even of zero. Written as 0 - x it would return +0 here and
  // fail.
  EXPECT_TRUE(std::signbit(FL::Negate(0.0)));
  EXPECT_FALSE(std::signbit(FL::Abs(-0.0)));
  // Zero results of Round are +0, as from an integer.
  EXPECT_FALSE(std::signbit(FL::Round(-0.4)));
  // The tolerance is scaled by x, so the same relative error is allowed at 1e-6 as at 1234.5.
  for (double x : {1e-6, 0.3, 1.0, 7.5, 1234.5})
    EXPECT_NEAR(x, FL::FromdB(FL::TodB(x)), 1e-12 * x) << x;
}

struct NormPair
{
  char const* name;
  double (*exp)(double);
  double (*log)(double);
};

TEST(FunctionsLibraryTest, NormalisedCurvesMapUnitRangeAndInvertEachOther)
{
  const NormPair pairs[] = {
    {"NormExp/NormLog", &FL::NormExp, &FL::NormLog},
    {"NormExp1/NormLog1", &FL::NormExp1, &FL::NormLog1},
    {"NormExp2/NormLog2", &FL::NormExp2, &FL::NormLog2},
    {"NormExp3/NormLog3", &FL::NormExp3, &FL::NormLog3},
  };
  for (auto const& p : pairs)
  {
    EXPECT_DOUBLE_EQ(0.0, p.exp(0.0)) << p.name;
    EXPECT_NEAR(1.0, p.exp(1.0), 1e-14) << p.name;
    EXPECT_DOUBLE_EQ(0.0, p.log(0.0)) << p.name;
    EXPECT_NEAR(1.0, p.log(1.0), 1e-14) << p.name;
    // Only interior points are used: at 0 and 1 the curve meets the diagonal, so the strict
    // EXPECT_LT below would fail there.
    for (double x : {0.1, 0.3, 0.5, 0.9})
    {
      EXPECT_NEAR(x, p.log(p.exp(x)), 1e-12) << p.name << " at " << x;
      EXPECT_NEAR(x, p.exp(p.log(x)), 1e-12) << p.name << " at " << x;
      EXPECT_LT(p.exp(x), x) << p.name << " bends below the diagonal at " << x;
    }
  }
  // Together with 0 at 0 and 1 at 1, this matches log2(1 + x), whose argument reaches zero at x =
  // -1.
  EXPECT_EQ(-kInf, FL::NormLog(-1.0));
}

struct BinaryCase
{
  char const* name;
  double (*function)(double, double);
  double x;
  double y;
  double expected;
};

TEST(FunctionsLibraryTest, BinaryValues)
{
  // Module is the length of the vector (x, y), sqrt(9 + 16) = 5, while Modulo is the remainder of
  // the truncated operands: 7.9 and 2.5 become 7 % 2 = 1, and the sign follows the dividend.
  // Equality has no tolerance, so 0.1 + 0.2 differs from 0.3. And and Or take any nonzero value as
  // true, negatives included.
  const BinaryCase cases[] = {
    {"Average(1,2)", &FL::Average, 1.0, 2.0, 1.5},
    {"Max(1,1)", &FL::Max, 1.0, 1.0, 1.0},
    {"Max(3,-1)", &FL::Max, 3.0, -1.0, 3.0},
    {"Min(1,1)", &FL::Min, 1.0, 1.0, 1.0},
    {"Min(3,-1)", &FL::Min, 3.0, -1.0, -1.0},
    {"Sum(2,3)", &FL::Sum, 2.0, 3.0, 5.0},
    {"Difference(2,3)", &FL::Difference, 2.0, 3.0, -1.0},
    {"Product(2,3)", &FL::Product, 2.0, 3.0, 6.0},
    {"Power(2,10)", &FL::Power, 2.0, 10.0, 1024.0},
    {"Division(1,4)", &FL::Division, 1.0, 4.0, 0.25},
    {"Division(1,0)", &FL::Division, 1.0, 0.0, kInf},
    {"Division(-1,0)", &FL::Division, -1.0, 0.0, -kInf},
    {"Module(3,4)", &FL::Module, 3.0, 4.0, 5.0},
    {"Distance(2,5)", &FL::Distance, 2.0, 5.0, 3.0},
    {"Equality(0.1+0.2,0.3)", &FL::Equality, 0.1 + 0.2, 0.3, 0.0},
    {"Equality(2,2)", &FL::Equality, 2.0, 2.0, 1.0},
    {"NotEqual(2,3)", &FL::NotEqual, 2.0, 3.0, 1.0},
    {"LowerThan(2,2)", &FL::LowerThan, 2.0, 2.0, 0.0},
    {"LowerThanEqual(2,2)", &FL::LowerThanEqual, 2.0, 2.0, 1.0},
    {"GreaterThan(3,2)", &FL::GreaterThan, 3.0, 2.0, 1.0},
    {"GreaterThanEqual(1,2)", &FL::GreaterThanEqual, 1.0, 2.0, 0.0},
    {"And(2,-1)", &FL::And, 2.0, -1.0, 1.0},
    {"And(0,1)", &FL::And, 0.0, 1.0, 0.0},
    {"Or(0,0)", &FL::Or, 0.0, 0.0, 0.0},
    {"Or(0,-3)", &FL::Or, 0.0, -3.0, 1.0},
    {"Modulo(7.9,2.5)", &FL::Modulo, 7.9, 2.5, 1.0},
    {"Modulo(-7,2)", &FL::Modulo, -7.0, 2.0, -1.0},
    {"Modulo(-7.5,2.9)", &FL::Modulo, -7.5, 2.9, -1.0},
    {"Modulo(7,-3)", &FL::Modulo, 7.0, -3.0, 1.0},
    {"Modulo(10,3)", &FL::Modulo, 10.0, 3.0, 1.0},
    {"X(4,5)", &FL::X, 4.0, 5.0, 4.0},
    {"Y(4,5)", &FL::Y, 4.0, 5.0, 5.0},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.expected, c.function(c.x, c.y)) << c.name;
  EXPECT_TRUE(std::isnan(FL::Division(0.0, 0.0)));
  EXPECT_TRUE(std::isnan(FL::Power(-2.0, 0.5)));
}

// Modulo and Round work on integer parts; where the 32-bit integer operation has no defined result they
// must still return a value instead of trapping.
TEST(FunctionsLibraryTest, IntegerOperationsOutsideThe32BitRangeDoNotTrap)
{
  // 4294967301 is 2^32 + 5, so the expected 1 tells a true remainder from a dividend wrapped to 32
  // bits (5) or clamped to INT_MAX (7). A divisor that truncates to 0, and any infinite or NaN
  // operand, gives 0; std::fmod would return 3 for the infinite divisor.
  const BinaryCase modulo[] = {
    {"divisor 0", &FL::Modulo, 5.0, 0.0, 0.0},
    {"divisor truncating to 0", &FL::Modulo, 5.0, 0.9, 0.0},
    {"divisor -0.5", &FL::Modulo, -5.0, -0.5, 0.0},
    {"INT_MIN % -1", &FL::Modulo, static_cast<double>(INT_MIN), -1.0, 0.0},
    {"INT_MIN % 3", &FL::Modulo, static_cast<double>(INT_MIN), 3.0, -2.0},
    {"dividend beyond 32 bits", &FL::Modulo, 4294967301.0, 10.0, 1.0},
    {"divisor beyond 32 bits", &FL::Modulo, 7.0, 1e12, 7.0},
    {"both beyond 32 bits", &FL::Modulo, -1e15 - 3.0, 1e10, -3.0},
    {"infinite dividend", &FL::Modulo, kInf, 3.0, 0.0},
    {"infinite divisor", &FL::Modulo, 3.0, -kInf, 0.0},
    {"NaN dividend", &FL::Modulo, kNaN, 3.0, 0.0},
    {"NaN divisor", &FL::Modulo, 3.0, kNaN, 0.0},
  };
  for (auto const& c : modulo)
  {
    const double r = c.function(c.x, c.y);
    EXPECT_EQ(c.expected, r) << c.name;
    // EXPECT_EQ accepts -0 for 0, so the sign is tested separately. A floating-point remainder of
    // INT_MIN by -1 would come out as -0.
    EXPECT_FALSE(std::signbit(r) && r == 0.0) << c.name << ": zero comes out as +0";
  }

  // Halves still go away from zero past the 32-bit range. Doubles near 1e15 are 0.125 apart, so
  // the added 0.25 really is there to be rounded off.
  const UnaryCase round[] = {
    {"2^31 + 0.5", &FL::Round, 2147483648.5, 2147483649.0},
    {"-2^31 - 0.5", &FL::Round, -2147483648.5, -2147483649.0},
    {"1e15 + 0.25", &FL::Round, 1e15 + 0.25, 1e15},
    {"2^53 + 2", &FL::Round, 9007199254740994.0, 9007199254740994.0},
    {"-1e300", &FL::Round, -1e300, -1e300},
    {"+inf", &FL::Round, kInf, kInf},
    {"-inf", &FL::Round, -kInf, -kInf},
  };
  for (auto const& c : round)
    EXPECT_EQ(c.expected, c.function(c.x)) << c.name;
  EXPECT_TRUE(std::isnan(FL::Round(kNaN)));
}

TEST(FunctionsLibraryTest, NormalizeAndDenormalize)
{
  // With minimum and maximum equal there is no width to divide by, and the plain offset 5 - 2 = 3
  // is expected.
  EXPECT_EQ(3.0, NormalizeValue(5.0, 2.0, 2.0));
  EXPECT_EQ(0.5, NormalizeValue(3.0, 2.0, 4.0));
  EXPECT_EQ(3.0, DenormalizeValue(0.5, 2.0, 4.0));
  EXPECT_EQ(-60.0, DenormalizeValue(0.0, -60.0, 10.0));
  EXPECT_DOUBLE_EQ(0.25, NormalizeValue(DenormalizeValue(0.25, -60.0, 10.0), -60.0, 10.0));
}

struct RoundCase
{
  int digits;
  double x;
  double expected;
};

TEST(FunctionsLibraryTest, RoundToSignificantDigits)
{
  // A carry may add a digit (99.96 at 3 gives 100), and a digit count of 0 or less rounds to a
  // whole number. Some small values keep fewer digits than asked: 0.0567 at 2 gives 0.06 and
  // 0.001234 at 3 gives 0.0012.
  const RoundCase cases[] = {
    {2, 567.0, 570.0},   {3, 123.45, 123.0},   {2, 5.67, 5.7},    {2, 0.567, 0.57},
    {2, 0.0567, 0.06},   {3, 0.001234, 0.0012}, {1, 0.0049, 0.0}, {3, 99.96, 100.0},
    {0, 2.5, 3.0},       {-1, -2.5, -3.0},     {-1, 2.5, 3.0},    {0, -0.4, 0.0},
    {3, 0.0, 0.0},       {2, -567.0, -570.0},  {4, 1.0, 1.0},     {1, 0.01, 0.01},
  };
  for (auto const& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, RoundToSignificantDigits(c.digits, c.x))
        << "RoundToSignificantDigits(" << c.digits << ", " << c.x << ")";
}

TEST(FunctionsLibraryTest, RoundToSignificantDigitsReturnsForAnyInput)
{
  EXPECT_TRUE(std::isnan(RoundToSignificantDigits(3, kNaN)));
  EXPECT_EQ(kInf, RoundToSignificantDigits(3, kInf));
  EXPECT_EQ(-kInf, RoundToSignificantDigits(3, -kInf));
  // Scaling 1e-310 to ten digits would need a power of ten beyond the range of double, so the
  // value must come back unchanged.
  EXPECT_EQ(1e-310, RoundToSignificantDigits(10, 1e-310));
  EXPECT_EQ(1.5e300, RoundToSignificantDigits(INT_MAX, 1.5e300));
  EXPECT_EQ(1e300, RoundToSignificantDigits(2, 1e300));
  // For INT_MIN digits just a finite result is required, not a particular one.
  EXPECT_TRUE(std::isfinite(RoundToSignificantDigits(INT_MIN, 1e300)));
}

} // namespace
