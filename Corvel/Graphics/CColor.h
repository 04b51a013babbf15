#pragma once
// CColor: the colour of every drawing operation, drawer and pixel access: three bytes red, green, blue.

#include <cstdint>

namespace Corvel {
namespace Graphics {

class CColor
{
public:
  CColor() = default;
  CColor(uint8_t red, uint8_t green, uint8_t blue) : mRed(red), mGreen(green), mBlue(blue) {}

  bool operator==(CColor const& other) const
  {
    return mRed == other.mRed && mGreen == other.mGreen && mBlue == other.mBlue;
  }
  bool operator!=(CColor const& other) const { return !(*this == other); }

  uint8_t mRed = 0;
  uint8_t mGreen = 0;
  uint8_t mBlue = 0;
};

} // namespace Graphics
} // namespace Corvel
