#pragma once

// Integer displacement in pixel units, used to move points and rectangles.

#include <cstdint>

namespace Corvel {
namespace Core {

class C2DVector {
public:
  C2DVector() = default;
  C2DVector(int32_t dx, int32_t dy) : mDx(dx), mDy(dy) {}

  bool operator!=(C2DVector const& other) const { return mDx != other.mDx || mDy != other.mDy; }

  // Coordinates wrap around instead of overflowing.
  void Negate() {
    mDx = static_cast<int32_t>(0u - static_cast<uint32_t>(mDx));
    mDy = static_cast<int32_t>(0u - static_cast<uint32_t>(mDy));
  }

  int32_t mDx = 0;
  int32_t mDy = 0;
};

} // namespace Core
} // namespace Corvel
