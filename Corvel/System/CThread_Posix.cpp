/*
 * Runs a function on a POSIX thread. Start packs the function and its argument into a heap block,
 * which ThreadMain copies and frees on the new thread, and then publishes the handle and a
 * joinable flag as atomics. Wait claims that flag, so each started thread is joined at most once;
 * the destructor neither joins nor cancels. CCommandThread builds on this by passing itself as the
 * argument and executing its held command.
 */
#include "Corvel/System/CThread.h"

#include <atomic>
#include <type_traits>

#include <pthread.h>

#include "Corvel/System/Private/ThreadStartFailure.h"

namespace Corvel {
namespace System {

namespace {

// ToHandle stores the pthread_t itself in the handle, so a wider pthread_t would lose bits and
// ToThread could not restore it.
static_assert(sizeof(pthread_t) <= sizeof(ThreadHandle), "thread handle too small");

std::atomic<int> gStartFailure{0};

ThreadHandle ToHandle(pthread_t thread)
{
  if constexpr (std::is_pointer<pthread_t>::value)
    return reinterpret_cast<ThreadHandle>(thread);
  else
    return static_cast<ThreadHandle>(thread);
}

pthread_t ToThread(ThreadHandle handle)
{
  if constexpr (std::is_pointer<pthread_t>::value)
    return reinterpret_cast<pthread_t>(handle);
  else
    return static_cast<pthread_t>(handle);
}

// What the new thread runs: copied at Start so the thread never reads the CThread's fields.
struct SThreadStart
{
  CThread::ThreadFunction mFunction;
  void* mArgument;
};

void* ThreadMain(void* start)
{
  SThreadStart call = *static_cast<SThreadStart*>(start);
  // Freed before the call, so the block does not leak when the function never returns or Terminate
  // cancels the thread inside it.
  delete static_cast<SThreadStart*>(start);
  if (call.mFunction != nullptr)
    call.mFunction(call.mArgument);
  return nullptr;
}

} // namespace

namespace Private {

void SetThreadStartFailure(int code)
{
  gStartFailure.store(code);
}

} // namespace Private

CThread::CThread(ThreadFunction function, void* argument, bool startNow)
    : mHandle(0), mArgument(argument), mFunction(function), mJoinable(false)
{
  if (startNow)
    Start();
}

CThread::~CThread()
{
  mFunction = nullptr;
}

int CThread::Start()
{
  // A non-zero code stands in for a failed pthread_create: Start returns it before anything is
  // allocated.
  int failure = gStartFailure.load();
  if (failure != 0)
    return failure;
  SThreadStart* start = new SThreadStart{mFunction, mArgument};
  pthread_t thread;
  int code = pthread_create(&thread, nullptr, &ThreadMain, start);
  if (code != 0)
  {
    // Without a thread, ThreadMain never runs, so the block is still owned here.
    delete start;
    return code;
  }
  // The handle is stored before the flag, so a Wait that wins the flag finds a handle to join.
  mHandle.store(ToHandle(thread));
  mJoinable.store(true);
  return 0;
}

void CThread::Terminate()
{
  // Cancelling is only a request and returns at once; a Wait(-1) is still needed to see the thread
  // end and release it.
  ThreadHandle handle = mHandle.load();
  if (handle != 0)
    pthread_cancel(ToThread(handle));
}

bool CThread::IsCurrentThread()
{
  ThreadHandle handle = mHandle.load();
  return handle != 0 && IsSameThread(handle, GetCurrentThreadId());
}

void CThread::Wait(int ms)
{
  if (ms != -1)
    return;
  // The exchange lets one of several callers join; POSIX leaves a second join of the same thread
  // undefined.
  if (mJoinable.exchange(false))
    Join(mHandle.load());
}

ThreadHandle CThread::GetHandle()
{
  return mHandle.load();
}

ThreadHandle CThread::GetCurrentThreadId()
{
  return ToHandle(pthread_self());
}

void CThread::Join(ThreadHandle handle)
{
  if (handle != 0)
    pthread_join(ToThread(handle), nullptr);
}

bool CThread::IsSameThread(ThreadHandle first, ThreadHandle second)
{
  return pthread_equal(ToThread(first), ToThread(second)) != 0;
}

CCommandThread::CCommandThread(Core::ICommand* command, int ownershipMode, bool startNow)
    : CThread(&CCommandThread::Run, this, false), mCommand(command, ownershipMode)
{
  // The base gets false and the start happens here, because Run reads mCommand, which is built
  // only after the base constructor has finished.
  if (startNow)
    Start();
}

CCommandThread::~CCommandThread() = default;

void CCommandThread::Run(void* self)
{
  Core::ICommand* command = static_cast<CCommandThread*>(self)->mCommand.Get();
  if (command != nullptr)
    command->Execute();
}

} // namespace System
} // namespace Corvel
