#include "Corvel/System/CPreciseCPUWatch.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "System/ThreadTestSupport.h"

namespace {

using Corvel::System::CPreciseCPUWatch;
using namespace ThreadTestSupport;

TEST(CPreciseCPUWatchTest, MeasuresTheInjectedClock)
{
  ManualClock clock;
  CPreciseCPUWatch watch;
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(0u, watch.GetElapsedTicks());

  watch.Start();
  EXPECT_TRUE(watch.IsRunning());
  clock.AdvanceMs(5);
  EXPECT_EQ(5000000u, watch.GetElapsedTicks());
  EXPECT_DOUBLE_EQ(5.0, watch.GetElapsedMilliseconds());

  watch.Stop();
  clock.AdvanceMs(7);
  EXPECT_EQ(5000000u, watch.GetElapsedTicks()) << "a stopped watch keeps its time";
  watch.Start();
  EXPECT_EQ(0u, watch.GetElapsedTicks());
}

// A clock whose ticks are not nanoseconds.
class RatioClock : public Corvel::System::Private::IHostClockSource
{
public:
  RatioClock(uint32_t numerator, uint32_t denominator) : mNumerator(numerator), mDenominator(denominator)
  {
    mPrevious = Corvel::System::Private::SetHostClockSource(this);
  }
  ~RatioClock() override { Corvel::System::Private::SetHostClockSource(mPrevious); }
  uint64_t GetTicks() override { return mTicks; }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) override
  {
    numerator = mNumerator;
    denominator = mDenominator;
  }
  uint64_t mTicks = 0;

private:
  uint32_t mNumerator;
  uint32_t mDenominator;
  Corvel::System::Private::IHostClockSource* mPrevious;
};

TEST(CPreciseCPUWatchTest, ConvertsWithTheTimebase)
{
  struct Case
  {
    uint32_t numerator;
    uint32_t denominator;
    uint64_t ticks;
    double ms;
  };
  const Case cases[] = {
      {1, 1, 2000000, 2.0},
      {125, 3, 48000, 2.0},
      {1000000, 1, 3, 3.0},
  };
  for (Case const& c : cases)
  {
    RatioClock clock(c.numerator, c.denominator);
    CPreciseCPUWatch watch;
    watch.Start();
    clock.mTicks = c.ticks;
    EXPECT_DOUBLE_EQ(c.ms, watch.GetElapsedMilliseconds()) << c.numerator << "/" << c.denominator;
    EXPECT_DOUBLE_EQ(static_cast<double>(c.ticks), watch.MillisecondsToTicks(c.ms)) << c.numerator << "/" << c.denominator;
  }
}

TEST(CPreciseCPUWatchTest, PlatformClockIsMonotonic)
{
  CPreciseCPUWatch watch;
  watch.Start();
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double measured = watch.GetElapsedMilliseconds();
  double reference = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(measured, 10.0);
  EXPECT_GE(measured, reference - 1.0);
  EXPECT_LT(measured, reference + 1000.0);
}

} // namespace
