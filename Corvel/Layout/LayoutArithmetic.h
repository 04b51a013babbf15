#pragma once
// Float-to-pixel conversions of the layout passes, saturated so that no option value, however large, gives
// an undefined conversion or a wrapped extent.

#include <cmath>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"

namespace Corvel {
namespace Layout {

// The largest extent, in pixels, a relative size or a flex share is converted to.
constexpr float kMaxLayoutExtent = 16777216.0f; // 2^24

// The bound of every size, margin, spacing, position and offset a cell takes from outside (a skin, a
// binding, a link, a script, a preset): larger values are bounded to it where they are read, and the
// layout adds them in 64 bits and saturates the sum to it, so no value reaches a signed overflow.
constexpr int kMaxLayoutValue = 16777216; // 2^24

// The largest width or height of an editor, a skin or a window a skin can ask for.
constexpr int kMaxWindowExtent = 8192;

inline int BoundedLayoutValue(long long value)
{
  if (value > kMaxLayoutValue)
    return kMaxLayoutValue;
  if (value < -kMaxLayoutValue)
    return -kMaxLayoutValue;
  return static_cast<int>(value);
}

inline Core::C2DSize BoundedLayoutSize(Core::C2DSize const& size)
{
  return Core::C2DSize(BoundedLayoutValue(size.mWidth), BoundedLayoutValue(size.mHeight));
}

inline Core::C2DPoint BoundedLayoutPoint(long long x, long long y)
{
  return Core::C2DPoint(BoundedLayoutValue(x), BoundedLayoutValue(y));
}

inline int SaturatedExtent(float value)
{
  if (std::isnan(value))
    return 0;
  if (value > kMaxLayoutExtent)
    return static_cast<int>(kMaxLayoutExtent);
  if (value < -kMaxLayoutExtent)
    return -static_cast<int>(kMaxLayoutExtent);
  return static_cast<int>(value);
}

// Truncated toward zero.
inline int TruncateToExtent(float value)
{
  return SaturatedExtent(value);
}

inline int RoundHalfAway(float value)
{
  return SaturatedExtent(std::round(value));
}

// Shift of a block of children by the internal alignment (0 start, 1 centre, 2 end) when the cell is larger
// or smaller than its content by extra.
inline int InternalShift(int align, int extra)
{
  if (align == 2)
    return extra;
  if (align == 1)
    return extra / 2;
  return 0;
}

} // namespace Layout
} // namespace Corvel
