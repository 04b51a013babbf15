/*
 * Turns the received and changed events of a MIDI control-change source into at most one
 * notification of each kind per timer tick. The constructor hooks up two listeners and a periodic
 * command; the listeners only raise atomic flags, and the tick lowers them and notifies. The
 * destructor undoes all three registrations.
 */
#include "Corvel/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage const& source,
                                                             System::ITimerProvider& timer)
    : mReceivedPending(false), mChangedPending(false), mSource(&source), mTimer(&timer),
      mReceivedListener(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceReceived)),
      mChangedListener(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceChanged)),
      mTickCommand(new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer)),
      mRefreshTime(kDefaultRefreshTime)
{
  mSource->GetReceivedEvent().AddListener(mReceivedListener);
  mSource->GetChangedEvent().AddListener(mChangedListener);
  mTimer->RegisterTimer(mRefreshTime, mTickCommand);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
  mSource->GetReceivedEvent().RemoveListener(mReceivedListener, true);
  mSource->GetChangedEvent().RemoveListener(mChangedListener, true);
  mTimer->UnregisterTimer(mTickCommand, true);
  mTickCommand = nullptr;
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int ms)
{
  mRefreshTime = ms;
  mTimer->UnregisterTimer(mTickCommand, true);
  // The old command is given up together with its registration, so a fresh one is needed. Raised
  // flags are kept and go out on a later tick.
  mTickCommand = new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer);
  mTimer->RegisterTimer(mRefreshTime, mTickCommand);
}

void CConstMIDICCMessageTimerProxy::OnTimer()
{
  // Clearing the flag before notifying keeps a message that arrives during Notify for the next
  // tick.
  if (mReceivedPending.exchange(false))
    mReceivedEvent.Notify();
  if (mChangedPending.exchange(false))
    mChangedEvent.Notify();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
