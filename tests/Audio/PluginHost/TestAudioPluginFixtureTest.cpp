// The test plug-in fixture itself: other tests rely on its processing and counters.
#include "Audio/PluginHost/TestAudioPlugin.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Serialization/CMemDataObject.h"

using CorvelTest::CTestAudioPlugin;

namespace {

TEST(TestAudioPluginFixtureTest, ProcessesWithGainBypassAndCounts)
{
  CTestAudioPlugin plugin(1, 2);
  CorvelTest::CTestAudioProcessor& processor = plugin.GetTestProcessor();
  processor.SetLatency(16);
  processor.SetTail(-1);
  EXPECT_EQ(processor.GetLatencySamples(), 16);
  EXPECT_EQ(processor.GetTailSamples(), -1);
  EXPECT_EQ(processor.GetIOInfo().GetInputInfos().GetCount(), 1);
  EXPECT_EQ(processor.GetIOInfo().GetOutputInfos().GetCount(), 2);
  EXPECT_EQ(processor.GetParams().GetCount(), 1);

  Corvel::Audio::Plugin::ProcessorSetup setup;
  setup.mInputs = 1;
  setup.mOutputs = 2;
  processor.Init(setup, 48000.0);
  // The second Init finds the processor started, so it stops and restarts it: two starts, one
  // stop. The Start after it changes nothing.
  processor.Init(setup, 48000.0);
  processor.Start();
  EXPECT_EQ(processor.GetInitCount(), 2);
  EXPECT_EQ(processor.GetStartCount(), 2);
  EXPECT_EQ(processor.GetStopCount(), 1);

  processor.SetParamValue(0, 2.0);
  // Neither 1 nor -1 is a valid index, so the gain has to stay 2.
  processor.SetParamValue(1, 3.0);
  processor.SetParamValue(-1, 3.0);
  float in[3] = {1.0f, 0.5f, -1.0f};
  float left[3] = {};
  // Filled with 9 so that the zero expected later proves silence was written to the output that
  // has no input.
  float right[3] = {9.0f, 9.0f, 9.0f};
  Corvel::Audio::DSP::CAudioStream inStream(in, 3);
  Corvel::Audio::DSP::CAudioStream outStreams[2] = {Corvel::Audio::DSP::CAudioStream(left, 3),
                                                    Corvel::Audio::DSP::CAudioStream(right, 3)};
  Corvel::Audio::DSP::CAudioStreams inputs(1, &inStream, false);
  Corvel::Audio::DSP::CAudioStreams outputs(2, outStreams, false);
  Corvel::Audio::DSP::CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = 3;
  processor.Process(context);
  // The last input sample, -1, times the gain of 2.
  EXPECT_FLOAT_EQ(left[2], -2.0f);
  EXPECT_FLOAT_EQ(right[0], 0.0f);
  // Bypass copies the input, so left[1] is 0.5 and not 1.0, while the gain stays 2 underneath.
  processor.SetBypass(true);
  processor.Process(context);
  EXPECT_FLOAT_EQ(left[1], 0.5f);
  EXPECT_EQ(processor.GetProcessCount(), 2);

  // The state is the gain.
  Corvel::Serialization::CMemDataObject saved;
  // Still bypassed here: the saved value is the set gain of 2, not the factor of 1 in use.
  ASSERT_TRUE(plugin.Serialize(saved));
  CTestAudioPlugin restored(1, 2);
  ASSERT_TRUE(restored.DeSerialize(saved));
  EXPECT_EQ(restored.GetTestProcessor().GetGain(), 2.0);
}

} // namespace
