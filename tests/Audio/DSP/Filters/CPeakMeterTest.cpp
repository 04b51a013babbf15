// The peak meter: ballistics, clip and max memories, output ranges, tail and descriptions.

#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"

#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "../FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using Corvel::Audio::DSP::Filters::CPeakMeter;
using CorvelTest::CChannelBuffers;
using CorvelTest::MakeSetup;

namespace {

// A one-channel meter at rate, with its defaults applied and then the given parameter values.
class CMeterFixture : public ::testing::Test
{
protected:
  // Builds a fresh meter, so no peak, hold or clip memory carries over from an earlier Start.
  // Initialize comes before Set because Set reads its starting values back from the meter.
  // mCurrent is not cleared here: a second Start in the same test begins with the parameters given
  // before, then overlays the new ones.
  void Start(double rate, std::map<int, double> const& params, int channels = 1)
  {
    mMeter.reset(new CPeakMeter(channels));
    mMeter->Initialize(MakeSetup(4096, true), rate);
    Set(params);
  }
  // Applies a full set of parameters, not just the ones passed in. The values are reloaded from
  // the meter, anything an earlier call set is put back from mCurrent, and params goes on last. So
  // Set({Release}) after Set({ClipReset: 1}) still sends a Clip Reset of 1, which the clip test
  // needs to tell a change of state from a repeat.
  void Set(std::map<int, double> const& params)
  {
    mValues.InitFromFilter(*mMeter);
    for (int i = 0; i < CPeakMeter::kInputCount; ++i)
      mValues.GetParamsValues().SetValue(i, mCurrent.count(i) ? mCurrent[i] : mValues.GetParamsValues().GetValue(i));
    for (auto const& entry : params)
    {
      mCurrent[entry.first] = entry.second;
      mValues.GetParamsValues().SetValue(entry.first, entry.second);
    }
    mMeter->ApplyChanges(mValues);
  }
  // Feeds count samples of value (the first sample first, then the rest as given).
  void Feed(float first, float rest, int count, bool silentFlag = false)
  {
    int done = 0;
    while (done < count)
    {
      // Blocks stop at 4096 samples because that is the block size given to MakeSetup in Start. A
      // feed of 19200 becomes four blocks of 4096 and one of 2816.
      const int block = count - done < 4096 ? count - done : 4096;
      CChannelBuffers inputs(mMeter->GetInputChannels(), block), outputs(mMeter->GetInputChannels(), block);
      for (int c = 0; c < inputs.GetChannels(); ++c)
      {
        // The buffer is filled even when it will be flagged silent, so a test can see whether the
        // meter read samples it was told to ignore.
        inputs.Fill(c, rest);
        // Only the first block of a call gets the special sample. With a count of 1 it is the
        // whole feed and rest has no effect.
        if (done == 0)
          inputs.At(c, 0) = first;
        inputs.SetSilent(c, silentFlag);
      }
      CorvelTest::ProcessBlock(*mMeter, &inputs.Streams(), &outputs.Streams(), block);
      done += block;
    }
  }
  double Output(int index)
  {
    // Output parameters are refreshed on request, not while processing, so reading them without
    // this call could return older values. GetPeak and GetHeldPeak are read directly by the tests.
    mMeter->UpdateOutputValues();
    return mMeter->GetOutputParamValues().GetValue(index);
  }

  std::unique_ptr<CPeakMeter> mMeter;
  CFilterProperties mValues;
  // The parameter values given so far, by index. A parameter missing here keeps the value read
  // from the meter.
  std::map<int, double> mCurrent;
};

} // namespace

// 400 ms at 48 kHz is 19200 samples, and 20 dB is a factor of ten in amplitude. The peak therefore
// goes 1.0, 0.1, 0.01 over two such stretches, showing that the release is exponential and carries
// on across calls and blocks.
TEST_F(CMeterFixture, ReleaseOf400MillisecondsFalls20DecibelsEvery19200Samples)
{
  Start(48000.0, {{CPeakMeter::kAttack, 0.0}, {CPeakMeter::kHold, 0.0}, {CPeakMeter::kRelease, 400.0}});
  Feed(1.0f, 0.0f, 1);
  EXPECT_DOUBLE_EQ(1.0, mMeter->GetPeak(0));
  Feed(0.0f, 0.0f, 19200);
  EXPECT_NEAR(0.1, mMeter->GetPeak(0), 1e-9);
  EXPECT_NEAR(-20.0, Output(CPeakMeter::kPeak), 1e-6);
  Feed(0.0f, 0.0f, 19200);
  EXPECT_NEAR(-40.0, Output(CPeakMeter::kPeak), 1e-6);
}

// A sample that is not a finite number must not freeze the meter: its block may read nonsense, the next
// one follows the signal again.
TEST_F(CMeterFixture, NonFiniteSampleSpoilsOnlyItsBlock)
{
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
  {
    // Meter Hold stays at its default of 1500 ms, far longer than the 64 samples of the second
    // feed. An infinity caught by the held peak would still be there when kPeakHold is read, so
    // that last check covers the hold as well as the peak.
    Start(48000.0, {{CPeakMeter::kAttack, 0.0}, {CPeakMeter::kHold, 0.0}, {CPeakMeter::kRelease, 0.0}});
    Feed(bad, 0.5f, 64);
    Feed(0.5f, 0.5f, 64);
    EXPECT_DOUBLE_EQ(0.5, mMeter->GetPeak(0)) << bad;
    EXPECT_NEAR(-6.02, Output(CPeakMeter::kPeak), 0.01) << bad;
    EXPECT_NEAR(-6.02, Output(CPeakMeter::kPeakHold), 0.01) << bad;
  }
}

TEST_F(CMeterFixture, AttackAndReleaseOfZeroFollowTheSignalAtOnce)
{
  Start(48000.0, {{CPeakMeter::kAttack, 0.0}, {CPeakMeter::kHold, 0.0}, {CPeakMeter::kRelease, 0.0}});
  Feed(0.5f, 0.5f, 3);
  EXPECT_DOUBLE_EQ(0.5, mMeter->GetPeak(0));
  Feed(-0.25f, 0.25f, 2);
  EXPECT_DOUBLE_EQ(0.25, mMeter->GetPeak(0));
}

TEST_F(CMeterFixture, HoldKeepsThePeakBeforeTheRelease)
{
  // 10 ms of hold at 1 kHz: ten samples.
  Start(1000.0, {{CPeakMeter::kAttack, 0.0}, {CPeakMeter::kHold, 10.0}, {CPeakMeter::kRelease, 0.0}});
  // Eleven samples are the peak itself plus ten held zeros. The next zero ends the hold, and a
  // release of 0 drops the peak straight to nothing. The expected value is 0.8f because the sample
  // was a float, and 0.8 as a double differs from it.
  Feed(0.8f, 0.0f, 11);
  EXPECT_DOUBLE_EQ(0.8f, mMeter->GetPeak(0));
  Feed(0.0f, 0.0f, 1);
  EXPECT_DOUBLE_EQ(0.0, mMeter->GetPeak(0));
}

TEST_F(CMeterFixture, AttackRisesByTheAttackCoefficient)
{
  // 10 ms of attack at 1 kHz: the distance to the target falls to a tenth in ten samples.
  Start(1000.0, {{CPeakMeter::kAttack, 10.0}});
  // Starting from 0 with a target of 1, a tenth of the distance is left after ten samples, which
  // puts the peak at 1 - 0.1 = 0.9.
  Feed(1.0f, 1.0f, 10);
  EXPECT_NEAR(0.9, mMeter->GetPeak(0), 1e-9);
}

TEST_F(CMeterFixture, MeterHoldThenFallsByTheResetSpeed)
{
  Start(1000.0, {{CPeakMeter::kRelease, 0.0}, {CPeakMeter::kMeterHold, 1500.0}, {CPeakMeter::kHoldResetSpeed, 15.0}});
  // One loud sample and 1500 zeros, at one sample per millisecond, end exactly on the last held
  // sample. Release is 0, so the peak has already fallen to the -60 dB minimum while the held peak
  // still reads 1.0.
  Feed(1.0f, 0.0f, 1501);
  EXPECT_DOUBLE_EQ(1.0, mMeter->GetHeldPeak(0)) << "held for 1500 ms";
  EXPECT_DOUBLE_EQ(0.0, Output(CPeakMeter::kPeak) + 60.0) << "the peak itself is gone";
  Feed(0.0f, 0.0f, 1000);
  EXPECT_NEAR(-15.0, Output(CPeakMeter::kPeakHold), 1e-6) << "15 dB per second";
}

// Clip Reset acts on a change of value in either direction, not on being 1. The steps go through 0
// to 1, 1 to 1 and 1 to 0, with a new clip between the first two so that a wrong clear would show.
TEST_F(CMeterFixture, ClipMemoryClearsOnlyWhenClipResetChangesState)
{
  Start(48000.0, {});
  Feed(1.5f, 0.0f, 4);
  EXPECT_EQ(1.0, Output(CPeakMeter::kClipped));
  mMeter->Reset();
  EXPECT_EQ(1.0, Output(CPeakMeter::kClipped)) << "ResetState keeps it";
  Set({{CPeakMeter::kRelease, 300.0}});
  EXPECT_EQ(1.0, Output(CPeakMeter::kClipped)) << "other changes keep it";
  Set({{CPeakMeter::kClipReset, 1.0}});
  EXPECT_EQ(0.0, Output(CPeakMeter::kClipped)) << "0 -> 1";
  Feed(-1.01f, 0.0f, 1);
  EXPECT_EQ(1.0, Output(CPeakMeter::kClipped));
  Set({{CPeakMeter::kClipReset, 1.0}});
  EXPECT_EQ(1.0, Output(CPeakMeter::kClipped)) << "no change of state";
  Set({{CPeakMeter::kClipReset, 0.0}});
  EXPECT_EQ(0.0, Output(CPeakMeter::kClipped)) << "1 -> 0";
  Feed(1.0f, 0.0f, 1);
  EXPECT_EQ(0.0, Output(CPeakMeter::kClipped)) << "exactly 1.0 does not clip";
}

// Peak and Peak Hold stop at 0 dB, while the maximum may go on to +10 dB. A sample of 3.0 is about
// 9.54 dB and still fits; 5.0 is about 13.98 dB and reads as 10.
TEST_F(CMeterFixture, OutputRangesAndMaxPeakReset)
{
  Start(48000.0, {});
  EXPECT_EQ(-60.0, Output(CPeakMeter::kPeak)) << "a level of 0 shows the minimum";
  EXPECT_EQ(-60.0, Output(CPeakMeter::kPeakMax));
  Feed(3.0f, 0.0f, 1);
  EXPECT_EQ(0.0, Output(CPeakMeter::kPeak));
  EXPECT_EQ(0.0, Output(CPeakMeter::kPeakHold));
  EXPECT_NEAR(20.0 * std::log10(3.0), Output(CPeakMeter::kPeakMax), 1e-6);
  Feed(5.0f, 0.0f, 1);
  EXPECT_EQ(10.0, Output(CPeakMeter::kPeakMax)) << "up to the +10 dB ceiling";
  Set({{CPeakMeter::kMaxPeakReset, 1.0}});
  // No sample is fed after the reset, so a reading below the ceiling means the stored maximum
  // itself was dropped.
  EXPECT_LT(Output(CPeakMeter::kPeakMax), 10.0);
  mMeter->Reset();
  EXPECT_EQ(-60.0, Output(CPeakMeter::kPeak));
}

TEST_F(CMeterFixture, SilentInputBelowTheFloorIsNotRead)
{
  Start(48000.0, {});
  // A stream flagged silent is not read while the meter rests below the floor (about -60 dB).
  Feed(0.5f, 0.5f, 8, true);
  EXPECT_EQ(0.0, mMeter->GetPeak(0));
  Feed(0.5f, 0.0f, 1);
  EXPECT_DOUBLE_EQ(0.5, mMeter->GetPeak(0));
  // From 0.5, 64 samples of the default 400 ms release leave about 0.496. A silent block skipped
  // at this level would freeze the meter at 0.5.
  Feed(0.0f, 0.0f, 64, true);
  EXPECT_LT(mMeter->GetPeak(0), 0.5) << "above the floor a silent block still releases";
}

TEST_F(CMeterFixture, TailAtDefaultsIsFiveAndAHalfSeconds)
{
  // The tail is the longer of two parts. At the defaults the held peak decides: 1.5 s of Meter
  // Hold plus 60 dB at 15 dB per second, or 4 s.
  Start(44100.0, {});
  EXPECT_EQ(242550, mMeter->GetTailLength()) << "5.5 s at 44.1 kHz";
  Set({{CPeakMeter::kMeterHold, 0.0}, {CPeakMeter::kHoldResetSpeed, 0.0}});
  EXPECT_EQ(61740, mMeter->GetTailLength()) << "the release part alone: 1.4 s";
  // Hold and release add up: 0.5 s plus 3.5 times 3 s is 11 s, which is cut to ten.
  Set({{CPeakMeter::kRelease, 3000.0}, {CPeakMeter::kHold, 500.0}});
  EXPECT_EQ(441000, mMeter->GetTailLength()) << "at most ten seconds";
}

TEST_F(CMeterFixture, TailStaysInRangeForSlowResetsAndOutOfRangeValues)
{
  // At 48 kHz with -60 .. 0 dB: the default release gives a = 19200 · 70 · 0.05 = 67200 samples.
  Start(48000.0, {{CPeakMeter::kHoldResetSpeed, 0.001}});
  // The 960 million samples are for 20 dB. The full 60 dB takes three times that, 2.88 billion,
  // which no longer fits a 32-bit int, so the cap has to apply before the conversion.
  EXPECT_EQ(480000, mMeter->GetTailLength()) << "a reset period of 960 million samples: the ten-second cap";
  Set({{CPeakMeter::kHoldResetSpeed, 1e-300}});
  EXPECT_EQ(480000, mMeter->GetTailLength()) << "a reset period far beyond int";

  // Meter Hold 0 and the fastest reset make b = 16000 · 3 = 48000, below a.
  const double nan = std::nan("");
  struct SCase
  {
    char const* mName;
    int mIndex;
    double mValue;
    int mTail;
  };
  const SCase cases[] = {
      {"hold 0", CPeakMeter::kHold, 0.0, 67200},
      {"NaN hold counts as 0", CPeakMeter::kHold, nan, 67200},
      {"negative hold counts as 0", CPeakMeter::kHold, -5.0, 67200},
      {"huge hold is held to 500 ms", CPeakMeter::kHold, 1e12, 24000 + 67200},
      {"NaN release counts as 0", CPeakMeter::kRelease, nan, 48000},
      {"huge release is held to 3 s and capped", CPeakMeter::kRelease, 1e12, 480000},
      {"NaN meter hold counts as 0", CPeakMeter::kMeterHold, nan, 67200},
      {"huge meter hold is held to 3 s", CPeakMeter::kMeterHold, 1e12, 144000 + 48000},
      {"speed above the range is held to 60 dB/s", CPeakMeter::kHoldResetSpeed, 1e12, 67200},
  };
  for (SCase const& c : cases)
  {
    // Set remembers earlier values, so each case first returns to this baseline. Otherwise one
    // case's extreme value would leak into the next.
    Set({{CPeakMeter::kHold, 0.0}, {CPeakMeter::kRelease, 400.0}, {CPeakMeter::kMeterHold, 0.0},
         {CPeakMeter::kHoldResetSpeed, 60.0}});
    Set({{c.mIndex, c.mValue}});
    EXPECT_EQ(c.mTail, mMeter->GetTailLength()) << c.mName;
  }
  // A NaN hold leaves the ballistics sound.
  Set({{CPeakMeter::kHold, nan}, {CPeakMeter::kRelease, 0.0}});
  Feed(0.5f, 0.25f, 2);
  EXPECT_DOUBLE_EQ(0.25, mMeter->GetPeak(0)) << "no hold: the peak follows at once";
}

TEST(CPeakMeterTest, DescriptionsPerChannel)
{
  CPeakMeter mono;
  ASSERT_EQ(7, mono.GetInputParamInfos().GetCount());
  // The names and defaults follow the parameter index order, so a reordered parameter fails here.
  char const* const inputs[7] = {"Attack", "Hold", "Release", "Meter Hold", "Hold Reset Speed", "Clip Reset",
                                 "Max Peak Reset"};
  const double defaults[7] = {0.0, 0.0, 400.0, 1500.0, 15.0, 0.0, 0.0};
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_STREQ(inputs[i], mono.GetInputParamInfos().GetItem(i).GetName()) << "input " << i;
    EXPECT_EQ(defaults[i], mono.GetInputParamInfos().GetItem(i).GetDefault()) << inputs[i];
  }
  EXPECT_STREQ("Resets the Clip Memory when value changes", mono.GetInputParamInfos().GetItem(5).GetComment());
  ASSERT_EQ(4, mono.GetOutputParamInfos().GetCount());
  EXPECT_STREQ("Peak", mono.GetOutputParamInfos().GetItem(0).GetName());
  EXPECT_STREQ("Clipped", mono.GetOutputParamInfos().GetItem(3).GetName());
  EXPECT_DOUBLE_EQ(10.0, mono.GetOutputParamInfos().GetItem(2).GetMax());
  EXPECT_DOUBLE_EQ(0.0, mono.GetOutputParamInfos().GetItem(1).GetMax());
  // ToText hands back a new array in text, and the caller must release it with delete[] before the
  // next call overwrites the pointer.
  char* text = nullptr;
  mono.GetOutputParamInfos().GetItem(3).GetValueToText().ToText(text, 1.0);
  EXPECT_STREQ("Clip", text);
  delete[] text;
  mono.GetOutputParamInfos().GetItem(0).GetValueToText().ToText(text, -6.04);
  EXPECT_STREQ("-6.0", text);
  delete[] text;
  EXPECT_STREQ("Peak Meter", mono.GetProductInfo().GetName());
  EXPECT_STREQ("Peak Level Meter", mono.GetProductInfo().GetComment());

  CPeakMeter stereo(2);
  ASSERT_EQ(8, stereo.GetOutputParamInfos().GetCount());
  // Outputs are grouped by channel, four to a channel, and numbered from 1 once there are several
  // channels. Index 5 is 4 + 1, the second output of channel 2.
  EXPECT_STREQ("Peak(1)", stereo.GetOutputParamInfos().GetItem(0).GetName());
  EXPECT_STREQ("Peak Hold(2)", stereo.GetOutputParamInfos().GetItem(5).GetName());
  EXPECT_EQ(8, stereo.GetOutputParamValues().GetCount());
  EXPECT_EQ(2, stereo.GetProcessInfo().GetInputInfos().GetCount());

  // With the last argument true, the four outputs move to the second set of infos and values, and
  // the first set is empty.
  CPeakMeter second(1, -60.0, 0.0, 10.0, true);
  EXPECT_EQ(0, second.GetOutputParamInfos().GetCount());
  EXPECT_EQ(0, second.GetOutputParamValues().GetCount());
  EXPECT_EQ(4, second.GetOutputParamInfos2().GetCount());
  EXPECT_EQ(4, second.GetOutputParamValues2().GetCount());
}

// The clone is never fed. Its clip flag can only come from the copied memory, published by its own
// UpdateOutputValues.
TEST(CPeakMeterTest, CloneCarriesTheState)
{
  CPeakMeter meter;
  meter.Initialize(MakeSetup(4, true), 48000.0);
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  inputs.At(0, 0) = 2.0f;
  CorvelTest::ProcessBlock(meter, &inputs.Streams(), &outputs.Streams(), 4);
  std::unique_ptr<IFilter> clone(meter.Clone());
  clone->UpdateOutputValues();
  EXPECT_EQ(1.0, clone->GetOutputParamValues().GetValue(CPeakMeter::kClipped));
  EXPECT_EQ(meter.GetTailLength(), clone->GetTailLength());
}
