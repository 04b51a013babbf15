#pragma once

// A pair of floats that the drawing surfaces use for fractional offsets.

namespace Corvel {
namespace Core {

class C2DFloatPair {
public:
  C2DFloatPair() = default;
  C2DFloatPair(float x, float y) : mX(x), mY(y) {}

  float mX = 0.0f;
  float mY = 0.0f;
};

} // namespace Core
} // namespace Corvel
