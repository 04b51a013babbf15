/*
 * Builds the waitable events from a flag guarded by a mutex, with a condition variable to sleep
 * on. Wait checks the flag under the mutex and sleeps until Set raises it or the deadline passes.
 * The caller chooses whether a successful wait lowers the flag and whether Set wakes one waiter or
 * all.
 */
#include "Corvel/System/CEvent.h"

#include <cerrno>
#include <ctime>
#include <new>

#include <pthread.h>

namespace Corvel {
namespace System {
namespace Private {

namespace {

static_assert(sizeof(pthread_cond_t) <= 64 && alignof(pthread_cond_t) <= 16, "condition storage too small");
static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 16, "mutex storage too small");

#if defined(__APPLE__)
const clockid_t kWaitClock = CLOCK_REALTIME;  // macOS conditions time out on the wall clock only
#else
const clockid_t kWaitClock = CLOCK_MONOTONIC;
#endif

pthread_cond_t* AsCondition(unsigned char* storage)
{
  return reinterpret_cast<pthread_cond_t*>(storage);
}

pthread_mutex_t* AsMutex(unsigned char* storage)
{
  return reinterpret_cast<pthread_mutex_t*>(storage);
}

// Absolute deadline ms milliseconds from now on the wait clock.
timespec Deadline(int ms)
{
  timespec now;
  clock_gettime(kWaitClock, &now);
  timespec deadline;
  deadline.tv_sec = now.tv_sec + ms / 1000;
  // Both terms are below 1000000000, so the sum fits a 32-bit long and needs at most one carry:
  // 1500 ms at tv_nsec 700000000 gives 1200000000, which becomes 200000000 and one more second.
  long nanoseconds = static_cast<long>(ms % 1000) * 1000000L + now.tv_nsec;
  if (nanoseconds >= 1000000000L)
  {
    nanoseconds -= 1000000000L;
    deadline.tv_sec += 1;
  }
  deadline.tv_nsec = nanoseconds;
  return deadline;
}

} // namespace

CEventState::CEventState(bool signalled) : mSignalled(signalled)
{
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
#if !defined(__APPLE__)
  // Must be the clock that Deadline reads, or the timed wait would compare unrelated times.
  pthread_condattr_setclock(&attributes, kWaitClock);
#endif
  pthread_cond_init(new (mCondition) pthread_cond_t, &attributes);
  pthread_condattr_destroy(&attributes);
  pthread_mutex_init(new (mMutex) pthread_mutex_t, nullptr);
}

CEventState::~CEventState()
{
  pthread_cond_destroy(AsCondition(mCondition));
  pthread_mutex_destroy(AsMutex(mMutex));
}

bool CEventState::Wait(int ms, bool clear)
{
  pthread_mutex_t* mutex = AsMutex(mMutex);
  pthread_cond_t* condition = AsCondition(mCondition);
  pthread_mutex_lock(mutex);
  bool result = true;
  if (!mSignalled)
  {
    if (ms < 0)
    {
      // A wake-up may be spurious, or another waiter may have cleared the flag first, so the flag
      // is checked again.
      while (!mSignalled && result)
        result = pthread_cond_wait(condition, mutex) == 0;
    }
    else if (ms == 0)
    {
      result = false;
    }
    else
    {
      // Computed once, so repeated wake-ups do not lengthen the wait.
      timespec deadline = Deadline(ms);
      while (!mSignalled && result)
      {
        int code = pthread_cond_timedwait(condition, mutex, &deadline);
        // After a timeout the flag decides: a Set that got the mutex just before this thread still
        // counts as success.
        if (code != 0 && code != EINTR)
          result = mSignalled;
      }
    }
  }
  // Still under the mutex, so one signal satisfies only one clearing waiter.
  if (result && clear)
    mSignalled = false;
  pthread_mutex_unlock(mutex);
  return result;
}

bool CEventState::Set(bool wakeAll)
{
  pthread_mutex_t* mutex = AsMutex(mMutex);
  pthread_cond_t* condition = AsCondition(mCondition);
  pthread_mutex_lock(mutex);
  // Written under the mutex, so it cannot slip in between a waiter's check and its sleep.
  mSignalled = true;
  int code = wakeAll ? pthread_cond_broadcast(condition) : pthread_cond_signal(condition);
  pthread_mutex_unlock(mutex);
  return code == 0;
}

void CEventState::Reset()
{
  pthread_mutex_t* mutex = AsMutex(mMutex);
  pthread_mutex_lock(mutex);
  mSignalled = false;
  pthread_mutex_unlock(mutex);
}

} // namespace Private
} // namespace System
} // namespace Corvel
