/*
 * Checks a gain function that multiplies an optional first-order section with a list of biquads.
 * The fixture builds a fifth-order low-pass and keeps the section designs beside the cascade, so
 * tests can compute the expected product from H directly. Switching the first-order stage off must
 * remove its factor entirely. Further tests pin the stored item names, the copies made by loading,
 * cloning and assigning, and how missing items are treated.
 */
#include "Corvel/Audio/DSP/Functions/CFilterCascadeGainResponse.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "ResponseTestSupport.h"
#include "Math/FunctionTestSupport.h"

namespace CFilterCascadeGainResponseTestUnit {
namespace {

using Corvel::Audio::DSP::Functions::CBiquadGain;
using Corvel::Audio::DSP::Functions::CFilterCascadeGainResponse;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;
using CorvelTest::CSection;
using CorvelTest::EShape;

constexpr double kSampleRate = 48000.0;

// A fifth-order low-pass at 2 kHz: one first-order section and two biquads.
class CascadeTest : public ::testing::Test
{
protected:
  // Both biquads share the 2 kHz corner of the first-order section; Q values of 0.618 and 1.618
  // make the product a fifth-order Butterworth response. The list must be sized before its
  // elements are indexed.
  CascadeTest()
      : mOdd(CorvelTest::FirstOrder("first order", EShape::kLowPass, 2000.0, kSampleRate)),
        mFirst(CorvelTest::Biquad("biquad 1", EShape::kLowPass, 2000.0, 0.618, kSampleRate)),
        mSecond(CorvelTest::Biquad("biquad 2", EShape::kLowPass, 2000.0, 1.618, kSampleRate))
  {
    // The first-order filter takes three coefficients; the b2 and a2 of mOdd are zero, so nothing
    // is lost.
    mCascade.GetOddFilter().SetCoefficients(mOdd.b0, mOdd.b1, mOdd.a1);
    mCascade.GetOddFilter().SetInvSampleRate(1.0 / kSampleRate);
    mCascade.SetUseOddStage(true);
    mCascade.GetBiquads().SetSize(2, false);
    SetBiquad(mCascade.GetBiquads()[0], mFirst);
    SetBiquad(mCascade.GetBiquads()[1], mSecond);
  }

  // Each biquad holds its own inverse sample rate. The cascade gets none from the fixture, so a
  // section added without this call would keep its default rate.
  static void SetBiquad(CBiquadGain& gain, CSection const& s)
  {
    gain.SetCoefficients(s.b0, s.b1, s.b2, s.a1, s.a2);
    gain.SetInvSampleRate(1.0 / kSampleRate);
  }

  CSection mOdd;
  CSection mFirst;
  CSection mSecond;
  CFilterCascadeGainResponse mCascade;
};

TEST_F(CascadeTest, ProductOfTheSectionsOverASweep)
{
  for (double f = 10.0; f <= kSampleRate / 2.0; f *= 1.05)
  {
    // Taking the magnitude once, after the complex product, equals the product of the magnitudes,
    // which is what the cascade computes.
    const double expected = std::abs(CorvelTest::DirectResponse(mOdd, f, kSampleRate) *
                                     CorvelTest::DirectResponse(mFirst, f, kSampleRate) *
                                     CorvelTest::DirectResponse(mSecond, f, kSampleRate));
    EXPECT_NEAR(expected, mCascade.Evaluate(f), 1e-9 * (1.0 + expected)) << f << " Hz";
  }
  // Fifth order: -30 dB per octave well above the corner.
  const double ratio = mCascade.Evaluate(8000.0) / mCascade.Evaluate(4000.0);
  // The bilinear transform makes the fall steeper than the analogue slope: about -33 dB between 4
  // and 8 kHz, so -25 leaves a wide margin.
  EXPECT_LT(20.0 * std::log10(ratio), -25.0);
  EXPECT_NEAR(1.0, mCascade.Evaluate(0.0), 1e-12);
}

TEST_F(CascadeTest, OddStageOffIgnoresTheOddFilter)
{
  mCascade.SetUseOddStage(false);
  // Coefficients this far off would be noticed if they were read: near DC they alone give a gain
  // of 116 / 0.7, about 166.
  mCascade.GetOddFilter().SetCoefficients(123.0, -7.0, 0.3);
  for (double f = 10.0; f <= kSampleRate / 2.0; f *= 1.5)
  {
    const double expected = std::abs(CorvelTest::DirectResponse(mFirst, f, kSampleRate) *
                                     CorvelTest::DirectResponse(mSecond, f, kSampleRate));
    EXPECT_NEAR(expected, mCascade.Evaluate(f), 1e-9 * (1.0 + expected)) << f << " Hz";
  }
}

TEST_F(CascadeTest, SaveLoadCloneAndStoredLayout)
{
  // A third biquad makes the section count differ from the fixture's two, so the stored count and
  // names below reflect the actual list.
  mCascade.GetBiquads().SetSize(3, false);
  SetBiquad(mCascade.GetBiquads()[2], CorvelTest::Biquad("high-pass", EShape::kHighPass, 50.0, 0.7, kSampleRate));

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &mCascade));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  std::unique_ptr<IFunction> clone(mCascade.Clone());
  CFilterCascadeGainResponse assigned;
  // The target starts from the default state, so assignment has to bring over the list size and
  // the odd-stage flag as well as the coefficients.
  assigned = mCascade;
  for (double f = 5.0; f <= 30000.0; f *= 1.3)
  {
    EXPECT_EQ(mCascade.Evaluate(f), loaded->Evaluate(f)) << f;
    EXPECT_EQ(mCascade.Evaluate(f), clone->Evaluate(f)) << f;
    EXPECT_EQ(mCascade.Evaluate(f), assigned.Evaluate(f)) << f;
  }

  CMemDataObject stream;
  ASSERT_TRUE(mCascade.Serialize(stream));
  int filterCount = 0;
  std::string children;
  auto biquads = CorvelTest::MakeReader([&](IReadDataStream const& list) {
    list.ReadInt("filterCount", filterCount);
    // filter3 is asked for although three sections exist; its absence from the collected names
    // shows that the list ends at filterCount.
    for (char const* name : {"filter0", "filter1", "filter2", "filter3"})
    {
      double b0 = 0.0;
      auto section =
          CorvelTest::MakeReader([&](IReadDataStream const& item) { return item.ReadDouble("inputCoeff0", b0); });
      if (list.ReadObject(name, section))
        children += std::string(name) + ";";
    }
    return true;
  });
  EXPECT_TRUE(stream.ReadObject("biquads", biquads));
  EXPECT_EQ(3, filterCount);
  EXPECT_EQ("filter0;filter1;filter2;", children);
  bool useOddStage = false;
  EXPECT_TRUE(stream.ReadBool("useOddStage", useOddStage));
  EXPECT_TRUE(useOddStage);
  // Starting from 0.0 makes the comparison below meaningful, because the odd section's feedback is
  // not zero.
  double a1 = 0.0;
  auto odd = CorvelTest::MakeReader([&](IReadDataStream const& item) { return item.ReadDouble("outputCoeff1", a1); });
  EXPECT_TRUE(stream.ReadObject("oddFilter", odd));
  EXPECT_EQ(mOdd.a1, a1);
}

TEST_F(CascadeTest, MissingItems)
{
  CMemDataObject onlyFlag;
  onlyFlag.WriteBool("useOddStage", false);
  CorvelTest::CIncrementalView incremental(onlyFlag);
  // Only the flag is present, so the incremental read changes the flag and leaves the biquads
  // alone.
  EXPECT_TRUE(mCascade.DeSerialize(incremental));
  EXPECT_FALSE(mCascade.GetUseOddStage());
  EXPECT_EQ(2, mCascade.GetBiquads().GetSize());

  CMemDataObject nothing;
  // The flag is switched on first so that its reset to false by the failing read can be seen. The
  // biquad list, in contrast, keeps its two elements when its item is missing.
  mCascade.SetUseOddStage(true);
  EXPECT_FALSE(mCascade.DeSerialize(nothing));
  EXPECT_FALSE(mCascade.GetUseOddStage());
  EXPECT_EQ(2, mCascade.GetBiquads().GetSize());
}

TEST(CFilterCascadeGainResponseTest, DefaultIsOneEverywhere)
{
  std::unique_ptr<IFunction> created(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}", IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  // With no biquads and the odd stage off the product is empty, which is 1 at any frequency.
  for (double f : {0.0, 1000.0, 1.0e6})
    EXPECT_EQ(1.0, created->Evaluate(f)) << f;
  CFilterCascadeGainResponse cascade;
  EXPECT_FALSE(cascade.GetUseOddStage());
  cascade.SetUseOddStage(true);
  EXPECT_EQ(0.0, cascade.Evaluate(1000.0)); // the default odd filter has zero coefficients
}

} // namespace
} // namespace CFilterCascadeGainResponseTestUnit
