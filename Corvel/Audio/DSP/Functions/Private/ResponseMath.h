#pragma once
// Arithmetic shared by the frequency-response functions of filter sections: the magnitude ratio of a
// numerator and a denominator point, kept finite, the angle of a point in turns and the phase lag of a
// section; also the reading of one stored coefficient.

#include <cmath>

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {
namespace Detail {

// The gain given where a section's ratio is unbounded (a pole on the unit circle at the evaluated
// frequency, not cancelled by a zero there): +200 dB.
constexpr double kMaxResponseGain = 1.0e10;

// |N| / |D|; kMaxResponseGain when the ratio is not a finite number.
inline double GainRatio(double numeratorRe, double numeratorIm, double denominatorRe, double denominatorIm)
{
  const double gain = std::sqrt(numeratorIm * numeratorIm + numeratorRe * numeratorRe) /
                      std::sqrt(denominatorIm * denominatorIm + denominatorRe * denominatorRe);
  return std::isfinite(gain) ? gain : kMaxResponseGain;
}

// The step, in cycles per sample, beside a frequency where numerator and denominator both vanish.
constexpr double kCancelledPoleStep = 1.0e-6;

// The gain at normalised frequency x from points (x, nRe, nIm, dRe, dIm), a section's numerator and
// denominator points there. Where both vanish, a pole cancelled by a zero ((1 - z^-1) / (1 - z^-1) at DC),
// the ratio is their limit, taken just beside x (the magnitude of a real section is symmetric about 0
// and 1/2, so one side serves). Only a pole the numerator leaves standing gives kMaxResponseGain.
template <class Points>
double GainAt(double x, Points const& points)
{
  double nRe = 0.0;
  double nIm = 0.0;
  double dRe = 0.0;
  double dIm = 0.0;
  points(x, nRe, nIm, dRe, dIm);
  if (nRe == 0.0 && nIm == 0.0 && dRe == 0.0 && dIm == 0.0)
    points(x + kCancelledPoleStep, nRe, nIm, dRe, dIm);
  return GainRatio(nRe, nIm, dRe, dIm);
}

// The angle of (re, im) in turns, within [0, 1): acos(re / m) / 2pi, or 1 minus that below the real axis;
// 0 for the origin. isZero tells whether the point was the origin.
inline double AngleInTurns(double re, double im, bool& isZero)
{
  constexpr double kInvTwoPi = 0.15915494309189535;
  const double magnitude = std::sqrt(re * re + im * im);
  isZero = magnitude == 0.0;
  if (isZero)
    return 0.0;
  double cosine = re / magnitude;
  // Rounding may push the quotient just past 1 in magnitude.
  if (cosine > 1.0)
    cosine = 1.0;
  else if (cosine < -1.0)
    cosine = -1.0;
  const double turns = std::acos(cosine) * kInvTwoPi;
  return im < 0.0 ? 1.0 - turns : turns;
}

// The phase lag in turns from the conjugate numerator and denominator points: the numerator's angle minus
// the denominator's, or the numerator's alone when the denominator is the origin.
inline double PhaseLagTurns(double numeratorRe, double numeratorIm, double denominatorRe, double denominatorIm)
{
  bool zero = false;
  const double numeratorTurns = AngleInTurns(numeratorRe, numeratorIm, zero);
  const double denominatorTurns = AngleInTurns(denominatorRe, denominatorIm, zero);
  return zero ? numeratorTurns : numeratorTurns - denominatorTurns;
}

// Reads the double name into field; when it is missing, field becomes defaultValue on a complete stream
// and is kept on an incremental one. True when it was read.
inline bool ReadCoefficient(Serialization::IReadDataStream const& stream, char const* name, double& field,
                            double defaultValue)
{
  const bool wasRead = stream.ReadDouble(name, field);
  if (!wasRead && !stream.IsIncremental())
    field = defaultValue;
  return wasRead;
}

} // namespace Detail
} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel
