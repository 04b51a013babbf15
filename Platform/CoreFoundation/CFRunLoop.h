#pragma once
// CoreFoundation stand-in: absolute time, per-thread run loops with modes, run-loop timers and queued
// work. Each thread has its own run loop, made on first use; the first thread to ask is the main one.
// Timers and queued work run only while their loop runs in one of their modes. The common modes are the
// default mode, "NSModalPanelRunLoopMode" and "NSEventTrackingRunLoopMode".
//
// Test hooks (namespace Platform::CoreFoundation): a manual clock that replaces the real one for
// absolute time and run-loop waits (while it is on, a run of a loop is one pass and never blocks), and
// one run-loop pass in a mode.

#include <cstdint>
#include <functional>

#include "Platform/CoreFoundation/CoreFoundation.h"

typedef double CFTimeInterval;
typedef double CFAbsoluteTime;
typedef uint32_t CFOptionFlags;
typedef int32_t SInt32;
typedef CFStringRef CFRunLoopMode;

struct __CFRunLoop;
typedef __CFRunLoop* CFRunLoopRef;
struct __CFRunLoopTimer;
typedef __CFRunLoopTimer* CFRunLoopTimerRef;

extern CFRunLoopMode const kCFRunLoopDefaultMode;
extern CFRunLoopMode const kCFRunLoopCommonModes;

enum : SInt32 {
  kCFRunLoopRunFinished = 1,
  kCFRunLoopRunStopped = 2,
  kCFRunLoopRunTimedOut = 3,
  kCFRunLoopRunHandledSource = 4,
};

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext
{
  CFIndex version;
  void* info;
  void const* (*retain)(void const* info);
  void (*release)(void const* info);
  CFStringRef (*copyDescription)(void const* info);
};

// Timers are CoreFoundation objects: these forward to the CFTypeRef forms.
CFTypeRef CFRetain(CFRunLoopTimerRef timer);
void CFRelease(CFRunLoopTimerRef timer);

// Seconds since 1 January 2001 (the manual clock's reading while it is on).
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();
// Runs the current thread's loop in mode until seconds passed, it was stopped, or (when asked) one piece
// of work was handled.
SInt32 CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);
// The mode the loop runs in now, or null (a new reference, the caller releases it).
CFRunLoopMode CFRunLoopCopyCurrentMode(CFRunLoopRef loop);

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
// A timer is in at most one loop; adding it to another loop is refused.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);

namespace Platform {
namespace CoreFoundation {

// Queues work for the loop, to run in any of the modes (the common modes expand); callable from any thread.
void PerformOnRunLoop(CFRunLoopRef loop, std::initializer_list<CFRunLoopMode> modes, std::function<void()> work);

// Test hooks.
// Switches the manual clock on at start (seconds since 2001) or off.
void SetManualClock(bool on, CFAbsoluteTime start = 0.0);
bool IsManualClockOn();
// Moves the manual clock forward. It counts whole nanoseconds; the framework's host clock reads it too
// while it is on (one advance moves run-loop timers, absolute time and the framework's timers).
void AdvanceManualClock(CFTimeInterval seconds);
void AdvanceManualClockNanoseconds(int64_t nanoseconds);
int64_t GetManualClockNanoseconds();
// One pass of the current thread's loop in mode: due timers, then queued work. Returns the pieces handled.
int RunLoopRunOnePass(CFRunLoopMode mode);
// Pieces of work queued for the loop and not yet run.
int GetQueuedWorkCount(CFRunLoopRef loop);

// Whether mode is the named one (modes compare by their text).
bool IsRunLoopMode(CFRunLoopMode mode, char const* name);

// Called (with the lock of nothing held) while a loop waits, so the window system can hand in its events;
// the hook returns the pieces it handled. One hook per process.
typedef int (*WaitHook)(CFRunLoopRef loop, CFTimeInterval maxWait);
void SetRunLoopWaitHook(WaitHook hook);

} // namespace CoreFoundation
} // namespace Platform
