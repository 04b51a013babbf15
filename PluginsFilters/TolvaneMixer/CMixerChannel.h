#pragma once
// CMixerChannel: the mixer channel of one frequency band in the mono build. The band signal (and, in the
// "Mono SC" configuration, the side-chain signal) runs through
//
//   slot 1 -> slot 2 -> gain, Peak / Peak Hold / Max Peak meters -> slot 3 -> slot 4 -> output
//
// in place on the block's output stream, extended by a side-chain work stream so that the slots see the
// side chain as their second channel. The side chain is never gained, metered or output.
//
// Inputs: "Gain" (-60 .. +60 dB) and "Reset Max" (two-state; every change of side clears Max Peak).
// Outputs: "Peak", "Peak Hold" (-60 .. 0 dB), "Max Peak" (-60 .. +10 dB); curve "Frequency Response (Gain)",
// a constant at the linear gain. Custom properties: "Audio Plug-in Slot 1" .. "Audio Plug-in Slot 4".
//
// Gain ramps: block changes with per-sample variations of "Gain" (in dB per sample, and its change per
// sample) move the gain multiplicatively sample by sample; the block's end values are applied afterwards.
//
// No lock: the plug-in core serialises set-up, changes, processing and output reads under its processing
// lock. Processing allocates nothing once the work streams have reached the longest block.

#include <cstddef>

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CParamsValues.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Containers/TVectorMapper.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Math/CConstantFunction.h"
#include "PluginsFilters/TolvaneMixer/CPeakFollower.h"
#include "PluginsFilters/TolvaneMixer/CPluginSlot.h"

namespace PluginsFilters {

class CMixerChannel : public Corvel::Audio::DSP::CBaseCoreDSPFilter
{
public:
  enum
  {
    kParamGain = 0,
    kParamResetMax = 1,
    kParamsCount = 2
  };
  enum
  {
    kOutputPeak = 0,
    kOutputPeakHold = 1,
    kOutputMaxPeak = 2,
    kOutputsCount = 3
  };
  static constexpr int kSlotsCount = 4;
  // Per-sample variation orders the gain ramp follows.
  static constexpr int kMaxRampOrders = 2;
  // Gain range in dB; values from the host, stored state or MIDI are limited to it.
  static constexpr double kMinGaindB = -60.0;
  static constexpr double kMaxGaindB = 60.0;

  typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CDynamicAudioStream,
                                                   Corvel::Audio::DSP::IAudioStream>
      CWorkStreams;
  typedef Corvel::Containers::TVectorMapper<Corvel::Audio::DSP::IAudioStream> COutputStreamMap;

  CMixerChannel();
  // Copies the infos, the gain stage's configuration, the reset state and the output values; the meters
  // start at zero, the gain at 1.0 and the four slots empty.
  CMixerChannel(CMixerChannel const& other);
  CMixerChannel& operator=(CMixerChannel const&) = delete;
  // Releases the slots' values.
  ~CMixerChannel() override;

  // --- IFilter ---
  Corvel::Audio::DSP::IFilter* Clone() const override;
  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override;
  // Stops the hosted plug-ins (they stay loaded) and empties the work streams.
  void Terminate() override;
  // Ignored before set-up. Attaches changed slot values, then takes "Gain" and "Reset Max".
  void ApplyChanges(Corvel::Audio::DSP::IConstFilterProperties const& values) override;
  Corvel::Audio::DSP::IProcessInfo const& GetProcessInfo() const override;
  // The hosted plug-ins' tails (-1 when one is unending) plus the meters' decay.
  int GetTailLength() const override;
  // Sum of the hosted plug-ins' latencies (refreshed).
  int GetLatency() const override;
  void UpdateOutputValues() override;
  void UpdateOutputCurves() override;
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues() const override;
  Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& GetOutputCurves() const override;
  Corvel::Containers::IVector<Corvel::Core::IDirty>& GetOutputCurvesDirty() override;

  // --- CBaseCoreDSPFilter hooks ---
  void OnInitialize(Corvel::Audio::DSP::CFilterSetup const& setup) override;
  // Clears the followers' values and hold counters; Max Peak and the reset state stay.
  void ResetState() noexcept override;
  // Outside block processing (changes applied between blocks): the hosted processors grow the room they
  // keep for their latency. Never called while a block is processed.
  void ReserveAlignment();
  // The base reset, then every running hosted processor is reset (stopped and started).
  void Reset() noexcept override;
  // On the audio thread (the core's clearing after a damaged block): the base reset, and every running
  // hosted processor is marked for a reset, which Upkeep does; the slots pass silence until then.
  void ClearState() noexcept;
  // Returns whether a slot waits for its reset or reports more latency than its room.
  bool IsUpkeepDue() const noexcept;
  // Between blocks, never on the audio thread: the slots' pending resets, then ReserveAlignment.
  void Upkeep();
  void ProcessBlock(Corvel::Audio::DSP::CProcessContext const& context) noexcept override;
  // True when a slot hosts an instrument, a generator or a MIDI effect.
  bool KeepsProcessingWhenSilent() const override;

  // The per-sample step: gain, flush, Peak, Max Peak, Peak Hold. The channel index is not used.
  void ProcessSample(double& sample, int channel) noexcept
  {
    (void)channel;
    Step(sample, mGain, mPeak, mMaxPeak, mPeakHold);
  }

  // The step on explicit state, so a block loop can run it on local copies of the members.
  static void Step(double& sample, float gain, CPeakFollower& peak, double& maxPeak, CPeakFollower& hold) noexcept
  {
    double x = sample * static_cast<double>(gain);
    x = FlushTiny(x);
    sample = x;
    peak.Process(x);
    if (peak.mValue > maxPeak)
      maxPeak = peak.mValue;
    hold.Process(peak.mValue);
  }

  // Step over count samples of in (stride inStride) into out (stride outStride), the output sample flushed as
  // a float; advance(gain) moves the gain after each sample. The output and the gain are those of Step per
  // sample; the meters run over blocks of levels (FollowerBlocks) and equal Step's up to rounding.
  template <class Advance>
  static void StepBlock(float const* in, int inStride, float* out, int outStride, int count, float& gain,
                        CPeakFollower& peak, double& maxPeak, CPeakFollower& hold, Advance advance) noexcept
  {
    // The input is read before the output is written (they are often the same stream), so the gain loop
    // works on local buffers only.
    double levels[FollowerBlocks::kChunk];
    double values[FollowerBlocks::kChunk];
    float gains[FollowerBlocks::kChunk];
    float g = gain;
    for (int start = 0; start < count; start += FollowerBlocks::kChunk)
    {
      const int length = count - start < FollowerBlocks::kChunk ? count - start : FollowerBlocks::kChunk;
      float const* from = in + static_cast<std::ptrdiff_t>(start) * inStride;
      float* to = out + static_cast<std::ptrdiff_t>(start) * outStride;
      for (int n = 0; n < length; ++n)
      {
        values[n] = from[n * inStride];
        gains[n] = g;
        advance(g);
      }
      const double largest = FollowerBlocks::GainToLevels(values, gains, to, outStride, levels, length);
      FollowerBlocks::Meter(levels, length, largest, peak, maxPeak, hold, values);
    }
    gain = g;
  }

  // State readers (tests, benchmarks).
  float GetGainFactor() const { return mGain; }
  CPeakFollower const& GetPeakFollower() const { return mPeak; }
  CPeakFollower const& GetHoldFollower() const { return mPeakHold; }
  double GetMaxPeak() const { return mMaxPeak; }
  bool GetResetState() const { return mResetState; }
  CPluginSlot const& GetSlot(int index) const { return mSlots[index]; }

private:
  void BindCurves();
  // Takes the two parameter values; non-finite values are ignored, others limited to their range.
  void TakeParams(Corvel::Containers::IConstValueVector<double> const& values);
  void GainStage(Corvel::Audio::DSP::CProcessContext const& context) noexcept;

  // The per-sample stage's state, in this order.
  float mGain;
  CPeakFollower mPeak;
  double mMaxPeak;
  CPeakFollower mPeakHold;
  // Gain records 1 and 2: per-sample multiplicative increments of order 1 and 2.
  float mGainIncrements[kMaxRampOrders];
  bool mResetState;
  // The "Gain" value (dB) that gave the gain factor; NaN once a ramp has moved the factor away from it.
  double mGaindB;
  CPluginSlot mSlots[kSlotsCount];
  CWorkStreams mWorkStreams;
  CWorkStreams mSideChainStreams;
  COutputStreamMap mOutputMap;
  Corvel::Math::CConstantFunction mCurve;
  Corvel::Containers::TPointersValueVector<Corvel::Math::IFunction const, Corvel::Math::IFunction const&> mCurves;
  Corvel::CoreUtilities::TDynamicCollection<Corvel::Core::CDirty, Corvel::Core::IDirty> mCurvesDirty;
  Corvel::Audio::DSP::CParamsValues mOutputValues;
};

} // namespace PluginsFilters
