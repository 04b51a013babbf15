#include "Corvel/Core/C2DRectangle.h"

#include <algorithm>

namespace Corvel {
namespace Core {

namespace {
// The arithmetic runs in 64 bits and wraps back to 32 bits, so extreme coordinates never overflow.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
} // namespace

C2DRectangle::C2DRectangle(C2DPoint const& firstCorner, C2DPoint const& secondCorner)
    : mX(firstCorner.mX),
      mY(firstCorner.mY),
      mWidth(Wrap(int64_t(secondCorner.mX) + 1 - firstCorner.mX)),
      mHeight(Wrap(int64_t(secondCorner.mY) + 1 - firstCorner.mY)) {}

void C2DRectangle::Normalize() {
  if (mWidth < 0) {
    mX = Wrap(int64_t(mX) + mWidth);
    mWidth = Wrap(-int64_t(mWidth));
  }
  if (mHeight < 0) {
    mY = Wrap(int64_t(mY) + mHeight);
    mHeight = Wrap(-int64_t(mHeight));
  }
}

C2DRectangle C2DRectangle::Intersection(C2DRectangle const& other) const {
  int32_t const left = std::max(mX, other.mX);
  int32_t const top = std::max(mY, other.mY);
  int64_t const right = std::min(int64_t(mX) + mWidth, int64_t(other.mX) + other.mWidth);
  int64_t const bottom = std::min(int64_t(mY) + mHeight, int64_t(other.mY) + other.mHeight);
  // Each extent lies between 0 and the larger of the two extents, so it fits in 32 bits.
  return C2DRectangle(left, top, int32_t(std::max<int64_t>(0, right - left)),
                      int32_t(std::max<int64_t>(0, bottom - top)));
}

void C2DRectangle::Subtract(C2DRectangle const& other) {
  int64_t const right = int64_t(mX) + mWidth;
  int64_t const bottom = int64_t(mY) + mHeight;
  int64_t const otherRight = int64_t(other.mX) + other.mWidth;
  int64_t const otherBottom = int64_t(other.mY) + other.mHeight;

  if (other.mX <= mX && otherRight >= right) {
    // The other spans the whole width: a top or a bottom band goes.
    if (other.mY <= mY) {
      int64_t const overlap = otherBottom - mY;
      if (overlap >= 1) {
        mY = Wrap(otherBottom);
        mHeight = Wrap(mHeight - overlap);
      }
    } else if (otherBottom >= bottom && bottom - other.mY >= 1) {
      mHeight = Wrap(mHeight - (bottom - other.mY));
    }
  } else if (other.mY <= mY && otherBottom >= bottom) {
    // The other spans the whole height: a right or a left band goes.
    if (other.mX > mX) {
      if (otherRight >= right && right - other.mX > 0) {
        mWidth = Wrap(mWidth - (right - other.mX));
      }
    } else {
      int64_t const overlap = otherRight - mX;
      if (overlap > 0) {
        mX = Wrap(otherRight);
        mWidth = Wrap(mWidth - overlap);
      }
    }
  }
  mWidth = std::max(mWidth, 0);
  mHeight = std::max(mHeight, 0);
}

} // namespace Core
} // namespace Corvel
