/*
 * Checks a stopwatch that reads a replaceable clock source and converts its ticks to milliseconds
 * through a numerator and denominator. Two tests install a clock of their own, so elapsed time is
 * exact and needs no sleeping. The last test uses the platform clock and can therefore only check
 * bounds.
 */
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
  // The injected clock gives 5000000 ticks for 5 ms, so one tick is one nanosecond here.
  EXPECT_EQ(5000000u, watch.GetElapsedTicks());
  EXPECT_DOUBLE_EQ(5.0, watch.GetElapsedMilliseconds());

  watch.Stop();
  clock.AdvanceMs(7);
  EXPECT_EQ(5000000u, watch.GetElapsedTicks()) << "a stopped watch keeps its time";
  // Starting again measures from zero; the 5 ms kept by the stop are not added to.
  watch.Start();
  EXPECT_EQ(0u, watch.GetElapsedTicks());
}

// A clock whose ticks are not nanoseconds.
class RatioClock : public Corvel::System::Private::IHostClockSource
{
public:
  RatioClock(uint32_t numerator, uint32_t denominator) : mNumerator(numerator), mDenominator(denominator)
  {
    // The source is global and the previous one is put back on destruction, so nested clocks must
    // be destroyed in reverse order of creation.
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
  // Ticks times numerator over denominator gives nanoseconds: 48000 * 125 / 3 = 2000000, which is
  // 2 ms, and 3 * 1000000 / 1 is 3 ms.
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
    // The clock stood at 0 when the watch started, so the elapsed ticks equal this value.
    clock.mTicks = c.ticks;
    EXPECT_DOUBLE_EQ(c.ms, watch.GetElapsedMilliseconds()) << c.numerator << "/" << c.denominator;
    EXPECT_DOUBLE_EQ(static_cast<double>(c.ticks), watch.MillisecondsToTicks(c.ms)) << c.numerator << "/" << c.denominator;
  }
}

TEST(CPreciseCPUWatchTest, PlatformClockIsMonotonic)
{
  // The watch's interval lies between the inner and the outer interval of a reference clock read around
  // its start and its read-out, however long the thread is held up in between.
  using Clock = std::chrono::steady_clock;
  CPreciseCPUWatch watch;
  auto beforeStart = Clock::now();
  watch.Start();
  auto afterStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto beforeRead = Clock::now();
  double measured = watch.GetElapsedMilliseconds();
  auto afterRead = Clock::now();
  double inner = std::chrono::duration<double, std::milli>(beforeRead - afterStart).count();
  double outer = std::chrono::duration<double, std::milli>(afterRead - beforeStart).count();
  EXPECT_GE(measured, 10.0);
  // The slack of 0.01 ms allows for small differences between the two clocks and for rounding.
  EXPECT_GE(measured, inner - 0.01);
  EXPECT_LE(measured, outer + 0.01);
}

} // namespace
