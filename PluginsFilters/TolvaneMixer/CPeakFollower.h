#pragma once
// CPeakFollower: the envelope of a meter. It rises at once (attack 0) or smoothed to every higher input,
// holds its value for a number of samples, then falls geometrically towards the input by the release factor
// per sample. The mixer channels run two per metered channel: the peak meter fed with the gained sample and
// the peak-hold meter fed with the peak meter's value.
//
//   a = |input|
//   a >  value:                value = a + (value - a) * attack, hold counter = 0
//   hold counter < hold length: hold counter + 1, value held
//   otherwise:                 value = a + (value - a) * release
//   value below 2^-1021 or NaN: value = 0 (after every step; the value stays finite)
//
// A plain record: no allocation, no call, no lock.

#include <cmath>

namespace PluginsFilters {

// The meters' flush: a double whose exponent field is 0 or 1 (magnitude below 2^-1021) becomes +0.0. Same
// result as Algorithm::FlushDenormal, written as a compare so it stays in floating-point registers on the
// per-sample path.
inline double FlushTiny(double value) noexcept
{
  return std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

// A follower's value (never negative) below 2^-1021, or not a number, becomes +0.0: one compare, like
// FlushTiny, and a NaN input cannot freeze the follower. (An infinite input gives a NaN value, since
// inf + (value - inf) * c is not a number, so no infinite value survives either.)
inline double FlushLevel(double value) noexcept
{
  return value >= 0x1p-1021 ? value : 0.0;
}

// A float whose exponent field is 0 (zero or denormal) becomes +0.0.
inline float FlushTiny(float value) noexcept
{
  return std::fabs(value) < 0x1p-126f ? 0.0f : value;
}

struct CPeakFollower
{
  // Smoothing while falling (0: drops to the input at once).
  double mRelease = 0.0;
  // Smoothing while rising (0: jumps to the input).
  double mAttack = 0.0;
  // Samples the value is held before it falls.
  int mHoldLength = 0;
  // Samples over which the value falls by 20 dB; read by the owner for its tail length only.
  int mReleaseLength = 0;
  int mHoldCounter = 0;
  double mValue = 0.0;

  void Process(double input) noexcept
  {
    const double a = std::fabs(input);
    if (a > mValue)
    {
      mHoldCounter = 0;
      mValue = a + (mValue - a) * mAttack;
    }
    else if (mHoldCounter < mHoldLength)
      ++mHoldCounter;
    else
      mValue = a + (mValue - a) * mRelease;
    mValue = FlushLevel(mValue);
  }

  // Sets the ballistics for sampleRate: hold holdSeconds (rounded to the nearest sample; 0: none), fall by
  // 20 dB over releaseSeconds, rise at once.
  void Configure(double sampleRate, double holdSeconds, double releaseSeconds) noexcept
  {
    const double releaseSamples = releaseSeconds * sampleRate;
    mHoldLength = holdSeconds > 0.0 ? static_cast<int>(holdSeconds * sampleRate + 0.5) : 0;
    mReleaseLength = static_cast<int>(releaseSamples);
    mRelease = releaseSamples != 0.0 ? std::exp(-2.302585092994046 / releaseSamples) : 0.0;
    mAttack = 0.0;
  }

  // Clears the value and the hold counter; the ballistics stay.
  void Clear() noexcept
  {
    mValue = 0.0;
    mHoldCounter = 0;
  }

  // Samples after which the value has fallen by 70 dB (3.5 release lengths after the hold).
  int GetDecayLength() const noexcept
  {
    return (mReleaseLength != 0 ? static_cast<int>(mReleaseLength * 3.5) : 0) + mHoldLength;
  }
};

} // namespace PluginsFilters
