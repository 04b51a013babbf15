#pragma once
// CEventProviderMux: an event provider that merges two others; its listeners are notified whenever either
// source notifies. Both sources must outlive the mux.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/INotify.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CCallbackHelper.h"

namespace Corvel {
namespace CoreUtilities {

class CEventProviderMux : public Core::CEventProvider
{
public:
  CEventProviderMux(Core::IEventProvider& firstSource, Core::IEventProvider& secondSource);
  // Unregisters from the second source, then from the first.
  ~CEventProviderMux() override;

private:
  Core::TConstCommand<Core::INotify> mNotifyCommand;
  CCallbackHelper mFirstSource;
  CCallbackHelper mSecondSource;
};

} // namespace CoreUtilities
} // namespace Corvel
