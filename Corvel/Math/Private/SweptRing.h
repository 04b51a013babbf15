#pragma once
// The ring arithmetic shared by the swept curves (CSweptValues, CSweptCurvesFunction): the capacity rule,
// appending a stamp, the search of the two samples around a time offset and the interpolation between
// them, the stored items of the ring, and the check of a ring read from stored data.
//
// Samples are addressed by unmasked indexes j (slot j & mask); the valid samples are oldest ..
// currentIndex with oldest = currentIndex - pointsCount + 1, their stamps strictly increasing.

#include <cmath>

#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TVectorSerializer.h"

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

// Whether a sample stamped time can be appended: the ring has a slot, and time is finite and later than
// the newest stamp.
inline bool CanAppendSwept(double const* stamps, int capacity, int mask, int currentIndex, double time)
{
  if (capacity == 0 || !std::isfinite(time))
    return false;
  return currentIndex == -1 || time > stamps[currentIndex & mask];
}

// Moves the ring on to the slot of a new sample stamped time (checked by CanAppendSwept): stores the stamp,
// counts the sample and updates the average sample rate. Returns the slot.
inline int AppendSweptStamp(double* stamps, int capacity, int mask, int& currentIndex, int& pointsCount,
                            double& pointsPerSecond, double time)
{
  currentIndex = (currentIndex + 1) & mask;
  pointsCount = pointsCount + 1 < capacity ? pointsCount + 1 : capacity;
  stamps[currentIndex] = time;
  if (pointsCount >= 2)
  {
    const double oldest = stamps[(currentIndex + 1 - pointsCount) & mask];
    pointsPerSecond = static_cast<float>(pointsCount - 1) / (time - oldest);
  }
  return currentIndex;
}

// The value at the time offset t: valueAt(slot) of the newest sample for t >= 0, else interpolated linearly
// between the two samples around t; defaultValue() without a sample, with one sample for t < 0, or when t
// lies before the oldest sample.
template <class Default, class ValueAt>
double EvaluateSwept(double const* stamps, int mask, int currentIndex, int pointsCount, double pointsPerSecond,
                     double t, Default defaultValue, ValueAt valueAt)
{
  if (pointsCount == 0)
    return defaultValue();
  if (t >= 0.0)
    return valueAt(currentIndex & mask);
  if (pointsCount == 1)
    return defaultValue();
  int j = 0;
  double fraction = 0.0;
  if (!FindSweptPair(stamps, mask, currentIndex, pointsCount, pointsPerSecond, t, j, fraction))
    return defaultValue();
  const double a = valueAt(j & mask);
  const double b = valueAt((j + 1) & mask);
  return a + (b - a) * fraction;
}

// Writes the ring's stored items after "values": "times", "currentIndex", "mask", "pointsCount",
// "duration", "pointsPerSecond". True only when every write succeeded.
template <class Times>
bool WriteSweptRing(Serialization::IWriteDataStream& stream, Times const& times, int currentIndex, int mask,
                    int pointsCount, double duration, double pointsPerSecond)
{
  bool result = stream.WriteObject("times", Serialization::TVectorSerializer<Times>(&times, "time"));
  result = stream.WriteInt("currentIndex", currentIndex) && result;
  result = stream.WriteInt("mask", mask) && result;
  result = stream.WriteInt("pointsCount", pointsCount) && result;
  result = stream.WriteDouble("duration", duration) && result;
  result = stream.WriteDouble("pointsPerSecond", pointsPerSecond) && result;
  return result;
}

// Reads the items WriteSweptRing writes; a missing one becomes empty or 0 on a complete stream and is kept
// on an incremental one. True when all were read.
template <class Times>
bool ReadSweptRing(Serialization::IReadDataStream const& stream, Times& times, int& currentIndex, int& mask,
                   int& pointsCount, double& duration, double& pointsPerSecond)
{
  const bool incremental = stream.IsIncremental();
  Serialization::TDynamicVectorDeSerializer<Times> timesReader(&times, "time");
  const bool timesRead = stream.ReadObject("times", timesReader);
  if (!timesRead && !incremental)
    times.SetSize(0, false);
  bool result = timesRead;

  auto readInt = [&](char const* name, int& field) {
    const bool read = stream.ReadInt(name, field);
    if (!read && !incremental)
      field = 0;
    return read;
  };
  auto readDouble = [&](char const* name, double& field) {
    const bool read = stream.ReadDouble(name, field);
    if (!read && !incremental)
      field = 0.0;
    return read;
  };
  result = readInt("currentIndex", currentIndex) && result;
  result = readInt("mask", mask) && result;
  result = readInt("pointsCount", pointsCount) && result;
  result = readDouble("duration", duration) && result;
  result = readDouble("pointsPerSecond", pointsPerSecond) && result;
  return result;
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
