#pragma once

// Integer positions in pixel units for the widget toolkit, layout and drawing code. A point can be
// moved by a displacement vector and hit-tested against a rectangle, whose right and bottom edges lie
// outside it.

#include <cstdint>

#include "Corvel/Core/C2DVector.h"

namespace Corvel {
namespace Core {

class C2DRectangle;

class C2DPoint {
public:
  C2DPoint() = default;
  C2DPoint(int32_t x, int32_t y) : mX(x), mY(y) {}

  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  void SetX(int32_t x) { mX = x; }
  void SetY(int32_t y) { mY = y; }

  bool operator!=(C2DPoint const& other) const { return mX != other.mX || mY != other.mY; }

  C2DPoint& operator+=(C2DVector const& vector) {
    // Coordinates wrap around instead of overflowing.
    mX = static_cast<int32_t>(static_cast<uint32_t>(mX) + static_cast<uint32_t>(vector.mDx));
    mY = static_cast<int32_t>(static_cast<uint32_t>(mY) + static_cast<uint32_t>(vector.mDy));
    return *this;
  }

  // Returns whether the point lies on one of the rectangle's columns and one of its rows.
  bool IsInside(C2DRectangle const& rectangle) const;

  int32_t mX = 0;
  int32_t mY = 0;
};

} // namespace Core
} // namespace Corvel
