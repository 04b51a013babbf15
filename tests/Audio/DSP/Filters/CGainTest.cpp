// The gain filter: factor, in-block ramps, channel layouts, denormals and the response curves.

#include "Corvel/Audio/DSP/Filters/CGain.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "../FilterTestSupport.h"

namespace CGainTestUnit {

using namespace Corvel::Audio::DSP;
using Corvel::Audio::DSP::Filters::CGain;
using CorvelTest::CChannelBuffers;
using CorvelTest::MakeSetup;

namespace {

// Starts from a complete property set built for this filter, so parameter 0 exists when it is
// overwritten. The change is applied between blocks and without variations, so the next block runs
// at the new factor from its first frame instead of ramping.
void SetGain(CGain& gain, double decibels)
{
  CFilterProperties values;
  values.InitFromFilter(gain);
  values.GetParamsValues().SetValue(0, decibels);
  gain.ApplyChanges(values);
}

std::string Text(Corvel::DataModel::Objects::IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  // ToText hands over an array that the caller must free with delete[], which owned does. The
  // returned string is built before owned is destroyed, so it copies text that is still valid; a
  // null result becomes an empty string.
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

} // namespace

TEST(CGainTest, FactorFollowsTheGainInDecibels)
{
  struct SCase
  {
    double mDecibels;
    float mFactor;
  };
  // The factor is 10^(dB / 20): 20 dB gives 10, -60 dB gives 10^-3 = 0.001, and 6.0206 dB gives
  // about 2. The tolerance below scales with the factor, so 1000 may be off by 0.01 but 0.001 only
  // by 1e-8.
  const SCase cases[] = {{0.0, 1.0f}, {-60.0, 0.001f}, {20.0, 10.0f}, {-20.0, 0.1f}, {6.0206, 2.0f}, {60.0, 1000.0f}};
  for (SCase const& c : cases)
  {
    CGain gain(1);
    gain.Initialize(MakeSetup(16), 48000.0);
    SetGain(gain, c.mDecibels);
    EXPECT_NEAR(c.mFactor, gain.GetGainFactor(), c.mFactor * 1e-5f) << c.mDecibels << " dB";
    CChannelBuffers inputs(1, 16), outputs(1, 16);
    // A staircase from -2.0 to 1.75 covers both signs and zero. The output is compared with the
    // filter's own factor, which keeps the rounding of the decibel conversion out of this check.
    for (int n = 0; n < 16; ++n)
      inputs.At(0, n) = 0.25f * (n - 8);
    CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), 16);
    for (int n = 0; n < 16; ++n)
      EXPECT_FLOAT_EQ(inputs.At(0, n) * gain.GetGainFactor(), outputs.At(0, n)) << c.mDecibels << " dB, sample " << n;
  }
}

TEST(CGainTest, ZeroDecibelsLeavesTheSignalAsItIsAlsoInPlace)
{
  CGain gain(2);
  gain.Initialize(MakeSetup(8), 48000.0);
  CChannelBuffers buffers(2, 8);
  for (int n = 0; n < 8; ++n)
  {
    buffers.At(0, n) = 0.1f * n;
    buffers.At(1, n) = -0.2f * n;
  }
  // The block overwrites its own input, so the originals are copied first. They are compared
  // exactly, since multiplying by a factor of 1 changes no bits.
  const std::vector<float> left = buffers.Channel(0), right = buffers.Channel(1);
  CorvelTest::ProcessBlock(gain, &buffers.Streams(), &buffers.Streams(), 8);
  EXPECT_EQ(left, buffers.Channel(0));
  EXPECT_EQ(right, buffers.Channel(1));
}

TEST(CGainTest, RampMovesLinearlyInDecibelsAndEndsOnTheEndValue)
{
  constexpr int kBlock = 512;
  CGain gain(1);
  gain.Initialize(MakeSetup(kBlock), 48000.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(gain, 2);
  gain.ApplyChanges(changes.GetStartValues());
  changes.EndBlock();
  // The end set alone gets 6 dB, so the ramp runs from the default 0 dB. Over 512 frames that is 6
  // / 512 dB per frame, a multiplication by about 1.00135 each time.
  changes.GetEndSet().GetParamsValues().SetValue(0, 6.0);
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
  changes.ComputeRamps(kBlock);

  CChannelBuffers inputs(1, kBlock), outputs(1, kBlock);
  inputs.Fill(0, 1.0f);
  CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), kBlock, &changes);
  // Frame n should carry step^n: frame 0 is still 1.0, and the last frame, 511, lies one step
  // short of the end.
  const double step = std::pow(10.0, 6.0 / 20.0 / kBlock);
  for (int n = 0; n < kBlock; n += 37)
    EXPECT_NEAR(std::pow(step, n), outputs.At(0, n), 1e-4 * std::pow(step, n)) << "frame " << n;
  EXPECT_NEAR(outputs.At(0, 1) / outputs.At(0, 0), step, 1e-6);
  // Compared exactly, because the filter must land on 10^(6 / 20) itself and not on a product of
  // 512 rounded steps; otherwise small errors would carry over into later blocks.
  EXPECT_EQ(static_cast<float>(std::pow(10.0, 0.3)), gain.GetGainFactor()) << "exactly the end value";
}

TEST(CGainTest, SecondOrderRampMultipliesTheStep)
{
  CGain gain(1);
  gain.Initialize(MakeSetup(4), 48000.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(gain, 2);
  changes.GetStartSet().ClearDirtyFlags();
  // Two orders for one parameter, set by hand rather than by ComputeRamps: the first is the step
  // per frame, the second the change of that step.
  changes.SetVariationsCount(kPropertyParams, 2, 1);
  changes.GetVariationsList(kPropertyParams).GetElement(0).SetValue(0, 20.0);
  changes.GetVariationsList(kPropertyParams).GetElement(1).SetValue(0, 20.0);
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  // As factors, the step starts at 10 and is multiplied by 10 before each use: the gain goes 1,
  // then 1 * 100, then 100 * 1000 = 1e5, then 1e5 * 1e4 = 1e9.
  CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), 4, &changes);
  // +20 dB per frame, growing by +20 dB per frame: 0, 40, 100, 180 dB... the step is updated first.
  const float expected[4] = {1.0f, 100.0f, 1.0e5f, 1.0e9f};
  for (int n = 0; n < 4; ++n)
    EXPECT_NEAR(expected[n], outputs.At(0, n), expected[n] * 1e-4f) << "frame " << n;
}

TEST(CGainTest, ChannelLayouts)
{
  struct SCase
  {
    char const* mName;
    int mInputs;
    int mOutputs;
    std::vector<float> mExpected[2];
  };
  // An expected 9 means the filter left the buffer alone, since the outputs are filled with 9
  // beforehand; 0 means it wrote silence.
  const SCase cases[] = {
      {"two in, one out: only the first channel", 2, 1, {{2.0f, 2.0f}, {9.0f, 9.0f}}},
      {"one in, two out: the second output is silence", 1, 2, {{2.0f, 2.0f}, {0.0f, 0.0f}}},
      {"two in, two out", 2, 2, {{2.0f, 2.0f}, {4.0f, 4.0f}}},
  };
  for (SCase const& c : cases)
  {
    CGain gain(2);
    gain.Initialize(MakeSetup(2, false, c.mInputs, c.mOutputs), 48000.0);
    // This many decibels give a factor of 2, so inputs of 1 and 2 come out as 2 and 4.
    SetGain(gain, 20.0 * std::log10(2.0));
    // Two streams are passed on each side in all cases, so the channel counts given to Initialize,
    // not the number of streams, decide what is processed.
    CChannelBuffers inputs(2, 2), outputs(2, 2);
    inputs.Fill(0, 1.0f);
    inputs.Fill(1, 2.0f);
    outputs.Fill(0, 9.0f);
    outputs.Fill(1, 9.0f);
    CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), 2);
    for (int ch = 0; ch < 2; ++ch)
      for (int n = 0; n < 2; ++n)
        EXPECT_NEAR(c.mExpected[ch][n], outputs.At(ch, n), 1e-5f) << c.mName << ", channel " << ch;
  }
}

TEST(CGainTest, TooFewStreamsSkipTheBlock)
{
  CGain gain(2);
  gain.Initialize(MakeSetup(4), 48000.0);
  // One input stream for a filter set up with two channels. The 7s in the output show that the
  // block was skipped, not rendered as silence or for the first channel alone; null inputs must do
  // the same.
  CChannelBuffers inputs(1, 4), outputs(2, 4);
  inputs.Fill(0, 1.0f);
  outputs.Fill(0, 7.0f);
  CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), 4);
  EXPECT_EQ((std::vector<float>(4, 7.0f)), outputs.Channel(0));
  CorvelTest::ProcessBlock(gain, nullptr, &outputs.Streams(), 4);
  EXPECT_EQ((std::vector<float>(4, 7.0f)), outputs.Channel(0));
}

TEST(CGainTest, DenormalProductsAreFlushedToZero)
{
  CGain gain(1);
  gain.Initialize(MakeSetup(2), 48000.0);
  SetGain(gain, -60.0);
  CChannelBuffers inputs(1, 2), outputs(1, 2);
  // The inputs are normal floats, but times 0.001 they give 1e-39, below the smallest normal float
  // of about 1.18e-38. Comparing with 0.0f also accepts a negative zero, which matters for the
  // second sample.
  inputs.At(0, 0) = 1.0e-36f;
  inputs.At(0, 1) = -1.0e-36f;
  CorvelTest::ProcessBlock(gain, &inputs.Streams(), &outputs.Streams(), 2);
  EXPECT_EQ(0.0f, outputs.At(0, 0));
  EXPECT_EQ(0.0f, outputs.At(0, 1));
}

TEST(CGainTest, ResponseCurvesShowTheFactor)
{
  CGain gain(1);
  gain.Initialize(MakeSetup(2), 48000.0);
  ASSERT_EQ(2, gain.GetOutputCurveInfos().GetCount());
  EXPECT_STREQ("Frequency Response (Gain)", gain.GetOutputCurveInfos().GetItem(0).GetName());
  EXPECT_STREQ("Frequency Response (Phase)", gain.GetOutputCurveInfos().GetItem(1).GetName());
  EXPECT_DOUBLE_EQ(20.0, gain.GetOutputCurveInfos().GetItem(0).GetXInfo().GetMin());
  EXPECT_DOUBLE_EQ(22000.0, gain.GetOutputCurveInfos().GetItem(0).GetXInfo().GetMax());
  // The curve holds linear factors, so 0.01 to 100 corresponds to -40 to +40 dB.
  EXPECT_DOUBLE_EQ(0.01, gain.GetOutputCurveInfos().GetItem(0).GetYInfo().GetMin());
  EXPECT_DOUBLE_EQ(100.0, gain.GetOutputCurveInfos().GetItem(0).GetYInfo().GetMax());

  SetGain(gain, 20.0 * std::log10(2.0));
  gain.UpdateOutputCurves();
  EXPECT_TRUE(gain.GetOutputCurvesDirty().GetItem(0).IsDirty());
  // The phase of a plain gain is 0 whatever the factor, so its curve gets no mark when the gain
  // changes.
  EXPECT_FALSE(gain.GetOutputCurvesDirty().GetItem(1).IsDirty());
  for (double frequency : {20.0, 1000.0, 22000.0})
  {
    EXPECT_NEAR(2.0, gain.GetOutputCurves().GetValue(0).Evaluate(frequency), 1e-6) << frequency << " Hz";
    EXPECT_EQ(0.0, gain.GetOutputCurves().GetValue(1).Evaluate(frequency)) << frequency << " Hz";
  }
  // The mark must be cleared first, or the one from the previous update would hide whether the
  // second update sets it again.
  gain.GetOutputCurvesDirty().GetItem(0).ClearDirty();
  gain.UpdateOutputCurves();
  EXPECT_FALSE(gain.GetOutputCurvesDirty().GetItem(0).IsDirty()) << "unchanged factor, no new mark";

  std::unique_ptr<Corvel::Audio::DSP::IFilter> clone(gain.Clone());
  EXPECT_NEAR(2.0, clone->GetOutputCurves().GetValue(0).Evaluate(50.0), 1e-6);
  // The clone must have a curve object of its own; with a shared one, a change in either filter
  // would show in the other or leave it with a dangling reference.
  EXPECT_NE(&gain.GetOutputCurves().GetValue(0), &clone->GetOutputCurves().GetValue(0));
}

TEST(CGainTest, DescriptionsAndProductInfo)
{
  // The format asks for a sign and two decimals, hence +6.00 for 6.0 in the checks below.
  // Initialize is not called in this test, so the descriptions and the factor of 1 have to be in
  // place after construction.
  CGain gain(1, -60.0, 60.0, "%+.2f");
  ASSERT_EQ(1, gain.GetInputParamInfos().GetCount());
  auto const& info = gain.GetInputParamInfos().GetItem(0);
  EXPECT_STREQ("Gain", info.GetName());
  EXPECT_STREQ("dB", info.GetUnit());
  EXPECT_DOUBLE_EQ(-60.0, info.GetMin());
  EXPECT_DOUBLE_EQ(60.0, info.GetMax());
  EXPECT_DOUBLE_EQ(0.0, info.GetDefault());
  EXPECT_EQ("+6.00", Text(info, 6.0));
  EXPECT_EQ("-12.50", Text(info, -12.5));
  EXPECT_STREQ("Quorvane Audio", gain.GetProductInfo().GetManufacturer());
  EXPECT_STREQ("Quorvane's Trim", gain.GetProductInfo().GetName());
  EXPECT_STREQ("2.0", gain.GetProductInfo().GetVersion());
  EXPECT_EQ(13, gain.GetProductInfo().GetCategory());
  EXPECT_EQ(1, gain.GetProcessInfo().GetInputInfos().GetCount());
  EXPECT_EQ(1, gain.GetProcessInfo().GetOutputInfos().GetCount());
  EXPECT_FLOAT_EQ(1.0f, gain.GetGainFactor()) << "the factor of the default 0 dB before any update";
}

// Every sample of a frame is read before the frame is written, also when an output is another channel's input
// (here the two channels swap buffers in place).
TEST(CGainTest, OutputsOverOtherChannelsInputsReadTheInputsFirst)
{
  CGain gain(2);
  gain.Initialize(MakeSetup(8), 48000.0);
  SetGain(gain, 20.0);
  float first[8];
  float second[8];
  for (int n = 0; n < 8; ++n)
  {
    first[n] = 0.01f * static_cast<float>(n + 1);
    second[n] = -0.02f * static_cast<float>(n + 1);
  }
  CAudioStream inStreams[2];
  CAudioStream outStreams[2];
  inStreams[0].Wrap(first, 8, 0, 1, false);
  inStreams[1].Wrap(second, 8, 0, 1, false);
  // With the buffers crossed, writing output 0 too early would spoil input 1: second[0] would
  // become 0.1 and then be read and scaled to 1.0, where first[0] should be -0.2.
  outStreams[0].Wrap(second, 8, 0, 1, false);
  outStreams[1].Wrap(first, 8, 0, 1, false);
  CAudioStreams inputs(2, inStreams, false);
  CAudioStreams outputs(2, outStreams, false);
  CorvelTest::ProcessBlock(gain, &inputs, &outputs, 8);
  for (int n = 0; n < 8; ++n)
  {
    // The inputs are gone by now, so the expected values come from the formulas used to fill them,
    // times 10: 0.01 becomes 0.1 and -0.02 becomes -0.2, each in the other buffer.
    EXPECT_FLOAT_EQ(second[n], 0.1f * static_cast<float>(n + 1)) << n;
    EXPECT_FLOAT_EQ(first[n], -0.2f * static_cast<float>(n + 1)) << n;
  }
}

} // namespace CGainTestUnit
