#pragma once
// Test doubles and helpers of the threading tests: a host clock driven by hand, a timer provider ticked by
// hand, an invoker that only queues, counting commands, and waits with generous limits.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "Corvel/Core/ICommand.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"
#include "Corvel/System/Private/HostClock.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace ThreadTestSupport {

// Limit of every wait for something that must happen; far beyond what a loaded machine needs.
const std::chrono::milliseconds kPatience(10000);

// Polls predicate until it holds or the patience runs out; true when it held.
inline bool WaitUntil(std::function<bool()> const& predicate, std::chrono::milliseconds limit = kPatience)
{
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!predicate())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline pid_t CurrentThreadId()
{
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// True while the thread sleeps in the kernel (blocked on a lock, condition or join).
inline bool IsThreadBlocked(pid_t thread)
{
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::string::size_type end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// Waits until thread has been blocked for several polls in a row.
inline bool WaitUntilBlocked(pid_t thread)
{
  int streak = 0;
  return WaitUntil([&] {
    streak = IsThreadBlocked(thread) ? streak + 1 : 0;
    if (streak < 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return streak >= 5;
  });
}

// A host clock that moves only when the test advances it; ticks are nanoseconds. It is the platform's
// manual clock, so an advance also moves run-loop timers and absolute time. Installed for its lifetime.
class ManualClock : public Corvel::System::Private::IHostClockSource
{
public:
  ManualClock()
  {
    Platform::CoreFoundation::SetManualClock(true, 1.0);
    mPrevious = Corvel::System::Private::SetHostClockSource(this);
  }
  ~ManualClock() override
  {
    Corvel::System::Private::SetHostClockSource(mPrevious);
    Platform::CoreFoundation::SetManualClock(false);
  }

  uint64_t GetTicks() override { return static_cast<uint64_t>(Platform::CoreFoundation::GetManualClockNanoseconds()); }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) override
  {
    numerator = 1;
    denominator = 1;
  }
  void AdvanceMs(int ms) { Platform::CoreFoundation::AdvanceManualClockNanoseconds(static_cast<int64_t>(ms) * 1000000); }

private:
  Corvel::System::Private::IHostClockSource* mPrevious;
};

// A command that counts its runs and destruction and runs an optional action.
class CountingCommand : public Corvel::Core::ICommand
{
public:
  CountingCommand() = default;
  explicit CountingCommand(std::function<void()> action) : mAction(std::move(action)) {}
  CountingCommand(std::atomic<int>* destroyed, std::function<void()> action = nullptr)
      : mAction(std::move(action)), mDestroyed(destroyed)
  {
  }
  ~CountingCommand() override
  {
    if (mDestroyed != nullptr)
      ++*mDestroyed;
  }
  void Execute() override
  {
    ++mRuns;
    if (mAction)
      mAction();
  }
  int Runs() const { return mRuns.load(); }

  std::function<void()> mAction;
  std::atomic<int> mRuns{0};
  std::atomic<int>* mDestroyed = nullptr;
};

// A timer provider ticked by the test. Registering a command again changes its period.
class FakeTimerProvider : public Corvel::System::ITimerProvider
{
public:
  struct Registration
  {
    Corvel::Core::ICommand* mCommand;
    int mPeriod;
  };

  void RegisterTimer(int periodMs, Corvel::Core::ICommand* command) override
  {
    ++mRegisterCalls;
    for (Registration& registration : mRegistrations)
      if (registration.mCommand == command)
      {
        registration.mPeriod = periodMs;
        return;
      }
    mRegistrations.push_back(Registration{command, periodMs});
  }
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    ++mUnregisterCalls;
    for (auto it = mRegistrations.begin(); it != mRegistrations.end(); ++it)
      if (it->mCommand == command)
      {
        mRegistrations.erase(it);
        break;
      }
    if (destroy)
      delete command;
  }
  // Runs every registered command once; commands removed meanwhile are skipped.
  void Tick()
  {
    std::vector<Registration> registrations = mRegistrations;
    for (Registration const& registration : registrations)
      if (IsRegistered(registration.mCommand))
        registration.mCommand->Execute();
  }
  bool IsRegistered(Corvel::Core::ICommand* command) const
  {
    for (Registration const& registration : mRegistrations)
      if (registration.mCommand == command)
        return true;
    return false;
  }
  // The period of command; -1 when it is not registered.
  int PeriodOf(Corvel::Core::ICommand* command) const
  {
    for (Registration const& registration : mRegistrations)
      if (registration.mCommand == command)
        return registration.mPeriod;
    return -1;
  }

  std::vector<Registration> mRegistrations;
  int mRegisterCalls = 0;
  int mUnregisterCalls = 0;
};

// An invoker whose thread is busy: posted commands wait until the test runs them. Invoke runs at once.
class QueueInvoker : public Corvel::System::IThreadInvoker
{
public:
  ~QueueInvoker() override { Drop(); }

  bool Invoke(Corvel::Core::ICommand* command, int ownershipMode) override
  {
    ++mInvokes;
    command->Execute();
    if (ownershipMode == 1)
      delete command;
    return true;
  }
  bool Post(Corvel::Core::ICommand* command, int ownershipMode) override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mPosted.push_back(Item{command, ownershipMode});
    return true;
  }
  bool IsInvokerThread() override { return mIsInvokerThread; }

  int PendingCount()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mPosted.size());
  }
  // Runs the posted commands in order.
  void RunAll()
  {
    std::vector<Item> posted;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      posted.swap(mPosted);
    }
    for (Item const& item : posted)
    {
      item.mCommand->Execute();
      if (item.mMode == 1)
        delete item.mCommand;
    }
  }
  void Drop()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    for (Item const& item : mPosted)
      if (item.mMode == 1)
        delete item.mCommand;
    mPosted.clear();
  }

  bool mIsInvokerThread = false;
  int mInvokes = 0;

private:
  struct Item
  {
    Corvel::Core::ICommand* mCommand;
    int mMode;
  };
  std::mutex mMutex;
  std::vector<Item> mPosted;
};

} // namespace ThreadTestSupport
