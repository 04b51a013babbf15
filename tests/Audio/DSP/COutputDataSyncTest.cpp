/*
 * Checks a sample counter that tells when the next publication is due. The sample rate divided by
 * the refresh rate gives a period in samples; added samples raise the counter until it reaches
 * that period, and a reset starts the count again. The setters may come in either order, and two
 * threads may add samples at the same time.
 */
#include "Corvel/Audio/DSP/COutputDataSync.h"

#include <thread>

#include <gtest/gtest.h>

using Corvel::Audio::DSP::COutputDataSync;

namespace {

TEST(COutputDataSyncTest, NewSyncIsDueAtOnce)
{
  COutputDataSync sync;
  EXPECT_EQ(sync.GetPeriod(), 0);
  EXPECT_TRUE(sync.IsDue());
  sync.Reset();
  EXPECT_TRUE(sync.IsDue()) << "period 0: every check is due";
}

TEST(COutputDataSyncTest, PeriodIsTheTruncatedQuotient)
{
  struct SCase
  {
    char const* mName;
    double mSampleRate;
    double mRefreshRate;
    int mPeriod;
  };
  // The fraction is cut off: 48000 / 7 = 6857.14 gives 6857. Rates of zero or below give period 0,
  // and 1e15 samples are held at the largest int.
  static const SCase kCases[] = {
      {"48 kHz at 30 Hz", 48000.0, 30.0, 1600},
      {"48 kHz at 7 Hz", 48000.0, 7.0, 6857},
      {"44.1 kHz at 50 Hz", 44100.0, 50.0, 882},
      {"refresh rate 0", 48000.0, 0.0, 0},
      {"sample rate 0", 0.0, 30.0, 0},
      {"negative refresh rate", 48000.0, -30.0, 0},
      {"huge quotient", 1.0e12, 1.0e-3, 2147483647},
  };
  for (SCase const& c : kCases)
  {
    COutputDataSync sync;
    sync.SetRefreshRate(c.mRefreshRate);
    sync.SetSampleRate(c.mSampleRate);
    EXPECT_EQ(sync.GetPeriod(), c.mPeriod) << c.mName;
    EXPECT_EQ(sync.GetRefreshRate(), c.mRefreshRate) << c.mName;
    // Either order of the two setters gives the same period.
    COutputDataSync reversed;
    reversed.SetSampleRate(c.mSampleRate);
    reversed.SetRefreshRate(c.mRefreshRate);
    EXPECT_EQ(reversed.GetPeriod(), c.mPeriod) << c.mName << " (rates set the other way round)";
  }
}

TEST(COutputDataSyncTest, PublicationCycle)
{
  COutputDataSync sync;
  sync.SetRefreshRate(50.0);
  sync.SetSampleRate(44100.0);
  EXPECT_TRUE(sync.IsDue()) << "due at once after a sample-rate change";
  sync.Reset();
  EXPECT_FALSE(sync.IsDue());
  sync.AddSamples(512);
  EXPECT_FALSE(sync.IsDue());
  // 512 + 369 = 881, one short of the period 44100 / 50 = 882.
  sync.AddSamples(369);
  EXPECT_FALSE(sync.IsDue()) << "881 of 882";
  sync.AddSamples(1);
  EXPECT_TRUE(sync.IsDue());

  // A new refresh rate leaves the counter alone.
  sync.Reset();
  sync.AddSamples(500);
  // The period shrinks to 44100 / 100 = 441, which the 500 samples already counted exceed.
  sync.SetRefreshRate(100.0);
  EXPECT_EQ(sync.GetCounter(), 500);
  EXPECT_TRUE(sync.IsDue()) << "441 samples now";
}

TEST(COutputDataSyncTest, CounterSaturatesInsteadOfWrapping)
{
  COutputDataSync sync;
  sync.SetRefreshRate(30.0);
  sync.SetSampleRate(48000.0);
  sync.Reset();
  // Four times 2^30 is 2^32, which would wrap a 32-bit counter round to 0 and make it look freshly
  // reset.
  for (int i = 0; i < 4; ++i)
    sync.AddSamples(1 << 30);
  EXPECT_TRUE(sync.IsDue());
  EXPECT_EQ(sync.GetCounter(), 2147483647);
}

// The render thread and the idle thread add samples at the same time; no addition is lost.
TEST(COutputDataSyncTest, TwoThreadsAddingSamples)
{
  COutputDataSync sync;
  sync.SetRefreshRate(1.0);
  sync.SetSampleRate(2.0e9);
  sync.Reset();
  // The total of 6,700,000 stays far below the saturation limit, so a lost addition cannot hide
  // behind it.
  const int kAdds = 100000;
  std::thread render([&sync, kAdds]() {
    for (int i = 0; i < kAdds; ++i)
      sync.AddSamples(64);
  });
  std::thread idle([&sync, kAdds]() {
    for (int i = 0; i < kAdds; ++i)
      sync.AddSamples(3);
  });
  render.join();
  idle.join();
  EXPECT_EQ(sync.GetCounter(), kAdds * 67);
}

} // namespace
