/*
 * Checks the gain and phase-shift functions of a second-order digital filter against responses
 * worked out independently. Make turns a CSection into a function object by setting the
 * coefficients and the inverse sample rate; the sweep then compares Evaluate with the complex
 * transfer function H, and further tests use closed forms at DC and at half the sample rate. Poles
 * on the unit circle, with and without a cancelling zero, cover the points where the plain
 * quotient breaks down. The remaining tests cover saving, loading, cloning, partial input and
 * creation by class ID.
 */
#include "Corvel/Audio/DSP/Functions/CBiquadFrequencyResponse.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "ResponseTestSupport.h"
#include "Math/FunctionTestSupport.h"

namespace CBiquadFrequencyResponseTestUnit {
namespace {

using Corvel::Audio::DSP::Functions::CBiquadGain;
using Corvel::Audio::DSP::Functions::CBiquadPhaseShift;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using CorvelTest::CSection;
using CorvelTest::EShape;

constexpr double kSampleRate = 48000.0;

// The function stores the inverse of the rate, so the rate passed here must not be zero; tests
// that want "no rate" call SetInvSampleRate(0.0) afterwards. The feedback terms go in unchanged
// because CSection already uses the added-feedback sign.
template <class F>
F Make(CSection const& s, double sampleRate = kSampleRate)
{
  F function;
  function.SetCoefficients(s.b0, s.b1, s.b2, s.a1, s.a2);
  function.SetInvSampleRate(1.0 / sampleRate);
  return function;
}

TEST(CBiquadFrequencyResponseTest, AgreesWithTheTransferFunctionOverASweep)
{
  const CSection sections[] = {
    CorvelTest::Biquad("low-pass 1 kHz", EShape::kLowPass, 1000.0, 0.7071, kSampleRate),
    CorvelTest::Biquad("low-pass 12 kHz, Q 4", EShape::kLowPass, 12000.0, 4.0, kSampleRate),
    CorvelTest::Biquad("high-pass 200 Hz", EShape::kHighPass, 200.0, 0.7071, kSampleRate),
    CorvelTest::Biquad("high-pass 5 kHz, Q 0.5", EShape::kHighPass, 5000.0, 0.5, kSampleRate),
    CorvelTest::Biquad("all-pass 2 kHz", EShape::kAllPass, 2000.0, 0.7071, kSampleRate),
    CorvelTest::Biquad("all-pass 300 Hz, Q 3", EShape::kAllPass, 300.0, 3.0, kSampleRate),
    {"feed-forward only", 0.5, 0.3, -0.2, 0.0, 0.0},
  };
  for (auto const& s : sections)
  {
    const CBiquadGain gain = Make<CBiquadGain>(s);
    const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(s);
    // Steps of 5% spread about 160 points evenly over a logarithmic frequency axis, so low corners
    // such as 200 Hz are sampled as densely as high ones.
    for (double f = 10.0; f <= kSampleRate / 2.0; f *= 1.05)
    {
      const std::complex<double> h = CorvelTest::DirectResponse(s, f, kSampleRate);
      // The tolerance is absolute for small gains and relative for large ones, which matters for
      // the resonant Q 4 section.
      EXPECT_NEAR(std::abs(h), gain.Evaluate(f), 1e-9 * (1.0 + std::abs(h))) << s.name << " at " << f << " Hz";
      CorvelTest::ExpectPhaseLag(h, phase.Evaluate(f), s.name, f);
    }
  }
}

TEST(CBiquadFrequencyResponseTest, AllPassKeepsUnitGain)
{
  const CBiquadGain gain = Make<CBiquadGain>(CorvelTest::Biquad("all-pass", EShape::kAllPass, 700.0, 2.0, kSampleRate));
  // The range runs past 24000 Hz on purpose: the unit gain has to hold above half the sample rate
  // too.
  for (double f = 0.0; f <= 30000.0; f += 250.0)
    EXPECT_NEAR(1.0, gain.Evaluate(f), 1e-12) << f;
}

TEST(CBiquadFrequencyResponseTest, DefaultIsTheIdentity)
{
  CBiquadGain gain;
  CBiquadPhaseShift phase;
  EXPECT_EQ(1.0, gain.GetInputCoeff0());
  for (double f : {0.0, 100.0, 1.0e6})
  {
    EXPECT_EQ(1.0, gain.Evaluate(f)) << f;
    EXPECT_EQ(0.0, phase.Evaluate(f)) << f;
  }
}

TEST(CBiquadFrequencyResponseTest, EndsOfTheBand)
{
  // With these numbers the DC gain is 0.2 / 0.75 = 0.267 and the gain at half the rate, where z^-1
  // = -1, is 0.6 / 1.75 = 0.343. The two differ clearly, so mixing up the ends would show.
  const CSection s = {"section", 0.3, -0.2, 0.1, 0.5, -0.25};
  const CBiquadGain gain = Make<CBiquadGain>(s);
  const double dc = std::fabs(s.b0 + s.b1 + s.b2) / std::fabs(1.0 - s.a1 - s.a2);
  const double nyquist = std::fabs(s.b0 - s.b1 + s.b2) / std::fabs(1.0 + s.a1 - s.a2);
  EXPECT_NEAR(dc, gain.Evaluate(0.0), 1e-12);
  EXPECT_NEAR(nyquist, gain.Evaluate(24000.0), 1e-12);
  // Above half the rate the gain stays at its value there instead of folding back; folding would
  // evaluate 30000 Hz as 18000 Hz.
  EXPECT_NEAR(nyquist, gain.Evaluate(30000.0), 1e-12);
  EXPECT_NEAR(nyquist, gain.Evaluate(1.0e9), 1e-12);

  const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(s);
  // The phase differs from the gain here: beyond half the rate it is exactly 0 rather than held,
  // while just below, at 23976 Hz, it must still be non-zero.
  EXPECT_EQ(0.0, phase.Evaluate(24000.1));
  EXPECT_EQ(0.0, phase.Evaluate(1.0e9));
  EXPECT_NE(0.0, phase.Evaluate(24000.0 * (1.0 - 1e-3)));

  // Without a sample rate every frequency is frequency 0.
  CBiquadGain noRate = gain;
  noRate.SetInvSampleRate(0.0);
  for (double f : {0.0, 1000.0, 1.0e9})
    EXPECT_NEAR(dc, noRate.Evaluate(f), 1e-12) << f;
}

TEST(CBiquadFrequencyResponseTest, PoleOnTheUnitCircleGivesAFiniteGain)
{
  // 1 / (1 - z^-1): a pole at z = 1 (DC). And 1 / (1 + z^-2): poles at a quarter of the sample rate.
  const CSection integrator = {"integrator", 1.0, 0.0, 0.0, 1.0, 0.0};
  const CSection resonator = {"resonator", 1.0, 0.0, 0.0, 0.0, -1.0};
  const CBiquadGain dc = Make<CBiquadGain>(integrator);
  // At a rate of 4, frequency 1 is a quarter turn per sample, so z^-2 = -1 and the denominator 1 +
  // z^-2 vanishes.
  const CBiquadGain quarter = Make<CBiquadGain>(resonator, 4.0);
  for (double value : {dc.Evaluate(0.0), quarter.Evaluate(1.0)})
  {
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_GE(value, 1.0e10);
  }
  // Away from its pole the integrator is ordinary: 1 / (1 - (-1)) = 0.5 at half the rate.
  EXPECT_NEAR(0.5, dc.Evaluate(24000.0), 1e-12);
  const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(integrator);
  EXPECT_TRUE(std::isfinite(phase.Evaluate(0.0)));
}

// A pole cancelled by a zero at the same point is no pole: the gain there is the limit of the ratio.
TEST(CBiquadFrequencyResponseTest, CancelledPoleGivesTheLimitOfTheRatio)
{
  struct SCase
  {
    CSection section;
    double frequency;
    double gain;
  };
  // In each row numerator and denominator vanish at the tested frequency, so a plain 0 / 0 would
  // give NaN. The third row has a double zero over a double pole. Frequencies are relative to the
  // rate of 4 used below.
  const SCase cases[] = {
      {{"(1 - z^-1) / (1 - z^-1) at DC", 1.0, -1.0, 0.0, 1.0, 0.0}, 0.0, 1.0},
      {{"2 (1 - z^-1) / (1 - z^-1) at DC", 2.0, -2.0, 0.0, 1.0, 0.0}, 0.0, 2.0},
      {{"(1 - z^-1)^2 / (1 - z^-1)^2 at DC", 1.0, -2.0, 1.0, 2.0, -1.0}, 0.0, 1.0},
      {{"(1 + z^-2) / (1 + z^-2) at fs / 4", 1.0, 0.0, 1.0, 0.0, -1.0}, 1.0, 1.0},
  };
  for (SCase const& row : cases)
  {
    const CBiquadGain gain = Make<CBiquadGain>(row.section, 4.0);
    EXPECT_NEAR(row.gain, gain.Evaluate(row.frequency), 1e-5) << row.section.name;
  }
}

TEST(CBiquadFrequencyResponseTest, SaveLoadAndClone)
{
  const CSection s = CorvelTest::Biquad("low-pass", EShape::kLowPass, 3000.0, 1.2, 44100.0);
  const CBiquadGain gain = Make<CBiquadGain>(s, 44100.0);
  const CBiquadPhaseShift phase = Make<CBiquadPhaseShift>(s, 44100.0);
  // The casts give both list elements one type, which the braced list needs.
  for (IFunction const* function : {static_cast<IFunction const*>(&gain), static_cast<IFunction const*>(&phase)})
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", function));
    std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ(function->GetClassID(), loaded->GetClassID());
    std::unique_ptr<IFunction> clone(function->Clone());
    for (double f = 20.0; f < 22050.0; f *= 1.5)
    {
      // Exact equality is intended: the XML text has to carry the coefficients and the inverse
      // rate without a rounding loss that shows in the result.
      EXPECT_EQ(function->Evaluate(f), loaded->Evaluate(f)) << f;
      EXPECT_EQ(function->Evaluate(f), clone->Evaluate(f)) << f;
    }
  }
  CorvelTest::CRecordingWriteStream recorder("inputCoeff1");
  // Serialize reports the failure and yet goes through the whole list: four names still follow
  // inputCoeff1. The string also pins the item names and their order.
  EXPECT_FALSE(gain.Serialize(recorder));
  EXPECT_EQ("inputCoeff0;inputCoeff1;inputCoeff2;outputCoeff1;outputCoeff2;invSampleRate;", recorder.GetNames());
}

TEST(CBiquadFrequencyResponseTest, MissingItems)
{
  CMemDataObject stream;
  stream.WriteDouble("inputCoeff1", 0.25);
  CBiquadGain loaded = Make<CBiquadGain>({"s", 2.0, 0.5, 0.5, 0.1, 0.2});
  CorvelTest::CIncrementalView incremental(stream);
  // Through the incremental view, items absent from the stream keep their present values and the
  // call still succeeds.
  EXPECT_TRUE(loaded.DeSerialize(incremental));
  EXPECT_EQ(2.0, loaded.GetInputCoeff0());
  EXPECT_EQ(0.25, loaded.GetInputCoeff1());
  EXPECT_EQ(0.2, loaded.GetOutputCoeff2());

  // Read directly, the same stream gives false, and absent items fall back to the defaults: b0 = 1
  // and the rest 0, with inputCoeff1 still taken from the stream.
  EXPECT_FALSE(loaded.DeSerialize(stream));
  EXPECT_EQ(1.0, loaded.GetInputCoeff0());
  EXPECT_EQ(0.25, loaded.GetInputCoeff1());
  EXPECT_EQ(0.0, loaded.GetInputCoeff2());
  EXPECT_EQ(0.0, loaded.GetOutputCoeff1());
  EXPECT_EQ(0.0, loaded.GetOutputCoeff2());
  EXPECT_EQ(0.0, loaded.GetInvSampleRate());
}

TEST(CBiquadFrequencyResponseTest, Registration)
{
  struct RegistryCase
  {
    char const* classID;
    char const* interfaceID;
    bool created;
  };
  // The third row repeats the first class with another interface ID: a known class must still give
  // null when asked for an interface it does not offer.
  const RegistryCase cases[] = {
    {"{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", IFunction::kInterfaceID, true},
    {"{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}", IFunction::kInterfaceID, true},
    {"{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}", false},
    // A function class of the function library, linked from another library.
    {"{629B2D7F-DC01-4b8f-807A-404F3C396155}", IFunction::kInterfaceID, true},
  };
  for (auto const& c : cases)
  {
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Corvel::Runtime::CreateObject(c.classID, c.interfaceID)));
    EXPECT_EQ(c.created, created != nullptr) << c.classID;
    if (created)
    {
      EXPECT_STREQ(c.classID, created->GetClassID());
    }
  }
  std::unique_ptr<IFunction> gain(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, gain);
  // A default gain evaluates to 1 and a default phase shift to 0, so this value also tells which
  // of the two classes the ID created.
  EXPECT_EQ(1.0, gain->Evaluate(1000.0));
}

} // namespace
} // namespace CBiquadFrequencyResponseTestUnit
