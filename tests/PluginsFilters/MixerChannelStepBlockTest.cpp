// The mono channel's block loop (StepBlock) against its per-sample reference (Step), and the ramp step
// factor against the exp it replaces.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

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

void ExpectSameMeters(CMeters const& fast, CMeters const& reference, char const* name, int block)
{
  EXPECT_TRUE(Same(fast.mPeak.mValue, reference.mPeak.mValue)) << name << " block " << block;
  EXPECT_EQ(fast.mPeak.mHoldCounter, reference.mPeak.mHoldCounter) << name << " block " << block;
  EXPECT_TRUE(Same(fast.mMax, reference.mMax)) << name << " block " << block;
  EXPECT_TRUE(Same(fast.mHold.mValue, reference.mHold.mValue)) << name << " block " << block;
  EXPECT_EQ(fast.mHold.mHoldCounter, reference.mHold.mHoldCounter) << name << " block " << block;
}

} // namespace

TEST(MixerChannelStepBlockTest, BlockLoopMatchesThePerSampleStepExactly)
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
  const int blocks[] = {1, 64, 500};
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
