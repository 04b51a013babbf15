#pragma once
// The bypass manager: switches one filter in and out without clicks and without shifting the signal in
// time. Unless the filter handles bypass itself (IFilter::HandlesBypass), the manager keeps the input
// delayed by the filter's latency (the dry path) and moves between the filter's output (wet) and the dry
// path with linear fades, in two phases of at least the latency each:
//
//   settled on  (state 2, position 1)          output = wet
//     | SetBypassed (true)
//   output fade (state 1, position 1 -> 0)      output = dry + (wet - dry) * position
//   input fade  (state 0, position 1 -> 0)      filter input = input * position, output = dry
//   settled off (state 2, position 0)           filter runs on silence (ProcessSilentInput), output = dry
//     | SetBypassed (false)
//   input fade  (state 0, position 0 -> 1), then output fade (state 1, position 0 -> 1), settled on.
//
// A switch during a fade reverses it where it is. While bypassed, MIDI input passes straight to the
// context's MIDI target and the filter receives none.
//
// Dry path: one delay line per filter input holding latency samples of history between blocks; a block
// reads it as the input delayed by latency samples. When the latency changes the history is re-laid so the
// newest samples stay newest; history the line never held reads as silence. A filter without inputs has
// silence as its dry path, so its outputs are silent while it is bypassed and fade from or to silence.
//
// Work buffers and delay lines are sized at Initialize; a block no longer than that size allocates nothing.
// SetBypassed is called between blocks on the audio thread (or under the same lock); no locking here.

#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CFilterBypassManagerBase
{
public:
  typedef CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream> CStreams;
  // The largest latency the dry path follows (a larger one, a hosted plug-in's nonsense, is limited to it).
  static constexpr int kMaxLatency = 1 << 20;

  enum EState : int
  {
    kStateInputFade = 0,
    kStateOutputFade = 1,
    kStateSettled = 2
  };

  // workBuffers: the owner's collection used for the filter's output (and faded input) during fades and
  // bypass.
  explicit CFilterBypassManagerBase(CStreams* workBuffers);
  // Copies every field (the filter pointer included) and the delay lines; works on workBuffers.
  CFilterBypassManagerBase(CFilterBypassManagerBase const& other, CStreams* workBuffers);
  CFilterBypassManagerBase& operator=(CFilterBypassManagerBase const&) = delete;
  virtual ~CFilterBypassManagerBase();

  // Attaches filter (not owned), tells it the bypass state, sizes the work buffers (maxBlockSize samples)
  // and the delay lines (latency + maxBlockSize samples, cleared) and settles on the current target.
  void Initialize(double sampleRate, IFilter* filter, int maxBlockSize);
  // The step per sample of each fade phase: 1 / (0.001 * ms * sampleRate), or 1 / latency when that is
  // smaller. 0 (switching at once) while rate or time is not positive. Call after Initialize.
  void SetRampTime(double milliseconds);
  // Settles on the current target without a fade; buffers untouched.
  void ResetRamp() noexcept;
  // Outside block processing: refreshes the latency and gives the dry path room for it and the set-up's
  // block size, so a latency that rose since set-up is not grown into while processing.
  void ReserveDryPath();
  // Zeroes the dry path's history (the filter's latency worth of input kept for bypassing).
  void ClearDryPath() noexcept;
  // Tells the filter, then starts or reverses a fade towards the new target.
  void SetBypassed(bool bypassed) noexcept;
  void Process(CProcessContext const& context) noexcept;
  // Returns what the filter's ProcessSilentInput returned (false without a filter).
  bool ProcessSilentInput(CProcessContext const& context) noexcept;
  // The filter's latency as last seen.
  int GetLatency() const { return mLatency; }

  IFilter* GetFilter() const { return mFilter; }
  int GetState() const { return mState; }
  float GetPosition() const { return mPosition; }
  float GetIncrement() const { return mIncrement; }
  // Returns whether the target is processing (not bypassed).
  bool IsActive() const { return mActive; }
  double GetSampleRate() const { return mSampleRate; }
  CStreams const& GetDelayLines() const { return mDelayLines; }

private:
  // Latency = the filter's, limited to 0 .. kMaxLatency.
  void RefreshLatency() noexcept;
  // Sets the work buffers to count streams of sampleCount samples.
  void PrepareWorkBuffers(int count, int sampleCount) noexcept;
  // The input fade is over: on to the output fade when switching in, settled when switching out.
  void EndInputFade() noexcept;
  // Pushes sampleCount samples of input through the delay lines and returns the dry path.
  Containers::IVector<IAudioStream>& PushDryPath(Containers::IVector<IAudioStream>& input, int sampleCount) noexcept;

  CStreams* mWorkBuffers;
  double mSampleRate;
  int mState;
  float mPosition;
  float mIncrement;
  bool mActive;
  IFilter* mFilter;
  CStreams mDelayLines;
  int mLatency;
  // The set-up's block size (0 when it gave none).
  int mMaxBlockSize = 0;
  int mInputCount;
  int mOutputCount;
};

namespace Private {
// Holds the work buffers of a bypass manager so they exist before its base and outlive it.
struct CBypassWorkBuffersHolder
{
  CFilterBypassManagerBase::CStreams mOwnedWorkBuffers;
};
} // namespace Private

class CFilterBypassManager : private Private::CBypassWorkBuffersHolder, public CFilterBypassManagerBase
{
public:
  CFilterBypassManager();
  // Copies the manager's fields (it drives the same filter until Initialize attaches another) and delay
  // lines; the copy has its own, empty work buffers.
  CFilterBypassManager(CFilterBypassManager const& other);
  ~CFilterBypassManager() override;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
