#pragma once
// Frequency responses of one biquad section as functions of a frequency in Hz, so that response curves
// built from filter coefficients can be drawn, saved, loaded and recreated by class identifier.
//
// The section is y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2], that is
//
//            b0 + b1 z^-1 + b2 z^-2
//   H(z) = --------------------------        evaluated at z = e^(j w), w = 2 pi f / sample rate.
//           1 - a1 z^-1 - a2 z^-2
//
// - CBiquadGain: |H| as a linear ratio; frequencies above half the sample rate give the value there. A
//   pole on the unit circle at the evaluated frequency gives 1e10 (+200 dB) instead of an infinite value;
//   one cancelled by a zero there gives the limit of the ratio ((1 - z^-1) / (1 - z^-1) is 1, 0 dB).
// - CBiquadPhaseShift: the phase lag -arg H in turns (angle of the conjugate numerator minus angle of the
//   conjugate denominator, each within [0, 1), so the result is within -1 .. 1); 0 above half the sample
//   rate.
//
// Stored items (CBiquadFrequencyResponse): doubles "inputCoeff0" (b0, default 1), "inputCoeff1",
// "inputCoeff2", "outputCoeff1", "outputCoeff2", "invSampleRate" (1 / sample rate; defaults 0). A default
// section is the identity: gain 1, phase 0.

#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

class CBiquadFrequencyResponse : public virtual Math::IFunction
{
public:
  CBiquadFrequencyResponse();
  CBiquadFrequencyResponse(CBiquadFrequencyResponse const& other) = default;
  CBiquadFrequencyResponse& operator=(CBiquadFrequencyResponse const& other) = default;

  // Writes the six coefficients; true only when every write succeeded.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CBiquadFrequencyResponse() override;
  // Reads the six coefficients; a missing one takes its default on a complete stream and is kept on an
  // incremental one. True when all six were read, otherwise the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  void SetCoefficients(double b0, double b1, double b2, double a1, double a2);
  void SetInvSampleRate(double invSampleRate) { mInvSampleRate = invSampleRate; }
  double GetInputCoeff0() const { return mInputCoeff0; }
  double GetInputCoeff1() const { return mInputCoeff1; }
  double GetInputCoeff2() const { return mInputCoeff2; }
  double GetOutputCoeff1() const { return mOutputCoeff1; }
  double GetOutputCoeff2() const { return mOutputCoeff2; }
  double GetInvSampleRate() const { return mInvSampleRate; }

protected:
  // The response at normalised frequency x (cycles per sample): the conjugate numerator (nRe, nIm) and the
  // conjugate denominator (dRe, dIm) of H(e^jw).
  void GetPoints(double x, double& nRe, double& nIm, double& dRe, double& dIm) const;

  double mInputCoeff0;
  double mInputCoeff1;
  double mInputCoeff2;
  double mOutputCoeff1;
  double mOutputCoeff2;
  double mInvSampleRate;
};

class CBiquadGain : public CBiquadFrequencyResponse
{
public:
  // "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}"
  static char const* const kClassID;

  CBiquadGain() {}
  CBiquadGain(CBiquadGain const& other) = default;
  CBiquadGain& operator=(CBiquadGain const& other) = default;

  ~CBiquadGain() override;
  char const* GetClassID() const override;
  double Evaluate(double f) const override;
  Math::IFunction* Clone() const override;
};

class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
  // "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}"
  static char const* const kClassID;

  CBiquadPhaseShift() {}
  CBiquadPhaseShift(CBiquadPhaseShift const& other) = default;
  CBiquadPhaseShift& operator=(CBiquadPhaseShift const& other) = default;

  ~CBiquadPhaseShift() override;
  char const* GetClassID() const override;
  double Evaluate(double f) const override;
  Math::IFunction* Clone() const override;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel
