#pragma once
// Fast decibel conversion of meter values: 20 log10 read from two fixed linear tables of 2048 values,
// one over gains 0.001 .. 1 (-60 dB .. 0 dB) and one over 1 .. sqrt(10) (0 dB .. +10 dB), spaced evenly in
// gain. A gain outside a table's range is clamped to its end (not-a-number counts as the lower end), which
// gives the meters their -60 dB floor. Between table points the result lies on the chord, never above the
// exact value: at most about 0.17 dB below it at the very low end, less than 1e-5 dB over the high table.
//
// Each table is built on the first call of its function (thread-safe, once) and lives until the process
// or the loaded image ends; afterwards a call costs a clamp, a multiplication and two reads, from any
// thread, the audio thread included.

namespace Corvel {
namespace Math {

// 20 log10(gain) within [-60, 0] dB.
double FastTodBLow(double gain);
// 20 log10(gain) within [0, +10] dB.
double FastTodBHigh(double gain);

} // namespace Math
} // namespace Corvel
