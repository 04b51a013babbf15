#pragma once
// Bounds of the work the graph drawers do per frame, whatever a skin or a model asks for, and the pixel
// rounding they share. Counts are computed in double and limited before any conversion to an integer.

#include <cmath>
#include <cstdint>

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace Private {

// Samples along one axis of a curve, XY or surface drawing.
constexpr int32_t kMaxSamplesPerAxis = 65536;

// Integer part of v + 0.5, truncated toward zero; values beyond +-2^30 (and NaN, as 0) are limited first so
// the conversion is defined. Drawing coordinates never get near the limit.
inline int32_t RoundToPixel(double v)
{
  double const limit = 1073741824.0;
  double const shifted = v + 0.5;
  if (!(shifted == shifted))
    return 0;
  if (shifted > limit)
    return static_cast<int32_t>(limit);
  if (shifted < -limit)
    return -static_cast<int32_t>(limit);
  return static_cast<int32_t>(shifted);
}

// count limited to 0..maximum, NaN giving 0.
inline double LimitCount(double count, double maximum)
{
  if (!(count > 0.0))
    return 0.0;
  return count > maximum ? maximum : count;
}

// Starts of walks from origin by steps of step (> 0): origin itself when it lies within one range length
// (-1..2) of the range 0..1, else origin moved by whole steps to there, so that a walk across the range
// takes at most about 3 / step steps whatever the origin. Lines and labels skipped that way all lie outside.
inline double StartOfUpwardWalk(double origin, double step)
{
  if (origin < -1.0)
    return origin + std::floor((-1.0 - origin) / step) * step;
  return origin;
}

inline double StartOfDownwardWalk(double origin, double step)
{
  if (origin > 2.0)
    return origin - std::floor((origin - 2.0) / step) * step;
  return origin;
}

} // namespace Private
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
