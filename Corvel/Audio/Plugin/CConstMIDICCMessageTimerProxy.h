#pragma once
// CConstMIDICCMessageTimerProxy: the editor thread's read-only view of the last received control change.
// The source's events only set two flags; the tick (on the timer provider's thread, every 50 ms by
// default) fires the proxy's received event, then its changed event, once each however many messages
// arrived since the last tick. The getters read the source's fields directly.

#include <atomic>

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTime = 50;

  // source and timer must outlive the proxy.
  CConstMIDICCMessageTimerProxy(IConstMIDICCMessage const& source, System::ITimerProvider& timer);
  CConstMIDICCMessageTimerProxy(CConstMIDICCMessageTimerProxy const&) = delete;
  CConstMIDICCMessageTimerProxy& operator=(CConstMIDICCMessageTimerProxy const&) = delete;
  ~CConstMIDICCMessageTimerProxy() override;

  int GetChannel() const override { return mSource->GetChannel(); }
  int GetControllerNumber() const override { return mSource->GetControllerNumber(); }
  int GetValue() const override { return mSource->GetValue(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  Core::IEventProvider& GetReceivedEvent() const override { return mReceivedEvent; }

  // Registers the tick again with the new period.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return mRefreshTime; }
  // The timer's command: fires the pending notifications, received first.
  virtual void OnTimer();

private:
  void OnSourceReceived() { mReceivedPending.store(true); }
  void OnSourceChanged() { mChangedPending.store(true); }

  mutable Core::CEventProvider mChangedEvent;
  mutable Core::CEventProvider mReceivedEvent;
  std::atomic<bool> mReceivedPending;
  std::atomic<bool> mChangedPending;
  IConstMIDICCMessage const* mSource;
  System::ITimerProvider* mTimer;
  Core::ICommand* mReceivedListener;
  Core::ICommand* mChangedListener;
  Core::ICommand* mTickCommand;
  int mRefreshTime;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
