/*
 * Post only appends to a queue, which the timer's call to Execute drains in order; Invoke bypasses
 * the queue. mTimerRegistered is both the registration mark and the condition for a batch to go
 * on. Where both locks are needed, mRunLock is taken before mQueueLock.
 */
#include "Corvel/System/CThreadInvokerSerializer.h"

#include "Corvel/Core/CAutoLock.h"

namespace Corvel {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timer, int refreshMs)
    : mTimer(timer), mTarget(target), mRefreshTime(refreshMs), mTimerRegistered(false)
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
  ClearQueue();
}

bool CThreadInvokerSerializer::Invoke(ICommand* command, int ownershipMode)
{
  if (mTarget == nullptr)
  {
    QueuedItem dropped(command, ownershipMode);
    return false;
  }
  return mTarget->Invoke(command, ownershipMode);
}

bool CThreadInvokerSerializer::Post(ICommand* command, int ownershipMode)
{
  CAutoLock lock(mQueueLock);
  mQueue.emplace_back(command, ownershipMode);
  return true;
}

bool CThreadInvokerSerializer::IsInvokerThread()
{
  return mTarget != nullptr && mTarget->IsInvokerThread();
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
  if (ms == mRefreshTime)
    return;
  mRefreshTime = ms;
  if (mTimerRegistered.load() && mTimer != nullptr)
  {
    mTimer->UnregisterTimer(this, false);
    mTimer->RegisterTimer(mRefreshTime, this);
  }
}

int CThreadInvokerSerializer::GetRefreshTime()
{
  return mRefreshTime;
}

void CThreadInvokerSerializer::Execute()
{
  CAutoLock runLock(mRunLock);
  while (mTimerRegistered.load())
  {
    std::list<QueuedItem> taken;
    {
      CAutoLock lock(mQueueLock);
      if (mQueue.empty())
        break;
      // Splicing moves the holder without copying it; an owned command is deleted at the end of
      // each pass, outside mQueueLock.
      taken.splice(taken.end(), mQueue, mQueue.begin());
    }
    if (ICommand* command = taken.front().Get())
      command->Execute();
  }
}

void CThreadInvokerSerializer::EnableTimer()
{
  // The exchange lets only the first of several concurrent callers register.
  if (mTimerRegistered.exchange(true))
    return;
  if (mTimer != nullptr)
    mTimer->RegisterTimer(mRefreshTime, this);
}

void CThreadInvokerSerializer::DisableTimer()
{
  // Cleared before unregistering, so a batch in progress stops early instead of draining the queue
  // first.
  mTimerRegistered.store(false);
  if (mTimer != nullptr)
    mTimer->UnregisterTimer(this, false);
}

void CThreadInvokerSerializer::ClearQueue()
{
  // Outlives the locked block, so owned commands are deleted after both locks are released.
  std::list<QueuedItem> dropped;
  {
    CAutoLock runLock(mRunLock);
    CAutoLock lock(mQueueLock);
    dropped.splice(dropped.end(), mQueue);
  }
}

} // namespace System
} // namespace Corvel
