/*
 * Tests the one-channel mixer strip: gain, the peak, hold and maximum meters, the four plug-in
 * slots and the optional side chain. The fixture sets up a channel and binds an input set through
 * which parameters and plug-ins reach it with Apply; blocks then run from fixed buffers, and the
 * meters are refreshed before they are read. Tests that need a fresh meter history or another
 * set-up build channels of their own. The last tests drive the peak follower and the per-sample
 * step directly, without a block.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "MixerChannelTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CChannelInputs;
using CorvelTest::CRecordingPlugin;
using PluginsFilters::CMixerChannel;

namespace CMixerChannelTestUnit {
namespace {

const double kRate = 44100.0;
// Indices into the channel's list of I/O configurations. The side-chain one comes first and is the
// channel's default, so tests that want plain mono have to ask for it.
const int kMonoSC = 0;
const int kMono = 1;

// Refreshes the output values before reading one, so that the reading reflects the blocks
// processed so far. The result is in decibels, unlike the followers' linear values.
double Output(CMixerChannel& channel, int index)
{
  channel.UpdateOutputValues();
  return channel.GetOutputParamValues().GetValue(index);
}

// A set-up channel with its inputs bound, and buffers of one main and one side-chain channel.
class MixerChannelTest : public ::testing::Test
{
protected:
  // The inputs are bound and applied after set-up, because the channel ignores changes that arrive
  // before it. Until this has run, mInputs is null.
  void SetUpChannel(int configuration, double rate = kRate, int blockSize = 64)
  {
    CorvelTest::SetUp(mChannel, rate, blockSize, configuration);
    mInputs.reset(new CChannelInputs(mChannel));
    mInputs->Apply();
  }

  // Runs samples through the channel in one block (input channel 1 is the side chain).
  void Run(int count)
  {
    CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), count);
  }

  // Feeds value once and then count - 1 zeros.
  void Impulse(float value, int count)
  {
    // Clears the whole buffer first, so nothing from an earlier block follows the impulse. Only
    // input 0 is written; the side chain keeps its content.
    mIn.Fill(0, 0.0f);
    mIn.At(0, 0) = value;
    Run(count);
  }

  CMixerChannel mChannel;
  std::unique_ptr<CChannelInputs> mInputs;
  // The buffers hold 4096 samples, the most a single Run may take. Longer stretches have to be
  // split into several blocks.
  CChannelBuffers mIn{2, 4096};
  CChannelBuffers mOut{1, 4096};
};

} // namespace

TEST(CMixerChannelInfoTest, DescribesItsInputsOutputsAndConfigurations)
{
  CMixerChannel channel;
  auto const& params = channel.GetInputParamInfos();
  ASSERT_EQ(params.GetCount(), 2);
  EXPECT_STREQ(params.GetItem(0).GetName(), "Gain");
  EXPECT_STREQ(params.GetItem(0).GetUnit(), "dB");
  EXPECT_EQ(params.GetItem(0).GetMin(), -60.0);
  EXPECT_EQ(params.GetItem(0).GetMax(), 60.0);
  EXPECT_STREQ(params.GetItem(1).GetName(), "Reset Max");
  EXPECT_EQ(params.GetItem(1).GetType(), Corvel::DataModel::Objects::kParamTypeTwoState);

  auto const& outputs = channel.GetOutputParamInfos();
  ASSERT_EQ(outputs.GetCount(), 3);
  EXPECT_STREQ(outputs.GetItem(0).GetName(), "Peak");
  EXPECT_STREQ(outputs.GetItem(1).GetName(), "Peak Hold");
  EXPECT_STREQ(outputs.GetItem(2).GetName(), "Max Peak");
  // Max Peak may read up to +10 dB, while the meter test below shows Peak and Peak Hold stopping
  // at 0 dB.
  EXPECT_EQ(outputs.GetItem(2).GetMax(), 10.0);

  ASSERT_EQ(channel.GetOutputCurveInfos().GetCount(), 1);
  EXPECT_STREQ(channel.GetOutputCurveInfos().GetItem(0).GetName(), "Frequency Response (Gain)");
  ASSERT_EQ(channel.GetInputCustomPropertyInfos().GetCount(), 4);
  EXPECT_STREQ(channel.GetInputCustomPropertyInfos().GetItem(0).GetName(), "Audio Plug-in Slot 1");
  EXPECT_STREQ(channel.GetInputCustomPropertyInfos().GetItem(3).GetName(), "Audio Plug-in Slot 4");
  EXPECT_NE(channel.GetInputCustomPropertyInfos().GetItem(0).GetObjectsFactory(), nullptr);

  auto const& configurations = channel.GetProcessInfo().GetIOConfigurations();
  ASSERT_EQ(configurations.GetCount(), 2);
  EXPECT_STREQ(configurations.GetItem(0).GetName(), "Mono SC");
  EXPECT_EQ(configurations.GetItem(0).GetInputInfos().GetCount(), 2);
  // The two inputs form two buses, so the side chain is a bus of its own and not a second channel
  // of the main input.
  EXPECT_EQ(GetInputBusesCount(configurations.GetItem(0)), 2);
  EXPECT_STREQ(configurations.GetItem(0).GetInputBusInfos().GetItem(1).GetName(), "Side Chain");
  EXPECT_STREQ(configurations.GetItem(1).GetName(), "Mono");
  EXPECT_EQ(channel.GetProcessInfo().GetDefaultIOConfigurationIndex(), 0);
  EXPECT_STREQ(channel.GetProductInfo().GetName(), "Mixer Channel");
  EXPECT_EQ(channel.GetProductInfo().GetCategory(), 13);
}

TEST_F(MixerChannelTest, GainInDecibelsGivesLinearFactor)
{
  struct Row
  {
    double gaindB;
    float factor;
  };
  // The factor is 10^(dB / 20). The rows take the neutral value, both ends of the range and one
  // value between them.
  const Row rows[] = {{0.0, 1.0f}, {-60.0, 0.001f}, {60.0, 1000.0f}, {-6.0, 0.5011872f}};
  SetUpChannel(kMono);
  for (Row const& row : rows)
  {
    mInputs->Set(CMixerChannel::kParamGain, row.gaindB).Apply();
    EXPECT_FLOAT_EQ(mChannel.GetGainFactor(), row.factor) << row.gaindB << " dB";
    mIn.Fill(0, 0.25f);
    Run(8);
    EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.25f * row.factor) << row.gaindB << " dB";
    mChannel.UpdateOutputCurves();
    // The curve has to carry the channel's single-precision factor itself. A gain recomputed in
    // double precision would differ by far more than this comparison allows.
    EXPECT_DOUBLE_EQ(mChannel.GetOutputCurves().GetValue(0).Evaluate(1000.0), static_cast<double>(row.factor));
  }
}

TEST_F(MixerChannelTest, GainFromOutsideIsLimitedAndNonFiniteValuesAreIgnored)
{
  SetUpChannel(kMono);
  // 250 dB is limited to 60 dB, a factor of 1000, and the huge negative value to -60 dB, a factor
  // of 0.001.
  mInputs->Set(CMixerChannel::kParamGain, 250.0).Apply();
  EXPECT_FLOAT_EQ(mChannel.GetGainFactor(), 1000.0f);
  mInputs->Set(CMixerChannel::kParamGain, -1e9).Apply();
  EXPECT_FLOAT_EQ(mChannel.GetGainFactor(), 0.001f);
  mInputs->Set(CMixerChannel::kParamGain, -6.0).Apply();
  const float before = mChannel.GetGainFactor();
  // NaN and both infinities have to leave the -6 dB factor exactly as it was, instead of being
  // limited to an end of the range.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
  {
    mInputs->Set(CMixerChannel::kParamGain, bad).Apply();
    EXPECT_EQ(mChannel.GetGainFactor(), before);
  }
  mIn.Fill(0, 1.0f);
  Run(16);
  EXPECT_TRUE(std::isfinite(mOut.At(0, 15)));
}

TEST_F(MixerChannelTest, ChangesBeforeSetUpAreIgnored)
{
  // The fixture's channel has not been set up here, so the test binds a local input set. Had the
  // -20 dB been taken, the factor would be 0.1 rather than 1.
  CChannelInputs inputs(mChannel);
  inputs.Set(CMixerChannel::kParamGain, -20.0);
  inputs.Load(0, new CRecordingPlugin(1, 1));
  inputs.Apply();
  EXPECT_EQ(mChannel.GetGainFactor(), 1.0f);
  EXPECT_FALSE(mChannel.GetSlot(0).IsLoaded());
}

TEST_F(MixerChannelTest, PeakFallsTwentyDecibelsPerPointSixSeconds)
{
  SetUpChannel(kMono);
  Impulse(1.0f, 1);
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeak), 0.0, 1e-9);
  // 0.6 s at 44.1 kHz is 26460 samples.
  const int release = static_cast<int>(0.6 * kRate);
  int done = 1;
  mIn.Fill(0, 0.0f);
  // Counts the impulse as the first sample and feeds zeros up to 26461 in all, in blocks of at
  // most 4096. The fall must therefore carry on correctly across block borders.
  while (done < 1 + release)
  {
    const int count = std::min(4096, 1 + release - done);
    Run(count);
    done += count;
  }
  // The follower's value is linear and should have dropped to about 0.1, which is -20 dB. Max Peak
  // does not fall and still reads 0 dB.
  EXPECT_NEAR(20.0 * std::log10(mChannel.GetPeakFollower().mValue), -20.0, 0.01);
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeak), -20.0, 0.05);
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputMaxPeak), 0.0, 1e-9);
}

TEST_F(MixerChannelTest, PeakHoldHoldsThenFallsTwentyDecibelsPerPointEightSeconds)
{
  SetUpChannel(kMono);
  // The hold lasts 66150 samples at 44.1 kHz, and the fall of 20 dB after it 35280.
  const int hold = static_cast<int>(1.5 * kRate + 0.5);
  const int release = static_cast<int>(0.8 * kRate);
  Impulse(1.0f, 1);
  mIn.Fill(0, 0.0f);
  int done = 1;
  // The argument is the total since the impulse, not a further count. The captured done remembers
  // how far the channel has got, so successive calls continue from there.
  auto runTo = [&](int total) {
    while (done < total)
    {
      const int count = std::min(4096, total - done);
      Run(count);
      done += count;
    }
  };
  // The impulse sample and then hold samples at full value.
  runTo(1 + hold);
  // Compared for equality, because a held value is not touched at all. A single sample more, in
  // the next call, must start the fall.
  EXPECT_EQ(mChannel.GetHoldFollower().mValue, 1.0);
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeakHold), 0.0, 1e-9);
  runTo(2 + hold);
  EXPECT_LT(mChannel.GetHoldFollower().mValue, 1.0);
  runTo(1 + hold + release);
  // The hold meter follows the falling peak meter, so it ends a little above a pure 0.8 s decay.
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeakHold), -20.0, 0.5);
  EXPECT_LT(Output(mChannel, CMixerChannel::kOutputPeakHold), -19.0);
}

TEST_F(MixerChannelTest, MeterReadingsAreClampedToTheirRanges)
{
  struct Row
  {
    float sample;
    double peak;
    double maxPeak;
  };
  // 2.0 is 6.02 dB, over the 0 dB top of the peak meters but within Max Peak's range. 5.0 is 13.98
  // dB and stops at 10, 0.0005 is -66.02 dB and stops at -60, and NaN reads like silence.
  const Row rows[] = {{2.0f, 0.0, 6.0206}, {5.0f, 0.0, 10.0}, {0.0005f, -60.0, -60.0},
                      {std::numeric_limits<float>::quiet_NaN(), -60.0, -60.0}, {0.0f, -60.0, -60.0}};
  for (Row const& row : rows)
  {
    // Each row needs a new channel, because Max Peak would otherwise carry over from the louder
    // rows.
    CMixerChannel channel;
    CorvelTest::SetUp(channel, kRate, 64, kMono);
    CChannelBuffers in(1, 1);
    CChannelBuffers out(1, 1);
    in.At(0, 0) = row.sample;
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), 1);
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputPeak), row.peak, 0.01) << row.sample;
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputPeakHold), row.peak, 0.01) << row.sample;
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputMaxPeak), row.maxPeak, 0.01) << row.sample;
  }
}

// A bad sample must not freeze the meters: the followers stay finite and follow the tone after it.
TEST(CMixerChannelMeterTest, NonFiniteSampleDoesNotFreezeTheMeters)
{
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float sample : bad)
  {
    CMixerChannel channel;
    CorvelTest::SetUp(channel, kRate, 64, kMono);
    CChannelBuffers in(1, 64);
    CChannelBuffers out(1, 64);
    in.Fill(0, 0.5f);
    // Only the first sample is bad. The 63 samples of 0.5 after it have to bring all three meters
    // to -6.02 dB, so an infinity must not stay behind as the maximum.
    in.At(0, 0) = sample;
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), 64);
    EXPECT_TRUE(std::isfinite(channel.GetPeakFollower().mValue)) << sample;
    EXPECT_TRUE(std::isfinite(channel.GetHoldFollower().mValue)) << sample;
    EXPECT_TRUE(std::isfinite(channel.GetMaxPeak())) << sample;
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputPeak), -6.02, 0.01) << sample;
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputPeakHold), -6.02, 0.01) << sample;
    EXPECT_NEAR(Output(channel, CMixerChannel::kOutputMaxPeak), -6.02, 0.01) << sample;
  }
}

TEST(CMixerChannelTailTest, TailCoversTheMetersAndTheHostedPlugins)
{
  struct Row
  {
    double rate;
    int pluginTail;  // -2: no plug-in
    int tail;
  };
  // The meters alone account for 4.3 s: 189630 samples at 44.1 kHz and 206400 at 48 kHz. A
  // plug-in's tail of 100 is added to that, while -1, an unending tail, makes the whole result -1.
  const Row rows[] = {{44100.0, -2, 189630}, {48000.0, -2, 206400}, {44100.0, -1, -1}, {44100.0, 100, 189730}};
  for (Row const& row : rows)
  {
    CMixerChannel channel;
    CorvelTest::SetUp(channel, row.rate, 64, kMono);
    CChannelInputs inputs(channel);
    if (row.pluginTail != -2)
    {
      CRecordingPlugin* plugin = new CRecordingPlugin(1, 1);
      plugin->Processor().SetTail(row.pluginTail);
      inputs.Load(1, plugin);
    }
    inputs.Apply();
    EXPECT_EQ(channel.GetTailLength(), row.tail) << row.rate << " " << row.pluginTail;
  }
}

// Hosted plug-ins report what they like: the sums saturate, and a negative tail other than -1 counts as 0.
TEST(CMixerChannelTailTest, SlotSumsSaturateAndNegativeTailsCountAsNothing)
{
  struct Row
  {
    char const* name;
    int latency1, latency2;
    int tail1, tail2;
    int latency;
    int tail;
  };
  const int meters = 189630;  // the meters' decay at 44.1 kHz
  // Two values of 2000000000 add up to more than an int can hold and have to stop at INT_MAX. In
  // the third row the meters' 189630 is what passes the limit. In the last row the -1 outweighs
  // even a huge finite tail.
  const Row rows[] = {
      {"huge latencies", 2000000000, 2000000000, 0, 0, INT_MAX, meters},
      {"huge tails", 0, 0, 2000000000, 2000000000, 0, INT_MAX},
      {"tail near the limit", 0, 0, INT_MAX - 10, 0, 0, INT_MAX},
      {"negative tail", 0, 0, -5, 100, 0, meters + 100},
      {"most negative tail", 0, 0, INT_MIN, 0, 0, meters},
      {"unending tail", 0, 0, -1, 2000000000, 0, -1},
  };
  for (Row const& row : rows)
  {
    CMixerChannel channel;
    CorvelTest::SetUp(channel, kRate, 64, kMono);
    CChannelInputs inputs(channel);
    CRecordingPlugin* first = new CRecordingPlugin(1, 1);
    first->Processor().SetLatency(row.latency1);
    first->Processor().SetTail(row.tail1);
    // The plug-ins go into the first and the last slot, so the sums have to reach over the whole
    // row of slots.
    inputs.Load(0, first);
    inputs.Apply();
    CRecordingPlugin* second = new CRecordingPlugin(1, 1);
    second->Processor().SetLatency(row.latency2);
    second->Processor().SetTail(row.tail2);
    inputs.Load(3, second);
    inputs.Apply();
    EXPECT_EQ(channel.GetLatency(), row.latency) << row.name;
    EXPECT_EQ(channel.GetTailLength(), row.tail) << row.name;
  }
}

TEST_F(MixerChannelTest, ResetMaxClearsMaxPeakOnEveryCrossing)
{
  SetUpChannel(kMono);
  // A block of one loud sample puts the maximum back up before each check. The ASSERT leaves only
  // the lambda when it fails, not the test.
  auto raise = [&] { Impulse(2.0f, 1); ASSERT_GT(mChannel.GetMaxPeak(), 1.9); };
  raise();
  // The parameter works as a toggle: going from 0 to 1 clears the maximum, setting 1 again does
  // not, and going back to 0 clears it once more.
  mInputs->Set(CMixerChannel::kParamResetMax, 1.0).Apply();
  EXPECT_EQ(mChannel.GetMaxPeak(), 0.0);
  raise();
  mInputs->Set(CMixerChannel::kParamResetMax, 1.0).Apply();
  EXPECT_GT(mChannel.GetMaxPeak(), 1.9) << "an unchanged side keeps Max Peak";
  mInputs->Set(CMixerChannel::kParamResetMax, 0.0).Apply();
  EXPECT_EQ(mChannel.GetMaxPeak(), 0.0);
  raise();
  // Reset empties the peak and hold followers but spares Max Peak, which only the parameter clears
  // here.
  mChannel.Reset();
  EXPECT_GT(mChannel.GetMaxPeak(), 1.9) << "resetting the state keeps Max Peak";
  EXPECT_EQ(mChannel.GetPeakFollower().mValue, 0.0);
  EXPECT_EQ(mChannel.GetHoldFollower().mValue, 0.0);
}

TEST_F(MixerChannelTest, GainRampFollowsTheBlockVariations)
{
  SetUpChannel(kMono);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(mChannel, 2);
  changes.EndBlock();
  const int count = 100;
  changes.GetEndSet().GetParamsValues().SetValue(CMixerChannel::kParamGain, 6.0);
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(CMixerChannel::kParamGain).SetDirty();
  // Each sample adds 0.06 dB: sample 0 has factor 1, sample 50 is at 3 dB or 1.4125, and sample 99
  // at 5.94 dB. The full 6 dB is reached only after the block, and the last check looks for it in
  // the channel's state.
  changes.ComputeRamps(count);
  mIn.Fill(0, 1.0f);
  CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), count, &changes);
  for (int n : {0, 1, 50, 99})
    EXPECT_NEAR(mOut.At(0, n), std::pow(10.0, 0.06 * n / 20.0), 1e-4) << n;
  EXPECT_FLOAT_EQ(mChannel.GetGainFactor(), static_cast<float>(std::pow(10.0, 6.0 / 20.0)));
}

TEST_F(MixerChannelTest, LongerBlockThanTheSetUpIsProcessed)
{
  // The channel is set up for 16 samples and then given 1000 at once. Checking sample 999 shows
  // that the block was processed to its end.
  SetUpChannel(kMonoSC, kRate, 16);
  mInputs->Set(CMixerChannel::kParamGain, -6.0).Apply();
  mIn.Fill(0, 1.0f);
  Run(1000);
  EXPECT_NEAR(mOut.At(0, 999), 0.5011872f, 1e-6);
}

TEST_F(MixerChannelTest, MetersSeeSlotTwoOutputButNotSlotThree)
{
  SetUpChannel(kMono);
  CRecordingPlugin* before = new CRecordingPlugin(1, 1);
  // Parameter 0 acts as the test plug-in's gain. Halving the signal in slot index 1 lowers both
  // the output and the meter, to -6.02 dB.
  before->Processor().SetParamValue(0, 0.5);
  mInputs->Load(1, before);
  mInputs->Apply();
  mIn.Fill(0, 1.0f);
  Run(8);
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.5f);
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeak), -6.02, 0.05);

  // A second channel starts with empty meters. Its plug-in sits at slot index 2, after the
  // metering point, so the output is halved while the peak still reads 0 dB.
  CMixerChannel after;
  CorvelTest::SetUp(after, kRate, 64, kMono);
  CChannelInputs inputs(after);
  CRecordingPlugin* plugin = new CRecordingPlugin(1, 1);
  plugin->Processor().SetParamValue(0, 0.5);
  inputs.Load(2, plugin);
  inputs.Apply();
  CorvelTest::ProcessBlock(after, &mIn.Streams(), &mOut.Streams(), 8);
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.5f);
  EXPECT_NEAR(Output(after, CMixerChannel::kOutputPeak), 0.0, 1e-9);
}

TEST_F(MixerChannelTest, SideChainPluginGetsTwoInputsAndOneOutput)
{
  SetUpChannel(kMonoSC);
  // A plug-in with two inputs gets the main signal and the side chain, while the mono effect in a
  // later slot sees only the main signal.
  CRecordingPlugin* sideChain = new CRecordingPlugin(2, 1);
  CRecordingPlugin* effect = new CRecordingPlugin(1, 1);
  mInputs->Load(0, sideChain);
  mInputs->Apply();
  mInputs->Load(2, effect);
  mInputs->Apply();
  EXPECT_EQ(mChannel.GetSlot(0).GetInputChannels(), 2);
  EXPECT_EQ(mChannel.GetSlot(0).GetOutputChannels(), 1);
  EXPECT_EQ(mChannel.GetSlot(2).GetInputChannels(), 1);
  EXPECT_EQ(mChannel.GetSlot(2).GetOutputChannels(), 1);

  mIn.Fill(0, 0.25f);
  mIn.Fill(1, 0.5f);
  Run(8);
  EXPECT_EQ(sideChain->Processor().mLastInputs, 2);
  EXPECT_EQ(sideChain->Processor().mLastOutputs, 1);
  EXPECT_EQ(effect->Processor().mLastInputs, 1);
  // The test plug-in adds its second input to the first: 0.25 + 0.5 = 0.75. The effect after it
  // passes this on unchanged.
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.75f);
}

TEST_F(MixerChannelTest, LaterSlotsSeeTheSideChainWhetherOrNotAnEarlierSlotRan)
{
  SetUpChannel(kMonoSC);
  // With the main signal down at 0.001, any trace of the side chain in the output or on the meter
  // is easy to see.
  mInputs->Set(CMixerChannel::kParamGain, -60.0).Apply();
  mIn.Fill(0, 1.0f);
  mIn.Fill(1, 0.5f);
  Run(8);
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.001f) << "the side chain is neither gained nor output";
  EXPECT_NEAR(Output(mChannel, CMixerChannel::kOutputPeak), -60.0, 0.01);

  CRecordingPlugin* late = new CRecordingPlugin(2, 1);
  mInputs->Load(3, late);
  mInputs->Apply();
  Run(8);
  // Slot 3 adds the side chain at full level, 0.001 + 0.5, so the channel's gain was not applied
  // to it.
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.501f);

  mInputs->Load(0, new CRecordingPlugin(1, 1));
  mInputs->Apply();
  // The side chain changes together with the new plug-in in slot 0. A stale copy would give 0.501
  // again, whereas the current input gives 0.001 + 0.25 = 0.251.
  mIn.Fill(1, 0.25f);
  Run(8);
  EXPECT_FLOAT_EQ(mOut.At(0, 7), 0.251f);
}

TEST_F(MixerChannelTest, LatencyIsThePluginsLatencyAndACloneStartsEmpty)
{
  SetUpChannel(kMono);
  EXPECT_EQ(mChannel.GetLatency(), 0);
  CRecordingPlugin* first = new CRecordingPlugin(1, 1);
  CRecordingPlugin* second = new CRecordingPlugin(1, 1);
  first->Processor().SetLatency(100);
  second->Processor().SetLatency(28);
  mInputs->Load(0, first);
  mInputs->Apply();
  mInputs->Load(3, second);
  mInputs->Apply();
  EXPECT_EQ(mChannel.GetLatency(), 128);
  // No Apply follows this change. The new sum of 100 + 30 shows that the plug-ins are asked for
  // their latency anew rather than only when they are loaded.
  second->Processor().SetLatency(30);
  EXPECT_EQ(mChannel.GetLatency(), 130);

  // The caller owns the clone. The cast to a reference throws if the clone is of another type,
  // which ends the test at this point.
  std::unique_ptr<IFilter> clone(mChannel.Clone());
  auto& copy = dynamic_cast<CMixerChannel&>(*clone);
  for (int s = 0; s < CMixerChannel::kSlotsCount; ++s)
    EXPECT_FALSE(copy.GetSlot(s).IsLoaded()) << s;
  EXPECT_EQ(copy.GetLatency(), 0);
  EXPECT_EQ(copy.GetInputParamInfos().GetCount(), 2);
}

TEST_F(MixerChannelTest, SlotsStartStopAndKeepGeneratorsRunning)
{
  SetUpChannel(kMono);
  // An instrument has no inputs, so silence at the channel's input says nothing about its output,
  // and the channel must keep processing.
  CRecordingPlugin* instrument = new CRecordingPlugin(0, 1, 10);
  mInputs->Load(1, instrument);
  mInputs->Apply();
  EXPECT_TRUE(mChannel.KeepsProcessingWhenSilent());
  // Terminating stops the plug-in but leaves it in its slot, so the raw pointer stays valid for
  // the checks, and the next set-up starts the same instance again.
  mChannel.Terminate();
  EXPECT_FALSE(instrument->Processor().IsStarted());
  EXPECT_TRUE(mChannel.GetSlot(1).IsLoaded()) << "stopped, not released";
  CorvelTest::SetUp(mChannel, kRate, 64, kMono);
  EXPECT_TRUE(instrument->Processor().IsStarted());

  // Re-applying the same value keeps the plug-in.
  mInputs->Properties().ClearDirtyFlags();
  // Marks the slot as changed although its value is the same, to show that a repeated notification
  // does not empty it.
  mInputs->Properties().GetDirtyFlags(kPropertyCustomProperties).GetItem(1).SetDirty();
  mInputs->Apply();
  EXPECT_TRUE(mChannel.GetSlot(1).IsLoaded());

  // Replaces the instrument with a plug-in that has an input; the old pointer is not used after
  // this.
  mInputs->Load(1, new CRecordingPlugin(1, 1, 2));
  mInputs->Apply();
  EXPECT_FALSE(mChannel.KeepsProcessingWhenSilent());
}

TEST_F(MixerChannelTest, EmptySlotValueLeavesTheSlotEmpty)
{
  SetUpChannel(kMono);
  // The value is present but holds no plug-in. It must neither fill the slot nor interrupt the
  // signal, which passes through as if the slot were empty.
  mInputs->Load(0, nullptr);
  mInputs->Apply();
  EXPECT_FALSE(mChannel.GetSlot(0).IsLoaded());
  mIn.Fill(0, 0.5f);
  Run(4);
  EXPECT_FLOAT_EQ(mOut.At(0, 3), 0.5f);
}

TEST_F(MixerChannelTest, RampTowardsAnOutOfRangeValueStaysInRange)
{
  // The host ramps towards +1000 dB: the variation is computed from the raw value, the channel limits it.
  SetUpChannel(kMono);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(mChannel, 2);
  changes.EndBlock();
  const int count = 64;
  changes.GetEndSet().GetParamsValues().SetValue(CMixerChannel::kParamGain, 1000.0);
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(CMixerChannel::kParamGain).SetDirty();
  // The raw ramp rises by 1000 / 64 = 15.625 dB per sample. Sample 3 is at 46.875 dB and sample 4
  // would be at 62.5 dB, so nearly the whole block lies at the limit.
  changes.ComputeRamps(count);
  mIn.Fill(0, 0.5f);
  CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), count, &changes);
  for (int n = 0; n < count; ++n)
    ASSERT_LE(mOut.At(0, n), 500.0f * 1.0001f) << n;
  EXPECT_FLOAT_EQ(mOut.At(0, count - 1), 500.0f);
  EXPECT_FLOAT_EQ(mChannel.GetGainFactor(), 1000.0f);
}

TEST_F(MixerChannelTest, SecondOrderRampBendsTheGainAndIsLimitedAtItsPeak)
{
  // A start gain, a per-sample step, and the amount by which that step itself changes with each
  // sample, all in decibels.
  struct Row
  {
    double startdB;
    double step1;
    double step2;
  };
  // The second row would peak near +74.7 dB in mid-block: its gain is held at the +60 dB limit there.
  const Row rows[] = {{0.0, 0.1, -0.002}, {50.0, 1.0, -0.02}};
  const int count = 100;
  for (Row const& row : rows)
  {
    CMixerChannel channel;
    CorvelTest::SetUp(channel, kRate, count, kMono);
    CChannelInputs inputs(channel);
    inputs.Set(CMixerChannel::kParamGain, row.startdB).Apply();
    CFilterPropertiesVariations changes;
    changes.InitForFilter(channel, 2);
    changes.EndBlock();
    changes.GetStartSet().GetParamsValues().SetValue(CMixerChannel::kParamGain, row.startdB);
    // Sums the steps: step1 counts 100 times and step2 counts 1 + 2 + ... + 100 = 5050 times. The
    // first row ends at 0 + 10 - 10.1 = -0.1 dB and the second at 50 + 100 - 101 = 49 dB.
    const double enddB = row.startdB + count * row.step1 + row.step2 * count * (count + 1) * 0.5;
    changes.GetEndSet().GetParamsValues().SetValue(CMixerChannel::kParamGain, enddB);
    // The two orders of variation are written by hand instead of through ComputeRamps, so that the
    // step and its change are exactly those of the row.
    changes.SetVariationsCount(kPropertyParams, 2, CMixerChannel::kParamsCount);
    changes.GetVariationsList(kPropertyParams).GetElement(0).SetValue(CMixerChannel::kParamGain, row.step1);
    changes.GetVariationsList(kPropertyParams).GetElement(1).SetValue(CMixerChannel::kParamGain, row.step2);
    CChannelBuffers in(1, count);
    CChannelBuffers out(1, count);
    in.Fill(0, 0.001f);
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), count, &changes);
    // The gain held at +60 dB while the ramp would exceed it, then moving on from there.
    double gaindB = row.startdB;
    for (int k = 0; k < count; ++k)
    {
      EXPECT_NEAR(20.0 * std::log10(out.At(0, k) / 0.001), gaindB, 0.01) << row.startdB << " sample " << k;
      // The step after sample k is step1 + (k + 1) * step2, and the limit applies to the running
      // value. In the second row the steps turn negative after sample 50, and the gain then falls
      // from 60 dB itself, not from the higher peak of the unlimited curve.
      gaindB = std::min(std::max(gaindB + row.step1 + (k + 1) * row.step2, -60.0), 60.0);
    }
    // Whatever the limit did to the ramp, the channel has to finish on the end value. In the
    // second row the limited ramp arrives at 34.5 dB, but the gain for the next block is 49 dB.
    EXPECT_NEAR(20.0 * std::log10(channel.GetGainFactor()), enddB, 1e-4);
  }
}

TEST(CPeakFollowerTest, StepGainsFlushesAndFollows)
{
  using PluginsFilters::CPeakFollower;
  CPeakFollower peak;
  CPeakFollower hold;
  // The release is the factor applied per sample while the input is 0, so 0.5 halves the value
  // each time. No hold length is set, and the fall starts at once.
  peak.mRelease = 0.5;
  hold.mRelease = 0.5;
  double maxPeak = 0.0;
  const double expectedSamples[] = {0.5, 0.0, 0.0};
  const double expectedPeaks[] = {0.5, 0.25, 0.125};
  const double inputs[] = {1.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i)
  {
    double sample = inputs[i];
    // Step scales the sample in place and meters the result, so an input of 1.0 at gain 0.5 gives
    // a peak of 0.5. The peak then falls to 0.25 and 0.125, while the maximum stays at 0.5.
    CMixerChannel::Step(sample, 0.5f, peak, maxPeak, hold);
    EXPECT_EQ(sample, expectedSamples[i]) << i;
    EXPECT_EQ(peak.mValue, expectedPeaks[i]) << i;
  }
  EXPECT_EQ(maxPeak, 0.5);

  // A negative sample counts by its magnitude; the sample keeps its sign.
  CPeakFollower peak2;
  CPeakFollower hold2;
  double max2 = 0.0;
  double sample = -2.0;
  CMixerChannel::Step(sample, 1.0f, peak2, max2, hold2);
  EXPECT_EQ(sample, -2.0);
  EXPECT_EQ(peak2.mValue, 2.0);
  EXPECT_EQ(max2, 2.0);
  EXPECT_EQ(hold2.mValue, 2.0);

  // A subnormal sample comes back as exactly 0.
  sample = 1e-310;
  CMixerChannel::Step(sample, 1.0f, peak2, max2, hold2);
  EXPECT_EQ(sample, 0.0);
}

TEST(CPeakFollowerTest, HoldsForItsLengthAndEqualInputIsNoRise)
{
  PluginsFilters::CPeakFollower follower;
  // After the rise the value survives exactly three zeros. The fourth is the first to apply the
  // release and gives 0.5.
  follower.mHoldLength = 3;
  follower.mRelease = 0.5;
  follower.Process(1.0);
  for (int i = 0; i < 3; ++i)
  {
    follower.Process(0.0);
    EXPECT_EQ(follower.mValue, 1.0) << i;
  }
  follower.Process(0.0);
  EXPECT_EQ(follower.mValue, 0.5);

  PluginsFilters::CPeakFollower equal;
  equal.mHoldLength = 2;
  equal.mRelease = 0.5;
  equal.Process(1.0);
  equal.Process(1.0);
  equal.Process(1.0);
  // The first call is the rise and the two equal ones use up the hold. Had an equal input counted
  // as a new rise, the hold would have started over each time.
  EXPECT_EQ(equal.mHoldCounter, 2);
  equal.Process(1.0);
  EXPECT_EQ(equal.mValue, 1.0) << "falls towards an equal input without moving";

  // A falling value that gets tiny becomes exactly 0.
  PluginsFilters::CPeakFollower tiny;
  tiny.mRelease = 1e-300;
  // The next step would give 1e-10 * 1e-300 = 1e-310, a subnormal number, which has to be replaced
  // by 0.
  tiny.Process(1e-10);
  tiny.Process(0.0);
  EXPECT_EQ(tiny.mValue, 0.0);
}

} // namespace CMixerChannelTestUnit
