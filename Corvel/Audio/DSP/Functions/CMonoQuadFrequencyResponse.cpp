/*
 * Evaluates the gain and phase lag of a first-order filter section, the kind
 * CFilterCascadeGainResponse uses as its odd stage. Each Evaluate scales Hz by the stored
 * reciprocal sample rate, converts the result to radians for GetPoints and hands the two points to
 * the shared Detail helpers. Coefficients and rate are set separately, and both are needed before
 * the curve means anything.
 */
#include "Corvel/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"

#include <cmath>

#include "Corvel/Audio/DSP/Functions/Private/ResponseMath.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Audio/DSP/MathConstants.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

// Unlike the biquad, whose b0 starts at 1, this section starts with b0 = 0 and so blocks
// everything until SetCoefficients is called.
CMonoQuadFrequencyResponse::CMonoQuadFrequencyResponse()
    : mInputCoeff0(0.0), mInputCoeff1(0.0), mOutputCoeff1(0.0), mInvSampleRate(0.0)
{
}

CMonoQuadFrequencyResponse::~CMonoQuadFrequencyResponse() {}

// a1 is the feedback term as added in the difference equation, so its sign is opposite to that in
// a denominator written 1 + a1 z^-1.
void CMonoQuadFrequencyResponse::SetCoefficients(double b0, double b1, double a1)
{
  mInputCoeff0 = b0;
  mInputCoeff1 = b1;
  mOutputCoeff1 = a1;
}

bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteDouble("inputCoeff0", mInputCoeff0);
  result = stream.WriteDouble("inputCoeff1", mInputCoeff1) && result;
  result = stream.WriteDouble("outputCoeff1", mOutputCoeff1) && result;
  result = stream.WriteDouble("invSampleRate", mInvSampleRate) && result;
  return result;
}

bool CMonoQuadFrequencyResponse::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // The fallback for b0 is 0 here but 1 in the biquad; each matches its own constructor, so a
  // missing item restores the default section.
  bool result = Detail::ReadCoefficient(stream, "inputCoeff0", mInputCoeff0, 0.0);
  result = Detail::ReadCoefficient(stream, "inputCoeff1", mInputCoeff1, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "outputCoeff1", mOutputCoeff1, 0.0) && result;
  result = Detail::ReadCoefficient(stream, "invSampleRate", mInvSampleRate, 0.0) && result;
  return result || stream.IsIncremental();
}

// Takes radians per sample, whereas the biquad's GetPoints takes cycles per sample. With b0 = a1 =
// 0.5 and b1 = 0, omega 0 gives 0.5 / 0.5 = 1 and omega pi gives 0.5 / 1.5 = 0.333, a low-pass.
void CMonoQuadFrequencyResponse::GetPoints(double omega, double& nRe, double& nIm, double& dRe, double& dIm) const
{
  const double c = std::cos(omega);
  const double s = std::sin(omega);
  nRe = mInputCoeff0 + mInputCoeff1 * c;
  nIm = mInputCoeff1 * s;
  dRe = 1.0 - mOutputCoeff1 * c;
  dIm = -mOutputCoeff1 * s;
}

char const* const CMonoQuadGain::kClassID = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";

CMonoQuadGain::~CMonoQuadGain() {}

char const* CMonoQuadGain::GetClassID() const { return kClassID; }

double CMonoQuadGain::Evaluate(double f) const
{
  const double r = f * mInvSampleRate;
  // Frequencies past half the rate are held at 0.5 before the conversion to radians; GainAt may
  // call the lambda a second time slightly beside that point.
  return Detail::GainAt(r > 0.5 ? 0.5 : r, [this](double at, double& nRe, double& nIm, double& dRe, double& dIm) {
    GetPoints(at == 0.5 ? kPi : 2.0 * kPi * at, nRe, nIm, dRe, dIm);
  });
}

Math::IFunction* CMonoQuadGain::Clone() const { return new CMonoQuadGain(*this); }

char const* const CMonoQuadPhaseShift::kClassID = "{48B0C70A-D795-4688-B588-A030C7283963}";

CMonoQuadPhaseShift::~CMonoQuadPhaseShift() {}

char const* CMonoQuadPhaseShift::GetClassID() const { return kClassID; }

// The denominator is the gain's, 1 - a1 z^-1, so both functions describe the same section.
double CMonoQuadPhaseShift::Evaluate(double f) const
{
  const double r = f * mInvSampleRate;
  if (r > 0.5)
    return 0.0;
  double nRe = 0.0;
  double nIm = 0.0;
  double dRe = 0.0;
  double dIm = 0.0;
  GetPoints(2.0 * kPi * r, nRe, nIm, dRe, dIm);
  // For a pure one-sample delay (b0 = 0, b1 = 1, a1 = 0) at r = 0.25 the numerator angle is 0.25
  // and the denominator angle 0, so the lag is a quarter turn.
  return Detail::PhaseLagTurns(nRe, nIm, dRe, dIm);
}

Math::IFunction* CMonoQuadPhaseShift::Clone() const { return new CMonoQuadPhaseShift(*this); }

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CMonoQuadGain, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CMonoQuadPhaseShift, Corvel::Math::IFunction);
