/*
 * Tests a multiband mixer core on its parameter layout, its crossover rebuild, its meters and
 * response curves, and its latency alignment and tail. Two kinds of band channel are plugged into
 * the same core template: the mono mixer channel for layout, meters and curves, and a small delay
 * line defined below for latency, tail and cloning. A test turns a band or split number into a
 * core parameter index, sets it through the host, renders audio if it needs some, and reads the
 * result back from the core. Meters and curves are refreshed on request, so UpdateOutputValues and
 * UpdateOutputCurves come before a check on changed ones.
 */
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Math/CConstantFunction.h"
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "TolvaneTestSupport.h"

namespace TTolvaneMixerCoreTestUnit {
namespace {

using namespace Corvel::Audio::DSP;
using PluginsFilters::CMixerChannel;
using PluginsFilters::TTolvaneMixerCore;
using TolvaneTest::CHost;
using TolvaneTest::CSignal;

constexpr double kRate = 48000.0;
// Band count of the product configuration. Seven bands have six splits between them, hence the
// loops to kN - 1.
constexpr int kN = 7;

typedef TTolvaneMixerCore<CMixerChannel> CMonoCore;

CMultibandConfig ProductConfig()
{
  return PluginsFilters::GetTolvaneMultibandConfig({0});
}

// Core parameter indices for k band parameters.
struct CLayout
{
  // Number of parameters the band channel itself contributes. Index 0 is the band count, then each
  // band takes k + 5 entries: three switches, its k own parameters, and the split towards the next
  // band. With k = 2, band 1 (counted from 0) starts at 8, and its gain is Param(1, 0) = 11.
  int k;
  int Bypass(int b) const { return 1 + b * (k + 5); }
  int Mute(int b) const { return 2 + b * (k + 5); }
  int Solo(int b) const { return 3 + b * (k + 5); }
  int Param(int b, int i) const { return 4 + i + b * (k + 5); }
  // A split's two entries follow the parameters of the band below it, so split s sits in the block
  // of band s: with k = 2, split 0 is at 6 and 7, split 1 at 13 and 14. The last band has no such
  // entries, so s must stay below the band count minus 1.
  int Frequency(int s) const { return 4 + k + s * (k + 5); }
  int Slope(int s) const { return 5 + k + s * (k + 5); }
};

std::string Text(Corvel::DataModel::Objects::IConstParamInfo const& info, double value)
{
  // ToText hands back an array that the caller owns: it is copied into the string and then freed
  // with delete[]. A pointer left null gives an empty string, and delete[] on null does nothing.
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// A band channel for latency tests: "Gain" (linear) and "Latency" (samples, 0 .. 1000), one channel in
// and out, output = gain x input delayed by the latency; curve 0 the linear gain.
class CDelayChannel : public CBaseCoreDSPFilter
{
public:
  // The ring of 2048 samples must stay longer than the largest latency offered (1000), or a read
  // would wrap onto newer samples. The curve starts at 1.0 to agree with the default gain.
  CDelayChannel() : mProcessInfo(1, 1), mLine(2048, 0.0f), mCurve(1.0)
  {
    using namespace Corvel::DataModel::Objects;
    mInputParamInfos.SetSize(2, true);
    mInputParamInfos.GetElement(0) =
        CParamInfo(kParamTypeReal, "Gain", nullptr, nullptr, nullptr, nullptr, 0.0, 4.0, 1.0);
    mInputParamInfos.GetElement(1) =
        CParamInfo(kParamTypeInteger, "Latency", nullptr, nullptr, nullptr, nullptr, 0.0, 1000.0, 0.0);
    mOutputCurveInfos.SetSize(1, true);
    Bind();
  }
  // The copy gets the gain, delay, ring contents and write position, so it continues with the same
  // sound. The curve list is not copied but bound again, because it holds the address of a member:
  // a copied list would point into the other object.
  CDelayChannel(CDelayChannel const& other)
      : IFilter(), CBaseCoreDSPFilter(other), mProcessInfo(other.mProcessInfo), mGain(other.mGain),
        mDelay(other.mDelay), mLine(other.mLine), mPosition(other.mPosition), mCurve(other.mCurve.GetValue())
  {
    Bind();
  }
  IFilter* Clone() const override { return new CDelayChannel(*this); }
  IConstFilterProductInfo const& GetProductInfo() const override
  {
    static const CFilterProductInfo info("Test", "Delay channel", "1");
    return info;
  }
  IProcessInfo const& GetProcessInfo() const override { return mProcessInfo; }
  int GetLatency() const override { return mDelay; }
  // The last input sample leaves the line mDelay samples after it came in, so the tail is as long
  // as the latency.
  int GetTailLength() const override { return mDelay; }
  void UpdateParams(Corvel::Containers::IConstValueVector<double> const& values) override
  {
    // Indices follow the order in which the constructor declares the parameters: 0 is the gain, 1
    // the latency. The cast drops any fraction of a sample.
    mGain = values.GetValue(0);
    mDelay = static_cast<int>(values.GetValue(1));
    mCurve.SetValue(mGain);
    // The curve object changes in place and its pointer stays the same, so the mark is what tells
    // a reader that the values are new.
    mCurvesDirty.GetItem(0).SetDirty();
  }
  // The write position can stay where it is: a ring full of zeros reads the same from any place.
  void ResetState() noexcept override { std::fill(mLine.begin(), mLine.end(), 0.0f); }
  void ProcessBlock(CProcessContext const& context) noexcept override
  {
    IAudioStream const& in = context.mInputs->GetItem(0);
    IAudioStream& out = context.mOutputs->GetItem(0);
    for (int n = 0; n < context.mSampleCount; ++n)
    {
      // Written before the read, so that a delay of 0 returns the current sample.
      mLine[mPosition] = in.GetConstData()[n * in.GetStride()];
      // Adding 2048 keeps the left side of % from going negative. At position 5 with a delay of
      // 100 the read index is (5 - 100 + 2048) % 2048 = 1953.
      const int read = (mPosition - mDelay + 2048) % 2048;
      out.GetData()[n * out.GetStride()] = static_cast<float>(mGain) * mLine[read];
      mPosition = (mPosition + 1) % 2048;
    }
  }
  Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& GetOutputCurves() const override
  {
    return mCurves;
  }
  Corvel::Containers::IVector<Corvel::Core::IDirty>& GetOutputCurvesDirty() override { return mCurvesDirty; }

private:
  void Bind()
  {
    // Both constructors end here. The list refers to this object's own mCurve, which therefore has
    // to live as long as the list.
    mCurves.SetSize(1, true);
    mCurves.SetPointer(0, &mCurve);
    mCurvesDirty.SetSize(1, true);
  }

  CProcessInfo mProcessInfo;
  double mGain = 1.0;
  int mDelay = 0;
  std::vector<float> mLine;
  int mPosition = 0;
  Corvel::Math::CConstantFunction mCurve;
  Corvel::Containers::TPointersValueVector<Corvel::Math::IFunction const, Corvel::Math::IFunction const&> mCurves;
  Corvel::CoreUtilities::TDynamicCollection<Corvel::Core::CDirty, Corvel::Core::IDirty> mCurvesDirty;
};

// This channel also has two parameters, so CLayout{2} fits here too: Param(b, 0) is the linear
// gain and Param(b, 1) the latency in samples.
typedef TTolvaneMixerCore<CDelayChannel> CDelayCore;

// ---------------------------------------------------------------------------------------------------------
// Parameter layout.

TEST(TTolvaneMixerCoreLayoutTest, SevenBandsOfTheMonoChannel)
{
  CMonoCore core(ProductConfig());
  auto const& infos = core.GetInputParamInfos();
  // One band count plus seven blocks of 7 entries, less the two split entries the last band does
  // not have: 1 + 49 - 2 = 48.
  ASSERT_EQ(48, infos.GetCount());
  EXPECT_STREQ("Bands", infos.GetItem(0).GetName());
  EXPECT_EQ(1.0, infos.GetItem(0).GetMin());
  EXPECT_EQ(7.0, infos.GetItem(0).GetMax());
  EXPECT_EQ(4.0, infos.GetItem(0).GetDefault());

  const char* const block[] = {"Bypass", "Mute", "Solo", "Gain", "Reset Max"};
  for (int b = 0; b < kN; ++b)
  {
    // Band b's block begins after the band count. The seventh band starts at 1 + 42 = 43 and ends
    // at 47, its fifth entry.
    const int start = 1 + 7 * b;
    const std::string prefix = "B" + std::to_string(b + 1) + " ";
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(prefix + block[i], infos.GetItem(start + i).GetName()) << "band " << b + 1 << " entry " << i;
    if (b < kN - 1)
    {
      const std::string suffix = std::to_string(b + 1) + "-" + std::to_string(b + 2);
      EXPECT_EQ("Freq " + suffix, infos.GetItem(start + 5).GetName());
      EXPECT_EQ("Slope " + suffix, infos.GetItem(start + 6).GetName());
      EXPECT_STREQ("Hz", infos.GetItem(start + 5).GetUnit());
      EXPECT_EQ(20.0, infos.GetItem(start + 5).GetMin());
      EXPECT_EQ(22000.0, infos.GetItem(start + 5).GetMax());
      EXPECT_EQ(4.0, infos.GetItem(start + 6).GetDefault());
      EXPECT_EQ(16.0, infos.GetItem(start + 6).GetMax());
    }
  }
  EXPECT_STREQ("B7 Bypass", infos.GetItem(43).GetName());
  EXPECT_STREQ("B7 Reset Max", infos.GetItem(47).GetName());
  EXPECT_EQ("Off", Text(infos.GetItem(1), 0.0));
  EXPECT_EQ("On", Text(infos.GetItem(1), 1.0));

  // Four slots for each of the seven bands, in band order.
  EXPECT_EQ(28, core.GetInputCustomPropertyInfos().GetCount());
  EXPECT_STREQ("B1 Audio Plug-in Slot 1", core.GetInputCustomPropertyInfos().GetItem(0).GetName());
  EXPECT_STREQ("B7 Audio Plug-in Slot 4", core.GetInputCustomPropertyInfos().GetItem(27).GetName());
  // Three meters for each band, 7 x 3 = 21, with a band's meters next to each other.
  ASSERT_EQ(21, core.GetOutputParamInfos().GetCount());
  EXPECT_STREQ("B1 Peak", core.GetOutputParamInfos().GetItem(0).GetName());
  EXPECT_STREQ("B7 Max Peak", core.GetOutputParamInfos().GetItem(20).GetName());
  // Curve 0 is the total and curve 1 + b belongs to band b, which makes 7 + 1 = 8.
  ASSERT_EQ(8, core.GetOutputCurveInfos().GetCount());
  EXPECT_EQ(0.0, core.GetOutputCurveInfos().GetItem(0).GetYInfo().GetDefault());
  EXPECT_EQ(-60.0, core.GetOutputCurveInfos().GetItem(1).GetYInfo().GetDefault());
  EXPECT_STREQ("Frequency", core.GetOutputCurveInfos().GetItem(3).GetXInfo().GetName());
  EXPECT_STREQ("dB", core.GetOutputCurveInfos().GetItem(3).GetYInfo().GetUnit());
}

TEST(TTolvaneMixerCoreLayoutTest, DefaultSplitsAndSlopeTexts)
{
  CMonoCore core(ProductConfig());
  auto const& infos = core.GetInputParamInfos();
  const double expected[] = {80.0, 400.0, 2000.0, 3900.0, 7800.0, 16000.0};
  const CLayout layout{2};
  for (int s = 0; s < kN - 1; ++s)
  {
    EXPECT_NEAR(expected[s], infos.GetItem(layout.Frequency(s)).GetDefault(), 1e-9) << "split " << s;
    EXPECT_EQ("4", Text(infos.GetItem(0), 4.0));
  }
  // Two digits are kept whatever the magnitude: 398.1 becomes 400 and 15598 becomes 16000.
  // Negative values round by their size, and 0, which has no leading digit, stays 0.
  EXPECT_NEAR(400.0, RoundToSignificantDigits(398.1, 2), 1e-9);
  EXPECT_NEAR(16000.0, RoundToSignificantDigits(15598.0, 2), 1e-9);
  EXPECT_NEAR(-400.0, RoundToSignificantDigits(-398.1, 2), 1e-9);
  EXPECT_EQ(0.0, RoundToSignificantDigits(0.0, 2));

  auto const& slope = infos.GetItem(layout.Slope(0));
  // The slope parameter is a filter order, and the text shows 6 dB per octave for each order: 4
  // reads as 24.
  EXPECT_EQ("6 dB/oct", Text(slope, 1.0));
  EXPECT_EQ("24 dB/oct", Text(slope, 4.0));
  EXPECT_EQ("96 dB/oct", Text(slope, 16.0));
}

TEST(TTolvaneMixerCoreLayoutTest, OneBand)
{
  CMultibandConfig config = ProductConfig();
  config.bandCount = 1;
  CMonoCore core(config);
  auto const& infos = core.GetInputParamInfos();
  // The band count and the five entries of the single band. With no neighbour there is no split,
  // so no frequency or slope appears.
  ASSERT_EQ(6, infos.GetCount());
  EXPECT_EQ(1.0, infos.GetItem(0).GetMax());
  EXPECT_EQ(1.0, infos.GetItem(0).GetDefault());
  EXPECT_STREQ("B1 Reset Max", infos.GetItem(5).GetName());
  // The total takes one curve, which leaves one for the band.
  EXPECT_EQ(1, core.GetOutputCurveInfos().GetCount() - 1);
}

// ---------------------------------------------------------------------------------------------------------
// Crossover rebuild from the parameters.

TEST(TTolvaneMixerCoreTest, SlopeRoundsToTheNearestOrder)
{
  CMonoCore core(ProductConfig());
  CHost host(core, kRate, 64, 1, 1);
  const CLayout layout{2};
  // All seven bands are switched on first, so that split 0 is in use when its order is read.
  host.Set(0, 7.0);
  host.Set(layout.Slope(0), 3.4);
  EXPECT_EQ(3, core.GetCrossover().GetSplit(0).mLowPass.GetOrder());
  EXPECT_TRUE(core.GetCrossover().GetSplit(0).mLowPass.IsOdd());
  host.Set(layout.Slope(0), 3.6);
  EXPECT_EQ(4, core.GetCrossover().GetSplit(0).mLowPass.GetOrder());
}

// Out-of-range and non-finite band counts and slopes are limited to what the crossover was built for.
TEST(TTolvaneMixerCoreTest, BandCountAndOrdersAreLimited)
{
  struct CCase
  {
    double mBands;
    double mSlope;
    int mActive;
    int mOrder;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The slope is rounded and then limited to 1 .. 16, so 0.2 gives 0 and ends at 1. The band count
  // drops its fraction instead: 2.9 gives 2. NaN lands on the lower limit and infinity on the
  // upper one. Rows with one active band have no split, and their order is not compared.
  const CCase cases[] = {{100.0, 40.0, 7, 16}, {-3.0, -2.0, 1, 1}, {nan, nan, 1, 1},
                         {inf, inf, 7, 16},     {2.9, 0.2, 2, 1},   {7.0, 16.0, 7, 16}};
  const CLayout layout{2};
  for (CCase const& c : cases)
  {
    CMonoCore core(ProductConfig());
    CHost host(core, kRate, 64, 1, 1);
    // The slope goes in while the default four bands are active, so the check below also covers an
    // order that has to survive a change of the band count.
    host.Set(layout.Slope(0), c.mSlope);
    host.Set(0, c.mBands);
    EXPECT_EQ(c.mActive, core.GetActiveBandCount()) << "bands " << c.mBands;
    if (c.mActive > 1)
    {
      EXPECT_EQ(c.mOrder, core.GetCrossover().GetSplit(0).mLowPass.GetOrder()) << "slope " << c.mSlope;
    }
    // Limited settings must also leave a crossover that works: the audio and the total curve have
    // to stay finite.
    const CSignal out = host.Render({TolvaneTest::Sine(256, 1000.0, kRate, 0.5)}, 256);
    EXPECT_TRUE(std::isfinite(TolvaneTest::Energy(out[0])));
    core.UpdateOutputValues();
    core.UpdateOutputCurves();
    EXPECT_TRUE(std::isfinite(core.GetOutputCurves().GetValue(0).Evaluate(1000.0)));
  }
}

// Bands above the active count do not process: their meters read their floor, not what they last measured
// while active.
TEST(TTolvaneMixerCoreTest, MetersOfInactiveBandsReadTheirFloor)
{
  CMonoCore core(ProductConfig());
  CHost host(core, kRate, 64, 1, 1);
  host.Render({TolvaneTest::Sine(4096, 900.0, kRate, 0.5)}, 4096);
  core.UpdateOutputValues();
  auto const& infos = core.GetOutputParamInfos();
  auto const& values = core.GetOutputParamValues();
  // 21 meters over 7 bands give 3 each, so the third band's first meter is at index 6.
  const int perBand = infos.GetCount() / core.GetBandCount();
  ASSERT_GT(perBand, 0);
  // By default the third band runs from 400 to 2000 Hz, which is where the 900 Hz tone falls. This
  // check proves that its meter had left the floor before the band is switched off.
  ASSERT_GT(values.GetValue(2 * perBand), infos.GetItem(2 * perBand).GetMin()) << "band 3 measured the tone";

  // With two bands the only split is at 80 Hz, so the second band now takes over the tone, and the
  // meters from index 6 on belong to inactive bands.
  host.Set(0, 2.0);
  host.Render({TolvaneTest::Sine(4096, 900.0, kRate, 0.5)}, 4096);
  core.UpdateOutputValues();
  EXPECT_GT(values.GetValue(perBand), infos.GetItem(perBand).GetMin()) << "band 2 carries the tone";
  for (int i = 2 * perBand; i < infos.GetCount(); ++i)
    EXPECT_EQ(infos.GetItem(i).GetMin(), values.GetValue(i)) << infos.GetItem(i).GetName();
}

// Before any audio every meter reads its floor (an editor opened first shows empty meters, not full scale),
// in each kind of channel and in the core that gathers them.
TEST(TTolvaneMixerCoreTest, MetersReadTheirFloorBeforeAnyAudio)
{
  // The ASSERT macros return from the function they stand in, here the lambda: a wrong count ends
  // the check of that filter, and the next one still runs.
  auto expectFloor = [](IFilter const& filter, char const* what) {
    auto const& infos = filter.GetOutputParamInfos();
    auto const& values = filter.GetOutputParamValues();
    ASSERT_EQ(infos.GetCount(), values.GetCount()) << what;
    ASSERT_GT(infos.GetCount(), 0) << what;
    for (int i = 0; i < infos.GetCount(); ++i)
    {
      EXPECT_EQ(infos.GetItem(i).GetMin(), infos.GetItem(i).GetDefault()) << what << " " << infos.GetItem(i).GetName();
      EXPECT_EQ(infos.GetItem(i).GetMin(), values.GetValue(i)) << what << " " << infos.GetItem(i).GetName();
    }
  };
  expectFloor(CMixerChannel(), "mono channel");
  expectFloor(PluginsFilters::CDualMixerChannel(), "dual channel");
  expectFloor(PluginsFilters::CStereoMixerChannel(), "stereo channel");
  CMonoCore core(ProductConfig());
  expectFloor(core, "core");
  // A refresh before any audio must not replace the floor with a level computed from meters that
  // have measured nothing.
  core.UpdateOutputValues();
  expectFloor(core, "core, refreshed before audio");
}

// ---------------------------------------------------------------------------------------------------------
// Response curves.

class TTolvaneMixerCoreCurvesTest : public ::testing::Test
{
protected:
  TTolvaneMixerCoreCurvesTest() : mCore(ProductConfig()), mHost(mCore, kRate, 64, 1, 1) {}

  // Takes the band counted from 0; the 1 skips the total at curve 0.
  double Band(int b, double f) { return mCore.GetOutputCurves().GetValue(1 + b).Evaluate(f); }
  double Total(double f) { return mCore.GetOutputCurves().GetValue(0).Evaluate(f); }
  void Refresh()
  {
    mCore.UpdateOutputValues();
    mCore.UpdateOutputCurves();
  }

  // Declared before the host, which is constructed on it. Members are built in this order and
  // destroyed in reverse, so the core outlives the host.
  CMonoCore mCore;
  CHost mHost;
  CLayout mLayout{2};
};

TEST_F(TTolvaneMixerCoreCurvesTest, NeighboursMeetAtMinus6dBAtEverySplit)
{
  // Two bands: exactly half on each side of the split.
  mHost.Set(0, 2.0);
  for (double split : {80.0, 1000.0, 16000.0})
  {
    mHost.Set(mLayout.Frequency(0), split);
    Refresh();
    // At its split each neighbour passes half the amplitude: 20 log10(0.5) = -6.0206 dB.
    EXPECT_NEAR(-6.0206, Band(0, split), 1e-3) << split << " Hz";
    EXPECT_NEAR(-6.0206, Band(1, split), 1e-3) << split << " Hz";
  }
  // Seven bands at the defaults: the next split further off shapes a narrow band slightly as well.
  mHost.Set(0, 7.0);
  // The loop above left the first split at 16000 Hz, so it goes back to its default before the
  // seven bands are checked.
  mHost.Set(mLayout.Frequency(0), 80.0);
  Refresh();
  const double splits[] = {80.0, 400.0, 2000.0, 3900.0, 7800.0, 16000.0};
  for (int s = 0; s < kN - 1; ++s)
  {
    EXPECT_NEAR(-6.0206, Band(s, splits[s]), 0.05) << "split " << s;
    EXPECT_NEAR(-6.0206, Band(s + 1, splits[s]), 0.05) << "split " << s;
  }
  EXPECT_GT(Total(3000.0), 0.01) << "overlapping bands raise the display total";
}

TEST_F(TTolvaneMixerCoreCurvesTest, TwoBandsTotalIsFlatAndOneBandShowsItsChannel)
{
  mHost.Set(0, 2.0);
  Refresh();
  // Two neighbours add up to 1 at any frequency, half and half at the split, so the total stays at
  // 0 dB across the whole range.
  for (double f : TolvaneTest::LogFrequencies(10.0, 24000.0, 40))
    EXPECT_NEAR(0.0, Total(f), 1e-6) << f << " Hz";
  for (int b = 2; b < kN; ++b)
    EXPECT_EQ(-200.0, Band(b, 1000.0)) << "inactive band " << b;

  mHost.Set(0, 1.0);
  // One band has no split to shape it, so its curve is the channel's gain alone, the same at all
  // three frequencies.
  mHost.Set(mLayout.Param(0, CMixerChannel::kParamGain), -6.0);
  Refresh();
  for (double f : {20.0, 1000.0, 20000.0})
    EXPECT_NEAR(-6.0, Band(0, f), 1e-3);
  EXPECT_EQ(-200.0, Band(1, 1000.0));
}

TEST_F(TTolvaneMixerCoreCurvesTest, MutedSoloSilencedAndBypassedBands)
{
  mHost.Set(0, 4.0);
  mHost.Set(mLayout.Param(1, CMixerChannel::kParamGain), -12.0);
  Refresh();
  // 180 Hz is close to the middle of the 80 to 400 Hz band on a logarithmic axis (the square root
  // of 80 x 400 is about 179), so the splits take little away and the -12 dB gain shows almost
  // unchanged.
  const double inBand1 = Band(1, 180.0);
  EXPECT_NEAR(-12.0, inBand1, 0.5);

  mHost.Set(mLayout.Bypass(1), 1.0);
  Refresh();
  // Bypass takes the channel's -12 dB out of the curve and keeps the crossover's shape, so the
  // curve rises by exactly that amount.
  EXPECT_NEAR(inBand1 + 12.0, Band(1, 180.0), 0.01) << "a bypassed band shows its band response alone";

  mHost.Set(mLayout.Mute(2), 1.0);
  Refresh();
  for (double f : {20.0, 2000.0, 20000.0})
    EXPECT_EQ(-200.0, Band(2, f));

  // Band 1 is still bypassed at this point, so the check below also shows that a solo elsewhere
  // silences a bypassed band.
  mHost.Set(mLayout.Solo(0), 1.0);
  Refresh();
  EXPECT_EQ(-200.0, Band(1, 180.0)) << "silenced by a solo elsewhere";
  EXPECT_EQ(-200.0, Band(3, 5000.0));
  EXPECT_GT(Band(0, 40.0), -1.0);
}

TEST_F(TTolvaneMixerCoreCurvesTest, GainChangeMarksItsBandAndTheTotal)
{
  Refresh();
  auto& marks = mCore.GetOutputCurvesDirty();
  // Clears the marks of the first refresh. The second one has no new input and must leave them
  // clear, which shows that marks come from changes and not from the refresh itself.
  for (int i = 0; i < marks.GetCount(); ++i)
    marks.GetItem(i).ClearDirty();
  Refresh();
  for (int i = 0; i < marks.GetCount(); ++i)
    EXPECT_FALSE(marks.GetItem(i).IsDirty()) << "nothing changed: curve " << i;

  // A channel gain change alone (no band-state change) marks its band and the total.
  CFilterProperties values;
  // InitFromFilter leaves the parameters marked as changed. Clearing the marks and setting one
  // makes the gain the only change applied.
  values.InitFromFilter(mCore.GetBand(2));
  values.ClearDirtyFlags();
  values.GetParamsValues().SetValue(CMixerChannel::kParamGain, 3.0);
  values.GetDirtyFlags(kPropertyParams).GetItem(CMixerChannel::kParamGain).SetDirty();
  // Applied to the channel directly, past the core's own parameters, so the core has to find the
  // change in the band when it refreshes. Band 2 is curve 3, and the total is curve 0.
  mCore.GetBand(2).ApplyChanges(values);
  values.ReleaseValues();
  Refresh();
  for (int i = 0; i < marks.GetCount(); ++i)
    EXPECT_EQ(i == 0 || i == 3, marks.GetItem(i).IsDirty()) << "curve " << i;
}

TEST(TTolvaneMixerCoreFunctionsTest, TodBLimits)
{
  Functions::CTodBFunction todB(-200.0, 200.0);
  EXPECT_EQ(-200.0, todB.Evaluate(0.0));
  EXPECT_EQ(0.0, todB.Evaluate(1.0));
  // Unlimited this would be 20 x 11 = 220 dB. An input of 0 would be minus infinity, and NaN also
  // goes to the lower limit, so no reader of a curve meets a value that is not finite.
  EXPECT_EQ(200.0, todB.Evaluate(1e11));
  EXPECT_EQ(-200.0, todB.Evaluate(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_NEAR(-6.0206, todB.Evaluate(0.5), 1e-4);
}

// ---------------------------------------------------------------------------------------------------------
// Latency alignment, one band and the tail path.

class TTolvaneMixerCoreDelayTest : public ::testing::Test
{
protected:
  TTolvaneMixerCoreDelayTest() : mCore(ProductConfig()), mHost(mCore, kRate, 64, 1, 1) { mHost.Set(0, 4.0); }

  CDelayCore mCore;
  CHost mHost;
  CLayout mLayout{2};
};

// The slowest band sets the latency and delays the others: the sum stays aligned, also for latencies
// beyond the 512 samples the delay lines once started with (they never grow while processing).
TEST_F(TTolvaneMixerCoreDelayTest, SlowestBandSetsTheLatencyAndTheSumStaysAligned)
{
  const int length = 4096;
  // Rendered with all latencies at 0, this is the response that the delayed renders must repeat,
  // shifted by the latency.
  const CSignal reference = mHost.Render({TolvaneTest::Impulse(length)}, length);
  for (int latency : {100, 1000})
  {
    // Empties what the previous impulse left in the filters and delay lines, so that each render
    // starts from silence.
    mCore.Reset();
    mHost.Set(mLayout.Param(1, 1), latency);
    EXPECT_EQ(latency, mCore.GetLatency());
    const CSignal delayed = mHost.Render({TolvaneTest::Impulse(length)}, length);
    for (int n = 0; n < latency; ++n)
      ASSERT_NEAR(0.0, delayed[0][n], 2e-6) << latency << ": " << n;
    for (int n = latency; n < length; ++n)
      ASSERT_NEAR(reference[0][n - latency], delayed[0][n], 2e-6) << latency << ": " << n;
  }

  // A band above the active count does not count.
  mHost.Set(mLayout.Param(1, 1), 0.0);
  // Band 5 lies above the four active bands, so its 300 samples must not reach the reported
  // latency.
  mHost.Set(mLayout.Param(5, 1), 300.0);
  EXPECT_EQ(0, mCore.GetLatency());
}

TEST_F(TTolvaneMixerCoreDelayTest, OneBandIsBandZerosOutput)
{
  mHost.Set(0, 1.0);
  mHost.Set(mLayout.Param(0, 0), 0.25);
  const std::vector<float> x = TolvaneTest::Sine(1000, 3000.0, kRate, 0.8);
  const CSignal out = mHost.Render({x}, 1000);
  // A single band is not filtered by the crossover, so the output is the input times the gain,
  // sample by sample, with no tolerance beyond float rounding.
  for (int n = 0; n < 1000; ++n)
    ASSERT_FLOAT_EQ(0.25f * x[n], out[0][n]) << n;
}

// After the input stops, the tail path keeps every band's alignment delay and sums the bands: the output
// equals what Process gives for silent input, but for band inputs below the silence threshold (0.01),
// which the bands' tail processing drops.
TEST_F(TTolvaneMixerCoreDelayTest, TailKeepsTheBandsAlignedAndSummed)
{
  mHost.Set(mLayout.Param(2, 1), 300.0);
  // The twin gets the same settings and is fed the same silence through Process, as the reference
  // for the tail path.
  CDelayCore twin(mCore);
  CHost twinHost(twin, kRate, 64, 1, 1);
  twinHost.Set(0, 4.0);
  twinHost.Set(mLayout.Param(2, 1), 300.0);

  const int blocks = 12;
  CorvelTest::CChannelBuffers in(1, 64), out(1, 64), twinOut(1, 64);
  in.At(0, 10) = 1.0f;
  CProcessContext context;
  context.mInputs = in.Pointer();
  context.mOutputs = out.Pointer();
  context.mSampleCount = 64;
  // Both contexts read the same input buffer, so clearing the impulse below silences both cores.
  // The outputs are separate, to be compared.
  CProcessContext twinContext = context;
  twinContext.mOutputs = twinOut.Pointer();
  mCore.Process(context);
  twin.Process(twinContext);
  in.At(0, 10) = 0.0f;
  double energy = 0.0;
  double twinEnergy = 0.0;
  bool produced = false;
  for (int b = 1; b < blocks; ++b)
  {
    // The call stands left of ||, so it runs for each block. The other way round it would be
    // skipped once produced is true, and the core would fall behind its twin.
    produced = mCore.ProcessSilentInput(context) || produced;
    twin.Process(twinContext);
    for (int n = 0; n < 64; ++n)
    {
      ASSERT_NEAR(twinOut.At(0, n), out.At(0, n), 0.02) << "block " << b << " sample " << n;
      // Energy is counted from block 1 on. The impulse at sample 10 leaves after 300 more, at 310,
      // which is sample 54 of block 4, so all of it must come through the tail path.
      energy += static_cast<double>(out.At(0, n)) * out.At(0, n);
      twinEnergy += static_cast<double>(twinOut.At(0, n)) * twinOut.At(0, n);
    }
  }
  EXPECT_TRUE(produced);
  EXPECT_NEAR(twinEnergy, energy, 0.02 * twinEnergy);
  EXPECT_GT(energy, 0.5) << "the delayed impulse left the tail path";
}

TEST_F(TTolvaneMixerCoreDelayTest, TailEndsAndClearsTheOutputs)
{
  CorvelTest::CChannelBuffers in(1, 64), out(1, 64);
  in.At(0, 0) = 1.0f;
  CProcessContext context;
  context.mInputs = in.Pointer();
  context.mOutputs = out.Pointer();
  context.mSampleCount = 64;
  mCore.Process(context);
  bool produced = true;
  int calls = 0;
  // The limit on the calls makes a tail that does not end fail the test instead of hanging it.
  while (produced && calls < 10000)
  {
    produced = mCore.ProcessSilentInput(context);
    ++calls;
  }
  EXPECT_FALSE(produced);
  // The buffer is filled with a value other than 0 first, so that the zeros below prove that the
  // call clears its outputs even when it reports nothing produced.
  out.Fill(0, 0.5f);
  EXPECT_FALSE(mCore.ProcessSilentInput(context));
  for (int n = 0; n < 64; ++n)
    ASSERT_EQ(0.0f, out.At(0, n));

  // Too few output streams: untouched.
  CorvelTest::CChannelBuffers none(0, 64);
  CProcessContext empty = context;
  empty.mOutputs = none.Pointer();
  out.Fill(0, 0.5f);
  mCore.Process(empty);
  EXPECT_EQ(0.5f, out.At(0, 3));
}

TEST_F(TTolvaneMixerCoreDelayTest, CloneKeepsStateAndRebuildsCurves)
{
  mHost.Set(mLayout.Param(0, 0), 2.0);
  std::unique_ptr<IFilter> clone(mCore.Clone());
  // The cast to a reference throws if the clone has another type, which fails the test here.
  auto& copy = dynamic_cast<CDelayCore&>(*clone);
  EXPECT_EQ(4, copy.GetActiveBandCount());
  EXPECT_EQ(8, copy.GetOutputCurves().GetCount());
  copy.UpdateOutputCurves();
  mCore.UpdateOutputCurves();
  EXPECT_NEAR(mCore.GetOutputCurves().GetValue(1).Evaluate(30.0), copy.GetOutputCurves().GetValue(1).Evaluate(30.0),
              1e-9);
  // A linear gain of 2 is 20 log10(2) = 6.02 dB, and 20 Hz lies far enough below the 80 Hz split
  // for the band to pass it nearly whole.
  EXPECT_NEAR(6.02, copy.GetOutputCurves().GetValue(1).Evaluate(20.0), 0.05);
  EXPECT_STREQ("Tolvane Mixer Core", copy.GetProductInfo().GetName());
}

} // namespace
} // namespace TTolvaneMixerCoreTestUnit
