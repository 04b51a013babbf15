/*
 * Turns a 624-word state into uniformly distributed numbers. Seeding fills the state and marks it
 * as used up, so the first draw rebuilds all of it. After that each draw tempers one word and
 * scales it into the requested range, and the state is rebuilt again once 624 words have been
 * taken.
 */
#include "Corvel/Math/CRandomGenerator.h"

#include <ctime>

namespace Corvel {
namespace Math {

namespace {

constexpr std::uint64_t kLow32 = 0xffffffffu;
constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;
constexpr std::uint32_t kDefaultSeed = 5489u;
constexpr float kFloatScale = 1.0f / 4294967296.0f;  // 2^-32, exact in single precision
constexpr double kDoubleScale = 1.0 / 4294967296.0;  // 2^-32

} // namespace

CRandomGenerator::CRandomGenerator()
{
  Seed(kDefaultSeed);
}

void CRandomGenerator::Seed()
{
  Seed(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)) & kLow32));
}

void CRandomGenerator::Seed(std::uint32_t seed)
{
  mState[0] = seed;
  for (int i = 1; i < kStateSize; ++i)
  {
    // Slots are 64 bits wide, so the value is narrowed first to keep the arithmetic modulo 2^32.
    const std::uint32_t previous = static_cast<std::uint32_t>(mState[i - 1]);
    mState[i] = static_cast<std::uint32_t>(1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i));
  }
  mPosition = kStateSize;
}

void CRandomGenerator::Regenerate()
{
  for (int i = 0; i < kStateSize; ++i)
  {
    // The rebuild works in place, so the wrapped indices must read words already renewed: from i =
    // 227 on, i + 397 wraps to slot 0 and up.
    const std::uint32_t y = (static_cast<std::uint32_t>(mState[i]) & kUpperMask)
                          | (static_cast<std::uint32_t>(mState[(i + 1) % kStateSize]) & kLowerMask);
    std::uint32_t next = static_cast<std::uint32_t>(mState[(i + kShift) % kStateSize]) ^ (y >> 1);
    if (y & 1u)
      next ^= kMatrixA;
    mState[i] = next;
  }
  mPosition = 0;
}

std::uint32_t CRandomGenerator::NextWord()
{
  if (mPosition >= kStateSize)
    Regenerate();
  std::uint32_t y = static_cast<std::uint32_t>(mState[mPosition++]);
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

float CRandomGenerator::GetFloat(float min, float max)
{
  const float unit = static_cast<float>(NextWord()) * kFloatScale;
  return unit * (max - min) + min;
}

double CRandomGenerator::GetDouble(double min, double max)
{
  // A double holds every 32-bit word exactly, so unit is at most 1 - 2^-32.
  const double unit = static_cast<double>(NextWord()) * kDoubleScale;
  return unit * (max - min) + min;
}

} // namespace Math
} // namespace Corvel
