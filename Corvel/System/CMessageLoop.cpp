#include "Corvel/System/CMessageLoop.h"

#include <climits>
#include <cstdint>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

CMessageLoop::CMessageLoop()
    : mRunning(false),
      mInRun(false),
      mWakeUp(false),
      mStartUp(false),
      mThread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), Core::TOwnership<ICommand>::kOwned, false),
      mTimeOut(-1),
      mTimerSerializer(this),
      mThreadHandle(0),
      mClosing(false)
{
}

CMessageLoop::~CMessageLoop()
{
  // From here on Invoke and Post refuse their commands: nothing queued now could run, and a caller
  // waiting for it would never be released.
  {
    CAutoLock lock(mQueueLock);
    mClosing = true;
  }
  bool onLoopThread = IsInvokerThread();
  if (mInRun.load())
  {
    mRunning.store(false);
    mWakeUp.Signal();
  }
  if (!onLoopThread)
    mThread.Wait(-1);

  // Dropped commands do not run; a caller waiting in Invoke is released.
  std::list<SQueuedItem> dropped;
  {
    CAutoLock lock(mQueueLock);
    dropped.splice(dropped.end(), mQueue);
  }
  while (!dropped.empty())
  {
    SInvokeWait* wait = dropped.front().mWait;
    dropped.pop_front();
    if (wait != nullptr)
      wait->mDone.Set();
  }

  CAutoLock lock(mTimerLock);
  mDue.clear();
  mTimers.clear();
}

bool CMessageLoop::Invoke(ICommand* command, int ownershipMode)
{
  if (IsInvokerThread())
  {
    Core::TOwnership<ICommand> holder(command, ownershipMode);
    if (command != nullptr)
      command->Execute();
    return true;
  }
  SInvokeWait wait;
  bool queued = false;
  {
    // Signalled under the lock: the destructor takes this lock before it drops the queue, so once the
    // item can be dropped (and the loop destroyed) this call no longer touches the loop.
    CAutoLock lock(mQueueLock);
    if (!mClosing)
    {
      mQueue.emplace_front(command, ownershipMode, &wait);
      mWakeUp.Signal();
      queued = true;
    }
  }
  if (!queued)
  {
    // Refused: an owned command is deleted here, outside the lock.
    Core::TOwnership<ICommand> refused(command, ownershipMode);
    return false;
  }
  wait.mDone.Wait(-1);
  return wait.mRan;
}

bool CMessageLoop::Post(ICommand* command, int ownershipMode)
{
  {
    CAutoLock lock(mQueueLock);
    if (!mClosing)
    {
      mQueue.emplace_back(command, ownershipMode, nullptr);
      mWakeUp.Signal();
      return true;
    }
  }
  // Refused: an owned command is deleted here, outside the lock.
  Core::TOwnership<ICommand> refused(command, ownershipMode);
  return false;
}

bool CMessageLoop::IsInvokerThread()
{
  ThreadHandle handle = mThreadHandle.load();
  return handle != 0 && CThread::IsSameThread(handle, CThread::GetCurrentThreadId());
}

void CMessageLoop::RegisterTimer(int periodMs, ICommand* command)
{
  if (command == nullptr)
    return;
  if (periodMs <= 0)
    periodMs = kShortestPeriodMs;
  TimerEntryPtr entry = std::make_shared<STimerEntry>(command);
  entry->mWatch.Start();
  entry->mPeriod = static_cast<uint64_t>(entry->mWatch.MillisecondsToTicks(periodMs));
  {
    CAutoLock lock(mTimerLock);
    auto inserted = mTimers.emplace(command, entry);
    if (!inserted.second)
    {
      // The existing timer takes the new period from now; a run that was due is dropped.
      STimerEntry& existing = *inserted.first->second;
      existing.mPeriod = entry->mPeriod;
      existing.mWatch.Start();
      mDue.remove(inserted.first->second);
    }
  }
  mWakeUp.Signal();
}

void CMessageLoop::UnregisterTimer(ICommand* command, bool destroy)
{
  if (command == nullptr)
    return;
  TimerEntryPtr entry;
  {
    CAutoLock lock(mTimerLock);
    auto found = mTimers.find(command);
    if (found != mTimers.end())
    {
      entry = found->second;
      mDue.remove(entry);
      mTimers.erase(found);
    }
  }
  if (entry)
  {
    // Waits for a run in progress on the loop thread (at once on the loop thread itself); the timer lock
    // is not held here, so that run may register or remove timers.
    CAutoLock lock(entry->mRunLock);
    entry->mRemoved = true;
  }
  if (destroy)
    delete command;
}

bool CMessageLoop::Start()
{
  if (mInRun.load() && mRunning.load())
    return true;
  // A thread that ended after a Stop from its own command is joined before the next one starts.
  mThread.Wait(-1);
  mRunning.store(true);
  // Reset here, not when Run ends: a loop stopped by its first command may end before this thread wakes.
  mStartUp.Reset();
  // Work queued while the loop was stopped runs at once.
  mWakeUp.Signal();
  if (mThread.Start() != 0)
  {
    mRunning.store(false);
    return false;
  }
  mStartUp.Wait(-1);
  return true;
}

void CMessageLoop::Stop()
{
  if (!mInRun.load())
    return;
  mRunning.store(false);
  mWakeUp.Signal();
  if (!IsInvokerThread())
    mThread.Wait(-1);
}

ITimerProvider* CMessageLoop::GetTimerProvider()
{
  return &mTimerSerializer;
}

void CMessageLoop::Run()
{
  mInRun.store(true);
  mThreadHandle.store(CThread::GetCurrentThreadId());
  mStartUp.Set();

  while (mRunning.load())
  {
    mWakeUp.Wait(mTimeOut);
    for (;;)
    {
      if (!mRunning.load())
        break;
      bool ranCommand = RunQueuedCommand();
      // A command that stopped the loop is the last thing it runs.
      if (!mRunning.load())
        break;
      if (RunDueTimer())
        continue;
      if (!ranCommand)
        break;
    }
    if (!mRunning.load())
      break;
    mTimeOut = ComputeTimeOut();
  }

  mThreadHandle.store(0);
  mInRun.store(false);
}

bool CMessageLoop::RunQueuedCommand()
{
  std::list<SQueuedItem> taken;
  {
    CAutoLock lock(mQueueLock);
    if (!mQueue.empty())
      taken.splice(taken.end(), mQueue, mQueue.begin());
  }
  if (taken.empty())
    return false;
  SQueuedItem& item = taken.front();
  if (ICommand* command = item.mCommand.Get())
    command->Execute();
  if (item.mWait != nullptr)
  {
    item.mWait->mRan = true;
    item.mWait->mDone.Set();
  }
  return true;  // the item goes with taken, deleting an owned command
}

bool CMessageLoop::RunDueTimer()
{
  TimerEntryPtr entry;
  {
    CAutoLock lock(mTimerLock);
    if (mDue.empty())
      return false;
    entry = mDue.front();
    mDue.pop_front();
    entry->mWatch.Start();
  }
  CAutoLock lock(entry->mRunLock);
  if (!entry->mRemoved)
    entry->mCommand->Execute();
  return true;
}

int CMessageLoop::ComputeTimeOut()
{
  CPreciseCPUWatch scan;
  scan.Start();
  bool anyTimer = false;
  bool anyDue = false;
  int64_t soonest = INT64_MAX;
  {
    CAutoLock lock(mTimerLock);
    for (auto& timer : mTimers)
    {
      STimerEntry& entry = *timer.second;
      anyTimer = true;
      int64_t remaining = static_cast<int64_t>(entry.mPeriod) - static_cast<int64_t>(entry.mWatch.GetElapsedTicks());
      if (remaining <= 0)
      {
        // Due: its elapsed time stays 0 until it has run, so it is not queued twice.
        entry.mWatch.Start();
        entry.mWatch.Stop();
        mDue.push_back(timer.second);
        remaining = 0;
      }
      int64_t candidate = remaining + static_cast<int64_t>(scan.GetElapsedTicks());
      if (candidate < soonest)
        soonest = candidate;
    }
    anyDue = !mDue.empty();
  }
  if (anyDue)
    return 0;
  if (!anyTimer)
    return -1;
  int64_t ticks = soonest - static_cast<int64_t>(scan.GetElapsedTicks());
  if (ticks < 0)
    ticks = 0;
  double ms = scan.TicksToMilliseconds(static_cast<double>(ticks));
  if (ms >= static_cast<double>(INT_MAX))
    return INT_MAX;
  int timeOut = static_cast<int>(ms);
  return timeOut < 0 ? 0 : timeOut;
}

} // namespace System
} // namespace Corvel
