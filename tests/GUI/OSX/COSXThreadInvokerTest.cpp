/*
 * Checks how commands reach the thread that an invoker is bound to, here the test's own thread. A
 * successful Invoke returns after the command has run, while Post only queues it, so the test has
 * to turn the run loop before anything happens. SCounted counts runs and deletions, which shows
 * both whether a command ran and whether it was freed. The argument 1 hands the command to the
 * invoker, and 0 leaves it with the caller.
 */
#include "Corvel/GUI/OSX/COSXThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/AppKit/AppKit.h"

namespace COSXThreadInvokerTestUnit {
namespace {

using Corvel::GUI::COSXThreadInvoker;
namespace CF = Platform::CoreFoundation;

// The counters are atomic because some tests create the command on one thread and run or discard
// it on another.
struct SCounted : Corvel::Core::ICommand
{
  SCounted(std::atomic<int>& runs, std::atomic<int>& deletes) : mRuns(runs), mDeletes(deletes) {}
  ~SCounted() override { ++mDeletes; }
  void Execute() override { ++mRuns; }
  std::atomic<int>& mRuns;
  std::atomic<int>& mDeletes;
};

// An invoker bound to this test's thread, which is the GUI thread of the process.
class COSXThreadInvokerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    NSApplicationLoad();
    ASSERT_TRUE(NSThreadIsMain()) << "the test thread is the first to use a run loop";
    mInvoker.SetInvokerThread(NSThreadCurrent());
  }
  void TearDown() override
  {
    // Makes passes until one finds nothing to do. Work left in the queue could otherwise run in a
    // later test, when the counters it refers to are gone.
    while (CF::RunLoopRunOnePass(kCFRunLoopDefaultMode) > 0)
    {
    }
  }
  SCounted* NewCommand() { return new SCounted(mRuns, mDeletes); }

  COSXThreadInvoker mInvoker{nullptr};
  std::atomic<int> mRuns{0};
  std::atomic<int> mDeletes{0};
};

TEST_F(COSXThreadInvokerTest, UnboundInvokerRefusesAndDeletesOnlyOwnedCommands)
{
  COSXThreadInvoker unbound(nullptr);
  // Ownership passes even when the call is refused: the command is deleted although it did not
  // run.
  EXPECT_FALSE(unbound.Invoke(NewCommand(), 1));
  EXPECT_EQ(mDeletes, 1);
  SCounted lent(mRuns, mDeletes);
  EXPECT_FALSE(unbound.Invoke(&lent, 0));
  EXPECT_FALSE(unbound.Post(&lent, 0));
  EXPECT_EQ(mDeletes, 1);
  EXPECT_FALSE(unbound.IsInvokerThread());
  // A handle that is no thread counts as none.
  id notAThread = NSStringNew("not a thread");
  unbound.SetInvokerThread(notAThread);
  EXPECT_FALSE(unbound.Post(NewCommand(), 1));
  objc_release(notAThread);
  EXPECT_EQ(mDeletes, 2);
  EXPECT_EQ(mRuns, 0);
}

TEST_F(COSXThreadInvokerTest, InvokeOnTheTargetThreadRunsInsideTheCall)
{
  EXPECT_TRUE(mInvoker.IsInvokerThread());
  // Nothing turns the run loop during this call, so queuing the command and waiting for it would
  // block forever; it has to run directly.
  EXPECT_TRUE(mInvoker.Invoke(NewCommand(), 1));
  EXPECT_EQ(mRuns, 1);
  EXPECT_EQ(mDeletes, 1);
}

TEST_F(COSXThreadInvokerTest, SelfPostRunsInModalPanelsButNotWhileTracking)
{
  EXPECT_TRUE(mInvoker.Post(NewCommand(), 1));
  // This pass leaves the command in the queue, and the pass in the modal panel mode then picks it
  // up.
  CF::RunLoopRunOnePass(NSEventTrackingRunLoopMode);
  EXPECT_EQ(mRuns, 0);
  CF::RunLoopRunOnePass(NSModalPanelRunLoopMode);
  EXPECT_EQ(mRuns, 1);
  EXPECT_EQ(mDeletes, 1);
}

TEST_F(COSXThreadInvokerTest, PostThenDetachNeverRuns)
{
  EXPECT_TRUE(mInvoker.Post(NewCommand(), 1));
  SCounted lent(mRuns, mDeletes);
  EXPECT_TRUE(mInvoker.Post(&lent, 0));
  // Unbinding comes before discarding: an unbound invoker refuses new commands, so the queue
  // cannot fill again afterwards.
  mInvoker.SetInvokerThread(nullptr);
  mInvoker.DiscardPending();
  EXPECT_EQ(mDeletes, 1) << "the owned command goes with its record, the lent one stays";
  CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(mRuns, 0);
}

TEST_F(COSXThreadInvokerTest, InvokeFromAnotherThreadReturnsAfterTheCommandRan)
{
  std::atomic<bool> answered{false};
  std::atomic<bool> result{false};
  std::atomic<int> runsSeen{-1};
  std::thread caller([&] {
    result = mInvoker.Invoke(NewCommand(), 1);
    // Read as soon as Invoke returns, so a 1 shows that the command ran before the return and not
    // just some time later.
    runsSeen = mRuns.load();
    answered = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The caller is blocked until this thread turns its run loop. A turn lasts at most 0.05 seconds,
  // so the flag is looked at again soon.
  while (!answered && std::chrono::steady_clock::now() < deadline)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  caller.join();
  EXPECT_TRUE(result.load());
  EXPECT_EQ(runsSeen.load(), 1);
  EXPECT_EQ(mDeletes, 1);
}

TEST_F(COSXThreadInvokerTest, DiscardingAWaitedForCommandWakesTheCallerWithFalse)
{
  std::atomic<bool> answered{false};
  // Starts as true, so that the false expected below can come only from Invoke.
  std::atomic<bool> result{true};
  std::thread caller([&] {
    result = mInvoker.Invoke(NewCommand(), 1);
    answered = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Sleeps instead of turning the run loop, because the command must be queued but must not run
  // yet.
  while (CF::GetQueuedWorkCount(CFRunLoopGetCurrent()) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The widget is detached before the run loop turns.
  mInvoker.SetInvokerThread(nullptr);
  mInvoker.DiscardPending();
  while (!answered && std::chrono::steady_clock::now() < deadline)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  caller.join();
  EXPECT_FALSE(result.load()) << "the command never ran";
  EXPECT_EQ(mRuns, 0);
  EXPECT_EQ(mDeletes, 1);
}

} // namespace
} // namespace COSXThreadInvokerTestUnit
