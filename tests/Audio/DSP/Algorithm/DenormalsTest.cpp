// Explicit flushing of tiny values: by exponent field, whatever the processor's mode.

#include "Corvel/Audio/DSP/Algorithm/Denormals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

using Corvel::Audio::DSP::Algorithm::FlushDenormal;

namespace {

// Copies the bit pattern unchanged, so a case can set the exponent and fraction fields exactly.
double DoubleFromBits(uint64_t bits)
{
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

float FloatFromBits(uint32_t bits)
{
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

} // namespace

// For doubles the limit lies one exponent field above the denormals: 0x001FFFFFFFFFFFFF, the
// largest value with field 1, must become zero, while 0x0020000000000000, the next bit pattern,
// must come back unchanged.
TEST(DenormalsTest, DoublesWithExponentFieldZeroOrOneBecomeZero)
{
  struct SCase
  {
    char const* mName;
    double mValue;
    bool mFlushed;
  };
  const SCase cases[] = {
      {"zero", 0.0, true},
      {"negative zero", -0.0, true},
      {"smallest denormal", std::numeric_limits<double>::denorm_min(), true},
      {"largest denormal", DoubleFromBits(0x000FFFFFFFFFFFFFull), true},
      {"smallest normal (exponent field 1)", std::numeric_limits<double>::min(), true},
      {"negative, exponent field 1", -DoubleFromBits(0x001FFFFFFFFFFFFFull), true},
      {"exponent field 2", DoubleFromBits(0x0020000000000000ull), false},
      {"one", 1.0, false},
      {"minus a millionth", -1.0e-6, false},
      {"infinity", std::numeric_limits<double>::infinity(), false},
  };
  for (SCase const& c : cases)
  {
    const double result = FlushDenormal(c.mValue);
    if (c.mFlushed)
    {
      EXPECT_EQ(0.0, result) << c.mName;
      // Negative zero compares equal to 0.0, so the sign bit is checked separately: -0.0 and tiny
      // negative values must both give positive zero.
      EXPECT_FALSE(std::signbit(result)) << c.mName;
    }
    else
    {
      EXPECT_EQ(c.mValue, result) << c.mName;
    }
  }
  // A NaN is unequal to itself, so it cannot sit in the table, whose kept values are compared with
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan(FlushDenormal(std::numeric_limits<double>::quiet_NaN())));
}

// The limit is lower than for doubles: the smallest normal float, with exponent field 1, must
// survive. The sign of a flushed zero is not checked here.
TEST(DenormalsTest, FloatsWithExponentFieldZeroBecomeZero)
{
  struct SCase
  {
    char const* mName;
    float mValue;
    bool mFlushed;
  };
  const SCase cases[] = {
      {"zero", 0.0f, true},
      {"smallest denormal", std::numeric_limits<float>::denorm_min(), true},
      {"negative denormal", -FloatFromBits(0x007FFFFFu), true},
      {"smallest normal", std::numeric_limits<float>::min(), false},
      {"one", 1.0f, false},
      {"minus one thousandth", -0.001f, false},
  };
  for (SCase const& c : cases)
    EXPECT_EQ(c.mFlushed ? 0.0f : c.mValue, FlushDenormal(c.mValue)) << c.mName;
}
