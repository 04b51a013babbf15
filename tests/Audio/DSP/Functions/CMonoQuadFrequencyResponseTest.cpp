/*
 * Checks the gain and phase-shift functions of a first-order digital filter, the counterpart of
 * the biquad functions with one zero and one pole. Make loads a section into either function, and
 * a sweep compares both with the complex transfer function. Closed forms cover DC and half the
 * sample rate, and separate tests cover a pole on the unit circle, alone and cancelled by a zero.
 * Unlike the biquad pair, a default object here has zero coefficients, which the default,
 * missing-item and registration tests rely on.
 */
#include "Corvel/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "ResponseTestSupport.h"
#include "Math/FunctionTestSupport.h"

namespace CMonoQuadFrequencyResponseTestUnit {
namespace {

using Corvel::Audio::DSP::Functions::CMonoQuadGain;
using Corvel::Audio::DSP::Functions::CMonoQuadPhaseShift;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using CorvelTest::CSection;
using CorvelTest::EShape;

constexpr double kSampleRate = 44100.0;

// b2 and a2 of the section are dropped, so they have to be zero; otherwise DirectResponse, which
// does use them, would describe a different filter.
template <class F>
F Make(CSection const& s, double sampleRate = kSampleRate)
{
  F function;
  function.SetCoefficients(s.b0, s.b1, s.a1);
  function.SetInvSampleRate(1.0 / sampleRate);
  return function;
}

TEST(CMonoQuadFrequencyResponseTest, AgreesWithTheTransferFunctionOverASweep)
{
  // The last row has no b1 term and a DC gain of 0.1 / (1 - 0.9) = 1. The other rows have non-zero
  // b0 and b1.
  const CSection sections[] = {
    CorvelTest::FirstOrder("low-pass 500 Hz", EShape::kLowPass, 500.0, kSampleRate),
    CorvelTest::FirstOrder("low-pass 15 kHz", EShape::kLowPass, 15000.0, kSampleRate),
    CorvelTest::FirstOrder("high-pass 80 Hz", EShape::kHighPass, 80.0, kSampleRate),
    CorvelTest::FirstOrder("high-pass 4 kHz", EShape::kHighPass, 4000.0, kSampleRate),
    CorvelTest::FirstOrder("all-pass 1 kHz", EShape::kAllPass, 1000.0, kSampleRate),
    CorvelTest::FirstOrder("all-pass 9 kHz", EShape::kAllPass, 9000.0, kSampleRate),
    {"leaky integrator", 0.1, 0.0, 0.0, 0.9, 0.0},
  };
  for (auto const& s : sections)
  {
    const CMonoQuadGain gain = Make<CMonoQuadGain>(s);
    const CMonoQuadPhaseShift phase = Make<CMonoQuadPhaseShift>(s);
    for (double f = 10.0; f <= kSampleRate / 2.0; f *= 1.05)
    {
      const std::complex<double> h = CorvelTest::DirectResponse(s, f, kSampleRate);
      EXPECT_NEAR(std::abs(h), gain.Evaluate(f), 1e-9 * (1.0 + std::abs(h))) << s.name << " at " << f << " Hz";
      CorvelTest::ExpectPhaseLag(h, phase.Evaluate(f), s.name, f);
    }
  }
}

TEST(CMonoQuadFrequencyResponseTest, EndsOfTheBandAndDefaults)
{
  // This gives 0.7 / 0.5 = 1.4 at DC and 0.1 / 1.5 = 0.067 at half the rate.
  const CSection s = {"section", 0.4, 0.3, 0.0, 0.5, 0.0};
  const CMonoQuadGain gain = Make<CMonoQuadGain>(s);
  const double dc = std::fabs(s.b0 + s.b1) / std::fabs(1.0 - s.a1);
  const double nyquist = std::fabs(s.b0 - s.b1) / std::fabs(1.0 + s.a1);
  EXPECT_NEAR(dc, gain.Evaluate(0.0), 1e-12);
  EXPECT_NEAR(nyquist, gain.Evaluate(kSampleRate / 2.0), 1e-12);
  // 40000 Hz lies above the 22050 Hz limit and must give the limit's gain; folded back it would be
  // read as 4100 Hz.
  EXPECT_NEAR(nyquist, gain.Evaluate(40000.0), 1e-12);
  CMonoQuadGain noRate = gain;
  // An inverse rate of zero maps any frequency to DC, so the result no longer depends on f.
  noRate.SetInvSampleRate(0.0);
  for (double f : {0.0, 5000.0, 1.0e7})
    EXPECT_NEAR(dc, noRate.Evaluate(f), 1e-12) << f;

  const CMonoQuadPhaseShift phase = Make<CMonoQuadPhaseShift>(s);
  // One hertz above the limit is enough for the phase to drop to exactly 0.
  EXPECT_EQ(0.0, phase.Evaluate(kSampleRate / 2.0 + 1.0));
  EXPECT_EQ(0.0, phase.Evaluate(1.0e9));

  // With a zero numerator H is 0 and has no defined angle; the phase function is expected to
  // answer 0 rather than NaN.
  CMonoQuadGain zeroGain;
  CMonoQuadPhaseShift zeroPhase;
  for (double f : {0.0, 1000.0, 1.0e6})
  {
    EXPECT_EQ(0.0, zeroGain.Evaluate(f)) << f;
    EXPECT_EQ(0.0, zeroPhase.Evaluate(f)) << f;
  }
}

TEST(CMonoQuadFrequencyResponseTest, PoleOnTheUnitCircleGivesAFiniteGain)
{
  // b0 = 1 over 1 - z^-1 divides by zero at DC; the function must give a large finite number
  // instead of infinity.
  const CMonoQuadGain integrator = Make<CMonoQuadGain>({"integrator", 1.0, 0.0, 0.0, 1.0, 0.0});
  const double value = integrator.Evaluate(0.0);
  EXPECT_TRUE(std::isfinite(value));
  EXPECT_GE(value, 1.0e10);
}

TEST(CMonoQuadFrequencyResponseTest, CancelledPoleGivesTheLimitOfTheRatio)
{
  const CMonoQuadGain same = Make<CMonoQuadGain>({"(1 - z^-1) / (1 - z^-1)", 1.0, -1.0, 0.0, 1.0, 0.0});
  EXPECT_NEAR(1.0, same.Evaluate(0.0), 1e-9);
  const CMonoQuadGain twice = Make<CMonoQuadGain>({"3 (1 - z^-1) / (1 - z^-1)", 3.0, -3.0, 0.0, 1.0, 0.0});
  EXPECT_NEAR(3.0, twice.Evaluate(0.0), 1e-5);
  // Here the shared root is at z = -1. kSampleRate is above half the rate, so evaluation is held
  // at that limit, where both polynomials are zero.
  const CMonoQuadGain nyquist = Make<CMonoQuadGain>({"(1 + z^-1) / (1 + z^-1)", 1.0, 1.0, 0.0, -1.0, 0.0});
  EXPECT_NEAR(1.0, nyquist.Evaluate(kSampleRate), 1e-9);
}

TEST(CMonoQuadFrequencyResponseTest, SaveLoadCloneAndMissingItems)
{
  const CMonoQuadGain gain = Make<CMonoQuadGain>(CorvelTest::FirstOrder("lp", EShape::kLowPass, 800.0, kSampleRate));
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &gain));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  std::unique_ptr<IFunction> clone(gain.Clone());
  for (double f = 20.0; f < 22050.0; f *= 1.5)
  {
    EXPECT_EQ(gain.Evaluate(f), loaded->Evaluate(f)) << f;
    EXPECT_EQ(gain.Evaluate(f), clone->Evaluate(f)) << f;
  }
  CorvelTest::CRecordingWriteStream recorder("invSampleRate");
  // invSampleRate is the last item, so this checks that a failure at the very end still reaches
  // the return value.
  EXPECT_FALSE(gain.Serialize(recorder));
  EXPECT_EQ("inputCoeff0;inputCoeff1;outputCoeff1;invSampleRate;", recorder.GetNames());

  CMemDataObject onlyB1;
  onlyB1.WriteDouble("inputCoeff1", 0.75);
  CMonoQuadGain partial = gain;
  CorvelTest::CIncrementalView incremental(onlyB1);
  // The incremental read takes over b1 and leaves b0 as it was. The direct read further down sets
  // the absent items to 0, including b0, where the biquad would return to 1.
  EXPECT_TRUE(partial.DeSerialize(incremental));
  EXPECT_EQ(gain.GetInputCoeff0(), partial.GetInputCoeff0());
  EXPECT_EQ(0.75, partial.GetInputCoeff1());
  EXPECT_FALSE(partial.DeSerialize(onlyB1));
  EXPECT_EQ(0.0, partial.GetInputCoeff0());
  EXPECT_EQ(0.75, partial.GetInputCoeff1());
  EXPECT_EQ(0.0, partial.GetOutputCoeff1());
  EXPECT_EQ(0.0, partial.GetInvSampleRate());
}

TEST(CMonoQuadFrequencyResponseTest, Registration)
{
  for (char const* classID : {"{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}", "{48B0C70A-D795-4688-B588-A030C7283963}"})
  {
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Corvel::Runtime::CreateObject(classID, IFunction::kInterfaceID)));
    ASSERT_NE(nullptr, created) << classID;
    EXPECT_STREQ(classID, created->GetClassID());
    // Gain and phase shift both evaluate to 0 by default, so one expectation serves both class
    // IDs.
    EXPECT_EQ(0.0, created->Evaluate(100.0));
  }
}

} // namespace
} // namespace CMonoQuadFrequencyResponseTestUnit
