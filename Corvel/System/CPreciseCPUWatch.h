#pragma once
// CPreciseCPUWatch: a stopwatch on the platform's monotonic host clock. Times are host ticks; the timebase
// ratio read at construction gives their length (nanoseconds per tick = numerator / denominator). The
// message loop times its timers with it. Not synchronised.

#include <cstdint>

namespace Corvel {
namespace System {

class CPreciseCPUWatch
{
public:
  // Stopped at zero, with the timebase read.
  CPreciseCPUWatch();
  virtual ~CPreciseCPUWatch() {}

  // Start time = now; running.
  void Start();
  // Stop time = now; not running.
  void Stop();
  bool IsRunning() const { return mRunning; }

  // (now while running, else the stop time) - start time.
  uint64_t GetElapsedTicks() const;
  double GetElapsedMilliseconds() const;

  // Ticks of a duration of ms milliseconds, and milliseconds of a tick count, in this watch's timebase.
  double MillisecondsToTicks(double ms) const;
  double TicksToMilliseconds(double ticks) const;

private:
  uint64_t mStartTime;
  uint64_t mStopTime;
  bool mRunning;
  uint32_t mNumerator;
  uint32_t mDenominator;
};

} // namespace System
} // namespace Corvel
