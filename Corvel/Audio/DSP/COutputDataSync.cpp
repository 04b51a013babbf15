/*
 * Counts samples until the next output refresh is due. Each rate change recomputes the period, and
 * the check compares two atomics with relaxed ordering, which makes the numbers themselves
 * consistent but orders no other data between threads.
 */
#include "Corvel/Audio/DSP/COutputDataSync.h"

#include <cmath>
#include <limits>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// sampleRate / refreshRate truncated toward zero, kept within 0..kMaxCount; 0 for a zero refresh rate or a
// quotient that is not a number.
int32_t ComputePeriod(double sampleRate, double refreshRate)
{
  if (refreshRate == 0.0)
    return 0;
  // 44100 Hz at 30 refreshes per second gives a period of 1470 samples.
  const double period = std::trunc(sampleRate / refreshRate);
  // Written as a negated comparison so that NaN, which fails every ordering test, also ends as 0
  // and never reaches the integer cast.
  if (!(period > 0.0))
    return 0;
  if (period >= static_cast<double>(kMaxCount))
    return kMaxCount;
  return static_cast<int32_t>(period);
}

} // namespace

COutputDataSync::COutputDataSync() : mCounter(0), mPeriod(0), mRefreshRate(0.0), mSampleRate(0.0) {}

COutputDataSync::~COutputDataSync() = default;

bool COutputDataSync::IsDue() const
{
  return mCounter.load(std::memory_order_relaxed) >= mPeriod.load(std::memory_order_relaxed);
}

void COutputDataSync::Reset() { mCounter.store(0, std::memory_order_relaxed); }

void COutputDataSync::SetRefreshRate(double rate)
{
  mRefreshRate = rate;
  UpdatePeriod();
}

void COutputDataSync::SetSampleRate(double sampleRate)
{
  mSampleRate = sampleRate;
  UpdatePeriod();
  // Must follow UpdatePeriod, or the counter would take the old period.
  mCounter.store(mPeriod.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void COutputDataSync::AddSamples(int32_t count)
{
  int32_t current = mCounter.load(std::memory_order_relaxed);
  int32_t next;
  do
  {
    // The 64-bit sum cannot overflow before it is clamped. If another thread changes the counter
    // meanwhile, for example by Reset, the exchange fails, reloads current and the sum is formed
    // again.
    const int64_t sum = static_cast<int64_t>(current) + count;
    next = sum > kMaxCount ? kMaxCount : (sum < 0 ? 0 : static_cast<int32_t>(sum));
  } while (!mCounter.compare_exchange_weak(current, next, std::memory_order_relaxed));
}

void COutputDataSync::UpdatePeriod()
{
  mPeriod.store(ComputePeriod(mSampleRate, mRefreshRate), std::memory_order_relaxed);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
