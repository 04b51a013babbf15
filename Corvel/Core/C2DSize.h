#pragma once

// Integer extent in pixel units; width and height may be negative until the rectangle that holds
// them is normalised.

#include <cstdint>

namespace Corvel {
namespace Core {

class C2DSize {
public:
  C2DSize() = default;
  C2DSize(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  void SetWidth(int32_t width) { mWidth = width; }
  void SetHeight(int32_t height) { mHeight = height; }

  bool operator==(C2DSize const& other) const { return mWidth == other.mWidth && mHeight == other.mHeight; }
  bool operator!=(C2DSize const& other) const { return !(*this == other); }

  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

} // namespace Core
} // namespace Corvel
