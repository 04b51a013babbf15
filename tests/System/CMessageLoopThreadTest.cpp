/*
 * Checks how holders share one message loop thread by reference count, and on which thread invoked
 * commands run. Holders hand out the same thread until the last reference is released, after which
 * a new Get makes another. Static totals in the counted subclass show creation and deletion from
 * outside, and small commands record whether they ran on the loop.
 */
#include "Corvel/System/CMessageLoopThread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TSingletonInstance.h"
#include "Corvel/System/CCriticalSection.h"

using namespace Corvel;
using namespace Corvel::System;

namespace CMessageLoopThreadTestUnit {
namespace {

// A loop thread that counts how many were made and how many live.
class CountedLoopThread : public CMessageLoopThread
{
public:
  static inline std::atomic<int> sMade{0};
  static inline std::atomic<int> sLive{0};
  CountedLoopThread()
  {
    ++sMade;
    ++sLive;
  }
  ~CountedLoopThread() override { --sLive; }
};

typedef Core::TSingletonInstance<CountedLoopThread, CCriticalSection> CountedHolder;

class Recorder : public Core::ICommand
{
public:
  explicit Recorder(CMessageLoop& loop) : mLoop(loop) {}
  void Execute() override { mOnLoop = mLoop.IsInvokerThread(); }
  CMessageLoop& mLoop;
  bool mOnLoop = false;
};

TEST(ModelThreadThreading, TwoInstancesShareOneThreadAndTheLastReleaseDeletesIt)
{
  // The static totals outlive the test, so creation is checked as a difference from this starting
  // value.
  const int made = CountedLoopThread::sMade.load();
  {
    CountedHolder second;
    {
      CountedHolder first;
      EXPECT_EQ(first.Get(), second.Get());
      EXPECT_EQ(made + 1, CountedLoopThread::sMade.load());
      EXPECT_EQ(2, CountedHolder::GetReferenceCount());
      Recorder recorder(*first.Get());
      EXPECT_TRUE(first->Invoke(&recorder, 0));
      EXPECT_TRUE(recorder.mOnLoop);
    }
    EXPECT_EQ(1, CountedLoopThread::sLive.load());
  }
  EXPECT_EQ(0, CountedLoopThread::sLive.load());
  EXPECT_EQ(0, CountedHolder::GetReferenceCount());

  // The count is back at zero, so this Get makes a second thread: made + 2 in all, one of them
  // live.
  CountedHolder third;
  third.Get();
  EXPECT_EQ(made + 2, CountedLoopThread::sMade.load());
  EXPECT_EQ(1, CountedLoopThread::sLive.load());
}

TEST(ModelThreadThreading, ClosingOneOfTwoKeepsTheThread)
{
  // On the heap so that it can go before the second holder; two locals would be destroyed in
  // reverse order.
  CModelThreadHolder* first = new CModelThreadHolder;
  CModelThreadHolder second;
  CMessageLoopThread* thread = first->Get();
  EXPECT_EQ(thread, second.Get());
  delete first;
  EXPECT_EQ(1, CModelThreadHolder::GetReferenceCount());
  Recorder recorder(*second.Get());
  EXPECT_TRUE(second->Invoke(&recorder, 0));
  EXPECT_TRUE(recorder.mOnLoop);
}

TEST(ModelThreadThreading, UnusedHolderLeavesTheCountAlone)
{
  const int count = CModelThreadHolder::GetReferenceCount();
  {
    CModelThreadHolder unused;
  }
  EXPECT_EQ(count, CModelThreadHolder::GetReferenceCount());
}

// Invoke from a command on the loop thread runs the inner command at once.
class Nested : public Core::ICommand
{
public:
  explicit Nested(CMessageLoop& loop) : mLoop(loop), mInner(loop) {}
  // Runs on the loop thread. If the inner command were queued and waited for here, the loop could
  // not reach it until this one returned.
  void Execute() override { mInvoked = mLoop.Invoke(&mInner, 0); }
  CMessageLoop& mLoop;
  Recorder mInner;
  bool mInvoked = false;
};

TEST(ModelThreadThreading, InvokeOnTheLoopThreadRunsAtOnce)
{
  CModelThreadHolder holder;
  Nested nested(*holder.Get());
  EXPECT_TRUE(holder->Invoke(&nested, 0));
  EXPECT_TRUE(nested.mInvoked);
  EXPECT_TRUE(nested.mInner.mOnLoop);
}

} // namespace
} // namespace CMessageLoopThreadTestUnit
