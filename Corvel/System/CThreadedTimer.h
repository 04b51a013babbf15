#pragma once
// CThreadedTimer: a timer provider with its own message-loop thread whose clients run on a target
// invoker's thread. The loop times the clients; each tick is posted to the target through a
// CTimerWithThreadSynchronization, which drops ticks while a posted run is pending. Disabling stops the
// loop thread; registrations survive and tick again after the next Enable (true).
//
// RegisterTimer and UnregisterTimer are called on the target's thread.

#include <atomic>

#include "Corvel/Core/IEnable.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Corvel/System/CMessageLoop.h"
#include "Corvel/System/CTimerWithThreadSynchronization.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  // With enabled, starts the loop thread (the timer stays disabled when the thread cannot be created).
  CThreadedTimer(IThreadInvoker* target, bool enabled);
  ~CThreadedTimer() override;

  CThreadedTimer(CThreadedTimer const&) = delete;
  CThreadedTimer& operator=(CThreadedTimer const&) = delete;

  void RegisterTimer(int periodMs, Core::ICommand* command) override;
  void UnregisterTimer(Core::ICommand* command, bool destroy) override;

  // Starts or stops (and joins) the loop thread, then fires the enable-changed event. Enabling fails,
  // leaving the timer disabled, when the thread cannot be created.
  void Enable(bool enabled) override;
  bool IsEnabled() override;
  Core::IEventProvider& GetEnableChangedEvent() override;

private:
  IThreadInvoker* mTarget;
  CMessageLoop mLoop;
  CTimerWithThreadSynchronization mSynchronizer;
  std::atomic<bool> mEnabled;
  CMTEventProvider mEnableChangedEvent;
};

} // namespace System
} // namespace Corvel
