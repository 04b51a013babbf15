#pragma once
// The host clock behind every CPreciseCPUWatch: a monotonic tick count and the tick length as a timebase
// ratio (nanoseconds per tick = numerator / denominator). The platform source reads CLOCK_MONOTONIC in
// nanoseconds; tests install a source of their own to drive time by hand.

#include <cstdint>

namespace Corvel {
namespace System {
namespace Private {

class IHostClockSource
{
public:
  virtual uint64_t GetTicks() = 0;
  virtual void GetTimebase(uint32_t& numerator, uint32_t& denominator) = 0;
  virtual ~IHostClockSource() {}
};

uint64_t GetHostTicks();
void GetHostTimebase(uint32_t& numerator, uint32_t& denominator);

// Installs source (null: the platform clock) and returns the previous one (null for the platform clock).
// The source must outlive its use; install it before the watches that read it are created.
IHostClockSource* SetHostClockSource(IHostClockSource* source);

} // namespace Private
} // namespace System
} // namespace Corvel
