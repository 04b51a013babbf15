/*
 * Checks a queue that collects posted commands and runs them in order when its timer ticks, while
 * invoked commands go straight to a target invoker. Most tests tick a fake timer by hand, so each
 * batch runs at a known point and a log string shows the order. Commands posted with mode 1 belong
 * to the serializer, which destroys them; those with mode 0 stay with the caller. The last test
 * uses a real message loop as both target and timer, with several posting threads.
 */
#include "Corvel/System/CThreadInvokerSerializer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/System/CMessageLoop.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::ICommand;
using Corvel::System::CMessageLoop;
using Corvel::System::CThreadInvokerSerializer;
using namespace ThreadTestSupport;

class CThreadInvokerSerializerTest : public ::testing::Test
{
protected:
  // The target and the timer are declared before the serializer, so they exist when it takes their
  // addresses and outlive it.
  CThreadInvokerSerializerTest() : mSerializer(&mTarget, &mTimer, 50) {}

  ICommand* Entry(std::string const& entry)
  {
    // Allocated for posting with mode 1, which hands the deletion to the serializer. The text is
    // copied into the action because the command runs after the caller's string is gone.
    return new CountingCommand([this, entry] { mLog += entry; });
  }

  FakeTimerProvider mTimer;
  QueueInvoker mTarget;
  CThreadInvokerSerializer mSerializer;
  std::string mLog;
};

TEST_F(CThreadInvokerSerializerTest, PostedCommandsRunInOrderAtTheNextTick)
{
  mSerializer.EnableTimer();
  ASSERT_EQ(50, mTimer.PeriodOf(&mSerializer));
  EXPECT_TRUE(mSerializer.Post(Entry("A"), 1));
  EXPECT_TRUE(mSerializer.Post(Entry("B"), 1));
  EXPECT_TRUE(mSerializer.Post(Entry("C"), 1));
  EXPECT_EQ("", mLog);
  mTimer.Tick();
  EXPECT_EQ("ABC", mLog);
  mTimer.Tick();
  EXPECT_EQ("ABC", mLog);
  mSerializer.DisableTimer();
  EXPECT_EQ(-1, mTimer.PeriodOf(&mSerializer));
}

TEST_F(CThreadInvokerSerializerTest, NothingRunsWhileTheTimerIsOff)
{
  mSerializer.Post(Entry("A"), 1);
  // Calling the tick handler directly with the timer off runs nothing, and the command stays
  // queued for the tick after enabling.
  mSerializer.Execute();
  EXPECT_EQ("", mLog);
  mSerializer.EnableTimer();
  mSerializer.EnableTimer();
  EXPECT_EQ(1u, mTimer.mRegistrations.size()) << "registered once";
  mTimer.Tick();
  EXPECT_EQ("A", mLog);
  mSerializer.DisableTimer();
}

TEST_F(CThreadInvokerSerializerTest, CommandsPostedDuringABatchRunInIt)
{
  mSerializer.EnableTimer();
  // The action posts to the serializer that is running it, so a plain lock held around the running
  // command would deadlock here.
  mSerializer.Post(new CountingCommand([this] {
                     mLog += "A";
                     mSerializer.Post(Entry("B"), 1);
                   }),
                   1);
  mTimer.Tick();
  EXPECT_EQ("AB", mLog);
  mSerializer.DisableTimer();
}

TEST_F(CThreadInvokerSerializerTest, DisablingDuringABatchStopsAfterTheCurrentCommand)
{
  mSerializer.EnableTimer();
  mSerializer.Post(new CountingCommand([this] {
                     mLog += "A";
                     mSerializer.DisableTimer();
                   }),
                   1);
  // B is already queued when A turns the timer off. It is neither run in that batch nor lost, and
  // runs at the first tick after enabling.
  mSerializer.Post(Entry("B"), 1);
  mTimer.Tick();
  EXPECT_EQ("A", mLog);
  mSerializer.EnableTimer();
  mTimer.Tick();
  EXPECT_EQ("AB", mLog);
  mSerializer.DisableTimer();
}

TEST_F(CThreadInvokerSerializerTest, InvokeGoesToTheTargetAtOnce)
{
  CountingCommand command;
  EXPECT_TRUE(mSerializer.Invoke(&command, 0));
  EXPECT_EQ(1, command.Runs());
  EXPECT_EQ(1, mTarget.mInvokes);

  EXPECT_FALSE(mSerializer.IsInvokerThread());
  // The answer is the target's own, so it changes with the target's flag.
  mTarget.mIsInvokerThread = true;
  EXPECT_TRUE(mSerializer.IsInvokerThread());
}

TEST_F(CThreadInvokerSerializerTest, WithoutTargetNothingIsInvoked)
{
  CThreadInvokerSerializer lone(nullptr, &mTimer, 50);
  EXPECT_FALSE(lone.IsInvokerThread());
  std::atomic<int> destroyed{0};
  CountingCommand* command = new CountingCommand(&destroyed);
  // Mode 1 passes ownership even when the call fails: the command is destroyed without a target to
  // run it, so the caller must not touch it again.
  EXPECT_FALSE(lone.Invoke(command, 1));
  EXPECT_EQ(1, destroyed.load());
}

TEST_F(CThreadInvokerSerializerTest, SetRefreshTime)
{
  mSerializer.SetRefreshTime(80);
  EXPECT_EQ(80, mSerializer.GetRefreshTime());
  EXPECT_EQ(0, mTimer.mRegisterCalls) << "not registered yet";
  mSerializer.EnableTimer();
  EXPECT_EQ(80, mTimer.PeriodOf(&mSerializer));
  // The same period while registered causes no second registration, so the call count stays at 1;
  // the change to 20 below does re-register.
  mSerializer.SetRefreshTime(80);
  EXPECT_EQ(1, mTimer.mRegisterCalls);
  mSerializer.SetRefreshTime(20);
  EXPECT_EQ(20, mTimer.PeriodOf(&mSerializer));
  mSerializer.DisableTimer();
}

TEST_F(CThreadInvokerSerializerTest, ClearQueueDropsWithoutRunning)
{
  std::atomic<int> destroyed{0};
  CountingCommand borrowed;
  mSerializer.Post(new CountingCommand(&destroyed), 1);
  // Mode 0 with a command on the stack: clearing must drop the pointer without deleting it.
  mSerializer.Post(&borrowed, 0);
  mSerializer.ClearQueue();
  EXPECT_EQ(1, destroyed.load());
  mSerializer.EnableTimer();
  mTimer.Tick();
  EXPECT_EQ(0, borrowed.Runs());
  mSerializer.DisableTimer();

  mSerializer.Post(new CountingCommand(&destroyed), 1);
  {
    CThreadInvokerSerializer other(nullptr, &mTimer, 50);
    other.Post(new CountingCommand(&destroyed), 1);
  }
  EXPECT_EQ(2, destroyed.load()) << "the destructor clears the queue";
  // The fixture's serializer outlives the local counter, so a command left in the queue would
  // write to it after its end.
  mSerializer.ClearQueue(); // before destroyed goes
  EXPECT_EQ(3, destroyed.load());
}

TEST(CThreadInvokerSerializerThreadsTest, PostsFromManyThreadsRunOnceOnTheTimerThread)
{
  CMessageLoop loop;
  ASSERT_TRUE(loop.Start());
  std::atomic<int> runs{0};
  std::atomic<bool> onLoopThread{true};
  CThreadInvokerSerializer serializer(&loop, &loop, 10);
  serializer.EnableTimer();
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 100; ++i)
        serializer.Post(new CountingCommand([&] {
                          if (!loop.IsInvokerThread())
                            onLoopThread = false;
                          ++runs;
                        }),
                        1);
    });
  for (std::thread& poster : posters)
    poster.join();
  // Four threads post 100 commands each, so 400 runs mean that none was lost.
  EXPECT_TRUE(WaitUntil([&] { return runs.load() == 400; }));
  serializer.DisableTimer();
  loop.Stop();
  // Checked again with the loop stopped: a command run twice would have raised the count past 400.
  EXPECT_EQ(400, runs.load());
  EXPECT_TRUE(onLoopThread.load());
}

} // namespace
