#pragma once
// COutputDataSync: the plug-in core's output refresh counter. The period is sample rate / refresh rate
// samples (truncated; 0 when either rate is 0, which makes every check due). The render thread adds each
// block's length and resets after publishing; the core's idle command adds samples from its own thread
// while no blocks arrive, so the counter is atomic. Rates are set during initialisation.

#include <atomic>
#include <cstdint>

#include "Corvel/Audio/DSP/IOutputDataSync.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class COutputDataSync : public virtual IOutputDataSync
{
public:
  // Counter, period and both rates 0.
  COutputDataSync();
  ~COutputDataSync() override;

  COutputDataSync(COutputDataSync const&) = delete;
  COutputDataSync& operator=(COutputDataSync const&) = delete;

  // counter >= period.
  bool IsDue() const override;
  void Reset() override;
  // Recomputes the period; the counter is left as it is.
  void SetRefreshRate(double rate) override;
  double GetRefreshRate() const override { return mRefreshRate; }

  // Recomputes the period and sets the counter to it, so the next check is due at once.
  void SetSampleRate(double sampleRate);
  double GetSampleRate() const { return mSampleRate; }
  // Adds count samples, the counter kept within 0 and its largest value. Safe from any thread.
  void AddSamples(int32_t count);

  int32_t GetPeriod() const { return mPeriod.load(std::memory_order_relaxed); }
  int32_t GetCounter() const { return mCounter.load(std::memory_order_relaxed); }

private:
  void UpdatePeriod();

  std::atomic<int32_t> mCounter;
  std::atomic<int32_t> mPeriod;
  double mRefreshRate;
  double mSampleRate;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
