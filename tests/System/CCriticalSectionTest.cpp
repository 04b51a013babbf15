/*
 * Checks that the lock is recursive for its holder, keeps other threads out and inherits priority.
 * Since the holder can always lock again, only a second thread can tell whether the lock is free,
 * and TryLockElsewhere supplies one. Blocking is shown by letting the waiter publish its thread
 * id, waiting until that thread is blocked, and then reading the flag it sets after Lock.
 */
#include "Corvel/System/CCriticalSection.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/System/Private/CriticalSectionAttributes.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::CAutoLock;
using Corvel::System::CCriticalSection;
using namespace ThreadTestSupport;

// TryLock from another thread; releases the lock again when it got it.
bool TryLockElsewhere(CCriticalSection& lock)
{
  bool acquired = false;
  std::thread other([&] {
    acquired = lock.TryLock();
    if (acquired)
      lock.Unlock();
  });
  // The join puts the write to acquired before the read below, so a plain bool is enough.
  other.join();
  return acquired;
}

TEST(CCriticalSectionTest, MutexIsRecursiveAndPriorityInheriting)
{
  pthread_mutexattr_t attributes;
  Corvel::System::Private::InitializeCriticalSectionAttributes(&attributes);
  int type = 0;
  int protocol = 0;
  EXPECT_EQ(0, pthread_mutexattr_gettype(&attributes, &type));
  EXPECT_EQ(0, pthread_mutexattr_getprotocol(&attributes, &protocol));
  pthread_mutexattr_destroy(&attributes);
  EXPECT_EQ(PTHREAD_MUTEX_RECURSIVE, type);
  EXPECT_EQ(PTHREAD_PRIO_INHERIT, protocol);
}

TEST(CCriticalSectionTest, HolderLocksAgainAndMustUnlockAsOften)
{
  CCriticalSection lock;
  lock.Lock();
  lock.Lock();
  EXPECT_TRUE(lock.TryLock()) << "the holder acquires it again";
  // Three acquisitions are held here, so the lock becomes free for others at the third Unlock, not
  // at this one.
  lock.Unlock();
  EXPECT_FALSE(TryLockElsewhere(lock));
  lock.Unlock();
  EXPECT_FALSE(TryLockElsewhere(lock)) << "still held once";
  lock.Unlock();
  EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(CCriticalSectionTest, LockWaitsForTheHolder)
{
  CCriticalSection lock;
  std::atomic<bool> acquired{false};
  std::atomic<pid_t> waiter{0};
  lock.Lock();
  std::thread other([&] {
    waiter = CurrentThreadId();
    lock.Lock();
    acquired = true;
    lock.Unlock();
  });
  ASSERT_TRUE(WaitUntil([&] { return waiter.load() != 0; }));
  // Without this wait the next check could pass merely because the other thread had not reached
  // Lock yet.
  ASSERT_TRUE(WaitUntilBlocked(waiter.load()));
  EXPECT_FALSE(acquired.load());
  lock.Unlock();
  other.join();
  EXPECT_TRUE(acquired.load());
}

TEST(CCriticalSectionTest, AutoLockHoldsForItsScope)
{
  CCriticalSection lock;
  {
    CAutoLock scope(lock);
    EXPECT_FALSE(TryLockElsewhere(lock));
    {
      CAutoLock nested(lock);
    }
    EXPECT_FALSE(TryLockElsewhere(lock));
  }
  EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(CCriticalSectionTest, GuardsDataSharedBetweenThreads)
{
  CCriticalSection lock;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i)
    {
      CAutoLock scope(lock);
      // A plain int: without the lock, increments of the two threads could be lost and the sum
      // fall below 2 * 20000.
      ++counter;
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(40000, counter);
}

} // namespace
