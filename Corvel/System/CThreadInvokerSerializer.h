#pragma once
// CThreadInvokerSerializer: an invoker that collects posted commands and runs them in one batch, in posting
// order, on every tick of a timer (the batch runs on the timer's thread). Invoke goes straight to the
// target invoker. Posted commands accumulate while the timer is off.
//
// Any thread may post: the queue lock is held only to add or take one item, never while a command runs;
// the run lock is held for a whole batch, so ClearQueue waits for a batch in progress. The destructor does
// not unregister from the timer provider: call DisableTimer first.

#include <atomic>
#include <list>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
  // target may be null; the timer is not registered yet.
  CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timer, int refreshMs);
  // Drops the queued commands without running them.
  ~CThreadInvokerSerializer() override;

  CThreadInvokerSerializer(CThreadInvokerSerializer const&) = delete;
  CThreadInvokerSerializer& operator=(CThreadInvokerSerializer const&) = delete;

  // The target's Invoke; without a target nothing runs (an owned command is deleted) and the result is false.
  bool Invoke(Core::ICommand* command, int ownershipMode) override;
  // Queues command for the next batch; true.
  bool Post(Core::ICommand* command, int ownershipMode) override;
  // The target's answer; false without a target.
  bool IsInvokerThread() override;

  // Re-registers a registered timer with the new period.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override;

  // The tick: runs the queued commands, those posted during the batch included, while the timer is on.
  void Execute() override;

  // Registers the tick on the timer provider with the refresh period (once).
  void EnableTimer();
  // Unregisters the tick; a batch in progress stops after its current command.
  void DisableTimer();
  // Drops every queued command without running it (owned commands are deleted).
  void ClearQueue();

private:
  typedef Core::TOwnership<Core::ICommand> QueuedItem;

  std::list<QueuedItem> mQueue;  // guarded by mQueueLock
  ITimerProvider* mTimer;
  IThreadInvoker* mTarget;
  CCriticalSection mQueueLock;
  CCriticalSection mRunLock;
  int mRefreshTime;
  std::atomic<bool> mTimerRegistered;
};

} // namespace System
} // namespace Corvel
