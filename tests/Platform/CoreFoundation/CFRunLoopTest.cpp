/*
 * Runs timers and queued work one run loop pass at a time, on a clock the tests move by hand, so
 * fire dates can be compared exactly. The fixture sets the clock before each test and gives back
 * the real one after it. The last test stays outside the fixture because it really waits, while a
 * second thread hands it work.
 */
#include "Platform/CoreFoundation/CFRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

namespace CF = Platform::CoreFoundation;

CFRunLoopMode const kModal = CFStringCreateWithCString(nullptr, "NSModalPanelRunLoopMode", kCFStringEncodingUTF8);
CFRunLoopMode const kTracking = CFStringCreateWithCString(nullptr, "NSEventTrackingRunLoopMode", kCFStringEncodingUTF8);

// The info pointer comes from the timer's context and must point to an int that lives as long as
// the timer can fire.
void CountFire(CFRunLoopTimerRef, void* info)
{
  ++*static_cast<int*>(info);
}

// Manual clock at 1000 s for every test.
class CFRunLoopTest : public ::testing::Test
{
protected:
  void SetUp() override { CF::SetManualClock(true, 1000.0); }
  void TearDown() override { CF::SetManualClock(false); }
};

TEST_F(CFRunLoopTest, AbsoluteTimeFollowsTheManualClock)
{
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 1000.0);
  CF::AdvanceManualClock(2.5);
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 1002.5);
  CF::SetManualClock(false);
  EXPECT_GT(CFAbsoluteTimeGetCurrent(), 8e8) << "the real clock counts from 2001";
}

TEST_F(CFRunLoopTest, RepeatingTimerFiresOncePerPassOnItsGrid)
{
  int fires = 0;
  CFRunLoopTimerContext context{0, &fires, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 1000.1, 0.1, 0, 0, CountFire, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  EXPECT_EQ(CF::RunLoopRunOnePass(kCFRunLoopDefaultMode), 0);
  CF::AdvanceManualClock(0.1);
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(fires, 1);
  CF::AdvanceManualClock(0.35);  // missed fire dates give one fire
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(fires, 2);
  // The clock stands at 1000.45, so 1000.2, 1000.3 and 1000.4 have all passed. The next date is
  // the grid's 1000.5 and not 1000.55, which counting from the late fire would give.
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(timer), 1000.5);
  CFRunLoopTimerInvalidate(timer);
  CF::AdvanceManualClock(1.0);
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(fires, 2);
  CFRelease(timer);
}

TEST_F(CFRunLoopTest, TimersAndWorkRunOnlyInTheirModes)
{
  int fires = 0;
  CFRunLoopTimerContext context{0, &fires, nullptr, nullptr, nullptr};
  // An interval of 0 makes it fire once. It is already due at 1000.0, so only the mode keeps it
  // from firing in the first two passes.
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 1000.0, 0, 0, 0, CountFire, &context);
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  CFRunLoopAddTimer(loop, timer, kModal);
  int work = 0;
  // The two blocks add 1 and 10, so the sum tells which ran: 10 after the tracking pass, then 11,
  // which also shows the common block did not run twice.
  CF::PerformOnRunLoop(loop, {kCFRunLoopDefaultMode, kModal}, [&] { ++work; });
  CF::PerformOnRunLoop(loop, {kCFRunLoopCommonModes}, [&] { work += 10; });

  CF::RunLoopRunOnePass(kTracking);
  EXPECT_EQ(fires, 0);
  EXPECT_EQ(work, 10) << "common modes include event tracking";
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(fires, 0);
  EXPECT_EQ(work, 11);
  CF::RunLoopRunOnePass(kModal);
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(CFRunLoopTimerIsValid(timer)) << "a one-shot timer is done after it fired";
  CFRelease(timer);
}

TEST_F(CFRunLoopTest, TimerIsInOneLoopOnly)
{
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 1000.0, 1.0, 0, 0, CountFire, nullptr);
  CFRunLoopRef here = CFRunLoopGetCurrent();
  CFRunLoopRef there = nullptr;
  // The join makes sure that there is set before it is used.
  std::thread([&] { there = CFRunLoopGetCurrent(); }).join();
  CFRunLoopAddTimer(here, timer, kCFRunLoopDefaultMode);
  // The timer already belongs to the first loop, so this second add must have no effect.
  CFRunLoopAddTimer(there, timer, kCFRunLoopDefaultMode);
  EXPECT_TRUE(CFRunLoopContainsTimer(here, timer, kCFRunLoopDefaultMode));
  EXPECT_FALSE(CFRunLoopContainsTimer(there, timer, kCFRunLoopDefaultMode));
  CFRunLoopRemoveTimer(here, timer, kCFRunLoopDefaultMode);
  EXPECT_FALSE(CFRunLoopContainsTimer(here, timer, kCFRunLoopDefaultMode));
  // Only the creation reference is left, so the loop gave back its own when the timer was removed.
  EXPECT_EQ(CFGetRetainCount(reinterpret_cast<CFTypeRef>(timer)), 1);
  CFRelease(timer);
}

TEST(CFRunLoopThreadTest, WorkFromAnotherThreadWakesAWaitingLoop)
{
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  std::atomic<int> done{0};
  // The work may arrive before or after the loop starts to wait, and the result must be the same
  // either way.
  std::thread other([&] { CF::PerformOnRunLoop(loop, {kCFRunLoopDefaultMode}, [&] { done = 1; }); });
  // Real clock: the run returns as soon as the work was handled, long before the limit.
  const SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, true);
  other.join();
  EXPECT_EQ(result, kCFRunLoopRunHandledSource);
  EXPECT_EQ(done.load(), 1);
}

} // namespace
