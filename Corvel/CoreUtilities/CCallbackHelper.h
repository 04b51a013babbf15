#pragma once
// CCallbackHelper: keeps one listener registered on a provider for the helper's lifetime. Neither the
// provider nor the listener is owned; the provider must outlive the helper.

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace CoreUtilities {

class CCallbackHelper
{
public:
  // Adds listener to source.
  CCallbackHelper(Core::IEventProvider& source, Core::ICommand* listener);
  // Removes every entry of the listener from the source.
  virtual ~CCallbackHelper();

  CCallbackHelper(CCallbackHelper const&) = delete;
  CCallbackHelper& operator=(CCallbackHelper const&) = delete;

private:
  Core::IEventProvider* mSource;
  Core::ICommand* mListener;
};

} // namespace CoreUtilities
} // namespace Corvel
