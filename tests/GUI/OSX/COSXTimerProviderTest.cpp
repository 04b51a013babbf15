/*
 * Drives run loop timers from a manual clock and counts how often their commands fire. Advance
 * moves the clock and then makes one run loop pass, and a timer that is due fires in that pass, so
 * the tests need not wait for real time. The provider takes intervals in milliseconds, while the
 * run loop and its clock count in seconds. The last test uses a helper clock that moves the host
 * clock as well.
 */
#include "Corvel/GUI/OSX/COSXTimerProvider.h"

#include <gtest/gtest.h>

#include "Corvel/System/Private/HostClock.h"
#include "Platform/AppKit/AppKit.h"
#include "System/ThreadTestSupport.h"

namespace COSXTimerProviderTestUnit {
namespace {

using Corvel::GUI::COSXTimerProvider;
namespace CF = Platform::CoreFoundation;

struct SCounter : Corvel::Core::ICommand
{
  explicit SCounter(int* deletes = nullptr) : mDeletes(deletes) {}
  ~SCounter() override
  {
    if (mDeletes != nullptr)
      ++*mDeletes;
  }
  void Execute() override { ++mRuns; }
  int mRuns = 0;
  int* mDeletes;
};

class COSXTimerProviderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    NSApplicationLoad();
    // Has to come before a test registers a timer, so that the timer's due time is counted on the
    // manual clock.
    CF::SetManualClock(true, 100.0);
  }
  // Later tests must not be left with a clock that stands still.
  void TearDown() override { CF::SetManualClock(false); }
  void Advance(double seconds)
  {
    CF::AdvanceManualClock(seconds);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
};

TEST_F(COSXTimerProviderTest, RegisteringAgainKeepsOnlyTheNewestTimer)
{
  int deletes = 0;
  // Declared outside the provider's scope, so its run count can still be read when the provider is
  // gone.
  SCounter c(&deletes);
  {
    COSXTimerProvider provider(CFRunLoopGetCurrent());
    provider.RegisterTimer(50, &c);
    provider.RegisterTimer(20, &c);
    EXPECT_DOUBLE_EQ(CFRunLoopTimerGetInterval(static_cast<CFRunLoopTimerRef>(provider.GetTimer(&c))), 0.02);
    Advance(0.02);
    Advance(0.02);
    // Reaches 50 ms. The 20 ms timer has fired at 20 and at 40 ms; the replaced timer would be due
    // now and raise the count to 3.
    Advance(0.01);
    EXPECT_EQ(c.mRuns, 2) << "at 50 ms only the 20 ms timer fired (twice)";
    EXPECT_EQ(deletes, 0);
  }
  EXPECT_EQ(deletes, 0) << "destroying the provider deletes no command";
  // A timer left in the run loop by the destroyed provider would fire here.
  Advance(1.0);
  EXPECT_EQ(c.mRuns, 2);
}

TEST_F(COSXTimerProviderTest, ParkedTimerFiresOnlyOnceARunLoopIsSet)
{
  SCounter c;
  COSXTimerProvider provider(nullptr);
  provider.RegisterTimer(10, &c);
  Advance(0.05);
  EXPECT_EQ(c.mRuns, 0);
  provider.SetRunLoop(CFRunLoopGetCurrent());
  // No time passes here. The timer is long overdue after 50 ms, yet the five missed intervals of
  // 10 ms give a single run.
  Advance(0.0);
  EXPECT_EQ(c.mRuns, 1);
  provider.SetRunLoop(nullptr);
  Advance(0.05);
  EXPECT_EQ(c.mRuns, 1);
}

TEST_F(COSXTimerProviderTest, TimersRunInModalAndTrackingModes)
{
  SCounter c;
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  provider.RegisterTimer(10, &c);
  // Advance would make its pass in the default mode, so the clock and the pass are driven
  // separately.
  CF::AdvanceManualClock(0.01);
  CF::RunLoopRunOnePass(NSModalPanelRunLoopMode);
  CF::AdvanceManualClock(0.01);
  CF::RunLoopRunOnePass(NSEventTrackingRunLoopMode);
  EXPECT_EQ(c.mRuns, 2);
  provider.UnregisterTimer(&c, false);
  Advance(0.1);
  EXPECT_EQ(c.mRuns, 2);
}

TEST_F(COSXTimerProviderTest, UnregisterWithDestroyDeletesAlsoAnUnregisteredCommand)
{
  int deletes = 0;
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  provider.UnregisterTimer(new SCounter(&deletes), true);
  EXPECT_EQ(deletes, 1);
  // A null command is accepted, but no timer is made for it.
  provider.RegisterTimer(10, nullptr);
  EXPECT_EQ(provider.GetTimer(nullptr), nullptr);
}


TEST(ManualClockTest, OneAdvanceMovesRunLoopTimersAbsoluteTimeAndTheHostClock)
{
  ThreadTestSupport::ManualClock clock;
  SCounter c;
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  provider.RegisterTimer(50, &c);
  const uint64_t ticks = Corvel::System::Private::GetHostTicks();
  const CFAbsoluteTime time = CFAbsoluteTimeGetCurrent();
  clock.AdvanceMs(50);
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(c.mRuns, 1);
  // Host ticks are nanoseconds here: 50 ms are 50 * 1,000,000 = 50,000,000 ticks.
  EXPECT_EQ(Corvel::System::Private::GetHostTicks() - ticks, 50000000u);
  EXPECT_NEAR(CFAbsoluteTimeGetCurrent() - time, 0.05, 1e-9);
}

} // namespace
} // namespace COSXTimerProviderTestUnit
