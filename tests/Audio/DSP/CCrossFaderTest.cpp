// The cross-fader: linear fades between two stream sets, then plain copies of the target side.

#include "Corvel/Audio/DSP/CCrossFader.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;

TEST(CCrossFaderTest, FadesBetweenSidesAndThenCopies)
{
  CCrossFader fader;
  fader.SetSampleRate(48000.0);
  fader.SetDuration(10.0);
  // 10 ms at 48000 Hz are 480 samples, and the position runs from 0 (A) to 1 (B), so each sample
  // moves it by 1/480.
  EXPECT_NEAR(-1.0f / 480.0f, fader.GetIncrement(), 1e-9f) << "towards A while A is the target";

  // A toy rate: 1000 Hz and 4 ms give four samples per fade.
  fader.SetSampleRate(1000.0);
  fader.SetDuration(4.0);
  CChannelBuffers a(1, 8), b(1, 8), out(1, 8);
  a.Fill(0, 0.0f);
  b.Fill(0, 1.0f);
  fader.Process(a.Streams(), b.Streams(), out.Streams(), 8);
  EXPECT_EQ((std::vector<float>(8, 0.0f)), out.Channel(0)) << "settled on A";
  fader.SetState(true);
  EXPECT_TRUE(fader.IsFading());
  fader.Process(a.Streams(), b.Streams(), out.Streams(), 8);
  // The mix uses the position before it is advanced by 0.25: the first sample is still pure A and
  // the fifth is the first at B. The rest of the same block is already a copy.
  EXPECT_EQ((std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f}), out.Channel(0));
  EXPECT_FALSE(fader.IsFading());
  b.Fill(0, 0.5f);
  fader.Process(a.Streams(), b.Streams(), out.Streams(), 8);
  EXPECT_EQ((std::vector<float>(8, 0.5f)), out.Channel(0)) << "copies B";
  fader.SetState(true);
  EXPECT_FALSE(fader.IsFading()) << "the same target does nothing";
  fader.SetState(false);
  fader.Process(a.Streams(), b.Streams(), out.Streams(), 2);
  // Two of four fade samples have gone by, from 1 to 0.5; Reset then jumps to the target, A,
  // without playing the rest.
  EXPECT_FLOAT_EQ(0.5f, fader.GetPosition());
  fader.Reset();
  EXPECT_FLOAT_EQ(0.0f, fader.GetPosition());
  EXPECT_FALSE(fader.IsFading());
}

TEST(CCrossFaderTest, FadeAtFortyEightKilohertzTakesFourHundredEightySamples)
{
  CCrossFader fader;
  fader.SetSampleRate(48000.0);
  fader.SetDuration(10.0);
  fader.SetState(true);
  CChannelBuffers a(1, 512), b(1, 512), out(1, 512);
  a.Fill(0, 0.0f);
  b.Fill(0, 1.0f);
  fader.Process(a.Streams(), b.Streams(), out.Streams(), 512);
  EXPECT_EQ(0.0f, out.At(0, 0));
  // Sample n carries n / 480, so 240 is half way and 478 is still short of 1.
  EXPECT_NEAR(0.5f, out.At(0, 240), 1e-4f);
  EXPECT_LT(out.At(0, 478), 1.0f);
  EXPECT_NEAR(1.0f, out.At(0, 481), 1e-6f);
  EXPECT_EQ(1.0f, out.At(0, 511));
  EXPECT_FALSE(fader.IsFading());
}

TEST(CCrossFaderTest, WithoutDurationTheSwitchIsImmediate)
{
  CCrossFader fader;
  fader.SetState(true);
  // A fade of no length cannot be in progress: the position is on B as soon as SetState returns.
  EXPECT_FALSE(fader.IsFading());
  EXPECT_FLOAT_EQ(1.0f, fader.GetPosition());
}
