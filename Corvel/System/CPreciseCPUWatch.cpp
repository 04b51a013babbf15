/*
 * Measures time as raw host ticks between Start and Stop, and converts to milliseconds only on
 * request, with a ratio read once per watch.
 */
#include "Corvel/System/CPreciseCPUWatch.h"

#include "Corvel/System/Private/HostClock.h"

namespace Corvel {
namespace System {

CPreciseCPUWatch::CPreciseCPUWatch() : mStartTime(0), mStopTime(0), mRunning(false), mNumerator(1), mDenominator(1)
{
  Private::GetHostTimebase(mNumerator, mDenominator);
  // Both serve as divisors in the conversions, so neither may stay zero; 1/1 counts a tick as one
  // nanosecond.
  if (mNumerator == 0 || mDenominator == 0)
  {
    mNumerator = 1;
    mDenominator = 1;
  }
}

void CPreciseCPUWatch::Start()
{
  mStartTime = Private::GetHostTicks();
  mRunning = true;
}

void CPreciseCPUWatch::Stop()
{
  mStopTime = Private::GetHostTicks();
  mRunning = false;
}

uint64_t CPreciseCPUWatch::GetElapsedTicks() const
{
  uint64_t end = mRunning ? Private::GetHostTicks() : mStopTime;
  return end - mStartTime;
}

double CPreciseCPUWatch::GetElapsedMilliseconds() const
{
  return TicksToMilliseconds(static_cast<double>(GetElapsedTicks()));
}

double CPreciseCPUWatch::MillisecondsToTicks(double ms) const
{
  // With a ratio of 125/3, 10 ms gives 10 * 1000000 * 3 / 125 = 240000 ticks.
  return ms * 1000000.0 * mDenominator / mNumerator;
}

double CPreciseCPUWatch::TicksToMilliseconds(double ticks) const
{
  return ticks * mNumerator / (mDenominator * 1000000.0);
}

} // namespace System
} // namespace Corvel
