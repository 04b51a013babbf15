#pragma once
// Frequency responses of one first-order section as functions of a frequency in Hz:
//
//   y[n] = b0 x[n] + b1 x[n-1] + a1 y[n-1],   H(z) = (b0 + b1 z^-1) / (1 - a1 z^-1),   z = e^(j w).
//
// - CMonoQuadGain: |H| as a linear ratio; frequencies above half the sample rate give the value there. A
//   pole on the unit circle at the evaluated frequency gives 1e10 (+200 dB) instead of an infinite value;
//   one cancelled by a zero there gives the limit of the ratio ((1 - z^-1) / (1 - z^-1) is 1, 0 dB).
// - CMonoQuadPhaseShift: the phase lag -arg H in turns (angle of the conjugate numerator minus angle of
//   the conjugate denominator, each within [0, 1)); 0 above half the sample rate.
//
// Stored items (CMonoQuadFrequencyResponse): doubles "inputCoeff0" (b0), "inputCoeff1" (b1),
// "outputCoeff1" (a1), "invSampleRate" (1 / sample rate). A default section has all four 0 (gain 0).

#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

class CMonoQuadFrequencyResponse : public virtual Math::IFunction
{
public:
  CMonoQuadFrequencyResponse();
  CMonoQuadFrequencyResponse(CMonoQuadFrequencyResponse const& other) = default;
  CMonoQuadFrequencyResponse& operator=(CMonoQuadFrequencyResponse const& other) = default;

  // Writes the four fields; true only when all four writes succeed.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CMonoQuadFrequencyResponse() override;
  // Reads the four fields; a missing one becomes 0 on a complete stream and is kept on an incremental
  // one. True when all four were read, otherwise the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  void SetCoefficients(double b0, double b1, double a1);
  void SetInvSampleRate(double invSampleRate) { mInvSampleRate = invSampleRate; }
  double GetInputCoeff0() const { return mInputCoeff0; }
  double GetInputCoeff1() const { return mInputCoeff1; }
  double GetOutputCoeff1() const { return mOutputCoeff1; }
  double GetInvSampleRate() const { return mInvSampleRate; }

protected:
  // The conjugate numerator (nRe, nIm) and the conjugate denominator (dRe, dIm) of H(e^jw).
  void GetPoints(double omega, double& nRe, double& nIm, double& dRe, double& dIm) const;

  double mInputCoeff0;
  double mInputCoeff1;
  double mOutputCoeff1;
  double mInvSampleRate;
};

class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
  // "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}"
  static char const* const kClassID;

  CMonoQuadGain() {}
  CMonoQuadGain(CMonoQuadGain const& other) = default;
  CMonoQuadGain& operator=(CMonoQuadGain const& other) = default;

  ~CMonoQuadGain() override;
  char const* GetClassID() const override;
  double Evaluate(double f) const override;
  Math::IFunction* Clone() const override;
};

class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
  // "{48B0C70A-D795-4688-B588-A030C7283963}"
  static char const* const kClassID;

  CMonoQuadPhaseShift() {}
  CMonoQuadPhaseShift(CMonoQuadPhaseShift const& other) = default;
  CMonoQuadPhaseShift& operator=(CMonoQuadPhaseShift const& other) = default;

  ~CMonoQuadPhaseShift() override;
  char const* GetClassID() const override;
  double Evaluate(double f) const override;
  Math::IFunction* Clone() const override;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel
