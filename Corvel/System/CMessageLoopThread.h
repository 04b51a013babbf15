#pragma once
// CMessageLoopThread: a message loop that owns its thread: the constructor starts the loop and returns once
// the thread runs, the destructor stops and joins it. The process-wide model thread of the plug-in shell is
// one of these, held through CModelThreadHolder (one reference per user; the first creates the thread,
// the last deletes it).

#include "Corvel/Core/TSingletonInstance.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CMessageLoop.h"

namespace Corvel {
namespace System {

class CMessageLoopThread : public CMessageLoop
{
public:
  // Starts the loop's thread and waits until it runs.
  CMessageLoopThread();
  // Stops the loop and joins its thread. Requires: not called on the loop's own thread.
  ~CMessageLoopThread() override;
};

// The holder of a reference to the process-wide model thread.
typedef Core::TSingletonInstance<CMessageLoopThread, CCriticalSection> CModelThreadHolder;

} // namespace System
} // namespace Corvel
