#pragma once
// COSXThreadInvoker: runs commands on the GUI thread of a native widget or window. Each command handed over
// becomes a callback record carried to the target thread by a messenger object of a run-time class and
// run there from the thread's run loop. A command posted by the GUI thread to itself runs in the default
// and modal-panel modes (so also inside modal panels and alerts, but not while a menu is tracked); others
// run in the common modes. Detaching (SetInvokerThread (null), then DiscardPending) drops every pending
// record: its command never runs, an owned one is deleted, and a caller waiting in Invoke returns false.

#include <set>

#include "Corvel/Core/ICommand.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/IThreadInvoker.h"

#include <atomic>
#include <memory>

namespace Corvel {
namespace GUI {

class COSXThreadInvoker : public virtual System::IThreadInvoker
{
public:
  struct CallbackStruct;

  // thread: the target NSThread (not retained), or null.
  explicit COSXThreadInvoker(void* thread);
  ~COSXThreadInvoker() override;

  // Runs command on the target thread and returns after it ran: true when it ran, false without a usable
  // target thread or when the record was discarded before it could run.
  bool Invoke(Core::ICommand* command, int ownershipMode) override;
  // Queues command for the target thread; false without a usable target thread.
  bool Post(Core::ICommand* command, int ownershipMode) override;
  bool IsInvokerThread() override;

  // Stores the target thread (an NSThread, or null); no other effect.
  void SetInvokerThread(void* thread);
  // Drops every pending callback record.
  void DiscardPending();

  // Runs one record on the target thread (the messenger's "OnCallback").
  void RunCallback(CallbackStruct* record);

private:
  CallbackStruct* HandOver(Core::ICommand* command, int ownershipMode, bool& accepted);
  void DestroyRecord(CallbackStruct* record, bool ran);

  std::atomic<void*> mThread;
  std::set<CallbackStruct*> mPending;  // guarded by mPendingLock
  System::CCriticalSection mPendingLock;
  System::CCriticalSection mRunLock;   // held while a callback runs and while callbacks are discarded
};

} // namespace GUI
} // namespace Corvel
