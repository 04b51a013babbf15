/*
 * Checks a timer that has a thread of its own but runs its clients on a target invoker, here a
 * message loop. Registrations are made on the target thread through OnTarget, and DrainTarget
 * flushes ticks already posted there before a count is compared. The tests cover enabling, a
 * thread that cannot start, and destruction while clients tick. Clients are locals, so they are
 * unregistered or the timer is deleted before they go.
 */
#include "Corvel/System/CThreadedTimer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/System/CMessageLoop.h"
#include "Corvel/System/Private/ThreadStartFailure.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::ICommand;
using Corvel::System::CMessageLoop;
using Corvel::System::CThreadedTimer;
using namespace ThreadTestSupport;

// The target thread (a GUI thread in the product) is a message loop; registrations happen on it.
class CThreadedTimerTest : public ::testing::Test
{
protected:
  CThreadedTimerTest() { mTarget.Start(); }

  // Invoke returns after the action has run, so actions may capture the test's locals by reference
  // and the command can live on the stack.
  void OnTarget(std::function<void()> action)
  {
    CountingCommand command(std::move(action));
    mTarget.Invoke(&command, 0);
  }
  // Runs everything the timer has posted to the target so far.
  void DrainTarget()
  {
    // Each empty action returns only once the loop has run it; further rounds leave room for
    // queued work that posts more work.
    for (int i = 0; i < 3; ++i)
      OnTarget([] {});
  }

  CMessageLoop mTarget;
};

TEST_F(CThreadedTimerTest, ClientsRunOnTheTargetThread)
{
  std::atomic<bool> onTarget{true};
  CountingCommand client([&] {
    if (!mTarget.IsInvokerThread())
      onTarget = false;
  });
  CThreadedTimer timer(&mTarget, true);
  EXPECT_TRUE(timer.IsEnabled());
  OnTarget([&] { timer.RegisterTimer(10, &client); });
  ASSERT_TRUE(WaitUntil([&] { return client.Runs() >= 3; }));
  // The client stays owned by the test, and the drain that follows clears ticks posted before it
  // was removed.
  OnTarget([&] { timer.UnregisterTimer(&client, false); });
  DrainTarget();
  EXPECT_TRUE(onTarget.load());
}

TEST_F(CThreadedTimerTest, DisablingStopsTicksAndKeepsRegistrations)
{
  CountingCommand client;
  CountingCommand enableListener;
  CThreadedTimer timer(&mTarget, false);
  EXPECT_FALSE(timer.IsEnabled());
  timer.GetEnableChangedEvent().AddListener(&enableListener);
  OnTarget([&] { timer.RegisterTimer(10, &client); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DrainTarget();
  EXPECT_EQ(0, client.Runs()) << "a disabled timer does not tick";

  timer.Enable(true);
  EXPECT_TRUE(timer.IsEnabled());
  // Read without waiting: the event has fired by the time Enable returns.
  EXPECT_EQ(1, enableListener.Runs());
  ASSERT_TRUE(WaitUntil([&] { return client.Runs() >= 2; }));

  timer.Enable(false);
  EXPECT_EQ(2, enableListener.Runs());
  // Ticks posted before the disable may still be queued, so they are flushed before the count is
  // taken as the baseline.
  DrainTarget();
  int runs = client.Runs();
  // Five periods of 10 ms, time enough for a timer that still ticked to show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DrainTarget();
  EXPECT_EQ(runs, client.Runs());

  timer.Enable(false);
  EXPECT_EQ(2, enableListener.Runs()) << "no change, no event";
  timer.Enable(true);
  ASSERT_TRUE(WaitUntil([&] { return client.Runs() > runs; })) << "registrations survive a disable";
  OnTarget([&] { timer.UnregisterTimer(&client, false); });
  timer.GetEnableChangedEvent().RemoveAllListenersOf(&enableListener);
  DrainTarget();
}

TEST_F(CThreadedTimerTest, StaysDisabledWhenItsThreadCannotStart)
{
  Corvel::System::Private::SetThreadStartFailure(EAGAIN);
  CThreadedTimer timer(&mTarget, true);
  // Both states are kept in locals so that the start failure is switched off before anything is
  // checked.
  bool enabledAtConstruction = timer.IsEnabled();
  timer.Enable(true);
  bool enabledAfterEnable = timer.IsEnabled();
  Corvel::System::Private::SetThreadStartFailure(0);
  EXPECT_FALSE(enabledAtConstruction);
  EXPECT_FALSE(enabledAfterEnable);
  // A failed start is not final: the same timer can be enabled once threads start again.
  timer.Enable(true);
  EXPECT_TRUE(timer.IsEnabled());
}

TEST_F(CThreadedTimerTest, DestructionOnTheTargetThreadWithClientsTicking)
{
  CountingCommand client;
  CThreadedTimer* timer = nullptr;
  OnTarget([&] {
    timer = new CThreadedTimer(&mTarget, true);
    timer->RegisterTimer(10, &client);
  });
  ASSERT_TRUE(WaitUntil([&] { return client.Runs() >= 2; }));
  // Deleted on the thread its clients run on, with ticks possibly still queued there. The count
  // must not rise after the drain.
  OnTarget([&] { delete timer; });
  DrainTarget();
  int runs = client.Runs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  DrainTarget();
  EXPECT_EQ(runs, client.Runs());
}

} // namespace
