#pragma once

// Integer rectangles in pixel units: an origin followed by an extent. A rectangle covers the columns
// x to x + width - 1 and the rows y to y + height - 1; the origin is its top-left corner once it is
// normalised. The operations are those the widget toolkit, layout and drawing code use: moving,
// normalising, intersecting and removing a covered band.

#include <cstdint>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"

namespace Corvel {
namespace Core {

// Laid out as a C2DPoint followed by a C2DSize.
class C2DRectangle {
public:
  C2DRectangle() = default;
  C2DRectangle(C2DPoint const& origin, C2DSize const& size)
      : mX(origin.mX), mY(origin.mY), mWidth(size.mWidth), mHeight(size.mHeight) {}
  // Inclusive corners: both corner pixels belong to the rectangle.
  C2DRectangle(C2DPoint const& firstCorner, C2DPoint const& secondCorner);
  C2DRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
      : mX(x), mY(y), mWidth(width), mHeight(height) {}

  C2DRectangle& operator+=(C2DVector const& vector) {
    // Coordinates wrap around instead of overflowing.
    mX = static_cast<int32_t>(static_cast<uint32_t>(mX) + static_cast<uint32_t>(vector.mDx));
    mY = static_cast<int32_t>(static_cast<uint32_t>(mY) + static_cast<uint32_t>(vector.mDy));
    return *this;
  }

  // Makes both extents non-negative; the origin moves to the top-left corner.
  void Normalize();

  // Returns the overlap of both rectangles; disjoint rectangles give an extent of 0 on the disjoint
  // axis, with the origin at the larger of the two origins.
  C2DRectangle Intersection(C2DRectangle const& other) const;

  // Removes the band that other covers when other spans this rectangle completely in one direction;
  // otherwise leaves it unchanged. Negative extents become 0.
  void Subtract(C2DRectangle const& other);

  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

} // namespace Core
} // namespace Corvel
