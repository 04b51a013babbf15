/*
 * Gives each thread that asks a loop that fires timers and runs queued closures, filtered by mode
 * name. CFRunLoopRunInMode repeats RunPass until a stop, the deadline or, on request, the first
 * handled piece, and between passes sleeps on the loop's condition variable or inside the
 * installed wait hook; RunLoopRunOnePass makes a single pass. Any thread may add timers, queue
 * work, stop or wake a loop under one process-wide lock, which is released around callouts so that
 * they can call back in. A manual clock can replace the system clock, and a run then makes one
 * pass without sleeping.
 */
#include "Platform/CoreFoundation/CFRunLoop.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

__CFString* MakeModeName(char const* text)
{
  __CFString* name = new __CFString;
  name->mText = text;
  return name;
}

char const* const kModalPanelModeName = "NSModalPanelRunLoopMode";
char const* const kEventTrackingModeName = "NSEventTrackingRunLoopMode";

} // namespace

// Modes are compared by their text, not by pointer, so an equal string made elsewhere names the
// same mode.
CFRunLoopMode const kCFRunLoopDefaultMode = MakeModeName("kCFRunLoopDefaultMode");
CFRunLoopMode const kCFRunLoopCommonModes = MakeModeName("kCFRunLoopCommonModes");

struct __CFRunLoopTimer : __CFObject
{
  CFAbsoluteTime mFireDate = 0.0;
  // Zero marks a one-shot timer. It is set only at creation, which is why
  // CFRunLoopTimerGetInterval reads it without the lock.
  CFTimeInterval mInterval = 0.0;
  CFRunLoopTimerCallBack mCallout = nullptr;
  void* mInfo = nullptr;
  bool mValid = true;
  CFRunLoopRef mLoop = nullptr;  // the loop holding it (one reference), guarded by the run-loop lock
  // Concrete mode names, with the common modes already expanded, so a pass only has to test
  // membership.
  std::set<std::string> mModes;
};

struct __CFRunLoop
{
  struct SWork
  {
    std::set<std::string> mModes;
    std::function<void()> mWork;
  };
  std::vector<CFRunLoopTimerRef> mTimers;
  std::deque<SWork> mWork;
  std::vector<std::string> mModeStack;  // modes of the runs in progress, innermost last
  std::condition_variable mWake;
  bool mStopped = false;
  // Remembers a wake-up that arrives while no one is waiting on mWake, so the next attempt to
  // sleep makes another pass instead.
  bool mWoken = false;
};

namespace {

// One lock for every loop and timer: the loops hold little and run their work outside it.
std::mutex& Lock()
{
  // Allocated once and never destroyed, so threads still running during process exit can lock it.
  // The mutex is not recursive: code holding it must not call a function here that takes it again.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::atomic<bool> gManualClock{false};
// Whole nanoseconds rather than a double, so many small advances add up without rounding drift.
std::atomic<int64_t> gManualNanoseconds{0};
std::atomic<CFRunLoopRef> gMainLoop{nullptr};
std::atomic<Platform::CoreFoundation::WaitHook> gWaitHook{nullptr};

// Every loop made stays for the process (threads may queue work for a loop whose thread has ended).
std::vector<CFRunLoopRef>& AllLoops()
{
  static std::vector<CFRunLoopRef>* loops = new std::vector<CFRunLoopRef>;
  return *loops;
}

thread_local CFRunLoopRef tLoop = nullptr;

// Adds the concrete names that mode stands for: three for the common modes, otherwise its own
// text. A null mode adds nothing.
void ExpandModes(CFRunLoopMode mode, std::set<std::string>& into)
{
  if (mode == nullptr)
    return;
  if (mode->mText == kCFRunLoopCommonModes->mText)
  {
    into.insert(kCFRunLoopDefaultMode->mText);
    into.insert(kModalPanelModeName);
    into.insert(kEventTrackingModeName);
  }
  else
    into.insert(mode->mText);
}

std::string ModeName(CFRunLoopMode mode)
{
  // AppKit's default mode is the same mode under its own name.
  if (mode == nullptr || mode->mText == "NSDefaultRunLoopMode")
    return kCFRunLoopDefaultMode->mText;
  return mode->mText;
}

CFAbsoluteTime RealNow()
{
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Shifts Unix time from its 1970 epoch to the 2001 epoch that CFAbsoluteTime counts from.
  return static_cast<double>(now.tv_sec) - 978307200.0 + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The caller holds the lock and takes over the loop's reference: it must call CFRelease once
// afterwards. Does nothing for a timer that is in no loop.
void RemoveFromLoopLocked(CFRunLoopTimerRef timer)
{
  CFRunLoopRef loop = timer->mLoop;
  if (loop == nullptr)
    return;
  loop->mTimers.erase(std::remove(loop->mTimers.begin(), loop->mTimers.end(), timer), loop->mTimers.end());
  timer->mLoop = nullptr;
  timer->mModes.clear();
}

// Runs due timers and queued work of mode once; returns the pieces handled.
int RunPass(CFRunLoopRef loop, std::string const& mode)
{
  int handled = 0;
  std::vector<CFRunLoopTimerRef> due;
  std::unique_lock<std::mutex> lock(Lock());
  const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent() + 1e-9;  // due within a nanosecond
  for (CFRunLoopTimerRef timer : loop->mTimers)
    if (timer->mValid && timer->mModes.count(mode) != 0 && timer->mFireDate <= now)
    {
      // Keeps the timer alive while the lock is released for callouts, even if one of them
      // invalidates or removes it.
      CFRetain(timer);
      due.push_back(timer);
    }
  // Earliest fire date first; timers with equal dates run in no particular order.
  std::sort(due.begin(), due.end(),
            [](CFRunLoopTimerRef a, CFRunLoopTimerRef b) { return a->mFireDate < b->mFireDate; });
  for (CFRunLoopTimerRef timer : due)
  {
    // Checked again because an earlier callout in this pass may have invalidated, removed or
    // postponed this timer.
    if (timer->mValid && timer->mLoop == loop && timer->mFireDate <= now)
    {
      if (timer->mInterval > 0.0)
      {
        // Fires once for the fire dates it missed; the next date stays on the timer's grid.
        CFAbsoluteTime next = timer->mFireDate + timer->mInterval;
        // With a fire date of 10, an interval of 3 and now at 20, next starts at 13; (20 - 13) / 3
        // truncates to 2, plus 1 gives 3 steps, so the timer is next due at 22.
        if (next <= now)
          next += timer->mInterval * static_cast<double>(static_cast<long long>((now - next) / timer->mInterval) + 1);
        // Stored before the callout runs, so a date the callout sets through
        // CFRunLoopTimerSetNextFireDate is kept.
        timer->mFireDate = next;
      }
      else
      {
        timer->mValid = false;
        RemoveFromLoopLocked(timer);
        CFRelease(timer);  // the loop's reference; the pass still holds one
      }
      CFRunLoopTimerCallBack callout = timer->mCallout;
      void* info = timer->mInfo;
      lock.unlock();
      if (callout != nullptr)
        callout(timer, info);
      ++handled;
      lock.lock();
    }
  }
  // The pass's references are dropped without the lock, so a final release does not run while it
  // is held.
  lock.unlock();
  for (CFRunLoopTimerRef timer : due)
    CFRelease(timer);
  lock.lock();
  // Work queued before this point runs now; work it queues waits for the next pass.
  std::size_t count = loop->mWork.size();
  // Skipped items keep their place and i moves past them; a run item is erased, so i stays and
  // count shrinks. With A for another mode, then B and C, A is skipped, B runs from index 1 and C
  // moves into index 1 and runs next. The check against size() matters when work starts a nested
  // run that shortens the queue.
  for (std::size_t i = 0; i < count && i < loop->mWork.size();)
  {
    if (loop->mWork[i].mModes.count(mode) == 0)
    {
      ++i;
      continue;
    }
    // Moved out and erased before unlocking, because the closure may queue more work and change
    // the deque while it runs.
    std::function<void()> work = std::move(loop->mWork[i].mWork);
    loop->mWork.erase(loop->mWork.begin() + static_cast<std::ptrdiff_t>(i));
    --count;
    lock.unlock();
    work();
    ++handled;
    lock.lock();
  }
  return handled;
}

} // namespace

CFTypeRef CFRetain(CFRunLoopTimerRef timer)
{
  // The cast selects the general overload; without it this function would call itself.
  return CFRetain(static_cast<CFTypeRef>(timer));
}

void CFRelease(CFRunLoopTimerRef timer)
{
  CFRelease(static_cast<CFTypeRef>(timer));
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
  if (gManualClock.load())
    return static_cast<double>(gManualNanoseconds.load()) / 1e9;
  return RealNow();
}

CFRunLoopRef CFRunLoopGetCurrent()
{
  if (tLoop == nullptr)
  {
    CFRunLoopRef loop = new __CFRunLoop;
    {
      std::lock_guard<std::mutex> guard(Lock());
      AllLoops().push_back(loop);
    }
    CFRunLoopRef expected = nullptr;
    // The first loop created in the process becomes the main one, whichever thread made it, so the
    // main thread has to ask for its loop before the others do.
    gMainLoop.compare_exchange_strong(expected, loop);
    tLoop = loop;
  }
  return tLoop;
}

CFRunLoopRef CFRunLoopGetMain()
{
  CFRunLoopRef main = gMainLoop.load();
  return main != nullptr ? main : CFRunLoopGetCurrent();
}

SInt32 CFRunLoopRunInMode(CFRunLoopMode modeRef, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  const std::string mode = ModeName(modeRef);
  {
    std::lock_guard<std::mutex> guard(Lock());
    loop->mModeStack.push_back(mode);
    // A stop requested before the run begins is dropped; only one that arrives later ends it.
    loop->mStopped = false;
  }
  const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + std::max(0.0, seconds);
  SInt32 result = kCFRunLoopRunTimedOut;
  for (;;)
  {
    int handled = RunPass(loop, mode);
    // Polls the hook with no waiting time on every pass, outside the lock, and counts what it
    // handled like timers and work.
    if (Platform::CoreFoundation::WaitHook hook = gWaitHook.load())
      handled += hook(loop, 0.0);
    std::unique_lock<std::mutex> lock(Lock());
    if (loop->mStopped)
    {
      loop->mStopped = false;
      result = kCFRunLoopRunStopped;
      break;
    }
    if (handled > 0 && returnAfterSourceHandled)
    {
      result = kCFRunLoopRunHandledSource;
      break;
    }
    if (gManualClock.load())
      break;  // the manual clock never moves by itself: one pass
    const CFAbsoluteTime now = RealNow();
    if (now >= deadline)
      break;
    // Sleeps until the deadline or the earliest timer of this mode, whichever comes first. A fire
    // date already past gives a wait of zero.
    CFAbsoluteTime wakeAt = deadline;
    for (CFRunLoopTimerRef timer : loop->mTimers)
      if (timer->mValid && timer->mModes.count(mode) != 0)
        wakeAt = std::min(wakeAt, timer->mFireDate);
    bool workWaiting = false;
    for (auto const& work : loop->mWork)
      workWaiting = workWaiting || work.mModes.count(mode) != 0;
    if (workWaiting || loop->mWoken)
    {
      loop->mWoken = false;
      continue;
    }
    double wait = std::max(0.0, wakeAt - now);
    if (gWaitHook.load() != nullptr)
    {
      // The hook runs unlocked because whatever it dispatches may queue work or change timers
      // here. This thread is not waiting on mWake meanwhile, so the 0.05 second cap limits the
      // time it is asked to wait before the loop looks at its state again.
      lock.unlock();
      // The window system waits for its events itself, for at most the time until the next timer.
      if (gWaitHook.load()(loop, std::min(wait, 0.05)) > 0 && returnAfterSourceHandled)
      {
        result = kCFRunLoopRunHandledSource;
        lock.lock();
        break;
      }
      continue;
    }
    // An early or spurious return is harmless, since the next turn recomputes everything from the
    // loop's state.
    loop->mWake.wait_for(lock, std::chrono::duration<double>(wait));
    loop->mWoken = false;
  }
  std::lock_guard<std::mutex> guard(Lock());
  loop->mModeStack.pop_back();
  return result;
}

void CFRunLoopStop(CFRunLoopRef loop)
{
  if (loop == nullptr)
    return;
  std::lock_guard<std::mutex> guard(Lock());
  loop->mStopped = true;
  loop->mWake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef loop)
{
  if (loop == nullptr)
    return;
  std::lock_guard<std::mutex> guard(Lock());
  // Causes another pass but does not end the run; CFRunLoopStop does that.
  loop->mWoken = true;
  loop->mWake.notify_all();
}

CFRunLoopMode CFRunLoopCopyCurrentMode(CFRunLoopRef loop)
{
  if (loop == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> guard(Lock());
  if (loop->mModeStack.empty())
    return nullptr;
  // Names the innermost run, so during a nested run the outer mode is hidden. The caller releases
  // the string.
  return CFStringCreateWithCString(nullptr, loop->mModeStack.back().c_str(), kCFStringEncodingUTF8);
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context)
{
  __CFRunLoopTimer* timer = new __CFRunLoopTimer;
  timer->mFireDate = fireDate;
  timer->mInterval = interval > 0.0 ? interval : 0.0;
  timer->mCallout = callout;
  // Only the info pointer is taken from the context, so what it points to must stay valid for as
  // long as the timer can fire.
  timer->mInfo = context != nullptr ? context->info : nullptr;
  return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
  if (loop == nullptr || timer == nullptr || mode == nullptr)
    return;
  std::lock_guard<std::mutex> guard(Lock());
  if (!timer->mValid || (timer->mLoop != nullptr && timer->mLoop != loop))
    return;
  // The loop takes one reference however many modes the timer is added to; later calls only widen
  // mModes.
  if (timer->mLoop == nullptr)
  {
    CFRetain(timer);
    timer->mLoop = loop;
    loop->mTimers.push_back(timer);
  }
  std::set<std::string> modes;
  ExpandModes(mode, modes);
  for (std::string const& name : modes)
    timer->mModes.insert(name == "NSDefaultRunLoopMode" ? kCFRunLoopDefaultMode->mText : name);
  // Lets a sleeping run recompute its wake time. Since the lock is held, a run is either already
  // waiting and gets notified, or will see the timer before it sleeps.
  loop->mWake.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
  if (loop == nullptr || timer == nullptr || mode == nullptr)
    return;
  std::unique_lock<std::mutex> lock(Lock());
  if (timer->mLoop != loop)
    return;
  std::set<std::string> modes;
  ExpandModes(mode, modes);
  for (std::string const& name : modes)
    timer->mModes.erase(name);
  // The timer leaves the loop only with its last mode. It stays valid, so it can be added again,
  // to this loop or another.
  if (timer->mModes.empty())
  {
    RemoveFromLoopLocked(timer);
    lock.unlock();
    CFRelease(timer);
  }
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
  if (loop == nullptr || timer == nullptr || mode == nullptr)
    return false;
  std::lock_guard<std::mutex> guard(Lock());
  return timer->mLoop == loop && timer->mModes.count(ModeName(mode)) != 0;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
  if (timer == nullptr)
    return;
  std::unique_lock<std::mutex> lock(Lock());
  // Permanent: nothing sets it back, and CFRunLoopAddTimer refuses the timer from then on.
  timer->mValid = false;
  if (timer->mLoop != nullptr)
  {
    RemoveFromLoopLocked(timer);
    lock.unlock();
    CFRelease(timer);
  }
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
  if (timer == nullptr)
    return false;
  std::lock_guard<std::mutex> guard(Lock());
  return timer->mValid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
  if (timer == nullptr)
    return 0.0;
  std::lock_guard<std::mutex> guard(Lock());
  return timer->mFireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate)
{
  if (timer == nullptr)
    return;
  std::lock_guard<std::mutex> guard(Lock());
  timer->mFireDate = fireDate;
  if (timer->mLoop != nullptr)
    timer->mLoop->mWake.notify_all();
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer)
{
  return timer != nullptr ? timer->mInterval : 0.0;
}

namespace Platform {
namespace CoreFoundation {

void PerformOnRunLoop(CFRunLoopRef loop, std::initializer_list<CFRunLoopMode> modes, std::function<void()> work)
{
  if (loop == nullptr || !work)
    return;
  // One item carries all the modes, so the work runs once, in the first pass whose mode matches
  // any of them.
  __CFRunLoop::SWork item;
  for (CFRunLoopMode mode : modes)
    ExpandModes(mode, item.mModes);
  std::set<std::string> normalized;
  for (std::string const& name : item.mModes)
    normalized.insert(name == "NSDefaultRunLoopMode" ? kCFRunLoopDefaultMode->mText : name);
  item.mModes.swap(normalized);
  item.mWork = std::move(work);
  std::lock_guard<std::mutex> guard(Lock());
  loop->mWork.push_back(std::move(item));
  loop->mWake.notify_all();
}

void SetManualClock(bool on, CFAbsoluteTime start)
{
  // The time is stored before the switch, so a reader that sees the clock turned on by this call
  // also sees its start time. A start of 1.5 becomes 1500000000.
  gManualNanoseconds.store(static_cast<int64_t>(std::llround(start * 1e9)));
  gManualClock.store(on);
}

int64_t GetManualClockNanoseconds()
{
  return gManualNanoseconds.load();
}

void AdvanceManualClockNanoseconds(int64_t nanoseconds)
{
  gManualNanoseconds.fetch_add(nanoseconds);
}

bool IsManualClockOn()
{
  return gManualClock.load();
}

void AdvanceManualClock(CFTimeInterval seconds)
{
  // Only moves the time: timers that become due fire in the next pass, not here.
  gManualNanoseconds.fetch_add(static_cast<int64_t>(std::llround(seconds * 1e9)));
}

int RunLoopRunOnePass(CFRunLoopMode mode)
{
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  const std::string name = ModeName(mode);
  {
    std::lock_guard<std::mutex> guard(Lock());
    loop->mModeStack.push_back(name);
  }
  // Does not consult the deadline, the wait hook or the stop flag, so a pending stop is left for a
  // run in progress.
  const int handled = RunPass(loop, name);
  std::lock_guard<std::mutex> guard(Lock());
  loop->mModeStack.pop_back();
  return handled;
}

int GetQueuedWorkCount(CFRunLoopRef loop)
{
  if (loop == nullptr)
    return 0;
  std::lock_guard<std::mutex> guard(Lock());
  // Counts work for every mode, including items the current mode would skip.
  return static_cast<int>(loop->mWork.size());
}

bool IsRunLoopMode(CFRunLoopMode mode, char const* name)
{
  if (mode == nullptr || name == nullptr)
    return false;
  const std::string wanted = std::string(name) == "NSDefaultRunLoopMode" ? kCFRunLoopDefaultMode->mText : name;
  return ModeName(mode) == wanted;
}

void SetRunLoopWaitHook(WaitHook hook)
{
  // A null hook returns later waits to the loop's condition variable.
  gWaitHook.store(hook);
}

} // namespace CoreFoundation
} // namespace Platform
