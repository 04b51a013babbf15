#include "Corvel/Math/FunctionsLibrary.h"

#include <cmath>

namespace Corvel {
namespace Math {

namespace {

constexpr double kLn2 = 0.6931471805599453;
constexpr double kInvLn2 = 1.4426950408889634;
constexpr double kLn11 = 2.3978952727983707;
constexpr double kInvLn11 = 0.4170323914242463;
constexpr double kLn101 = 4.61512051684126;
constexpr double kInvLn101 = 0.21667906533553166;
constexpr double kLn1001 = 6.90875477931522;
constexpr double kInvLn1001 = 0.1447438839476537;

// Beyond this magnitude every double is a whole number.
constexpr double kAllIntegers = 4503599627370496.0; // 2^52

// Truncation toward zero, the same value a conversion through a 32-bit integer gives wherever that
// conversion is defined, and defined everywhere else too. Zero comes out as +0, as from an integer.
inline double TruncateToInteger(double x)
{
  return std::trunc(x) + 0.0;
}

} // namespace

namespace FunctionsLibrary {

double Identity(double x) { return x; }
double Negate(double x) { return -x; }
double Square(double x) { return x * x; }
double SquareRoot(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double NormExp(double x) { return std::exp(x * kLn2) - 1.0; }
double NormLog(double x) { return std::log(x + 1.0) * kInvLn2; }
double NormExp1(double x) { return (std::exp(x * kLn11) - 1.0) * 0.1; }
double NormLog1(double x) { return std::log(10.0 * x + 1.0) * kInvLn11; }
double NormExp2(double x) { return (std::exp(x * kLn101) - 1.0) * 0.01; }
double NormLog2(double x) { return std::log(100.0 * x + 1.0) * kInvLn101; }
double NormExp3(double x) { return (std::exp(x * kLn1001) - 1.0) * 0.001; }
double NormLog3(double x) { return std::log(1000.0 * x + 1.0) * kInvLn1001; }
double TodB(double x) { return 20.0 * std::log10(x); }
double FromdB(double x) { return std::pow(10.0, x * 0.05); }
double Not(double x) { return x == 0.0 ? 1.0 : 0.0; }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double Cosh(double x) { return std::cosh(x); }
double Sinh(double x) { return std::sinh(x); }
double Tanh(double x) { return std::tanh(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }

// Halves away from zero: x + 0.5 (or x - 0.5) truncated toward zero. Whole numbers too large for the
// addition to be exact, infinities and not-a-number come back unchanged.
double Round(double x)
{
  if (!(std::fabs(x) < kAllIntegers))
    return x;
  return TruncateToInteger(x > 0.0 ? x + 0.5 : x - 0.5);
}

double Abs(double x) { return std::fabs(x); }

double Average(double x, double y) { return (x + y) * 0.5; }
double Max(double x, double y) { return x > y ? x : y; }
double Min(double x, double y) { return x < y ? x : y; }
double Sum(double x, double y) { return x + y; }
double Difference(double x, double y) { return x - y; }
double Product(double x, double y) { return x * y; }
double Power(double x, double y) { return std::pow(x, y); }
double Division(double x, double y) { return x / y; }
double Module(double x, double y) { return std::sqrt(x * x + y * y); }
double Distance(double x, double y) { return std::fabs(x - y); }
double Equality(double x, double y) { return x == y ? 1.0 : 0.0; }
double NotEqual(double x, double y) { return x != y ? 1.0 : 0.0; }
double LowerThan(double x, double y) { return x < y ? 1.0 : 0.0; }
double LowerThanEqual(double x, double y) { return x <= y ? 1.0 : 0.0; }
double GreaterThan(double x, double y) { return x > y ? 1.0 : 0.0; }
double GreaterThanEqual(double x, double y) { return x >= y ? 1.0 : 0.0; }
double And(double x, double y) { return (x != 0.0 && y != 0.0) ? 1.0 : 0.0; }
double Or(double x, double y) { return (x != 0.0 || y != 0.0) ? 1.0 : 0.0; }

// The remainder of the integer parts, taking the sign of the dividend. fmod of two whole numbers is exact,
// so this is the 32-bit integer remainder wherever that one is defined; it stays defined where the integer
// operation is not (quotient overflow, arguments beyond 32 bits). A formula such as "x % 0" must never stop
// the program: a divisor whose integer part is 0 and non-finite arguments give 0.
double Modulo(double x, double y)
{
  const double dividend = TruncateToInteger(x);
  const double divisor = TruncateToInteger(y);
  if (!std::isfinite(dividend) || !std::isfinite(divisor) || divisor == 0.0)
    return 0.0;
  return std::fmod(dividend, divisor) + 0.0;
}

double X(double x, double) { return x; }
double Y(double, double y) { return y; }

} // namespace FunctionsLibrary

double NormalizeValue(double x, double min, double max)
{
  const double range = max - min;
  if (range == 0.0)
    return x - min;
  return (x - min) / range;
}

double DenormalizeValue(double t, double min, double max)
{
  return t * (max - min) + min;
}

double RoundToSignificantDigits(int digits, double x)
{
  if (!std::isfinite(x))
    return x;
  if (x < 0.0)
    return -RoundToSignificantDigits(digits, -x);
  if (x == 0.0)
    return 0.0;
  if (digits < 1)
    return std::floor(x + 0.5);
  // The exponent is truncated toward zero, not floored (log10 of a finite double stays within +-324).
  const int exponent = static_cast<int>(std::log10(x) + 1.0);
  const double scale = std::pow(10.0, static_cast<double>(digits) - exponent);
  const double scaled = x * scale;
  // More digits than a double holds at this magnitude: there is nothing to round away.
  if (!std::isfinite(scale) || scale == 0.0 || !std::isfinite(scaled))
    return x;
  return std::floor(scaled + 0.5) / scale;
}

} // namespace Math
} // namespace Corvel
