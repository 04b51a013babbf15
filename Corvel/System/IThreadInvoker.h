#pragma once
// IThreadInvoker: runs commands on another thread, either at once while the caller waits (Invoke) or
// queued (Post). Ownership mode 1 hands the command over: the invoker deletes it after it has run or when
// it is dropped; mode 0 leaves it with the caller, who keeps it alive until it has run.

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace System {

class IThreadInvoker
{
public:
  // Runs command on the invoker's thread and returns when it has run.
  virtual bool Invoke(Core::ICommand* command, int ownershipMode) = 0;
  // Queues command for the invoker's thread and returns at once.
  virtual bool Post(Core::ICommand* command, int ownershipMode) = 0;
  // True when the caller runs on the invoker's thread.
  virtual bool IsInvokerThread() = 0;
  virtual ~IThreadInvoker() {}
};

} // namespace System
} // namespace Corvel
