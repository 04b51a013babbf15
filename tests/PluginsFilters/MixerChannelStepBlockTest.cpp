// The mono channel's block loop (StepBlock) and the followers' block forms against the per-sample reference
// (Step, CPeakFollower::Process), and the ramp step factor against the exp it replaces. The audio and the gain
// match exactly; the follower values match up to rounding (kTolerance, relative), the hold counters exactly.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

namespace MixerChannelStepBlockTestUnit {

using PluginsFilters::CMixerChannel;
using PluginsFilters::CPeakFollower;

namespace {

bool Same(double a, double b)
{
  return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b));
}

struct CMeters
{
  CPeakFollower mPeak;
  double mMax = 0.0;
  CPeakFollower mHold;
};

CMeters ChannelMeters(double rate)
{
  CMeters meters;
  PluginsFilters::Private::ConfigureMeters(rate, meters.mPeak, meters.mHold);
  return meters;
}

const double kTolerance = 1e-9;

bool Close(double a, double b)
{
  return Same(a, b) || std::fabs(a - b) <= kTolerance * std::fabs(b);
}

void ExpectSameMeters(CMeters const& fast, CMeters const& reference, char const* name, int block)
{
  EXPECT_TRUE(Close(fast.mPeak.mValue, reference.mPeak.mValue))
      << name << " block " << block << ": " << fast.mPeak.mValue << " vs " << reference.mPeak.mValue;
  EXPECT_EQ(fast.mPeak.mHoldCounter, reference.mPeak.mHoldCounter) << name << " block " << block;
  EXPECT_TRUE(Close(fast.mMax, reference.mMax)) << name << " block " << block;
  EXPECT_TRUE(Close(fast.mHold.mValue, reference.mHold.mValue))
      << name << " block " << block << ": " << fast.mHold.mValue << " vs " << reference.mHold.mValue;
  EXPECT_EQ(fast.mHold.mHoldCounter, reference.mHold.mHoldCounter) << name << " block " << block;
}

} // namespace

TEST(MixerChannelStepBlockTest, BlockLoopMatchesThePerSampleStep)
{
  // A signal with rises, falls, silence long enough to pass the hold, subnormals, and a spike.
  const int length = 6000;
  std::vector<float> signal(static_cast<std::size_t>(length));
  for (int n = 0; n < length; ++n)
  {
    float value = 0.8f * static_cast<float>(std::sin(0.013 * n) * std::sin(0.0007 * n));
    if (n >= 2000 && n < 3500)
      value = 0.0f;
    if (n >= 3500 && n < 3600)
      value = (n % 2 ? 1.0f : -1.0f) * 1e-40f;
    if (n == 4000)
      value = -3.0f;
    signal[static_cast<std::size_t>(n)] = value;
  }

  struct Case
  {
    char const* name;
    double peakHold;  // seconds; the channel's peak meter has none
    double attack;    // both followers
    int startCounter; // peak meter's hold counter before the first block
    float step;       // per-sample gain factor, 1: constant
    float stepChange; // per-sample factor of the step
  };
  const Case cases[] = {
      {"channel meters, constant gain", 0.0, 0.0, 0, 1.0f, 1.0f},
      {"channel meters, straight ramp", 0.0, 0.0, 0, 1.001f, 1.0f},
      {"channel meters, bent ramp", 0.0, 0.0, 0, 0.9995f, 1.00002f},
      {"smoothed attack", 0.0, 0.3, 0, 1.0f, 1.0f},
      {"peak meter past a removed hold", 0.0, 0.0, 7, 1.0f, 1.0f},
      {"peak meter that holds (reference path)", 0.01, 0.0, 0, 1.0005f, 1.0f},
  };
  const int blocks[] = {1, 64, 500, 700};
  for (Case const& c : cases)
    for (int block : blocks)
    {
      CMeters fast = ChannelMeters(1000.0);
      fast.mPeak.Configure(1000.0, c.peakHold, 0.6);
      fast.mPeak.mAttack = c.attack;
      fast.mHold.mAttack = c.attack;
      fast.mPeak.mHoldCounter = c.startCounter;
      CMeters reference = fast;
      float fastGain = 0.7f;
      float fastStep = c.step;
      float referenceGain = 0.7f;
      float referenceStep = c.step;
      std::vector<float> out(signal.size());
      for (int start = 0; start < length; start += block)
      {
        const int count = start + block <= length ? block : length - start;
        CMixerChannel::StepBlock(signal.data() + start, 1, out.data() + start, 1, count, fastGain, fast.mPeak,
                                 fast.mMax, fast.mHold, [&](float& gain) {
                                   fastStep *= c.stepChange;
                                   gain *= fastStep;
                                 });
        for (int n = start; n < start + count; ++n)
        {
          double sample = signal[static_cast<std::size_t>(n)];
          CMixerChannel::Step(sample, referenceGain, reference.mPeak, reference.mMax, reference.mHold);
          const float expected = PluginsFilters::FlushTiny(static_cast<float>(sample));
          ASSERT_TRUE(Same(out[static_cast<std::size_t>(n)], expected)) << c.name << " sample " << n;
          referenceStep *= c.stepChange;
          referenceGain *= referenceStep;
        }
        ExpectSameMeters(fast, reference, c.name, block);
        ASSERT_EQ(fastGain, referenceGain) << c.name;
      }
    }
}

TEST(MixerChannelStepBlockTest, StridedStreamsAndInfiniteInputFollowTheReference)
{
  const float in[] = {0.5f, 9.0f, -std::numeric_limits<float>::infinity(), 9.0f, 0.25f, 9.0f, 0.0f, 9.0f};
  float out[8] = {};
  CMeters fast = ChannelMeters(48000.0);
  CMeters reference = fast;
  float gain = 2.0f;
  CMixerChannel::StepBlock(in, 2, out, 2, 4, gain, fast.mPeak, fast.mMax, fast.mHold, [](float&) {});
  for (int n = 0; n < 4; ++n)
  {
    double sample = in[2 * n];
    CMixerChannel::Step(sample, 2.0f, reference.mPeak, reference.mMax, reference.mHold);
    EXPECT_TRUE(Same(out[2 * n], static_cast<float>(sample))) << n;
    EXPECT_EQ(out[2 * n + 1], 0.0f) << "the stride's gaps stay untouched";
  }
  ExpectSameMeters(fast, reference, "strided", 4);
}

TEST(MixerChannelStepBlockTest, RampStepFactorIsTheRoundedExponential)
{
  // Steps across the polynomial's range and beyond it, against 10^(dB / 20) through exp.
  for (int i = -30000; i <= 30000; ++i)
  {
    const double decibels = i * (0.7 / 30000.0);
    const float expected = static_cast<float>(PluginsFilters::Private::DecibelsToFactor(decibels));
    ASSERT_EQ(PluginsFilters::Private::RampStepFactor(decibels), expected) << decibels;
  }
  for (double decibels : {-60.0, -6.0, 3.0, 60.0, 120.0})
    EXPECT_EQ(PluginsFilters::Private::RampStepFactor(decibels),
              static_cast<float>(PluginsFilters::Private::DecibelsToFactor(decibels)))
        << decibels;
}

// Band-like noise at 48 kHz through the channel's meters: the block forms run their fast paths (hold and
// release), a burst after a quiet stretch makes the hold run out and rise again inside blocks, and levels that
// are not finite, tiny or exactly 0 take the per-sample form. Every case against Process per sample.
TEST(MixerChannelStepBlockTest, MeterBlocksFollowThePerSampleFollowers)
{
  const double rate = 48000.0;
  const int length = 4 * 48000;
  std::vector<double> noise(static_cast<std::size_t>(length));
  std::uint32_t state = 12345u;
  double low = 0.0;
  for (int n = 0; n < length; ++n)
  {
    state = state * 1664525u + 1013904223u;
    const double white = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    low += 0.02 * (white - low);
    // Loud for 1 s, quiet for 2 s (longer than the hold), loud again.
    const double level = n < 48000 || n >= 3 * 48000 ? 8.0 : 0.05;
    noise[static_cast<std::size_t>(n)] = std::fabs(low * level);
  }
  struct Case
  {
    char const* name;
    int at;       // where the special value goes (-1: none)
    double value; // the special value
    double start; // the peak follower's value before the first block
  };
  const Case cases[] = {
      {"noise", -1, 0.0, 0.0},
      {"noise from a high start", -1, 0.0, 4.0},
      {"a NaN level", 30000, std::numeric_limits<double>::quiet_NaN(), 0.0},
      {"an infinite level", 30000, std::numeric_limits<double>::infinity(), 0.0},
  };
  for (Case const& c : cases)
    for (int block : {1, 37, 256})
    {
      std::vector<double> levels = noise;
      if (c.at >= 0)
        levels[static_cast<std::size_t>(c.at)] = c.value;
      CMeters fast = ChannelMeters(rate);
      fast.mPeak.mValue = c.start;
      CMeters reference = fast;
      double scratch[PluginsFilters::FollowerBlocks::kChunk];
      double chunk[PluginsFilters::FollowerBlocks::kChunk];
      for (int start = 0; start < length; start += block)
      {
        const int count = start + block <= length ? block : length - start;
        for (int n = 0; n < count; ++n)
          chunk[n] = levels[static_cast<std::size_t>(start + n)];
        PluginsFilters::FollowerBlocks::Meter(chunk, count, PluginsFilters::FollowerBlocks::Summary(chunk, count),
                                              fast.mPeak, fast.mMax, fast.mHold, scratch);
        for (int n = start; n < start + count; ++n)
        {
          reference.mPeak.Process(levels[static_cast<std::size_t>(n)]);
          if (reference.mPeak.mValue > reference.mMax)
            reference.mMax = reference.mPeak.mValue;
          reference.mHold.Process(reference.mPeak.mValue);
        }
        ExpectSameMeters(fast, reference, c.name, block);
        if (::testing::Test::HasFailure())
          return;
      }
    }
}

// Silence keeps every value at an exact 0 in the block form, and a follower falling under the flush level
// reaches 0 where the per-sample form does.
TEST(MixerChannelStepBlockTest, MeterBlocksFlushLikeThePerSampleFollowers)
{
  for (double start : {0.0, 1e-300, 0x1p-1000})
  {
    CMeters fast = ChannelMeters(1000.0);
    fast.mPeak.Configure(1000.0, 0.0, 0.001);
    fast.mPeak.mValue = start;
    CMeters reference = fast;
    double levels[64] = {};
    double scratch[64];
    for (int block = 0; block < 40; ++block)
    {
      double chunk[64] = {};
      PluginsFilters::FollowerBlocks::Meter(chunk, 64, 0.0, fast.mPeak, fast.mMax, fast.mHold, scratch);
      for (double level : levels)
      {
        reference.mPeak.Process(level);
        reference.mMax = reference.mPeak.mValue > reference.mMax ? reference.mPeak.mValue : reference.mMax;
        reference.mHold.Process(reference.mPeak.mValue);
      }
      ExpectSameMeters(fast, reference, "silence", block);
    }
    EXPECT_EQ(fast.mPeak.mValue, 0.0) << start;
  }
}

} // namespace MixerChannelStepBlockTestUnit
