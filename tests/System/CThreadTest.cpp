/*
 * Checks starting, joining, identifying and cancelling a thread, and a variant that runs a command
 * object instead of a function. The thread functions report through a shared struct of atomics,
 * and an event holds some of them back until the test has looked at the running state. Wait(-1)
 * joins the thread, so results are read after it. A failed start is simulated through a
 * process-wide setting that a test must reset itself.
 */
#include "Corvel/System/CThread.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/System/CEvent.h"
#include "Corvel/System/Private/ThreadStartFailure.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::System::CCommandThread;
using Corvel::System::CEvent;
using Corvel::System::CThread;
using Corvel::System::ThreadHandle;
using namespace ThreadTestSupport;

struct Shared
{
  std::atomic<int> mRuns{0};
  std::atomic<bool> mWasCurrent{false};
  std::atomic<ThreadHandle> mSeenId{0};
  CThread* mThread = nullptr;
  CEvent mRelease{false};
};

void Record(void* argument)
{
  Shared* shared = static_cast<Shared*>(argument);
  shared->mSeenId = CThread::GetCurrentThreadId();
  ++shared->mRuns;
}

void BlockUntilReleased(void* argument)
{
  Shared* shared = static_cast<Shared*>(argument);
  shared->mRelease.Wait(-1);
  ++shared->mRuns;
}

TEST(CThreadTest, RunsTheFunctionOnceWithItsArgument)
{
  Shared shared;
  CThread thread(&Record, &shared, false);
  // A handle of 0 stands for no thread, both before Start and after a failed one.
  EXPECT_EQ(0u, thread.GetHandle());
  ASSERT_EQ(0, thread.Start());
  // Copied before the join, so the comparison below does not depend on what the handle is after
  // Wait.
  ThreadHandle handle = thread.GetHandle();
  EXPECT_NE(0u, handle);
  thread.Wait(-1);
  EXPECT_EQ(1, shared.mRuns.load());
  EXPECT_TRUE(CThread::IsSameThread(handle, shared.mSeenId.load()));
  EXPECT_FALSE(CThread::IsSameThread(handle, CThread::GetCurrentThreadId()));
  EXPECT_TRUE(CThread::IsSameThread(CThread::GetCurrentThreadId(), CThread::GetCurrentThreadId()));
}

TEST(CThreadTest, StartNowFromTheConstructor)
{
  Shared shared;
  CThread thread(&Record, &shared, true);
  thread.Wait(-1);
  EXPECT_EQ(1, shared.mRuns.load());
}

TEST(CThreadTest, OnlyMinusOneWaits)
{
  const int cases[] = {0, -2, 5};
  for (int ms : cases)
  {
    Shared shared;
    CThread thread(&BlockUntilReleased, &shared, true);
    // The thread is blocked until mRelease is set, so a Wait that really joined here would never
    // return. Any value other than -1 in the list comes back at once, including the positive 5.
    thread.Wait(ms);
    EXPECT_EQ(0, shared.mRuns.load()) << "Wait(" << ms << ") returned while the thread runs";
    shared.mRelease.Set();
    thread.Wait(-1);
    EXPECT_EQ(1, shared.mRuns.load()) << ms;
  }
}

void CheckCurrent(void* argument)
{
  Shared* shared = static_cast<Shared*>(argument);
  shared->mRelease.Wait(-1);
  shared->mWasCurrent = shared->mThread->IsCurrentThread();
}

TEST(CThreadTest, IsCurrentThreadOnlyOnItsOwnThread)
{
  Shared shared;
  CThread thread(&CheckCurrent, &shared, false);
  // Set before Start because the pointer is not atomic; the new thread sees what was written
  // before it was created.
  shared.mThread = &thread;
  ASSERT_EQ(0, thread.Start());
  EXPECT_FALSE(thread.IsCurrentThread());
  shared.mRelease.Set();
  thread.Wait(-1);
  EXPECT_TRUE(shared.mWasCurrent.load());
}

TEST(CThreadTest, NullFunctionThreadEndsAtOnce)
{
  CThread thread(nullptr, nullptr, false);
  EXPECT_EQ(0, thread.Start());
  thread.Wait(-1);
}

TEST(CThreadTest, FailedStartCreatesNoThread)
{
  Shared shared;
  CThread thread(&Record, &shared, false);
  Corvel::System::Private::SetThreadStartFailure(EAGAIN);
  int code = thread.Start();
  // Reset straight after the one call under test, so that later thread starts in this process are
  // not affected.
  Corvel::System::Private::SetThreadStartFailure(0);
  EXPECT_EQ(EAGAIN, code);
  EXPECT_EQ(0u, thread.GetHandle());
  // With no thread created, even the unlimited wait must return.
  thread.Wait(-1);
  EXPECT_EQ(0, shared.mRuns.load());
}

void CountForever(void* argument)
{
  Shared* shared = static_cast<Shared*>(argument);
  for (;;)
  {
    ++shared->mRuns;
    // The loop has no exit of its own; usleep is a cancellation point, which is where a cancel
    // request takes effect.
    usleep(1000);
  }
}

TEST(CThreadTest, TerminateCancelsTheThread)
{
  // Static: should the thread outlive a failed check, it still counts into valid memory.
  static Shared shared;
  CThread thread(&CountForever, &shared, true);
  // One limit of ten seconds covers both loops below, the wait for the first count and the wait
  // for the counting to stop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shared.mRuns.load() == 0 && std::chrono::steady_clock::now() < deadline)
    usleep(100);
  ASSERT_GT(shared.mRuns.load(), 0) << "the thread never ran";
  thread.Terminate();
  // Cancelled at its next sleep, the thread stops counting (it counts every millisecond while it runs).
  bool stopped = false;
  int counted = shared.mRuns.load();
  while (!stopped && std::chrono::steady_clock::now() < deadline)
  {
    usleep(20000);
    const int now = shared.mRuns.load();
    // A running thread adds roughly 20 counts in the 20 ms between two samples, so equal samples
    // mean it has stopped. A thread still on its way to the cancellation point just costs another
    // round.
    stopped = now == counted;
    counted = now;
  }
  ASSERT_TRUE(stopped) << "the thread still runs after Terminate";
  thread.Wait(-1);
}

TEST(CCommandThreadTest, RunsTheCommandOnceAndReleasesItAsOwned)
{
  struct Case
  {
    int mode;
    int destroyedAfter;
  };
  // With mode 1 the thread object destroys the command, with mode 0 the caller keeps it.
  const Case cases[] = {{1, 1}, {0, 0}};
  for (Case const& c : cases)
  {
    std::atomic<int> destroyed{0};
    CountingCommand* command = new CountingCommand(&destroyed);
    {
      CCommandThread thread(command, c.mode, true);
      thread.Wait(-1);
      // An owned command is released with the thread object and not when its run ends, so it can
      // still be read here after the join.
      EXPECT_EQ(1, command->Runs()) << "mode " << c.mode;
      EXPECT_EQ(0, destroyed.load()) << "mode " << c.mode;
    }
    EXPECT_EQ(c.destroyedAfter, destroyed.load()) << "mode " << c.mode;
    if (c.mode != 1)
      delete command;
  }
}

TEST(CCommandThreadTest, StartsOnlyWhenAsked)
{
  CountingCommand command;
  CCommandThread thread(&command, 0, false);
  EXPECT_EQ(0u, thread.GetHandle());
  ASSERT_EQ(0, thread.Start());
  thread.Wait(-1);
  EXPECT_EQ(1, command.Runs());
}

} // namespace
