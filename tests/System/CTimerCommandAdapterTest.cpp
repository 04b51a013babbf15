/*
 * Checks an adapter that turns many requests into at most one command run per timer tick. Execute
 * only notes a request, and the next tick runs the command and clears the note. The adapter
 * registers a tick with the timer provider on construction and removes it on destruction. Most
 * tests tick a fake provider by hand; the last one sends requests from a second thread to a real
 * loop.
 */
#include "Corvel/System/CTimerCommandAdapter.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/System/CMessageLoop.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::System::CMessageLoop;
using Corvel::System::CTimerCommandAdapter;
using namespace ThreadTestSupport;

TEST(CTimerCommandAdapterTest, RequestsBetweenTwoTicksGiveOneRun)
{
  FakeTimerProvider timer;
  CountingCommand command;
  CTimerCommandAdapter adapter(&timer, &command, 0);
  ASSERT_EQ(1u, timer.mRegistrations.size());
  // 50 is the period used when none has been set.
  EXPECT_EQ(50, timer.mRegistrations[0].mPeriod);
  EXPECT_EQ(50, adapter.GetRefreshTime());

  timer.Tick();
  EXPECT_EQ(0, command.Runs()) << "no request, no run";
  // Ten requests before one tick give a single run, and the tick after that gives none.
  for (int i = 0; i < 10; ++i)
    adapter.Execute();
  EXPECT_EQ(0, command.Runs());
  timer.Tick();
  EXPECT_EQ(1, command.Runs());
  timer.Tick();
  EXPECT_EQ(1, command.Runs());
}

TEST(CTimerCommandAdapterTest, SetRefreshTimeRegistersANewTick)
{
  FakeTimerProvider timer;
  CountingCommand command;
  CTimerCommandAdapter adapter(&timer, &command, 0);
  Corvel::Core::ICommand* firstTick = timer.mRegistrations[0].mCommand;
  adapter.SetRefreshTime(120);
  ASSERT_EQ(1u, timer.mRegistrations.size());
  EXPECT_EQ(120, timer.mRegistrations[0].mPeriod);
  EXPECT_EQ(120, adapter.GetRefreshTime());
  adapter.SetRefreshTime(120);
  EXPECT_EQ(1u, timer.mRegistrations.size());
  // One call from the constructor and one for each SetRefreshTime, although only one registration
  // is left at a time.
  EXPECT_EQ(3, timer.mRegisterCalls) << "registered again also when unchanged";
  (void)firstTick;
  adapter.Execute();
  timer.Tick();
  EXPECT_EQ(1, command.Runs());
}

TEST(CTimerCommandAdapterTest, DestructionUnregistersAndReleasesTheCommand)
{
  struct Case
  {
    int mode;
    int destroyed;
  };
  // Mode 1 gives the command to the adapter, which destroys it; with mode 0 it survives and is
  // deleted below.
  const Case cases[] = {{1, 1}, {0, 0}};
  for (Case const& c : cases)
  {
    FakeTimerProvider timer;
    std::atomic<int> destroyed{0};
    CountingCommand* command = new CountingCommand(&destroyed);
    {
      CTimerCommandAdapter adapter(&timer, command, c.mode);
    }
    EXPECT_TRUE(timer.mRegistrations.empty()) << "mode " << c.mode;
    EXPECT_EQ(c.destroyed, destroyed.load()) << "mode " << c.mode;
    if (c.mode != 1)
      delete command;
  }
}

TEST(CTimerCommandAdapterTest, RequestsFromAnotherThreadRunOnTheTimerThread)
{
  CMessageLoop loop;
  ASSERT_TRUE(loop.Start());
  std::atomic<bool> onLoopThread{true};
  CountingCommand command([&] {
    if (!loop.IsInvokerThread())
      onLoopThread = false;
  });
  {
    // The inner scope ends the adapter while the loop still runs, so it can unregister from a live
    // provider.
    CTimerCommandAdapter adapter(&loop, &command, 0);
    adapter.SetRefreshTime(10);
    std::thread requester([&] {
      for (int i = 0; i < 200; ++i)
      {
        adapter.Execute();
        std::this_thread::yield();
      }
    });
    requester.join();
    ASSERT_TRUE(WaitUntil([&] { return command.Runs() >= 1; }));
  }
  loop.Stop();
  EXPECT_TRUE(onLoopThread.load());
  // Requests may merge but never multiply, so 200 requests allow at most 200 runs.
  EXPECT_LE(command.Runs(), 200);
}

} // namespace
