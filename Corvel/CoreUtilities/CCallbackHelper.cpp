/*
 * Registers a listener on construction and unregisters it on destruction, so the registration
 * follows the helper's scope.
 */
#include "Corvel/CoreUtilities/CCallbackHelper.h"

namespace Corvel {
namespace CoreUtilities {

CCallbackHelper::CCallbackHelper(Core::IEventProvider& source, Core::ICommand* listener)
    : mSource(&source), mListener(listener)
{
  mSource->AddListener(mListener);
}

CCallbackHelper::~CCallbackHelper()
{
  // This also drops entries that another helper added for the same pair.
  mSource->RemoveAllListenersOf(mListener);
}

} // namespace CoreUtilities
} // namespace Corvel
