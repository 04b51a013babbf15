#pragma once
// CStereoMixerChannel: the band channel of the stereo build. Its two inputs are one stereo signal (L, R)
// with one gain, a spread w and a pan p:
//
//   L' = L - w R,  R' = R - w L,  n = 1 / (1 + |p|) * 1 / (1 + |w|) * gain
//   left = (1 - p) n L',  right = (1 + p) n R'
//
// w = -1 gives (L + R) / 2 on both sides (mono), w = 0 the unchanged image, w = +1 the side signal only
// ((L - R) / 2 and its negative). The pan law is the dual channel's. Meters, slots, latency alignment,
// side chain, tail and curves are the dual channel's (see CDualMixerChannel.h).
//
// No lock: the plug-in core serialises every call under its processing lock.

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CDelayCompensator.h"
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

class CStereoMixerChannel : public Corvel::Audio::DSP::CBaseCoreDSPFilter
{
public:
  enum
  {
    kParamGain = 0,
    kParamSpread = 1,
    kParamPan = 2,
    kParamResetMax = 3,
    kParamsCount = 4
  };
  // Output parameters: Peak, Peak Hold, Max Peak of the left output, then of the right one.
  static constexpr int kOutputsCount = 6;
  static constexpr int kCurvesCount = 3;
  static constexpr int kSlotsCount = 4;
  static constexpr int kMaxRampOrders = 2;
  static constexpr int kMinAlignmentDelay = 512;
  static constexpr int kAlignmentRoom = 1 << 15;

  typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CDynamicAudioStream,
                                                   Corvel::Audio::DSP::IAudioStream>
      CWorkStreams;
  typedef Corvel::Containers::TVectorMapper<Corvel::Audio::DSP::IAudioStream> COutputStreamMap;

  CStereoMixerChannel();
  // Copies the infos, the meter state, n, the parameter records and the reset state; the slots start empty.
  CStereoMixerChannel(CStereoMixerChannel const& other);
  CStereoMixerChannel& operator=(CStereoMixerChannel const&) = delete;
  ~CStereoMixerChannel() override;

  // --- IFilter ---
  Corvel::Audio::DSP::IFilter* Clone() const override;
  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override;
  void Terminate() override;
  void ApplyChanges(Corvel::Audio::DSP::IConstFilterProperties const& values) override;
  Corvel::Audio::DSP::IProcessInfo const& GetProcessInfo() const override;
  int GetTailLength() const override;
  int GetLatency() const override;
  void UpdateOutputValues() override;
  void UpdateOutputCurves() override;
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues() const override;
  Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& GetOutputCurves() const override;
  Corvel::Containers::IVector<Corvel::Core::IDirty>& GetOutputCurvesDirty() override;

  // --- CBaseCoreDSPFilter hooks ---
  void OnInitialize(Corvel::Audio::DSP::CFilterSetup const& setup) override;
  void ResetState() noexcept override;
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
  bool KeepsProcessingWhenSilent() const override;

  // Outside block processing (set-up, or changes applied between blocks): the hosted processors grow the
  // room they keep for their latency, then the alignment lines grow when the plug-ins now report more
  // latency than they hold. Never called while a block is processed.
  void ReserveAlignment();

  // State readers (tests).
  double GetMaxPeak(int channel) const { return mMaxPeak[channel]; }
  CPeakFollower const& GetPeakFollower(int channel) const { return mPeak[channel]; }
  CPeakFollower const& GetHoldFollower(int channel) const { return mPeakHold[channel]; }
  float GetNormalizedGain() const { return mNormalizedGain; }
  CPluginSlot const& GetSlot(int index) const { return mSlots[index]; }
  Corvel::Audio::DSP::CDelayCompensator const& GetDelayCompensator() const { return mCompensator; }

private:
  void BindCurves();
  void TakeParams(Corvel::Containers::IConstValueVector<double> const& values);
  void UpdateNormalizedGain() noexcept;
  void MixStage(Corvel::Audio::DSP::CProcessContext const& context) noexcept;

  // Parameter records 0 (current values), 1 and 2 (per-sample increments): gain (linear), spread, pan
  // (-1 .. +1); index 3 unused.
  double mRecords[kMaxRampOrders + 1][kParamsCount];
  float mNormalizedGain;
  CPeakFollower mPeak[2];
  CPeakFollower mPeakHold[2];
  double mMaxPeak[2];
  bool mResetState;
  CPluginSlot mSlots[kSlotsCount];
  CWorkStreams mWorkStreams;
  CWorkStreams mSideChainStreams;
  COutputStreamMap mOutputMap;
  Corvel::Audio::DSP::CDelayCompensator mCompensator;
  Corvel::Math::CConstantFunction mCurveValues[kCurvesCount];
  Corvel::Containers::TPointersValueVector<Corvel::Math::IFunction const, Corvel::Math::IFunction const&> mCurves;
  Corvel::CoreUtilities::TDynamicCollection<Corvel::Core::CDirty, Corvel::Core::IDirty> mCurvesDirty;
  Corvel::Audio::DSP::CParamsValues mOutputValues;
};

} // namespace PluginsFilters
