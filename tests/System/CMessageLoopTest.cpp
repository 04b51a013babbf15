/*
 * Drives a message loop from other threads and from its own commands. Post queues a command and
 * returns, Invoke also waits until it has run; mode 1 hands the command over for deletion, mode 0
 * leaves it with the caller. Timers follow a manual clock, so a timer test advances the clock,
 * wakes the loop, waits for the expected run and then idles to catch a surplus one. The lifetime
 * tests destroy loops that still hold commands, blocked callers or timers.
 */
#include "Corvel/System/CMessageLoop.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

#include <gtest/gtest.h>

#include "Corvel/System/CEvent.h"
#include "Corvel/System/Private/ThreadStartFailure.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::ICommand;
using Corvel::System::CEvent;
using Corvel::System::CMessageLoop;
using Corvel::System::ITimerProvider;
using namespace ThreadTestSupport;

// A log written from several threads.
class Recorder
{
public:
  void Add(std::string const& entry)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mLog += entry;
  }
  std::string Log()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLog;
  }
  // A new owned command that adds entry.
  ICommand* Entry(std::string const& entry)
  {
    // The command keeps a pointer to this recorder, which therefore has to outlive the command's
    // run.
    return new CountingCommand([this, entry] { Add(entry); });
  }

private:
  std::mutex mMutex;
  std::string mLog;
};

// Timers run on a clock that moves only when the test advances it, so no timer fires by itself.
class CMessageLoopTest : public ::testing::Test
{
protected:
  // Wakes the loop so that it looks at its timers again.
  void Wake() { mLoop.Post(new CountingCommand, 1); }

  // Posts a marker behind everything queued and waits until it has run.
  void Drain()
  {
    // Needs a started loop and must not be called on the loop's thread, which would then wait for
    // a marker that only it can run.
    CEvent done(false);
    CountingCommand marker([&] { done.Set(); });
    // Mode 0, since the marker lives on this stack and must not be deleted by the loop.
    mLoop.Post(&marker, 0);
    ASSERT_TRUE(done.Wait(static_cast<int>(kPatience.count())));
  }

  // Lets the loop look at its (unmoved) clock for a while; a timer that is not due must not run.
  void Idle()
  {
    Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Drain();
  }

  // Declared before mLoop, so it exists before the loop is constructed and is destroyed after it.
  ManualClock mClock;
  CMessageLoop mLoop;
  Recorder mRecorder;
};

TEST_F(CMessageLoopTest, InvokedCommandRunsBeforePostedOnesWhichRunInOrder)
{
  mLoop.Post(mRecorder.Entry("A"), 1);
  mLoop.Post(mRecorder.Entry("B"), 1);
  std::atomic<pid_t> caller{0};
  std::atomic<bool> result{false};
  std::thread invoker([&] {
    caller = CurrentThreadId();
    result = mLoop.Invoke(mRecorder.Entry("C"), 1);
  });
  ASSERT_TRUE(WaitUntil([&] { return caller.load() != 0; }));
  // A blocked caller means that C is queued. If the loop started earlier, A could run before C
  // arrived and the order would prove nothing.
  ASSERT_TRUE(WaitUntilBlocked(caller.load()));
  EXPECT_EQ("", mRecorder.Log()) << "nothing runs before Start";
  ASSERT_TRUE(mLoop.Start());
  invoker.join();
  EXPECT_TRUE(result.load());
  Drain();
  EXPECT_EQ("CAB", mRecorder.Log());
}

TEST_F(CMessageLoopTest, InvokeOnTheLoopThreadRunsAtOncePostRunsLater)
{
  ASSERT_TRUE(mLoop.Start());
  EXPECT_FALSE(mLoop.IsInvokerThread());
  std::atomic<bool> onLoopThread{false};
  CountingCommand outer([&] {
    onLoopThread = mLoop.IsInvokerThread();
    mRecorder.Add("begin ");
    // On the loop's own thread Invoke has to run the command in place, since waiting for itself
    // would never end. Post only queues, so its entry appears after "end".
    EXPECT_TRUE(mLoop.Invoke(mRecorder.Entry("invoked "), 1));
    EXPECT_TRUE(mLoop.Post(mRecorder.Entry("posted "), 1));
    mRecorder.Add("end ");
  });
  EXPECT_TRUE(mLoop.Invoke(&outer, 0));
  // Invoke returns once outer has run, but the posted entry may still be waiting then.
  Drain();
  EXPECT_TRUE(onLoopThread.load());
  EXPECT_EQ("begin invoked end posted ", mRecorder.Log());
}

TEST_F(CMessageLoopTest, OwnedCommandsAreDeletedAfterTheirRun)
{
  ASSERT_TRUE(mLoop.Start());
  struct Case
  {
    char const* name;
    bool post;
    int mode;
  };
  const Case cases[] = {
      {"invoke, owned", false, 1},
      {"invoke, borrowed", false, 0},
      {"post, owned", true, 1},
      {"post, borrowed", true, 0},
  };
  for (Case const& c : cases)
  {
    std::atomic<int> destroyed{0};
    CountingCommand* command = new CountingCommand(&destroyed);
    if (c.post)
      mLoop.Post(command, c.mode);
    else
      mLoop.Invoke(command, c.mode);
    // The marker runs behind the command, so a posted command has been run, and deleted if owned,
    // before the counter is read.
    Drain();
    EXPECT_EQ(c.mode == 1 ? 1 : 0, destroyed.load()) << c.name;
    // Only a borrowed command still exists at this point; reading the run count of an owned one
    // would touch a deleted object.
    if (c.mode != 1)
    {
      EXPECT_EQ(1, command->Runs()) << c.name;
      delete command;
    }
  }
}

TEST(CMessageLoopLifetimeTest, DestructionReleasesInvokeCallersAndDropsQueuedCommands)
{
  // This loop is never started, so neither command can run and both are still queued when it is
  // deleted.
  CMessageLoop* loop = new CMessageLoop;
  std::atomic<int> destroyed{0};
  CountingCommand* posted = new CountingCommand(&destroyed);
  loop->Post(posted, 1);
  CountingCommand* invoked = new CountingCommand(&destroyed);
  std::atomic<pid_t> caller{0};
  std::atomic<int> result{-1};
  std::thread invoker([loop, invoked, &caller, &result] {
    caller = CurrentThreadId();
    result = loop->Invoke(invoked, 1) ? 1 : 0;
  });
  ASSERT_TRUE(WaitUntil([&] { return caller.load() != 0; }));
  ASSERT_TRUE(WaitUntilBlocked(caller.load()));
  // Must release the caller blocked in Invoke, or the join below would never return.
  delete loop;
  invoker.join();
  EXPECT_EQ(0, result.load()) << "Invoke of a dropped command returns false";
  EXPECT_EQ(2, destroyed.load()) << "owned commands are deleted without running";
}

// A command whose deletion calls back into its loop, as an object that tidies up on the loop would: when
// the loop drops it during destruction, those calls come after the queue was emptied.
class CCallingBackOnDelete : public ICommand
{
public:
  // The results go to atomics owned by the test, because the command is gone when they are
  // checked. The test starts them at -1, so 0 (refused) and 1 (accepted) also prove that the calls
  // were made.
  CCallingBackOnDelete(CMessageLoop* loop, std::atomic<int>* lateDestroyed, std::atomic<int>* posted,
                       std::atomic<int>* invoked)
      : mLoop(loop), mLateDestroyed(lateDestroyed), mPosted(posted), mInvoked(invoked)
  {
  }
  ~CCallingBackOnDelete() override
  {
    *mPosted = mLoop->Post(new CountingCommand(mLateDestroyed), 1) ? 1 : 0;
    *mInvoked = mLoop->Invoke(new CountingCommand(mLateDestroyed), 1) ? 1 : 0;
  }
  void Execute() override {}

private:
  CMessageLoop* mLoop;
  std::atomic<int>* mLateDestroyed;
  std::atomic<int>* mPosted;
  std::atomic<int>* mInvoked;
};

TEST(CMessageLoopLifetimeTest, CallsAfterDestructionBeganAreRefused)
{
  CMessageLoop* loop = new CMessageLoop;
  std::atomic<int> lateDestroyed{0};
  std::atomic<int> posted{-1};
  std::atomic<int> invoked{-1};
  loop->Post(new CCallingBackOnDelete(loop, &lateDestroyed, &posted, &invoked), 1);
  std::atomic<bool> deleted{false};
  // Deleting on a separate thread with a time limit turns an Invoke that never returns into a
  // failed check instead of a hanging test.
  std::thread destroyer([loop, &deleted] {
    delete loop;
    deleted = true;
  });
  const bool finished = WaitUntil([&] { return deleted.load(); }, std::chrono::milliseconds(3000));
  EXPECT_TRUE(finished) << "a late Invoke waits for a command that can never run";
  if (!finished)
  {
    destroyer.detach();
    return;
  }
  destroyer.join();
  EXPECT_EQ(0, posted.load()) << "a late Post is refused";
  EXPECT_EQ(0, invoked.load()) << "a late Invoke is refused";
  // One command came from the late Post and one from the late Invoke.
  EXPECT_EQ(2, lateDestroyed.load()) << "refused owned commands are deleted without running";
}

TEST(CMessageLoopLifetimeTest, DestructionOfARunningLoop)
{
  std::atomic<int> destroyed{0};
  CountingCommand* timer = new CountingCommand(&destroyed);
  {
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start());
    // The clock here is the real one; a period of 1000 seconds keeps the timer registered but not
    // due while the loop is destroyed.
    loop.RegisterTimer(1000000, timer);
  }
  EXPECT_EQ(0, destroyed.load()) << "timer commands are not deleted";
  delete timer;
}

TEST_F(CMessageLoopTest, StartFailsCleanlyWhenNoThreadCanBeCreated)
{
  Corvel::System::Private::SetThreadStartFailure(EAGAIN);
  bool started = mLoop.Start();
  // Reset before anything is checked, so that the simulated failure cannot reach later starts.
  Corvel::System::Private::SetThreadStartFailure(0);
  EXPECT_FALSE(started);
  EXPECT_FALSE(mLoop.IsInvokerThread());
  // Stop has to return even though no thread was ever started, and the loop must stay usable: the
  // command queued next runs after the successful Start.
  mLoop.Stop();
  mLoop.Post(mRecorder.Entry("queued"), 1);

  ASSERT_TRUE(mLoop.Start());
  Drain();
  EXPECT_EQ("queued", mRecorder.Log());
}

TEST_F(CMessageLoopTest, StopFromACommandEndsTheLoopAfterIt)
{
  std::atomic<bool> stopReturned{false};
  CountingCommand stopper([&] {
    // Called on the loop's own thread, so it cannot wait for that thread to end. It returns, the
    // command finishes and logs "S", and A and B stay queued for the next Start.
    mLoop.Stop();
    stopReturned = true;
    mRecorder.Add("S");
  });
  mLoop.Post(&stopper, 0);
  mLoop.Post(mRecorder.Entry("A"), 1);
  mLoop.Post(mRecorder.Entry("B"), 1);
  ASSERT_TRUE(mLoop.Start());
  ASSERT_TRUE(WaitUntil([&] { return stopReturned.load(); }));
  // From outside, Stop waits for the running command to finish. This matters because stopReturned
  // is set before "S" is logged.
  mLoop.Stop();
  EXPECT_EQ("S", mRecorder.Log());

  ASSERT_TRUE(mLoop.Start());
  Drain();
  EXPECT_EQ("SAB", mRecorder.Log());
  mLoop.Stop();
  mLoop.Stop();
}

TEST_F(CMessageLoopTest, IdleLoopSleeps)
{
  ASSERT_TRUE(mLoop.Start());
  pthread_t loopThread{};
  CountingCommand capture([&] { loopThread = pthread_self(); });
  // Invoke returns after the command has run, so the plain loopThread variable can be read
  // afterwards.
  mLoop.Invoke(&capture, 0);
  // This clock counts only the processor time of the loop's thread. A loop that polled without
  // sleeping would use up to the full 200 ms and break the 50 ms limit.
  clockid_t cpuClock;
  ASSERT_EQ(0, pthread_getcpuclockid(loopThread, &cpuClock));
  timespec before, after;
  clock_gettime(cpuClock, &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  clock_gettime(cpuClock, &after);
  // The nanosecond part may be negative when a second boundary was crossed: 1 s and -999000000 ns
  // give 1000 - 999 = 1 ms.
  double cpuMs = (after.tv_sec - before.tv_sec) * 1000.0 + (after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(cpuMs, 50.0);
}

TEST_F(CMessageLoopTest, TimerFirstRunsOnePeriodAfterRegistration)
{
  ASSERT_TRUE(mLoop.Start());
  CountingCommand timer;
  mLoop.RegisterTimer(100, &timer);
  Idle();
  EXPECT_EQ(0, timer.Runs()) << "not at once";
  mClock.AdvanceMs(99);
  Idle();
  EXPECT_EQ(0, timer.Runs());
  mClock.AdvanceMs(1);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 1; }));
  // The clock stands at 100 and the next run is due at 200, so more wake-ups must not cause one.
  Idle();
  EXPECT_EQ(1, timer.Runs()) << "the period restarts with the run";
  mClock.AdvanceMs(100);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 2; }));
  // The timer command is a local and the loop belongs to the fixture, so it must be unregistered
  // before it goes out of scope.
  mLoop.UnregisterTimer(&timer, false);
}

TEST_F(CMessageLoopTest, PeriodsOfZeroAndBelowRunOnTheShortestPeriod)
{
  ASSERT_TRUE(mLoop.Start());
  const int periods[] = {0, -5};
  for (int period : periods)
  {
    CountingCommand timer;
    mLoop.RegisterTimer(period, &timer);
    Idle();
    EXPECT_EQ(0, timer.Runs()) << "period " << period << " must not make the loop spin";
    // Zero and negative periods both count as kShortestPeriodMs: no run one millisecond before
    // that, one run when it is reached.
    mClock.AdvanceMs(CMessageLoop::kShortestPeriodMs - 1);
    Idle();
    EXPECT_EQ(0, timer.Runs()) << period;
    mClock.AdvanceMs(1);
    Wake();
    EXPECT_TRUE(WaitUntil([&] { return timer.Runs() == 1; })) << period;
    Idle();
    EXPECT_EQ(1, timer.Runs()) << period;
    mLoop.UnregisterTimer(&timer, false);
  }
}

TEST_F(CMessageLoopTest, RegisteringAgainRestartsThePeriodOfTheOneTimer)
{
  ASSERT_TRUE(mLoop.Start());
  CountingCommand timer;
  mLoop.RegisterTimer(100, &timer);
  mClock.AdvanceMs(60);
  mLoop.RegisterTimer(100, &timer);
  // The clock is at 100, when the first registration would have been due. The second one, made at
  // 60, is due at 160, which the next advance reaches.
  mClock.AdvanceMs(40);
  Idle();
  EXPECT_EQ(0, timer.Runs()) << "the period restarted at the second registration";
  mClock.AdvanceMs(60);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 1; }));
  mClock.AdvanceMs(100);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 2; }));
  Idle();
  EXPECT_EQ(2, timer.Runs()) << "one timer, not two";
  mLoop.UnregisterTimer(&timer, false);
}

TEST_F(CMessageLoopTest, RegisteringAgainDropsADueRun)
{
  // Both timers fall due in the same pass; whichever runs first registers the other again, which drops
  // the other's pending run.
  ASSERT_TRUE(mLoop.Start());
  CountingCommand first;
  CountingCommand second;
  first.mAction = [&] {
    if (second.Runs() == 0)
      mLoop.RegisterTimer(50, &second);
  };
  second.mAction = [&] {
    if (first.Runs() == 0)
      mLoop.RegisterTimer(50, &first);
  };
  mLoop.RegisterTimer(50, &first);
  mLoop.RegisterTimer(50, &second);
  mClock.AdvanceMs(50);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return first.Runs() + second.Runs() >= 1; }));
  Idle();
  // The first run moved the other timer from 50 to 50 + 50 = 100. The clock stays at 50, so
  // neither timer becomes due again.
  EXPECT_EQ(1, first.Runs() + second.Runs());
  mLoop.UnregisterTimer(&first, false);
  mLoop.UnregisterTimer(&second, false);
}

TEST_F(CMessageLoopTest, UnregisterTimer)
{
  ASSERT_TRUE(mLoop.Start());
  std::atomic<int> destroyed{0};
  CountingCommand* registered = new CountingCommand(&destroyed);
  mLoop.RegisterTimer(10, registered);
  mLoop.UnregisterTimer(registered, true);
  EXPECT_EQ(1, destroyed.load());
  // Moves past the old due time at 10; a timer still registered would now run a deleted command.
  mClock.AdvanceMs(20);
  Idle();

  mLoop.UnregisterTimer(new CountingCommand(&destroyed), true);
  EXPECT_EQ(2, destroyed.load()) << "deleted although never registered";
  // A null command is accepted even when deletion is requested.
  mLoop.UnregisterTimer(nullptr, true);

  CountingCommand kept;
  mLoop.RegisterTimer(10, &kept);
  mLoop.UnregisterTimer(&kept, false);
  mClock.AdvanceMs(20);
  Idle();
  EXPECT_EQ(0, kept.Runs());
}

TEST_F(CMessageLoopTest, LongTimerRunsBackToBackInterleavedWithQueuedCommands)
{
  ASSERT_TRUE(mLoop.Start());
  CountingCommand timer;
  // Set after construction because the action refers to the timer itself. Its three runs move the
  // clock from 10 to 30, 50 and 70, so the next run is already overdue whenever one ends. Even so,
  // the command posted by each run gets its turn before the timer runs again.
  timer.mAction = [&] {
    int run = timer.Runs();
    mRecorder.Add("T");
    mLoop.Post(mRecorder.Entry("P" + std::to_string(run)), 1);
    mClock.AdvanceMs(20);  // runs longer than its period
    if (run == 3)
      mLoop.UnregisterTimer(&timer, false);
  };
  mLoop.RegisterTimer(10, &timer);
  mClock.AdvanceMs(10);
  Wake();
  // Nine characters are the full expected log; the Idle after it would reveal a fourth run.
  ASSERT_TRUE(WaitUntil([&] { return mRecorder.Log().size() >= 9; }));
  Idle();
  EXPECT_EQ("TP1TP2TP3", mRecorder.Log());
}

TEST_F(CMessageLoopTest, RemovalFromAnotherThreadWaitsForTheRunInProgress)
{
  ASSERT_TRUE(mLoop.Start());
  CEvent entered(false);
  CEvent release(false);
  CountingCommand timer([&] {
    entered.Set();
    release.Wait(-1);
  });
  mLoop.RegisterTimer(10, &timer);
  mClock.AdvanceMs(10);
  Wake();
  ASSERT_TRUE(entered.Wait(static_cast<int>(kPatience.count())));

  std::atomic<bool> removed{false};
  std::atomic<pid_t> remover{0};
  std::thread other([&] {
    remover = CurrentThreadId();
    // Blocks while the command is running on the loop's thread, so once it returns the caller may
    // destroy the command.
    mLoop.UnregisterTimer(&timer, false);
    removed = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return remover.load() != 0; }));
  ASSERT_TRUE(WaitUntilBlocked(remover.load()));
  EXPECT_FALSE(removed.load());
  release.Set();
  other.join();
  EXPECT_TRUE(removed.load());
  // Five more periods pass, and the removed timer must not use them.
  mClock.AdvanceMs(50);
  Idle();
  EXPECT_EQ(1, timer.Runs());
}

TEST_F(CMessageLoopTest, TimerCommandMayRegisterTimersWhileBeingRemovedElsewhere)
{
  ASSERT_TRUE(mLoop.Start());
  CEvent entered(false);
  CEvent release(false);
  CountingCommand other;
  CountingCommand timer([&] {
    entered.Set();
    release.Wait(-1);
    // Runs while the other thread is blocked removing this timer. If that removal held a lock that
    // registration needs, each thread would wait for the other forever.
    mLoop.RegisterTimer(20, &other);
    mLoop.UnregisterTimer(&other, false);
  });
  mLoop.RegisterTimer(10, &timer);
  mClock.AdvanceMs(10);
  Wake();
  ASSERT_TRUE(entered.Wait(static_cast<int>(kPatience.count())));

  std::atomic<bool> removed{false};
  std::atomic<pid_t> remover{0};
  std::thread removing([&] {
    remover = CurrentThreadId();
    mLoop.UnregisterTimer(&timer, false);
    removed = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return remover.load() != 0; }));
  ASSERT_TRUE(WaitUntilBlocked(remover.load()));
  release.Set();
  // A wait with a limit, so that a deadlock is reported before the join, which has none.
  ASSERT_TRUE(WaitUntil([&] { return removed.load(); })) << "deadlock between the run and the removal";
  removing.join();
}

TEST_F(CMessageLoopTest, TimerRemovingItselfIsNotRunAgain)
{
  ASSERT_TRUE(mLoop.Start());
  CountingCommand timer;
  // Removal from inside the timer's own run must not wait for that run to end, unlike removal from
  // another thread.
  timer.mAction = [&] { mLoop.UnregisterTimer(&timer, false); };
  mLoop.RegisterTimer(10, &timer);
  mClock.AdvanceMs(10);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 1; }));
  mClock.AdvanceMs(30);
  Idle();
  EXPECT_EQ(1, timer.Runs());
}

TEST_F(CMessageLoopTest, TimersSurviveARestart)
{
  CountingCommand timer;
  // Registered before the first Start, at clock 0. Neither Stop nor the restart moves the due
  // time, so advancing to 50 is enough.
  mLoop.RegisterTimer(50, &timer);
  ASSERT_TRUE(mLoop.Start());
  mLoop.Stop();
  ASSERT_TRUE(mLoop.Start());
  mClock.AdvanceMs(50);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return timer.Runs() == 1; }));
  mLoop.UnregisterTimer(&timer, false);
}

TEST_F(CMessageLoopTest, TimerProviderMultiplexesOnTheLoopThread)
{
  ASSERT_TRUE(mLoop.Start());
  std::atomic<bool> onLoopThread{false};
  CountingCommand client([&] { onLoopThread = mLoop.IsInvokerThread(); });
  ITimerProvider* provider = mLoop.GetTimerProvider();
  // The provider is used on the loop's thread, so registration and the removal below are wrapped
  // in commands and passed to Invoke.
  CountingCommand registration([&] { provider->RegisterTimer(25, &client); });
  mLoop.Invoke(&registration, 0);
  // Past the requested 25 but short of the 30 it is rounded up to; the last millisecond then
  // brings the run.
  mClock.AdvanceMs(29);
  Idle();
  EXPECT_EQ(0, client.Runs()) << "25 ms runs as 30 ms";
  mClock.AdvanceMs(1);
  Wake();
  ASSERT_TRUE(WaitUntil([&] { return client.Runs() == 1; }));
  EXPECT_TRUE(onLoopThread.load());
  CountingCommand removal([&] { provider->UnregisterTimer(&client, false); });
  mLoop.Invoke(&removal, 0);
}

} // namespace
