#pragma once
// Helpers of the frequency-response tests: sections designed from textbook formulas (bilinear transform,
// Audio EQ Cookbook) in the framework's sign convention, y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, and a
// direct evaluation of H(e^jw) = B(z) / A(z) with complex arithmetic, against which the response functions
// are checked.

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

namespace CorvelTest {

constexpr double kPi = 3.14159265358979323846;

struct CSection
{
  char const* name;
  double b0, b1, b2;
  double a1, a2; // feedback, added: y[n] = ... + a1 y[n-1] + a2 y[n-2]
};

// H(e^jw) at frequency f for sample rate fs.
inline std::complex<double> DirectResponse(CSection const& s, double f, double fs)
{
  const double omega = 2.0 * kPi * f / fs;
  const std::complex<double> z1 = std::polar(1.0, -omega);
  const std::complex<double> z2 = z1 * z1;
  return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}

enum class EShape
{
  kLowPass,
  kHighPass,
  kAllPass
};

// A second-order section of the Audio EQ Cookbook at f0 with quality q.
inline CSection Biquad(char const* name, EShape shape, double f0, double q, double fs)
{
  const double w0 = 2.0 * kPi * f0 / fs;
  const double cosw = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  double b0 = 0.0, b1 = 0.0, b2 = 0.0;
  switch (shape)
  {
  case EShape::kLowPass:
    b0 = (1.0 - cosw) / 2.0;
    b1 = 1.0 - cosw;
    b2 = (1.0 - cosw) / 2.0;
    break;
  case EShape::kHighPass:
    b0 = (1.0 + cosw) / 2.0;
    b1 = -(1.0 + cosw);
    b2 = (1.0 + cosw) / 2.0;
    break;
  case EShape::kAllPass:
    b0 = 1.0 - alpha;
    b1 = -2.0 * cosw;
    b2 = 1.0 + alpha;
    break;
  }
  const double a0 = 1.0 + alpha;
  return {name, b0 / a0, b1 / a0, b2 / a0, 2.0 * cosw / a0, -(1.0 - alpha) / a0};
}

// A first-order section by the bilinear transform at f0.
inline CSection FirstOrder(char const* name, EShape shape, double f0, double fs)
{
  const double k = std::tan(kPi * f0 / fs);
  const double feedback = (1.0 - k) / (1.0 + k);
  switch (shape)
  {
  case EShape::kLowPass:
    return {name, k / (1.0 + k), k / (1.0 + k), 0.0, feedback, 0.0};
  case EShape::kHighPass:
    return {name, 1.0 / (1.0 + k), -1.0 / (1.0 + k), 0.0, feedback, 0.0};
  case EShape::kAllPass:
  default:
    return {name, -feedback, 1.0, 0.0, feedback, 0.0};
  }
}

// The phase function's result is the phase lag -arg H in turns, up to whole turns: e^(j 2pi turns) is
// conj(H) / |H|.
inline void ExpectPhaseLag(std::complex<double> const& h, double turns, char const* name, double f)
{
  EXPECT_GE(turns, -1.0) << name << " at " << f << " Hz";
  EXPECT_LE(turns, 1.0) << name << " at " << f << " Hz";
  const std::complex<double> rotation = std::polar(1.0, 2.0 * kPi * turns);
  const std::complex<double> expected = std::conj(h) / std::abs(h);
  EXPECT_NEAR(0.0, std::abs(rotation - expected), 1e-9)
      << name << " at " << f << " Hz: phase " << turns << " turns, arg H = " << std::arg(h) << " rad";
}

} // namespace CorvelTest
