#pragma once
// CTimerWithThreadSynchronization: times its clients on one thread (the base provider's) and runs each
// tick on another (the target invoker's). While a posted run is still pending, up to 16 further ticks of
// that client are dropped; the 17th posts again, so a busy target never piles up runs.
//
// Registration, removal, the posted runs and destruction happen on the target's thread; ticks run on the
// base provider's thread and take only their adapter's lock. The destructor deletes the adapters without
// unregistering them: stop the base provider first. Runs still queued at the target when the
// synchroniser is destroyed do nothing.

#include <atomic>
#include <memory>
#include <unordered_map>

#include "Corvel/Core/ICommand.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
  // Ticks dropped in a row while a posted run is pending.
  static constexpr int kMaxSkippedTicks = 16;

  CTimerWithThreadSynchronization(ITimerProvider* baseProvider, IThreadInvoker* target);
  ~CTimerWithThreadSynchronization() override;

  CTimerWithThreadSynchronization(CTimerWithThreadSynchronization const&) = delete;
  CTimerWithThreadSynchronization& operator=(CTimerWithThreadSynchronization const&) = delete;

  // A command registered again keeps its adapter and takes the new period. A null command is ignored.
  void RegisterTimer(int periodMs, Core::ICommand* command) override;
  void UnregisterTimer(Core::ICommand* command, bool destroy) override;

  // The tick command of one client, registered on the base provider.
  class CThreadSyncCommandAdapter : public virtual Core::ICommand
  {
  public:
    CThreadSyncCommandAdapter(Core::ICommand* client, CTimerWithThreadSynchronization* owner);
    ~CThreadSyncCommandAdapter() override;

    // A tick, on the base provider's thread: posts a run of the client unless one is pending.
    void Execute() override;
    // No posted run is pending any more.
    void SetReady();

  private:
    Core::ICommand* mClient;
    CTimerWithThreadSynchronization* mOwner;
    bool mReady;            // guarded by mLock
    CCriticalSection mLock;
    int mSkippedTicks;      // guarded by mLock
  };

private:
  // A posted run, on the target's thread.
  void RunClient(Core::ICommand* client);

  ITimerProvider* mBaseProvider;
  IThreadInvoker* mTarget;
  std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> mAdapters;  // owned adapters
  // This synchroniser while it lives; posted runs hold a reference and skip a synchroniser that is gone.
  std::shared_ptr<std::atomic<CTimerWithThreadSynchronization*>> mSelf;
};

} // namespace System
} // namespace Corvel
