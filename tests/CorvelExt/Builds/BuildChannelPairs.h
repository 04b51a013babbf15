/*
 * Opens the unit, checks its channel pairs, bus counts and input bus names, and then renders one
 * block with its inputs connected.
 */
#pragma once
// The channel pairs and buses a two-channel build (dual, stereo) shows the host: (2,2) twice, two input
// buses and one output bus.

#include <gtest/gtest.h>

#include "Support/AUPlugTestSupport.h"

inline void ExpectTwoChannelBuild()
{
  AUPlugTest::CPlugHost host;
  // A failing ASSERT_EQ returns from this function alone, so code in the calling test still runs
  // afterwards.
  ASSERT_EQ(noErr, host.Open());
  std::vector<AUChannelInfo> pairs;
  ASSERT_EQ(noErr, host.GetSupportedChannels(pairs));
  ASSERT_EQ(2u, pairs.size());
  for (AUChannelInfo const& pair : pairs) {
    EXPECT_EQ(2, pair.inChannels);
    EXPECT_EQ(2, pair.outChannels);
  }
  UInt32 inputs = 0, outputs = 0;
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Input, inputs));
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Output, outputs));
  EXPECT_EQ(2u, inputs);
  EXPECT_EQ(1u, outputs);
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  std::string name;
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 0, name));
  EXPECT_EQ("", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 1, name));
  EXPECT_EQ("Side Chain", name);
  std::vector<std::vector<Float32>> out;
  // The callback ignores its first two arguments and fills the block with a constant 0.25; the
  // test checks the number of output buffers, not their samples.
  ASSERT_EQ(noErr, host.ConnectInputs([](UInt32, UInt32, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = 0.25f;
  }));
  ASSERT_EQ(noErr, host.RenderBlock(0, 256, out));
  EXPECT_EQ(2u, out.size());
}
