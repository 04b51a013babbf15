#pragma once
// ITimerProvider: runs commands periodically on the provider's thread. A registered command is not owned
// by the provider; the command pointer is the key of its timer.

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace System {

class ITimerProvider
{
public:
  // From now on command runs every periodMs. A second registration of the same command is the
  // implementation's business.
  virtual void RegisterTimer(int periodMs, Core::ICommand* command) = 0;
  // command no longer runs; with destroy the provider deletes it, also when it was not registered.
  virtual void UnregisterTimer(Core::ICommand* command, bool destroy) = 0;
  virtual ~ITimerProvider() {}
};

} // namespace System
} // namespace Corvel
