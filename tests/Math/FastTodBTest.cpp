#include "Corvel/Math/FastTodB.h"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Corvel::Math::FastTodBHigh;
using Corvel::Math::FastTodBLow;

struct dBCase
{
  char const* name;
  double (*function)(double);
  double gain;
  double expected;
};

TEST(FastTodBTest, EdgesAndClamping)
{
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const dBCase cases[] = {
    {"low at 1", &FastTodBLow, 1.0, 0.0},
    {"low at 0.001", &FastTodBLow, 0.001, -60.0},
    {"low at 0", &FastTodBLow, 0.0, -60.0},
    {"low at -1", &FastTodBLow, -1.0, -60.0},
    {"low at 2", &FastTodBLow, 2.0, 0.0},
    {"low at NaN", &FastTodBLow, kNaN, -60.0},
    {"low at infinity", &FastTodBLow, std::numeric_limits<double>::infinity(), 0.0},
    {"high at sqrt 10", &FastTodBHigh, std::sqrt(10.0), 10.0},
    {"high at 100", &FastTodBHigh, 100.0, 10.0},
    {"high at 1", &FastTodBHigh, 1.0, 0.0},
    {"high at 0.5", &FastTodBHigh, 0.5, 0.0},
    {"high at NaN", &FastTodBHigh, kNaN, 0.0},
  };
  for (auto const& c : cases)
    EXPECT_NEAR(c.expected, c.function(c.gain), 1e-12) << c.name;
}

// Returns the largest amount by which the conversion lies below 20 log10 over gains [from, to], and fails
// when it ever lies above it.
double WorstError(double (*function)(double), double from, double to, int steps)
{
  double worst = 0.0;
  for (int i = 0; i <= steps; ++i)
  {
    const double gain = from + (to - from) * i / steps;
    const double error = 20.0 * std::log10(gain) - function(gain);
    EXPECT_GE(error, -1e-12) << "above the exact value at gain " << gain;
    if (error > worst)
      worst = error;
  }
  return worst;
}

TEST(FastTodBTest, ErrorOverASweep)
{
  const double lowEnd = WorstError(&FastTodBLow, 0.001, 1.0, 200000);
  EXPECT_LE(lowEnd, 0.172);
  EXPECT_GT(lowEnd, 0.1); // the chord error near -60 dB is real
  EXPECT_LT(WorstError(&FastTodBLow, 0.2, 1.0, 100000), 1e-5);
  EXPECT_LT(WorstError(&FastTodBHigh, 1.0, std::sqrt(10.0), 100000), 1e-5);
  EXPECT_LT(20.0 * std::log10(0.5) - FastTodBLow(0.5), 1e-5);
  EXPECT_NEAR(-6.0206, FastTodBLow(0.5), 1e-4);
}

// Around 0 dB, where a meter switches from one table to the other: the low table stops at 0 dB, the high one
// starts there, and each agrees with the exact decibels on its own side.
TEST(FastTodBTest, TablesMeetAtZerodB)
{
  struct Case
  {
    dBCase conversion;
    double tolerance;
  };
  const Case cases[] = {
    {{"low just below 1", &FastTodBLow, 0.9999999, -8.685890e-7}, 1e-9},
    {{"low just above 1", &FastTodBLow, 1.0000001, 0.0}, 1e-12},
    {{"high just below 1", &FastTodBHigh, 0.9999999, 0.0}, 1e-12},
    {{"high just above 1", &FastTodBHigh, 1.0000001, 8.685889e-7}, 1e-9},
    {{"high at 1.5", &FastTodBHigh, 1.5, 3.521825}, 1e-5},
    {{"high at 2", &FastTodBHigh, 2.0, 6.020600}, 1e-5},
    {{"low at 0.1", &FastTodBLow, 0.1, -20.0}, 1e-3},
  };
  for (auto const& c : cases)
    EXPECT_NEAR(c.conversion.expected, c.conversion.function(c.conversion.gain), c.tolerance) << c.conversion.name;
}

TEST(FastTodBTest, ConcurrentCallsAgree)
{
  double results[2][2] = {};
  auto convert = [](double* out) {
    out[0] = FastTodBLow(0.25);
    out[1] = FastTodBHigh(2.0);
  };
  std::thread first(convert, results[0]);
  std::thread second(convert, results[1]);
  first.join();
  second.join();
  for (auto const& r : results)
  {
    EXPECT_NEAR(20.0 * std::log10(0.25), r[0], 1e-4);
    EXPECT_NEAR(20.0 * std::log10(2.0), r[1], 1e-5);
  }
}

} // namespace
