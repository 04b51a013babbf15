/*
 * Contrasts the two event kinds: CEvent stays signalled until Reset and releases all its waiters,
 * while CWaitableEvent is cleared by a successful wait and lets one waiter through per signal.
 * Wait takes milliseconds, where 0 only polls and -1 waits without limit. The tests with threads
 * signal only after the waiters are known to be blocked, so that a wake-up is tested and not a
 * signal that came first.
 */
#include "Corvel/System/CEvent.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "System/ThreadTestSupport.h"

namespace {

using Corvel::System::CEvent;
using Corvel::System::CWaitableEvent;
using namespace ThreadTestSupport;
using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start)
{
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(CEventTest, InitialStateAndZeroWait)
{
  struct Case
  {
    char const* name;
    bool signalled;
  };
  const Case cases[] = {{"unsignalled", false}, {"signalled", true}};
  for (Case const& c : cases)
  {
    CEvent manual(c.signalled);
    CWaitableEvent automatic(c.signalled);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(c.signalled, manual.Wait(0)) << c.name;
    EXPECT_EQ(c.signalled, automatic.Wait(0)) << c.name;
    EXPECT_LT(ElapsedMs(start), 1000) << c.name << ": a zero wait returns at once";
  }
}

TEST(CEventTest, SetStaysUntilReset)
{
  CEvent event(false);
  EXPECT_TRUE(event.Set());
  EXPECT_TRUE(event.Wait(-1));
  EXPECT_TRUE(event.Wait(-1));
  EXPECT_TRUE(event.Wait(10));
  EXPECT_TRUE(event.Reset());
  EXPECT_FALSE(event.Wait(0));
}

TEST(CEventTest, TimedWaitLastsAtLeastItsTime)
{
  CEvent manual(false);
  CWaitableEvent automatic(false);
  Clock::time_point start = Clock::now();
  manual.Wait(30);
  // ElapsedMs cuts off fractions of a millisecond, so 29.9 ms reads as 29; hence the bound is one
  // below the requested 30.
  EXPECT_GE(ElapsedMs(start), 29);
  start = Clock::now();
  automatic.Wait(30);
  EXPECT_GE(ElapsedMs(start), 29);
}

TEST(CEventTest, SetReleasesEveryWaiter)
{
  CEvent event(false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  std::vector<pid_t> ids(3, 0);
  std::atomic<int> started{0};
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&, i] {
      // Each thread writes its own slot of a vector that is never resized, and raises started
      // afterwards. Once the test sees 3, all the ids can be read.
      ids[i] = CurrentThreadId();
      ++started;
      if (event.Wait(-1))
        ++released;
    });
  ASSERT_TRUE(WaitUntil([&] { return started.load() == 3; }));
  for (pid_t id : ids)
    ASSERT_TRUE(WaitUntilBlocked(id));
  EXPECT_EQ(0, released.load());
  EXPECT_TRUE(event.Set());
  for (std::thread& waiter : waiters)
    waiter.join();
  EXPECT_EQ(3, released.load());
}

TEST(CWaitableEventTest, SignalIsRememberedOnce)
{
  CWaitableEvent event(false);
  EXPECT_TRUE(event.Signal());
  // The flag is already set, so this second signal adds nothing and leaves just one wait to be
  // satisfied.
  EXPECT_TRUE(event.Signal());
  EXPECT_TRUE(event.Wait(-1)) << "a signal before the wait satisfies it at once";

  std::atomic<bool> returned{false};
  std::atomic<pid_t> waiter{0};
  std::thread other([&] {
    waiter = CurrentThreadId();
    event.Wait(-1);
    returned = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return waiter.load() != 0; }));
  ASSERT_TRUE(WaitUntilBlocked(waiter.load()));
  EXPECT_FALSE(returned.load()) << "two signals satisfy one wait only";
  event.Signal();
  other.join();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(event.Wait(0)) << "the successful wait cleared the flag";
}

TEST(CWaitableEventTest, SignalWakesOneWaiter)
{
  CWaitableEvent event(false);
  std::atomic<int> released{0};
  std::vector<pid_t> ids(2, 0);
  std::atomic<int> started{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&, i] {
      ids[i] = CurrentThreadId();
      ++started;
      event.Wait(-1);
      ++released;
    });
  ASSERT_TRUE(WaitUntil([&] { return started.load() == 2; }));
  for (pid_t id : ids)
    ASSERT_TRUE(WaitUntilBlocked(id));
  event.Signal();
  ASSERT_TRUE(WaitUntil([&] { return released.load() >= 1; }));
  // Gives a second waiter, if it was woken by mistake, time to count itself before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(1, released.load());
  // The other waiter still blocks without a time limit; without this signal the joins would never
  // return.
  event.Signal();
  for (std::thread& waiter : waiters)
    waiter.join();
  EXPECT_EQ(2, released.load());
}

} // namespace
