#pragma once
// Helpers of the recording captures (curve and surface over time): the description of their time axis
// and the number of samples a history keeps.

#include <cmath>
#include <limits>

#include "Corvel/DataModel/Objects/CParamInfo.h"

namespace Corvel {
namespace DataModel {
namespace Private {

// Makes axis (a new description) the time axis: the real parameter "time", unit "s", from -durationSeconds
// to 0, default 0.
inline void MakeTimeAxisInfo(Objects::CParamInfo& axis, double durationSeconds)
{
  axis.SetType(Objects::kParamTypeReal);
  axis.SetName("time");
  axis.SetUnit("s");
  axis.SetMin(-durationSeconds);
  axis.SetMax(0.0);
  axis.SetDefault(0.0);
}

// trunc (trunc (durationSeconds * 1000) / periodMs) samples, within what an int holds.
inline int GetHistorySamples(double durationSeconds, double periodMs)
{
  const double samples = std::trunc(std::trunc(durationSeconds * 1000.0) / periodMs);
  if (!(samples > 0.0))
    return 0;
  return samples >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(samples);
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
