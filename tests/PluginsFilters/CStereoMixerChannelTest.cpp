/*
 * Checks a two-channel mixer channel from outside: its parameter lists, the audio it renders, its
 * output curves and its handling of out-of-range values. The audio and curve tests share one
 * order: set up the channel at 44.1 kHz, apply the inputs, apply the changed parameters, then
 * process a block or update the curves. Results are read from the output buffers or curves, so the
 * tests fix behaviour and not the internal arithmetic.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"

#include "MixerChannelTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CChannelInputs;
using PluginsFilters::CStereoMixerChannel;

TEST(CStereoMixerChannelTest, DescribesItsInputsAndOutputs)
{
  CStereoMixerChannel channel;
  char const* const params[] = {"Gain", "Spread", "Pan", "Reset Max"};
  // Asserting the count first stops the test before the loop could index past a shorter list.
  // Names are compared by position, so reordering parameters fails too.
  ASSERT_EQ(channel.GetInputParamInfos().GetCount(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(channel.GetInputParamInfos().GetItem(i).GetName(), params[i]);
  char const* const outputs[] = {"Peak(L)", "Peak Hold(L)", "Max Peak(L)", "Peak(R)", "Peak Hold(R)", "Max Peak(R)"};
  ASSERT_EQ(channel.GetOutputParamInfos().GetCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(channel.GetOutputParamInfos().GetItem(i).GetName(), outputs[i]);
  EXPECT_STREQ(channel.GetProductInfo().GetName(), "Mixer Channel");
  EXPECT_STREQ(channel.GetProcessInfo().GetIOConfigurations().GetItem(1).GetName(), "Stereo");
}

TEST(CStereoMixerChannelTest, SpreadAndPanShapeTheImage)
{
  struct Row
  {
    double spread;
    double pan;
    float left;
    float right;
    float outLeft;
    float outRight;
  };
  // The expected values fit mid and side gains of 1 and 1 at spread 0, 1 and 0 at -100, 0 and 1 at
  // +100. The last row also fixes the order: side only turns (0, 1) into (-0.5, 0.5), then hard
  // right mutes the left. Panning first would leave -0.5 on the left.
  const Row rows[] = {
      {0.0, 0.0, 0.5f, -0.25f, 0.5f, -0.25f},   // defaults pass through
      {-100.0, 0.0, 1.0f, 0.0f, 0.5f, 0.5f},    // mono
      {100.0, 0.0, 0.7f, 0.7f, 0.0f, 0.0f},     // side only: identical sides cancel
      {100.0, 0.0, 1.0f, 0.0f, 0.5f, -0.5f},    // side only
      {0.0, 100.0, 0.3f, 0.6f, 0.0f, 0.6f},     // hard right keeps R at full gain
      {100.0, 100.0, 0.0f, 1.0f, 0.0f, 0.5f},   // side, hard right
  };
  for (Row const& row : rows)
  {
    CStereoMixerChannel channel;
    CorvelTest::SetUp(channel, 44100.0, 64, 1);
    CChannelInputs inputs(channel);
    inputs.Apply();
    inputs.Set(CStereoMixerChannel::kParamSpread, row.spread).Apply();
    inputs.Set(CStereoMixerChannel::kParamPan, row.pan).Apply();
    CChannelBuffers in(2, 8);
    CChannelBuffers out(2, 8);
    in.Fill(0, row.left);
    in.Fill(1, row.right);
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), 8);
    // Sample 7 ends the first block, so values applied before processing must have taken full
    // effect by then.
    EXPECT_NEAR(out.At(0, 7), row.outLeft, 1e-6) << row.spread << " " << row.pan;
    EXPECT_NEAR(out.At(1, 7), row.outRight, 1e-6) << row.spread << " " << row.pan;
  }
}

TEST(CStereoMixerChannelTest, CurvesIgnoreTheSpread)
{
  CStereoMixerChannel channel;
  CorvelTest::SetUp(channel, 44100.0, 64, 1);
  CChannelInputs inputs(channel);
  inputs.Apply();
  inputs.Set(CStereoMixerChannel::kParamSpread, -100.0).Apply();
  inputs.Set(CStereoMixerChannel::kParamPan, 50.0).Apply();
  channel.UpdateOutputCurves();
  auto const& curves = channel.GetOutputCurves();
  EXPECT_NEAR(curves.GetValue(0).Evaluate(1000.0), 1.0, 1e-9);
  // Pan 50 % fits a balance law of (1 - p) / (1 + p): 0.5 / 1.5 = 1/3, where a linear law would
  // give 0.5. The mono spread leaves no trace in the curves.
  EXPECT_NEAR(curves.GetValue(1).Evaluate(1000.0), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(curves.GetValue(2).Evaluate(1000.0), 1.0, 1e-6);
}

TEST(CStereoMixerChannelTest, ValuesAndRampsFromOutsideStayInRange)
{
  CStereoMixerChannel channel;
  CorvelTest::SetUp(channel, 44100.0, 64, 1);
  CChannelInputs inputs(channel);
  inputs.Apply();
  // A NaN spread has to act like 0: the left output stays 0.5, where mono would give 0.375 and
  // side only 0.125.
  inputs.Set(CStereoMixerChannel::kParamSpread, std::numeric_limits<double>::quiet_NaN()).Apply();
  inputs.Set(CStereoMixerChannel::kParamPan, -400.0).Apply();
  CChannelBuffers in(2, 64);
  CChannelBuffers out(2, 64);
  in.Fill(0, 0.5f);
  in.Fill(1, 0.25f);
  CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), 8);
  EXPECT_NEAR(out.At(0, 7), 0.5f, 1e-6) << "hard left keeps L";
  EXPECT_NEAR(out.At(1, 7), 0.0f, 1e-6);

  // A ramp of the pan towards +900 % ends hard right and never beyond.
  CFilterPropertiesVariations changes;
  changes.InitForFilter(channel, 2);
  changes.EndBlock();
  changes.GetStartSet().GetParamsValues().SetValue(CStereoMixerChannel::kParamPan, -100.0);
  changes.GetEndSet().GetParamsValues().SetValue(CStereoMixerChannel::kParamPan, 900.0);
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(CStereoMixerChannel::kParamPan).SetDirty();
  // The ramp length matches the 64 samples processed below, so the last sample can be checked
  // against the end value.
  changes.ComputeRamps(64);
  CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), 64, &changes);
  for (int n = 0; n < 64; ++n)
  {
    // With the balance law above, an unlimited 900 % would give a left gain of (1 - 9) / (1 + 9) =
    // -0.8, a polarity flip that this lower bound catches.
    ASSERT_GE(out.At(0, n), -1e-6f) << n;
    ASSERT_LE(out.At(1, n), 0.25f + 1e-6f) << n;
  }
  EXPECT_NEAR(out.At(0, 63), 0.0f, 1e-6);
}
