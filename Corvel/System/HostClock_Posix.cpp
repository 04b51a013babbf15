#include "Corvel/System/Private/HostClock.h"

#include <atomic>
#include <ctime>

#include "Platform/CoreFoundation/CFRunLoop.h"

namespace Corvel {
namespace System {
namespace Private {

namespace {

std::atomic<IHostClockSource*> gSource{nullptr};

} // namespace

uint64_t GetHostTicks()
{
  if (IHostClockSource* source = gSource.load())
    return source->GetTicks();
  // The platform's manual clock (a test hook) drives the host clock while it is on.
  if (Platform::CoreFoundation::IsManualClockOn())
    return static_cast<uint64_t>(Platform::CoreFoundation::GetManualClockNanoseconds());
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

void GetHostTimebase(uint32_t& numerator, uint32_t& denominator)
{
  if (IHostClockSource* source = gSource.load())
  {
    source->GetTimebase(numerator, denominator);
    return;
  }
  numerator = 1;
  denominator = 1;
}

IHostClockSource* SetHostClockSource(IHostClockSource* source)
{
  return gSource.exchange(source);
}

} // namespace Private
} // namespace System
} // namespace Corvel
