/*
 * Forwards the notifications of two sources to its own listeners through one command registered on
 * both.
 */
#include "Corvel/CoreUtilities/CEventProviderMux.h"

namespace Corvel {
namespace CoreUtilities {

// The command is declared before both helpers, so it exists before they register it and outlives
// their unregistering.
CEventProviderMux::CEventProviderMux(Core::IEventProvider& firstSource, Core::IEventProvider& secondSource)
    : mNotifyCommand(this, &Core::INotify::Notify),
      mFirstSource(firstSource, &mNotifyCommand),
      mSecondSource(secondSource, &mNotifyCommand)
{
}

CEventProviderMux::~CEventProviderMux() = default;

} // namespace CoreUtilities
} // namespace Corvel
