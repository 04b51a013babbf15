/*
 * Ties the enabled state to the life of the loop thread and forwards registrations to the
 * synchroniser, which times them on mLoop and runs them on the target. Registrations do not depend
 * on the loop running, so they can be made while disabled.
 */
#include "Corvel/System/CThreadedTimer.h"

namespace Corvel {
namespace System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* target, bool enabled)
    : mTarget(target), mSynchronizer(&mLoop, target), mEnabled(false)
{
  if (enabled)
    mEnabled.store(mLoop.Start());
}

CThreadedTimer::~CThreadedTimer()
{
  // The loop thread must not tick an adapter that the synchroniser frees.
  mLoop.Stop();
}

void CThreadedTimer::RegisterTimer(int periodMs, Core::ICommand* command)
{
  mSynchronizer.RegisterTimer(periodMs, command);
}

void CThreadedTimer::UnregisterTimer(Core::ICommand* command, bool destroy)
{
  mSynchronizer.UnregisterTimer(command, destroy);
}

void CThreadedTimer::Enable(bool enabled)
{
  if (enabled == mEnabled.load())
    return;
  if (enabled)
  {
    // A failed start returns before the store and the event, so IsEnabled stays false and
    // listeners hear nothing.
    if (!mLoop.Start())
      return;
  }
  else
  {
    mLoop.Stop();
  }
  mEnabled.store(enabled);
  mEnableChangedEvent.Notify();
}

bool CThreadedTimer::IsEnabled()
{
  return mEnabled.load();
}

Core::IEventProvider& CThreadedTimer::GetEnableChangedEvent()
{
  return mEnableChangedEvent;
}

} // namespace System
} // namespace Corvel
