#pragma once
// Explicit flushing of tiny values in DSP loops, so recursive filters and envelopes never run on denormal
// numbers (slow on most processors) and decay to exact zeros:
//   - a double whose exponent field is 0 or 1 (magnitude below 2^-1021: zeros, denormals and the smallest
//     normals) becomes +0.0;
//   - a float whose exponent field is 0 (zero or denormal) becomes +0.0.
// Both read the bit pattern, so they behave the same whatever the processor's flush-to-zero mode.

#include <cstdint>
#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

inline double FlushDenormal(double value) noexcept
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return ((bits >> 52) & 0x7FEu) == 0 ? 0.0 : value;
}

inline float FlushDenormal(float value) noexcept
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return ((bits >> 23) & 0xFFu) == 0 ? 0.0f : value;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
