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
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Block forms of the followers: the same as Process per sample, up to rounding in the release.
//
// With an instant attack and no hold a follower maps its value v to max(a, r v + (1 - r) a) per level a. A run
// of such maps composes into max(c, r^length v + w), with c and w from the run's levels alone, so the runs of
// a block are built side by side and only their composition is a dependency chain (ReleaseEnd), instead of a
// compare, three operations and a flush per sample. Those values differ from the per-sample form by rounding
// only (about 1e-15 relative; the tests hold them to 1e-9). The largest value of such a follower over a block
// is the larger of its first value and the largest later level, and a hold that cannot run out within the
// block takes that maximum: both exact. A block where a value could fall under the flush level or a level is
// not a finite number runs per sample, as does a holding follower's release that meets a rise (the rise starts
// the hold).
namespace FollowerBlocks {

// The longest block the callers hand over at once (their scratch buffers hold this many values).
constexpr int kChunk = 256;
constexpr double kLargest = 1.7976931348623157e308;
constexpr double kFlush = 0x1p-1021;

inline double Max(double a, double b) noexcept
{
  return a > b ? a : b;
}

// Whether a follower at value (attack 0, no hold) keeps every value of the next count samples at or above the
// flush level (it falls by the factor release per sample at most), or stays at an exact 0 over 0 levels.
inline bool StaysAboveFlush(double value, double release, int count, double largestLevel) noexcept
{
  // release^count >= 1 - count (1 - release) (Bernoulli); the power itself only when that bound says nothing.
  const double bound = 1.0 - count * (1.0 - release);
  return (bound > 0.0 && value * bound >= 2.0 * kFlush) || value * std::pow(release, count) >= kFlush ||
         (value == 0.0 && largestLevel == 0.0);
}

// The runs' maps of ReleaseEnd and ReleaseValues: kLanes runs of length levels each (length >= 1), c the
// follower started at 0 over the run, w the run's levels' releases.
constexpr int kLanes = 8;

inline void LaneMaps(double const* levels, int length, double release, double* c, double* w) noexcept
{
  const double r1 = release;
  const double q = 1.0 - r1;
#if defined(__SSE2__)
  // Two lanes per register, the same operations as the loop below.
  constexpr int kPairs = kLanes / 2;
  const __m128d qq = _mm_set1_pd(q);
  const __m128d rr = _mm_set1_pd(r1);
  __m128d cc[kPairs];
  __m128d ww[kPairs];
  for (int m = 0; m < kPairs; ++m)
  {
    cc[m] = _mm_loadh_pd(_mm_load_sd(levels + 2 * m * length), levels + (2 * m + 1) * length);
    ww[m] = _mm_mul_pd(qq, cc[m]);
  }
  for (int k = 1; k < length; ++k)
    for (int m = 0; m < kPairs; ++m)
    {
      const __m128d a = _mm_loadh_pd(_mm_load_sd(levels + 2 * m * length + k), levels + (2 * m + 1) * length + k);
      const __m128d qa = _mm_mul_pd(qq, a);
      cc[m] = _mm_max_pd(a, _mm_add_pd(qa, _mm_mul_pd(rr, cc[m])));
      ww[m] = _mm_add_pd(qa, _mm_mul_pd(rr, ww[m]));
    }
  for (int m = 0; m < kPairs; ++m)
  {
    _mm_storeu_pd(c + 2 * m, cc[m]);
    _mm_storeu_pd(w + 2 * m, ww[m]);
  }
#else
  for (int j = 0; j < kLanes; ++j)
  {
    c[j] = levels[j * length];
    w[j] = q * c[j];
  }
  for (int k = 1; k < length; ++k)
    for (int j = 0; j < kLanes; ++j)
    {
      const double a = levels[j * length + k];
      const double qa = q * a;
      c[j] = Max(a, qa + r1 * c[j]);
      w[j] = qa + r1 * w[j];
    }
#endif
}

// release^length.
inline double RunFactor(double release, int length) noexcept
{
  double factor = 1.0;
  for (int k = 0; k < length; ++k)
    factor *= release;
  return factor;
}

// The value of a follower at value (attack 0, no hold, StaysAboveFlush) after count finite levels. The
// levels are cut into kLanes runs whose maps are built side by side, then applied in order:
// max(c, r^length v + w).
inline double ReleaseEnd(double const* levels, int count, double release, double value) noexcept
{
  const double r1 = release;
  const double q = 1.0 - r1;
  const int length = count / kLanes;
  double v = value;
  int n = 0;
  if (length >= 2)
  {
    double c[kLanes];
    double w[kLanes];
    LaneMaps(levels, length, release, c, w);
    const double factor = RunFactor(r1, length);
    for (int j = 0; j < kLanes; ++j)
      v = Max(c[j], w[j] + factor * v);
    n = kLanes * length;
  }
  for (; n < count; ++n)
  {
    const double a = levels[n];
    v = Max(a, q * a + r1 * v);
  }
  return v;
}

// ReleaseEnd with the value after each level into values: the runs' start values from their maps, then the
// runs side by side again from those.
inline void ReleaseValues(double const* levels, int count, double release, double value, double* values) noexcept
{
  const double r1 = release;
  const double q = 1.0 - r1;
  const int length = count / kLanes;
  double v = value;
  int n = 0;
  if (length >= 2)
  {
    double c[kLanes];
    double w[kLanes];
    LaneMaps(levels, length, release, c, w);
    const double factor = RunFactor(r1, length);
    double starts[kLanes];
    for (int j = 0; j < kLanes; ++j)
    {
      starts[j] = v;
      v = Max(c[j], w[j] + factor * v);
    }
#if defined(__SSE2__)
    const __m128d qq = _mm_set1_pd(q);
    const __m128d rr = _mm_set1_pd(r1);
    for (int m = 0; m < kLanes / 2; ++m)
    {
      double const* first = levels + 2 * m * length;
      double const* second = first + length;
      double* firstValues = values + 2 * m * length;
      double* secondValues = firstValues + length;
      __m128d vv = _mm_loadu_pd(starts + 2 * m);
      for (int k = 0; k < length; ++k)
      {
        const __m128d a = _mm_loadh_pd(_mm_load_sd(first + k), second + k);
        vv = _mm_max_pd(a, _mm_add_pd(_mm_mul_pd(qq, a), _mm_mul_pd(rr, vv)));
        _mm_storel_pd(firstValues + k, vv);
        _mm_storeh_pd(secondValues + k, vv);
      }
    }
#else
    for (int j = 0; j < kLanes; ++j)
    {
      double lane = starts[j];
      for (int k = 0; k < length; ++k)
      {
        const double a = levels[j * length + k];
        lane = Max(a, q * a + r1 * lane);
        values[j * length + k] = lane;
      }
    }
#endif
    n = kLanes * length;
  }
  for (; n < count; ++n)
  {
    const double a = levels[n];
    v = Max(a, q * a + r1 * v);
    values[n] = v;
  }
}

// The value of a follower at value (attack 0) after each of count levels into values; false when the block
// needs the per-sample form: a value under the flush level or a level that is not finite, and without
// allowRises a level above the value.
inline bool Release(double const* levels, int count, double release, double value, bool allowRises,
                    double* values) noexcept
{
  const double r1 = release;
  const double q = 1.0 - r1;
  const double r2 = r1 * r1;
  const double r3 = r2 * r1;
  const double r4 = r2 * r2;
  double v = value;
  bool ok = true;
  bool rose = false;
  int n = 0;
  for (; n + 4 <= count; n += 4)
  {
    const double a0 = levels[n];
    const double a1 = levels[n + 1];
    const double a2 = levels[n + 2];
    const double a3 = levels[n + 3];
    const double w0 = q * a0;
    const double w1 = q * a1 + r1 * w0;
    const double w2 = q * a2 + r1 * w1;
    const double w3 = q * a3 + r1 * w2;
    const double c0 = a0;
    const double c1 = Max(a1, q * a1 + r1 * c0);
    const double c2 = Max(a2, q * a2 + r1 * c1);
    const double c3 = Max(a3, q * a3 + r1 * c2);
    const double v0 = Max(c0, w0 + r1 * v);
    const double v1 = Max(c1, w1 + r2 * v);
    const double v2 = Max(c2, w2 + r3 * v);
    const double v3 = Max(c3, w3 + r4 * v);
    rose |= (a0 > v) | (a1 > v0) | (a2 > v1) | (a3 > v2);
    ok &= (a0 <= kLargest) & (a1 <= kLargest) & (a2 <= kLargest) & (a3 <= kLargest);
    // Under the flush level only an exact 0 (0 levels after a 0 value) is the per-sample result.
    ok &= ((v0 >= kFlush) | (v0 == 0.0)) & ((v1 >= kFlush) | (v1 == 0.0)) & ((v2 >= kFlush) | (v2 == 0.0)) &
          ((v3 >= kFlush) | (v3 == 0.0));
    values[n] = v0;
    values[n + 1] = v1;
    values[n + 2] = v2;
    values[n + 3] = v3;
    v = v3;
  }
  for (; n < count; ++n)
  {
    const double a = levels[n];
    rose |= a > v;
    ok &= a <= kLargest;
    v = Max(a, q * a + r1 * v);
    ok &= (v >= kFlush) | (v == 0.0);
    values[n] = v;
  }
  return ok && (allowRises || !rose);
}

// Whether a follower runs without a hold now and after any rise.
inline bool WithoutHold(CPeakFollower const& follower) noexcept
{
  return follower.mAttack == 0.0 && follower.mHoldLength <= 0 && follower.mHoldCounter == 0;
}

// Process over count levels (count at most kChunk) where only the end state counts; scratch takes count
// values.
inline void FollowToEnd(double const* levels, int count, CPeakFollower& follower, double* scratch) noexcept
{
  if (count <= 0)
    return;
  if (follower.mAttack == 0.0 && follower.mHoldCounter < follower.mHoldLength &&
      count <= follower.mHoldLength - follower.mHoldCounter)
  {
    // Held throughout: every rise takes the level and restarts the hold, every other sample counts it.
    double maximum = follower.mValue;
    bool finite = true;
    for (int n = 0; n < count; ++n)
    {
      const double a = levels[n];
      finite &= (a >= 0.0) & (a <= kLargest);
      maximum = Max(a, maximum);
    }
    if (finite)
    {
      if (maximum > follower.mValue)
      {
        int last = 0;
        while (levels[last] != maximum)
          ++last;
        follower.mValue = FlushLevel(maximum);
        follower.mHoldCounter = count - 1 - last;
      }
      else
        follower.mHoldCounter += count;
      return;
    }
  }
  // A rise restarts the hold: only a follower without one may meet rises in the block form.
  const bool withoutHold = WithoutHold(follower);
  if (follower.mAttack == 0.0 && (withoutHold || follower.mHoldCounter >= follower.mHoldLength) &&
      Release(levels, count, follower.mRelease, follower.mValue, withoutHold, scratch))
  {
    follower.mValue = scratch[count - 1];
    return;
  }
  for (int n = 0; n < count; ++n)
    follower.Process(levels[n]);
}

// The largest of count levels (at least 0), or NaN when one of them is not a finite number.
inline double Summary(double const* levels, int count) noexcept
{
  double lanes[4] = {0.0, 0.0, 0.0, 0.0};
  double zeros[4] = {0.0, 0.0, 0.0, 0.0};
  int n = 0;
  for (; n + 4 <= count; n += 4)
    for (int j = 0; j < 4; ++j)
    {
      lanes[j] = Max(levels[n + j], lanes[j]);
      // A level that is not finite makes its product with 0 a NaN.
      zeros[j] += levels[n + j] * 0.0;
    }
  double largest = Max(Max(lanes[0], lanes[1]), Max(lanes[2], lanes[3]));
  double zero = (zeros[0] + zeros[1]) + (zeros[2] + zeros[3]);
  for (; n < count; ++n)
  {
    largest = Max(levels[n], largest);
    zero += levels[n] * 0.0;
  }
  return zero == 0.0 ? largest : zero;
}

// y = FlushTiny(x[n] * gains[n]) (gains null: 1) for count samples: y as a flushed float into out (stride
// outStride), |y| into levels; returns their largest (NaN when one is a NaN; Meter takes either form). The same results as the scalar expression; two
// samples per step where SSE2 is there and the output is contiguous.
inline double GainToLevels(double const* x, float const* gains, float* out, int outStride, double* levels,
                           int count) noexcept
{
  int n = 0;
  double largest = 0.0;
  bool finite = true;
#if defined(__SSE2__)
  const __m128d tiny = _mm_set1_pd(0x1p-1021);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  const __m128 tinyFloat = _mm_set1_ps(0x1p-126f);
  const __m128 magnitudeFloat = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  // Two maxima (short dependency chains) and a mask of the levels that are not numbers.
  __m128d largestPairs[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
  __m128d notNumbers = _mm_setzero_pd();
  auto pair = [&](int at, int lane) {
    __m128d y = _mm_loadu_pd(x + at);
    if (gains != nullptr)
      y = _mm_mul_pd(y, _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<__m64 const*>(gains + at))));
    // Not below the flush level (a NaN stays).
    const __m128d kept = _mm_and_pd(y, _mm_cmpnlt_pd(_mm_and_pd(y, magnitude), tiny));
    const __m128d level = _mm_and_pd(kept, magnitude);
    _mm_storeu_pd(levels + at, level);
    largestPairs[lane] = _mm_max_pd(level, largestPairs[lane]);
    notNumbers = _mm_or_pd(notNumbers, _mm_cmpunord_pd(level, level));
    const __m128 single = _mm_cvtpd_ps(kept);
    const __m128 keptFloat = _mm_and_ps(single, _mm_cmpnlt_ps(_mm_and_ps(single, magnitudeFloat), tinyFloat));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + at), keptFloat);
  };
  if (outStride == 1)
  {
    for (; n + 4 <= count; n += 4)
    {
      pair(n, 0);
      pair(n + 2, 1);
    }
    for (; n + 2 <= count; n += 2)
      pair(n, 0);
  }
  double lanes[2];
  _mm_storeu_pd(lanes, _mm_max_pd(largestPairs[0], largestPairs[1]));
  largest = Max(lanes[0], lanes[1]);
  finite = _mm_movemask_pd(notNumbers) == 0;
#endif
  for (; n < count; ++n)
  {
    const double y = FlushTiny(gains != nullptr ? x[n] * static_cast<double>(gains[n]) : x[n]);
    out[static_cast<std::ptrdiff_t>(n) * outStride] = FlushTiny(static_cast<float>(y));
    levels[n] = std::fabs(y);
    largest = Max(levels[n], largest);
    finite &= levels[n] == levels[n];
  }
  // An infinite level shows in the maximum.
  return finite ? largest : std::numeric_limits<double>::quiet_NaN();
}

// A metered channel's followers over count levels |y| (count at most kChunk): the peak follower, Max Peak
// and the hold follower fed with the peak's values. largest is the largest level as Summary or GainToLevels
// give it (not a finite number when a level is not). values is scratch for count values; levels may be
// overwritten.
inline void Meter(double* levels, int count, double largest, CPeakFollower& peak, double& maxPeak,
                  CPeakFollower& hold, double* values) noexcept
{
  if (count <= 0)
    return;
  int n = 0;
  if (largest <= kLargest && WithoutHold(peak) && StaysAboveFlush(peak.mValue, peak.mRelease, count, largest))
  {
    // Each value is at most the larger of the one before and its level, and at least its level.
    peak.Process(levels[0]);
    const double first = peak.mValue;
    const double maximum = Max(first, largest);
    if (hold.mAttack == 0.0 && hold.mHoldCounter < hold.mHoldLength &&
        count <= hold.mHoldLength - hold.mHoldCounter)
    {
      maxPeak = Max(maximum, maxPeak);
      peak.mValue = ReleaseEnd(levels + 1, count - 1, peak.mRelease, first);
      // The hold rises last where the peak first reaches its maximum: the first value, or the first level
      // equal to it (the value before is below it, so the level is taken).
      if (maximum > hold.mValue)
      {
        int last = 0;
        if (first != maximum)
          for (last = 1; levels[last] != maximum; ++last)
          {
          }
        hold.mValue = FlushLevel(maximum);
        hold.mHoldCounter = count - 1 - last;
      }
      else
        hold.mHoldCounter += count;
      return;
    }
    // The hold needs every value.
    values[0] = first;
    ReleaseValues(levels + 1, count - 1, peak.mRelease, first, values + 1);
    maxPeak = Max(maximum, maxPeak);
    peak.mValue = values[count - 1];
    // A hold in its release stays above every value while its release over the block keeps it above the
    // largest (r^count >= 1 - count (1 - r)): no rise, so the release alone.
    const double holdBound = 1.0 - count * (1.0 - hold.mRelease);
    if (hold.mAttack == 0.0 && hold.mHoldCounter >= hold.mHoldLength && holdBound > 0.0 &&
        maximum <= hold.mValue * holdBound && StaysAboveFlush(hold.mValue, hold.mRelease, count, maximum))
    {
      hold.mValue = ReleaseEnd(values, count, hold.mRelease, hold.mValue);
      return;
    }
    FollowToEnd(values, count, hold, levels);
    return;
  }
  for (n = 0; n < count; ++n)
  {
    peak.Process(levels[n]);
    maxPeak = Max(peak.mValue, maxPeak);
    hold.Process(peak.mValue);
  }
}

} // namespace FollowerBlocks

} // namespace PluginsFilters
