/*
 * Evaluates the gain and phase lag of a second-order filter section from its stored coefficients
 * and the reciprocal of the sample rate. Both Evaluate methods turn Hz into cycles per sample and
 * take numerator and denominator points from GetPoints; the shared Detail helpers then form the
 * ratio or the angle difference. Coefficients and rate are set by separate calls, and while the
 * reciprocal is still 0 every finite frequency maps to x = 0, so the curve is flat.
 */
#include "Corvel/Audio/DSP/Functions/CBiquadFrequencyResponse.h"

#include <cmath>

#include "Corvel/Audio/DSP/Functions/Private/ResponseMath.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Audio/DSP/MathConstants.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

CBiquadFrequencyResponse::CBiquadFrequencyResponse()
    : mInputCoeff0(1.0), mInputCoeff1(0.0), mInputCoeff2(0.0), mOutputCoeff1(0.0), mOutputCoeff2(0.0),
      mInvSampleRate(0.0)
{
}

CBiquadFrequencyResponse::~CBiquadFrequencyResponse() {}

// a1 and a2 are the feedback terms as added in the difference equation, so a design whose
// denominator reads 1 + a1 z^-1 + a2 z^-2 must negate both first.
void CBiquadFrequencyResponse::SetCoefficients(double b0, double b1, double b2, double a1, double a2)
{
  mInputCoeff0 = b0;
  mInputCoeff1 = b1;
  mInputCoeff2 = b2;
  mOutputCoeff1 = a1;
  mOutputCoeff2 = a2;
}

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteDouble("inputCoeff0", mInputCoeff0);
  // The write stands left of && so that it still runs after an earlier one has failed.
  result = stream.WriteDouble("inputCoeff1", mInputCoeff1) && result;
  result = stream.WriteDouble("inputCoeff2", mInputCoeff2) && result;
  result = stream.WriteDouble("outputCoeff1", mOutputCoeff1) && result;
  result = stream.WriteDouble("outputCoeff2", mOutputCoeff2) && result;
  result = stream.WriteDouble("invSampleRate", mInvSampleRate) && result;
  return result;
}

bool CBiquadFrequencyResponse::DeSerialize(Serialization::IReadDataStream const& stream)
{
  bool result = Detail::ReadCoefficient(stream, "inputCoeff0", mInputCoeff0, 1.0);
  result = Detail::ReadCoefficient(stream, "inputCoeff1", mInputCoeff1, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "inputCoeff2", mInputCoeff2, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "outputCoeff1", mOutputCoeff1, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "outputCoeff2", mOutputCoeff2, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "invSampleRate", mInvSampleRate, 0.0) && result;
  return result || stream.IsIncremental();
}

// Uses +sin where z^-1 has -sin, which conjugates both points: magnitudes stay the same and the
// angle difference comes out as a lag. With b0 = b1 = 0.5, the rest 0 and x = 0.25, the points are
// (0.5, 0.5) and (1, 0): gain 0.707, lag 0.125 turns.
void CBiquadFrequencyResponse::GetPoints(double x, double& nRe, double& nIm, double& dRe, double& dIm) const
{
  const double omega = 2.0 * kPi * x;
  const double omega2 = 4.0 * kPi * x;
  const double c1 = std::cos(omega);
  const double s1 = std::sin(omega);
  const double c2 = std::cos(omega2);
  const double s2 = std::sin(omega2);
  nRe = mInputCoeff0 + mInputCoeff1 * c1 + mInputCoeff2 * c2;
  nIm = mInputCoeff1 * s1 + mInputCoeff2 * s2;
  dRe = 1.0 - mOutputCoeff1 * c1 - mOutputCoeff2 * c2;
  dIm = -mOutputCoeff1 * s1 - mOutputCoeff2 * s2;
}

char const* const CBiquadGain::kClassID = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";

CBiquadGain::~CBiquadGain() {}

char const* CBiquadGain::GetClassID() const { return kClassID; }

double CBiquadGain::Evaluate(double f) const
{
  double x = f * mInvSampleRate;
  // Without this limit the curve would mirror back: 30 kHz at a 48 kHz rate (x = 0.625) would
  // repeat the value of 18 kHz.
  if (x > 0.5)
    x = 0.5;
  return Detail::GainAt(x, [this](double at, double& nRe, double& nIm, double& dRe, double& dIm) {
    GetPoints(at, nRe, nIm, dRe, dIm);
  });
}

Math::IFunction* CBiquadGain::Clone() const { return new CBiquadGain(*this); }

char const* const CBiquadPhaseShift::kClassID = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";

CBiquadPhaseShift::~CBiquadPhaseShift() {}

char const* CBiquadPhaseShift::GetClassID() const { return kClassID; }

// The denominator is the gain's, 1 - a1 z^-1 - a2 z^-2, so both functions describe the same section.
double CBiquadPhaseShift::Evaluate(double f) const
{
  const double x = f * mInvSampleRate;
  // The lag drops to 0 here instead of holding its last value as the gain does; x = 0.5 itself is
  // still evaluated.
  if (x > 0.5)
    return 0.0;
  double nRe = 0.0;
  double nIm = 0.0;
  double dRe = 0.0;
  double dIm = 0.0;
  GetPoints(x, nRe, nIm, dRe, dIm);
  return Detail::PhaseLagTurns(nRe, nIm, dRe, dIm);
}

Math::IFunction* CBiquadPhaseShift::Clone() const { return new CBiquadPhaseShift(*this); }

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CBiquadGain, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CBiquadPhaseShift, Corvel::Math::IFunction);
