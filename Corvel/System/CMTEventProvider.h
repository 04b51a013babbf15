#pragma once
// CMTEventProvider: the event provider for several threads. Every operation, the whole notification pass
// included, runs under the provider's own critical section, so listeners run with the lock held; the lock
// is recursive, so a listener may call back into the same provider on its thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace System {

class CMTEventProvider : public Core::CEventProvider
{
public:
  CMTEventProvider() = default;
  ~CMTEventProvider() override = default;

  void AddListener(Core::ICommand* listener) override;
  void AddListenerForward(Core::ICommand* listener) override;
  void RemoveListener(Core::ICommand*& listener, bool destroy) override;
  void RemoveAllListenersOf(Core::ICommand* listener) override;
  void Notify() const override;
  // The base operation under the lock (the base one is not virtual).
  void SetEnabled(bool enabled);

private:
  mutable CCriticalSection mLock;
};

} // namespace System
} // namespace Corvel
