/*
 * Gives nanoseconds from the steady clock, whose epoch is unspecified, or the manual clock's
 * reading while that is on; only differences carry meaning.
 */
#include "Platform/AudioUnit/HostTime.h"

#include <chrono>

#include "Platform/CoreFoundation/CFRunLoop.h"

UInt64 AudioGetCurrentHostTime()
{
  if (Platform::CoreFoundation::IsManualClockOn())
    return static_cast<UInt64>(Platform::CoreFoundation::GetManualClockNanoseconds());
  return static_cast<UInt64>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
