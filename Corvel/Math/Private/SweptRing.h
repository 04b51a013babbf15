#pragma once
// The ring arithmetic shared by the swept curves (CSweptValues, CSweptCurvesFunction): the capacity rule,
// the search of the two samples around a time offset, and the check of a ring read from stored data.
//
// Samples are addressed by unmasked indexes j (slot j & mask); the valid samples are oldest ..
// currentIndex with oldest = currentIndex - pointsCount + 1, their stamps strictly increasing.

#include <cmath>

#include "Corvel/Serialization/CItemName.h"

namespace Corvel {
namespace Math {
namespace Detail {

// The largest ring: what a saved history can hold and load back.
constexpr int kMaxSweptCapacity = Serialization::kMaxStoredCount;

// n when n >= 2 is a power of two, else 1 shifted left by the number of binary digits of n (0 gives 1,
// 1 gives 2, 3 gives 4, 5 gives 8); a negative n counts as 0, and no capacity exceeds kMaxSweptCapacity.
inline int SweptCapacity(int n)
{
  if (n < 0)
    n = 0;
  if (n >= kMaxSweptCapacity)
    return kMaxSweptCapacity;
  if (n >= 2 && (n & (n - 1)) == 0)
    return n;
  int digits = 0;
  while ((n >> digits) != 0)
    ++digits;
  return 1 << digits;
}

// Finds the sample pair (j, j + 1) whose stamps bracket the time offset t (t < 0, relative to the newest
// stamp) and the fraction of t between them. Requires pointsCount >= 2 and currentIndex within the ring.
// The search starts from a guess made from the average sample rate, kept within the valid samples
// whatever pointsPerSecond and t hold. False when t lies before the oldest sample (or is not a number).
inline bool FindSweptPair(double const* stamps, int mask, int currentIndex, int pointsCount, double pointsPerSecond,
                          double t, int& j, double& fraction)
{
  const double target = t + stamps[currentIndex & mask];
  const int oldest = currentIndex - pointsCount + 1;
  // currentIndex + trunc(pointsPerSecond * t + 0.5), within oldest .. currentIndex - 1.
  const double offset = pointsPerSecond * t + 0.5;
  j = currentIndex - 1;
  if (offset <= -1.0)
    j = offset > static_cast<double>(oldest - currentIndex) ? currentIndex + static_cast<int>(offset) : oldest;
  if (j > currentIndex - 1)
    j = currentIndex - 1;
  if (j < oldest)
    j = oldest;

  while (j < currentIndex - 1 && target > stamps[j & mask])
    ++j;
  while (j > currentIndex - pointsCount)
  {
    const double t0 = stamps[j & mask];
    if (target >= t0)
    {
      fraction = (target - t0) / (stamps[(j + 1) & mask] - t0);
      return true;
    }
    --j;
  }
  return false;
}

// Whether a ring read from stored data can be used: ring and stamps of one length L, a power of two of at
// least 2 with mask = L - 1; 0 <= pointsCount <= L; currentIndex a slot of the ring (or -1 without
// samples); the valid samples' stamps finite and strictly increasing.
inline bool IsSweptRingConsistent(int ringLength, int stampsLength, int mask, int currentIndex, int pointsCount,
                                  double const* stamps)
{
  const int length = ringLength;
  if (length != stampsLength || length < 2 || (length & (length - 1)) != 0 || mask != length - 1)
    return false;
  if (pointsCount < 0 || pointsCount > length)
    return false;
  if (currentIndex < (pointsCount == 0 ? -1 : 0) || currentIndex > mask)
    return false;
  for (int k = 0; k < pointsCount; ++k)
  {
    const double newer = stamps[(currentIndex - k) & mask];
    if (!std::isfinite(newer))
      return false;
    if (k + 1 < pointsCount && !(stamps[(currentIndex - k - 1) & mask] < newer))
      return false;
  }
  return true;
}

} // namespace Detail
} // namespace Math
} // namespace Corvel
