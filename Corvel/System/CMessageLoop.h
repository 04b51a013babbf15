#pragma once
// CMessageLoop: a thread of its own that runs commands handed to it by other threads (IThreadInvoker) and
// periodic commands (ITimerProvider). Queued commands and due timers alternate one for one; an invoked
// command goes before every posted one. Timer periods are measured from the start of the previous run and
// a late timer runs once. Clients that want the 10 ms grain and many timers on one take GetTimerProvider.
//
// Any thread may call every operation. Locks: the queue lock guards the command queue; the timer lock
// guards the timer table and the due list (and each timer's period and stopwatch); each timer's run lock is
// held while its command runs. No lock of the loop is held while a queued command runs.

#include <atomic>
#include <list>
#include <memory>
#include <unordered_map>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CEvent.h"
#include "Corvel/System/CPreciseCPUWatch.h"
#include "Corvel/System/CThread.h"
#include "Corvel/System/CTimerSerializer.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider
{
public:
  // Periods of 0 ms and below run with this period instead.
  static constexpr int kShortestPeriodMs = 10;

  // Creates everything unstarted.
  CMessageLoop();
  // Stops and joins the thread; queued commands are dropped without running (an Invoke waiting for one
  // returns false); timer commands are not deleted. Invoke and Post called from another thread once the
  // destructor has begun (before the loop is gone) refuse their command.
  // Requires: not called from a command running on the loop's own thread.
  ~CMessageLoop() override;

  CMessageLoop(CMessageLoop const&) = delete;
  CMessageLoop& operator=(CMessageLoop const&) = delete;

  // On the loop thread: runs command at once. Elsewhere: queues it before every posted command and waits
  // until it has run (true) or was dropped by the loop's destruction (false). Once the loop is being
  // destroyed the command is refused at once (false; an owned command is deleted without running).
  bool Invoke(Core::ICommand* command, int ownershipMode) override;
  // Queues command behind the others and returns true at once; it never runs at once. Once the loop is
  // being destroyed the command is refused (false; an owned command is deleted without running).
  bool Post(Core::ICommand* command, int ownershipMode) override;
  bool IsInvokerThread() override;

  // Runs command every periodMs from now (0 and below: kShortestPeriodMs). Registering a command again
  // changes its period, restarts it now and drops a run that was due. A null command is ignored.
  void RegisterTimer(int periodMs, Core::ICommand* command) override;
  // From another thread, returns after a run of command in progress has finished; from the command itself,
  // at once (the run completes and the command does not run again).
  void UnregisterTimer(Core::ICommand* command, bool destroy) override;

  // Starts the thread and returns once it runs: true, or false when the thread could not be created.
  // Commands and timers registered before survive a restart.
  bool Start();
  // Ends the thread and joins it; from a command on the loop thread it returns at once and the loop ends
  // after that command. Does nothing when the loop is not running.
  void Stop();

  // The embedded timer serializer (10 ms grain) running on this loop.
  ITimerProvider* GetTimerProvider();

private:
  // What an Invoke caller waits on; lives on the caller's stack.
  struct SInvokeWait
  {
    CEvent mDone;
    bool mRan = false;  // written by the loop before mDone is set
  };

  struct SQueuedItem
  {
    SQueuedItem(Core::ICommand* command, int ownershipMode, SInvokeWait* wait)
        : mCommand(command, ownershipMode), mWait(wait)
    {
    }
    Core::TOwnership<Core::ICommand> mCommand;
    SInvokeWait* mWait;  // null for posted commands
  };

  // Shared between the table, the due list and a run in progress, so a timer removed during its own run
  // stays valid until the run returns.
  struct STimerEntry
  {
    explicit STimerEntry(Core::ICommand* command) : mPeriod(0), mCommand(command), mRemoved(false) {}
    CPreciseCPUWatch mWatch;  // since the command last started; guarded by the timer lock
    uint64_t mPeriod;         // in host ticks; guarded by the timer lock
    Core::ICommand* const mCommand;
    CCriticalSection mRunLock;  // held while the command runs
    bool mRemoved;              // guarded by mRunLock
  };
  typedef std::shared_ptr<STimerEntry> TimerEntryPtr;

  void Run();
  bool RunQueuedCommand();
  bool RunDueTimer();
  int ComputeTimeOut();

  CCriticalSection mQueueLock;
  std::list<SQueuedItem> mQueue;  // guarded by mQueueLock
  std::unordered_map<Core::ICommand*, TimerEntryPtr> mTimers;  // guarded by mTimerLock
  std::list<TimerEntryPtr> mDue;  // guarded by mTimerLock
  CCriticalSection mTimerLock;
  std::atomic<bool> mRunning;  // the loop should go on
  std::atomic<bool> mInRun;    // the loop thread is inside Run
  CWaitableEvent mWakeUp;
  CEvent mStartUp;  // set once Run has begun; reset by Start
  CCommandThread mThread;
  int mTimeOut;  // of the next wait, ms; -1 without limit; loop thread only
  CTimerSerializer mTimerSerializer;
  std::atomic<ThreadHandle> mThreadHandle;  // the loop thread while Run runs, else 0
  bool mClosing;  // the destructor has begun; guarded by mQueueLock
};

} // namespace System
} // namespace Corvel
