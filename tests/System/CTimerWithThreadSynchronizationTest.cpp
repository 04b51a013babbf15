/*
 * Ticks a timer by hand and checks how CTimerWithThreadSynchronization turns each tick into runs
 * on another thread. A tick of mBase lets the synchronizer post to mTarget, which holds commands
 * until RunAll, so PendingCount shows posts and client.Runs() shows runs. No real clock or thread
 * takes part, which keeps the tick counts exact.
 */
#include "Corvel/System/CTimerWithThreadSynchronization.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "System/ThreadTestSupport.h"

namespace {

using Corvel::System::CTimerWithThreadSynchronization;
using namespace ThreadTestSupport;

class CTimerWithThreadSynchronizationTest : public ::testing::Test
{
protected:
  CTimerWithThreadSynchronizationTest() : mSynchronizer(&mBase, &mTarget) {}
  // Queued commands are dropped while mSynchronizer and mBase still exist, since members are
  // destroyed only after this body.
  ~CTimerWithThreadSynchronizationTest() override { mTarget.Drop(); }

  FakeTimerProvider mBase;
  QueueInvoker mTarget;
  CTimerWithThreadSynchronization mSynchronizer;
};

TEST_F(CTimerWithThreadSynchronizationTest, BusyTargetGetsOnePostThenOnePer17Ticks)
{
  CountingCommand client;
  mSynchronizer.RegisterTimer(20, &client);
  ASSERT_EQ(1u, mBase.mRegistrations.size());
  EXPECT_EQ(20, mBase.mRegistrations[0].mPeriod);

  std::vector<int> postTicks;
  // Nothing runs during the loop, so after the post at tick 1 the next ones come at 1 + 17 = 18,
  // then 35 and 52.
  for (int tick = 1; tick <= 52; ++tick)
  {
    int before = mTarget.PendingCount();
    mBase.Tick();
    if (mTarget.PendingCount() > before)
      postTicks.push_back(tick);
  }
  EXPECT_EQ((std::vector<int>{1, 18, 35, 52}), postTicks);
  EXPECT_EQ(0, client.Runs()) << "runs happen on the target only";

  mTarget.RunAll();
  EXPECT_EQ(4, client.Runs());
  // This is tick 53, which would stay silent until 69 had RunAll not finished the pending runs.
  mBase.Tick();
  EXPECT_EQ(1, mTarget.PendingCount()) << "a finished run makes the next tick post at once";
  mSynchronizer.UnregisterTimer(&client, false);
}

TEST_F(CTimerWithThreadSynchronizationTest, ReadyTargetGetsEveryTick)
{
  CountingCommand client;
  mSynchronizer.RegisterTimer(20, &client);
  for (int tick = 0; tick < 5; ++tick)
  {
    mBase.Tick();
    mTarget.RunAll();
  }
  EXPECT_EQ(5, client.Runs());
  mSynchronizer.UnregisterTimer(&client, false);
}

TEST_F(CTimerWithThreadSynchronizationTest, ClientUnregisteredBeforeItsRunIsNotRun)
{
  CountingCommand client;
  mSynchronizer.RegisterTimer(20, &client);
  mBase.Tick();
  ASSERT_EQ(1, mTarget.PendingCount());
  mSynchronizer.UnregisterTimer(&client, false);
  EXPECT_TRUE(mBase.mRegistrations.empty());
  mTarget.RunAll();
  EXPECT_EQ(0, client.Runs());
}

TEST_F(CTimerWithThreadSynchronizationTest, RegisteringAgainKeepsOneAdapter)
{
  CountingCommand client;
  mSynchronizer.RegisterTimer(20, &client);
  mSynchronizer.RegisterTimer(70, &client);
  // The fake matches by command pointer, so a different adapter left beside the first would show
  // as a second entry.
  ASSERT_EQ(1u, mBase.mRegistrations.size());
  EXPECT_EQ(70, mBase.mRegistrations[0].mPeriod);
  EXPECT_EQ(2, mBase.mRegisterCalls);
  mSynchronizer.UnregisterTimer(&client, false);
}

TEST_F(CTimerWithThreadSynchronizationTest, UnregisterWithDestroy)
{
  std::atomic<int> destroyed{0};
  CountingCommand* client = new CountingCommand(&destroyed);
  mSynchronizer.RegisterTimer(20, client);
  mSynchronizer.UnregisterTimer(client, true);
  EXPECT_EQ(1, destroyed.load());
  EXPECT_TRUE(mBase.mRegistrations.empty());
  // A client that was never registered is still deleted when destroy is true.
  mSynchronizer.UnregisterTimer(new CountingCommand(&destroyed), true);
  EXPECT_EQ(2, destroyed.load());
  mSynchronizer.UnregisterTimer(nullptr, true);
  mSynchronizer.RegisterTimer(20, nullptr);
  EXPECT_TRUE(mBase.mRegistrations.empty());
}

TEST(CTimerWithThreadSynchronizationLifetimeTest, RunsQueuedAtTheTargetOutliveTheSynchronizer)
{
  FakeTimerProvider base;
  QueueInvoker target;
  CountingCommand client;
  {
    // The inner scope ends the synchronizer while its post still waits in target; client lives on,
    // so a run would show in its count.
    CTimerWithThreadSynchronization synchronizer(&base, &target);
    synchronizer.RegisterTimer(20, &client);
    base.Tick();
    ASSERT_EQ(1, target.PendingCount());
    base.mRegistrations.clear();  // the base provider has stopped
  }
  target.RunAll();
  EXPECT_EQ(0, client.Runs());
}

} // namespace
