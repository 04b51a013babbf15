/*
 * Tests the two-input mixer channel: its gain, pan, mute, meters, response curves, plug-in slots
 * and latency alignment. The fixture sets up one channel, binds an input set to it, and feeds
 * constant signals whose settled output can be worked out by hand. Parameter changes go through
 * the input set and take effect with Apply, while the ramp test passes its variations with the
 * block. Meter values and curves are refreshed by explicit update calls before they are read.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "MixerChannelTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CChannelInputs;
using CorvelTest::CRecordingPlugin;
using PluginsFilters::CDualMixerChannel;

namespace {

const double kRate = 48000.0;
// Indices into the channel's list of I/O configurations; the first one has four inputs, the main
// pair followed by the side-chain pair.
const int kStereoSC = 0;
const int kStereo = 1;

class DualMixerChannelTest : public ::testing::Test
{
protected:
  // Set-up comes before the inputs are bound and applied. A test has to call this before Run or
  // any use of mInputs, which is null until then.
  void SetUpChannel(int configuration)
  {
    CorvelTest::SetUp(mChannel, kRate, 512, configuration);
    mInputs.reset(new CChannelInputs(mChannel));
    mInputs->Apply();
  }

  // Fills only the main pair. Channels 2 and 3 keep whatever the test wrote there, which the
  // side-chain test relies on.
  void Run(float in1, float in2, int count = 16)
  {
    mIn.Fill(0, in1);
    mIn.Fill(1, in2);
    CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), count);
  }

  CDualMixerChannel mChannel;
  std::unique_ptr<CChannelInputs> mInputs;
  // Four channels are enough for either configuration, and 1024 samples are twice the set-up block
  // size.
  CChannelBuffers mIn{4, 1024};
  CChannelBuffers mOut{2, 1024};
};

} // namespace

TEST(CDualMixerChannelInfoTest, DescribesItsInputsOutputsAndConfigurations)
{
  CDualMixerChannel channel;
  char const* const params[] = {"Gain Ch1", "Gain Ch2", "Pan Ch1", "Pan Ch2", "Mute Ch1", "Mute Ch2", "Reset Max"};
  ASSERT_EQ(channel.GetInputParamInfos().GetCount(), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_STREQ(channel.GetInputParamInfos().GetItem(i).GetName(), params[i]);
  // Input 1 starts hard left and input 2 hard right, which is why an untouched channel passes the
  // pair straight through.
  EXPECT_EQ(channel.GetInputParamInfos().GetItem(2).GetDefault(), -100.0);
  EXPECT_EQ(channel.GetInputParamInfos().GetItem(3).GetDefault(), 100.0);
  char const* const outputs[] = {"Peak Ch1", "Peak Hold Ch1", "Max Peak Ch1", "Peak Ch2", "Peak Hold Ch2",
                                 "Max Peak Ch2"};
  ASSERT_EQ(channel.GetOutputParamInfos().GetCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(channel.GetOutputParamInfos().GetItem(i).GetName(), outputs[i]);
  ASSERT_EQ(channel.GetOutputCurveInfos().GetCount(), 3);
  EXPECT_STREQ(channel.GetOutputCurveInfos().GetItem(2).GetName(), "Frequency Response (Gain) 2");
  EXPECT_STREQ(channel.GetProcessInfo().GetIOConfigurations().GetItem(0).GetName(), "Stereo SC");
  EXPECT_EQ(channel.GetProcessInfo().GetIOConfigurations().GetItem(0).GetInputInfos().GetCount(), 4);
  EXPECT_STREQ(channel.GetProductInfo().GetName(), "Dual Mixer Channel");
}

TEST_F(DualMixerChannelTest, DefaultsPassBothInputsThrough)
{
  SetUpChannel(kStereo);
  Run(0.5f, -0.25f);
  // The single-precision pan constant leaves a crosstalk near 1e-8.
  EXPECT_NEAR(mOut.At(0, 15), 0.5f, 1e-7);
  EXPECT_NEAR(mOut.At(1, 15), -0.25f, 1e-7);
  Run(1.0f, 0.0f);
  EXPECT_NEAR(mOut.At(1, 15), 0.0f, 1e-7);
}

TEST_F(DualMixerChannelTest, PanLawKeepsTheNearerSideAtFullGain)
{
  SetUpChannel(kStereo);
  // With pan p = 0.5 the normalising gain is 1 / (1 + 0.5) = 2/3. The right side gets 1.5 * 2/3 =
  // 1 and the left 0.5 * 2/3 = 1/3, which is -9.54 dB.
  mInputs->Set(CDualMixerChannel::kParamPan1, 50.0).Apply();
  Run(1.0f, 0.0f);
  EXPECT_NEAR(mOut.At(1, 15), 1.0f, 1e-6);
  EXPECT_NEAR(mOut.At(0, 15), 1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(20.0 * std::log10(mOut.At(0, 15)), -9.54, 0.01);

  // In the centre the normalising gain is 1, so both sides get the full signal with no centre
  // attenuation.
  mInputs->Set(CDualMixerChannel::kParamPan1, 0.0).Apply();
  Run(1.0f, 0.0f);
  EXPECT_NEAR(mOut.At(0, 15), 1.0f, 1e-6);
  EXPECT_NEAR(mOut.At(1, 15), 1.0f, 1e-6);
}

TEST_F(DualMixerChannelTest, MuteRemovesAnInputFromBothOutputsAndTheMeters)
{
  SetUpChannel(kStereo);
  mInputs->Set(CDualMixerChannel::kParamMute1, 1.0).Apply();
  Run(1.0f, 0.5f);
  EXPECT_NEAR(mOut.At(0, 15), 0.0f, 1e-7);
  EXPECT_NEAR(mOut.At(1, 15), 0.5f, 1e-6);
  mChannel.UpdateOutputValues();
  // Values 0 and 3 are the peaks of the two inputs. The muted one reads the -60 dB floor and the
  // other reads 0.5, about -6.02 dB.
  EXPECT_NEAR(mChannel.GetOutputParamValues().GetValue(0), -60.0, 1e-9);
  EXPECT_NEAR(mChannel.GetOutputParamValues().GetValue(3), -6.02, 0.05);
}

TEST_F(DualMixerChannelTest, PanAndGainFromOutsideAreLimitedAndNonFiniteValuesIgnored)
{
  SetUpChannel(kStereo);
  // Both bad values are dropped and the former ones stay: hard left at 0 dB, so 0.5 still arrives
  // on output 0 alone.
  mInputs->Set(CDualMixerChannel::kParamPan1, std::numeric_limits<double>::quiet_NaN()).Apply();
  mInputs->Set(CDualMixerChannel::kParamGain1, std::numeric_limits<double>::infinity()).Apply();
  Run(0.5f, 0.0f);
  EXPECT_NEAR(mOut.At(0, 15), 0.5f, 1e-7);
  EXPECT_NEAR(mOut.At(1, 15), 0.0f, 1e-7);
  // Pan beyond +100 % would turn the far side negative; it is limited to hard right.
  mInputs->Set(CDualMixerChannel::kParamPan1, 300.0).Apply();
  // 90 dB is limited to 60 dB, a factor of 1000, so 0.5 becomes 500. The left side gets a wider
  // tolerance because the gain also multiplies the tiny pan crosstalk.
  mInputs->Set(CDualMixerChannel::kParamGain1, 90.0).Apply();
  Run(0.5f, 0.0f);
  EXPECT_NEAR(mOut.At(0, 15), 0.0f, 1e-3);
  EXPECT_NEAR(mOut.At(1, 15), 500.0f, 1e-2);
}

TEST_F(DualMixerChannelTest, ResetMaxClearsBothMaxPeaks)
{
  SetUpChannel(kStereo);
  // A single sample is enough to set the maximum. GetMaxPeak is linear, while the output value is
  // in decibels: 2.0 reads as 6.02.
  Run(2.0f, 3.0f, 1);
  EXPECT_GT(mChannel.GetMaxPeak(0), 1.9);
  EXPECT_GT(mChannel.GetMaxPeak(1), 2.9);
  mChannel.UpdateOutputValues();
  EXPECT_NEAR(mChannel.GetOutputParamValues().GetValue(2), 6.02, 0.01);
  // The maxima are cleared by applying the change, without another block being processed.
  mInputs->Set(CDualMixerChannel::kParamResetMax, 1.0).Apply();
  EXPECT_EQ(mChannel.GetMaxPeak(0), 0.0);
  EXPECT_EQ(mChannel.GetMaxPeak(1), 0.0);
}

TEST_F(DualMixerChannelTest, MonoPluginFeedsBothOutputs)
{
  SetUpChannel(kStereo);
  CRecordingPlugin* mono = new CRecordingPlugin(1, 1);
  // Parameter 0 acts as the test plug-in's gain, so 0.25 * 2 = 0.5 appears on both outputs. The
  // second input's 0.125 is gone, because the plug-in takes one input and its output feeds both
  // channels.
  mono->Processor().SetParamValue(0, 2.0);
  mInputs->Load(0, mono);
  mInputs->Apply();
  Run(0.25f, 0.125f);
  EXPECT_EQ(mono->Processor().mLastInputs, 1);
  EXPECT_NEAR(mOut.At(0, 15), 0.5f, 1e-6);
  EXPECT_NEAR(mOut.At(1, 15), 0.5f, 1e-6);
}

TEST_F(DualMixerChannelTest, OutputBypassingALatentPluginIsAligned)
{
  SetUpChannel(kStereo);
  CRecordingPlugin* plugin = new CRecordingPlugin(1, 1);
  plugin->Processor().SetLatency(256);
  CorvelTest::CTestSlotValue* value = mInputs->Load(0, plugin);
  (void)value;
  // The map is custom: the plug-in's single output goes to host channel 0 only.
  CProcessorIOMap map;
  map.SetOutputsCount(1);
  map.SetOutputChannel(0, 0);
  CorvelTest::CTestSlotValue* mapped = new CorvelTest::CTestSlotValue();
  CRecordingPlugin* routed = new CRecordingPlugin(1, 1);
  routed->Processor().SetLatency(256);
  mapped->Load(routed);
  mapped->SetIOMap(map);
  IRefCountDynamicPropertyValue* item = NewSharedPropertyValue(mapped);
  // Clearing the flags first leaves slot 0 as the only property that the next Apply sees as
  // changed.
  mInputs->Properties().ClearDirtyFlags();
  mInputs->Properties().GetCustomProperties().SetValue(0, item);
  // Drops the local reference once the property set has the value; Apply still reads it from
  // there.
  item->Release();
  mInputs->Properties().GetDirtyFlags(kPropertyCustomProperties).GetItem(0).SetDirty();
  mInputs->Apply();
  ASSERT_NE(mChannel.GetSlot(0).GetIOMap(), nullptr);
  EXPECT_EQ(mChannel.GetLatency(), 256);

  // An impulse on input 2 passes the plug-in by and must come out 256 samples late.
  mIn.Fill(0, 0.0f);
  mIn.Fill(1, 0.0f);
  mIn.At(1, 0) = 1.0f;
  // The block is longer than the latency, so the delayed impulse falls inside it.
  CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), 512);
  EXPECT_EQ(mOut.At(1, 0), 0.0f);
  EXPECT_NEAR(mOut.At(1, 256), 1.0f, 1e-6);
  // Channel 0 already carries the plug-in's 256 samples and needs no more delay. Channel 1 gets
  // all 256 from the compensator.
  EXPECT_EQ(mChannel.GetDelayCompensator().GetDelay(0), 0);
  EXPECT_EQ(mChannel.GetDelayCompensator().GetDelay(1), 256);
}

TEST_F(DualMixerChannelTest, LatencyBeyondTheLinesDoesNotGrowThemWhileProcessing)
{
  SetUpChannel(kStereo);
  // The room found after set-up is the reference: the plug-in below reports four times as much
  // latency.
  const int room = mChannel.GetDelayCompensator().GetMaxDelay();
  EXPECT_GE(room, CDualMixerChannel::kAlignmentRoom);
  CProcessorIOMap map;
  map.SetOutputsCount(1);
  map.SetOutputChannel(0, 0);
  CorvelTest::CTestSlotValue* value = new CorvelTest::CTestSlotValue();
  CRecordingPlugin* plugin = new CRecordingPlugin(1, 1);
  plugin->Processor().SetLatency(4 * room);
  value->Load(plugin);
  value->SetIOMap(map);
  IRefCountDynamicPropertyValue* item = NewSharedPropertyValue(value);
  mInputs->Properties().ClearDirtyFlags();
  mInputs->Properties().GetCustomProperties().SetValue(0, item);
  item->Release();
  mInputs->Properties().GetDirtyFlags(kPropertyCustomProperties).GetItem(0).SetDirty();
  // Neither applying the slot nor processing may enlarge the delay lines, since allocating memory
  // there could stall the audio.
  mInputs->Apply();
  Run(0.5f, 0.5f, 64);
  EXPECT_EQ(mChannel.GetDelayCompensator().GetMaxDelay(), room) << "no growth on the audio thread";
  // The next set-up makes room for it.
  CorvelTest::SetUp(mChannel, kRate, 512, kStereo);
  EXPECT_GE(mChannel.GetDelayCompensator().GetMaxDelay(), 4 * room);
}

TEST_F(DualMixerChannelTest, SideChainReachesLaterSlotsOnly)
{
  SetUpChannel(kStereoSC);
  CRecordingPlugin* sideChain = new CRecordingPlugin(4, 2);
  mInputs->Load(2, sideChain);
  mInputs->Apply();
  // Written before Run, which leaves these two channels alone.
  mIn.Fill(2, 0.125f);
  mIn.Fill(3, 0.0f);
  Run(0.25f, 0.5f);
  EXPECT_EQ(sideChain->Processor().mLastInputs, 4);
  // Output 0 gets the main signal plus both side-chain channels (0.125 + 0).
  EXPECT_NEAR(mOut.At(0, 15), 0.375f, 1e-6);
  EXPECT_NEAR(mOut.At(1, 15), 0.5f, 1e-6);
}

TEST_F(DualMixerChannelTest, CurvesFollowGainPanAndMute)
{
  SetUpChannel(kStereo);
  mInputs->Set(CDualMixerChannel::kParamGain1, -6.0).Apply();
  mChannel.UpdateOutputCurves();
  auto const& curves = mChannel.GetOutputCurves();
  const double g1 = std::pow(10.0, -6.0 / 20.0);
  // The first curve is the geometric mean of the two gains: with -6 dB and 0 dB it is sqrt(0.501 *
  // 1), about 0.708. The other two curves show each input by itself, and pan leaves them untouched
  // here.
  EXPECT_NEAR(curves.GetValue(0).Evaluate(100.0), std::sqrt(g1), 1e-9);
  EXPECT_NEAR(curves.GetValue(1).Evaluate(100.0), g1, 1e-6);
  EXPECT_NEAR(curves.GetValue(2).Evaluate(100.0), 1.0, 1e-6);
  EXPECT_TRUE(mChannel.GetOutputCurvesDirty().GetItem(0).IsDirty());
  mInputs->Set(CDualMixerChannel::kParamMute2, 1.0).Apply();
  mChannel.UpdateOutputCurves();
  // One muted input makes the product of the gains 0, and with it the combined curve.
  EXPECT_EQ(curves.GetValue(0).Evaluate(100.0), 0.0);
}

TEST_F(DualMixerChannelTest, GainAndPanRampsFollowTheBlockVariations)
{
  SetUpChannel(kStereo);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(mChannel, 2);
  changes.EndBlock();
  const int count = 100;
  CFilterProperties& end = changes.GetEndSet();
  end.GetParamsValues().SetValue(CDualMixerChannel::kParamGain1, 6.0);
  end.GetDirtyFlags(kPropertyParams).GetItem(CDualMixerChannel::kParamGain1).SetDirty();
  end.GetParamsValues().SetValue(CDualMixerChannel::kParamPan2, 0.0);
  end.GetDirtyFlags(kPropertyParams).GetItem(CDualMixerChannel::kParamPan2).SetDirty();
  // Over 100 samples gain 1 rises by 0.06 dB per sample and pan 2 falls by 1 % per sample. Sample
  // 0 still has the start values, and the end values are reached only after sample 99.
  changes.ComputeRamps(count);
  mIn.Fill(0, 1.0f);
  mIn.Fill(1, 0.5f);
  CorvelTest::ProcessBlock(mChannel, &mIn.Streams(), &mOut.Streams(), count, &changes);
  // The single-precision 0.01 is widened on purpose, so that the expected pan carries the same
  // rounding as the channel's own constant.
  const double percent = static_cast<double>(0.01f);
  for (int n : {0, 1, 50, 99})
  {
    // At n = 50 gain 1 is 3 dB, or 1.4125, and pan 2 is about 0.5 with a normalising gain of 2/3.
    // Output 0 is then about 1.4125 + 0.5 * 2/3 * 0.5 = 1.579, and output 1 about 1.5 * 2/3 * 0.5
    // = 0.5.
    const double gain1 = std::pow(10.0, 0.06 * n / 20.0);
    const double pan2 = (100.0 - n) * percent;
    const double g2 = 1.0 / (1.0 + pan2);
    const double pan1 = -100.0 * percent;
    const double g1 = gain1 / (1.0 + std::fabs(pan1));
    EXPECT_NEAR(mOut.At(0, n), (1.0 - pan1) * g1 * 1.0 + (1.0 - pan2) * g2 * 0.5, 1e-4) << n;
    EXPECT_NEAR(mOut.At(1, n), (1.0 + pan1) * g1 * 1.0 + (1.0 + pan2) * g2 * 0.5, 1e-4) << n;
  }
  // The block ends on the end values.
  EXPECT_NEAR(mChannel.GetNormalizedGain(1), 1.0, 1e-12);
}
