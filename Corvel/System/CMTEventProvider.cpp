/*
 * Each operation holds the provider's lock for its whole scope and calls the base version inside
 * it, so a listener change on one thread waits for another thread's notification pass to end.
 */
#include "Corvel/System/CMTEventProvider.h"

#include "Corvel/Core/CAutoLock.h"

namespace Corvel {
namespace System {

using Core::CAutoLock;

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
  CAutoLock lock(mLock);
  CEventProvider::AddListener(listener);
}

void CMTEventProvider::AddListenerForward(Core::ICommand* listener)
{
  CAutoLock lock(mLock);
  CEventProvider::AddListenerForward(listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& listener, bool destroy)
{
  CAutoLock lock(mLock);
  CEventProvider::RemoveListener(listener, destroy);
}

void CMTEventProvider::RemoveAllListenersOf(Core::ICommand* listener)
{
  CAutoLock lock(mLock);
  CEventProvider::RemoveAllListenersOf(listener);
}

void CMTEventProvider::Notify() const
{
  CAutoLock lock(mLock);
  CEventProvider::Notify();
}

// Needs the CMTEventProvider type: through a base pointer the call binds to the base version and
// bypasses mLock.
void CMTEventProvider::SetEnabled(bool enabled)
{
  CAutoLock lock(mLock);
  CEventProvider::SetEnabled(enabled);
}

} // namespace System
} // namespace Corvel
