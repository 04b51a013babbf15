#pragma once
// Waitable events. CEvent resets manually: once Set, every Wait returns true until Reset, and Set wakes
// every waiter. CWaitableEvent resets itself: Signal wakes one waiter and a successful Wait clears the
// flag; a Signal with no waiter is remembered once. Timed waits run on the monotonic clock, so a change of
// the system time does not move their deadline.

namespace Corvel {
namespace System {

namespace Private {

// Condition, mutex and flag shared by both events.
class CEventState
{
public:
  explicit CEventState(bool signalled);
  ~CEventState();

  CEventState(CEventState const&) = delete;
  CEventState& operator=(CEventState const&) = delete;

  // Waits until the flag is set (ms < 0: without limit; otherwise until ms have passed) and clears it
  // afterwards when clear is true. True when the flag was set.
  bool Wait(int ms, bool clear);
  // Sets the flag and wakes one or every waiter; true when the wake-up succeeded.
  bool Set(bool wakeAll);
  void Reset();

private:
  alignas(16) unsigned char mCondition[64];  // the platform condition variable
  alignas(16) unsigned char mMutex[64];      // the platform mutex
  bool mSignalled;                           // guarded by mMutex
};

} // namespace Private

class CEvent
{
public:
  explicit CEvent(bool signalled = false) : mState(signalled) {}
  virtual ~CEvent() {}

  CEvent(CEvent const&) = delete;
  CEvent& operator=(CEvent const&) = delete;

  // ms < 0 waits without limit, 0 returns at once. True when the event is set; the flag stays set.
  bool Wait(int ms) { return mState.Wait(ms, false); }
  // Sets the flag and wakes every waiting thread; true when the wake-up succeeded.
  bool Set() { return mState.Set(true); }
  // Clears the flag; always true.
  bool Reset()
  {
    mState.Reset();
    return true;
  }

private:
  Private::CEventState mState;
};

class CWaitableEvent
{
public:
  explicit CWaitableEvent(bool signalled = false) : mState(signalled) {}
  virtual ~CWaitableEvent() {}

  CWaitableEvent(CWaitableEvent const&) = delete;
  CWaitableEvent& operator=(CWaitableEvent const&) = delete;

  // ms < 0 waits without limit, 0 returns at once. True when signalled; the signal is consumed.
  bool Wait(int ms) { return mState.Wait(ms, true); }
  // Sets the flag and wakes one waiting thread; true when the wake-up succeeded.
  bool Signal() { return mState.Set(false); }

private:
  Private::CEventState mState;
};

} // namespace System
} // namespace Corvel
