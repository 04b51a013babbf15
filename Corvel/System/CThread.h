#pragma once
// Thread wrappers over the platform threads. A CThread runs a plain function with an argument once, on a
// thread created with the platform's default attributes; CCommandThread runs a command instead. Neither
// stops nor joins its thread when destroyed: the owner ends and joins it first.

#include <atomic>
#include <cstdint>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace System {

// A platform thread handle; zero for no thread.
typedef std::uintptr_t ThreadHandle;

class CThread
{
public:
  typedef void (*ThreadFunction)(void* argument);

  // With startNow, calls Start before returning.
  CThread(ThreadFunction function, void* argument, bool startNow);
  // Clears the function; neither stops nor joins the thread.
  virtual ~CThread();

  CThread(CThread const&) = delete;
  CThread& operator=(CThread const&) = delete;

  // Creates the thread, which calls the function (when not null) with the argument and ends. Returns the
  // platform's result code, 0 on success; on failure no thread exists and the handle stays as it was.
  virtual int Start();
  // Asks the platform to cancel the thread.
  virtual void Terminate();
  virtual bool IsCurrentThread();
  // ms == -1 blocks until the thread has ended (a thread is joined once); any other value returns at once.
  virtual void Wait(int ms);
  virtual ThreadHandle GetHandle();

  static ThreadHandle GetCurrentThreadId();
  // Waits until the thread of handle has ended. Each thread is joined once.
  static void Join(ThreadHandle handle);
  static bool IsSameThread(ThreadHandle first, ThreadHandle second);

private:
  std::atomic<ThreadHandle> mHandle;
  void* mArgument;
  ThreadFunction mFunction;
  std::atomic<bool> mJoinable;  // started and not joined yet
};

class CCommandThread : public CThread
{
public:
  // Takes command with the ownership mode (1: the thread deletes it); with startNow, starts at once.
  CCommandThread(Core::ICommand* command, int ownershipMode, bool startNow);
  // Releases the command as its holder says, then the thread part.
  ~CCommandThread() override;

private:
  static void Run(void* self);

  Core::TOwnership<Core::ICommand> mCommand;
};

} // namespace System
} // namespace Corvel
