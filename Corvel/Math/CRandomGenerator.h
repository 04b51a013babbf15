#pragma once

// Uniform random numbers for scripts, the spectrum analyser and the plug-in core: a 32-bit Mersenne
// Twister (MT19937) whose words are scaled into a requested range. Not thread-safe: each user keeps
// its own generator.

#include <cstdint>

namespace Corvel {
namespace Math {

class CRandomGenerator
{
public:
  static constexpr int kStateSize = 624;

  // Starts seeded with the MT19937 default seed 5489, so a draw before Seed() is well defined.
  CRandomGenerator();

  // Seeds from the current calendar time in seconds (its low 32 bits): generators seeded within
  // the same second give the same sequence.
  void Seed();
  // The MT19937 initialisation from an explicit seed; the next draw regenerates the whole state.
  void Seed(std::uint32_t seed);

  // Returns the next tempered 32-bit word.
  std::uint32_t NextWord();

  // Returns word * 2^-32 * (max - min) + min in single precision. The largest words round up to
  // 2^32 in single precision, so max itself can be returned.
  float GetFloat(float min, float max);
  // Returns word * 2^-32 * (max - min) + min, in [min, max) (in (max, min] when min > max).
  double GetDouble(double min, double max);

private:
  void Regenerate();

  std::uint64_t mState[kStateSize]; // only the low 32 bits of each slot are used
  int mPosition;                    // index of the next word; kStateSize means "regenerate first"
};

} // namespace Math
} // namespace Corvel
