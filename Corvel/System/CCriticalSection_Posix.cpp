/*
 * Implements the lock on a pthread mutex that lives inside the object's raw byte array. The
 * constructor builds the mutex there from attributes prepared by a helper in Private, and the
 * other methods reach it by casting the array back.
 */
#include "Corvel/System/CCriticalSection.h"

#include <new>

#include <pthread.h>
#include <unistd.h>

#include "Corvel/System/Private/CriticalSectionAttributes.h"

namespace Corvel {
namespace System {

namespace {

// The header names no pthread type, so its array must be proven large and aligned enough here.
static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 16, "mutex storage too small");

pthread_mutex_t* AsMutex(unsigned char* storage)
{
  return reinterpret_cast<pthread_mutex_t*>(storage);
}

} // namespace

namespace Private {

void InitializeCriticalSectionAttributes(pthread_mutexattr_t* attributes)
{
  pthread_mutexattr_init(attributes);
  // The recursive type lets TryLock succeed, and Lock return, for a thread that already holds the
  // mutex.
  pthread_mutexattr_settype(attributes, PTHREAD_MUTEX_RECURSIVE);
#if defined(_POSIX_THREAD_PRIO_INHERIT) && _POSIX_THREAD_PRIO_INHERIT > 0
  pthread_mutexattr_setprotocol(attributes, PTHREAD_PRIO_INHERIT);
#endif
}

} // namespace Private

CCriticalSection::CCriticalSection()
{
  pthread_mutexattr_t attributes;
  Private::InitializeCriticalSectionAttributes(&attributes);
  if (pthread_mutex_init(new (mMutex) pthread_mutex_t, &attributes) != 0)
  {
    // The platform refused priority inheritance: keep the lock recursive without it.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    pthread_mutex_init(AsMutex(mMutex), &attributes);
  }
  pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
  pthread_mutex_destroy(AsMutex(mMutex));
}

void CCriticalSection::Lock()
{
  pthread_mutex_lock(AsMutex(mMutex));
}

void CCriticalSection::Unlock()
{
  pthread_mutex_unlock(AsMutex(mMutex));
}

bool CCriticalSection::TryLock()
{
  // Zero means acquired; a mutex held by another thread gives EBUSY at once.
  return pthread_mutex_trylock(AsMutex(mMutex)) == 0;
}

} // namespace System
} // namespace Corvel
