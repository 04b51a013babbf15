#pragma once
// CDualMixerChannel: the band channel of the dual build. Its two inputs are two independent signals, Ch1
// and Ch2, each with its own gain, pan and mute, mixed into two outputs that are metered separately:
//
//   a = x1 * on1, b = x2 * on2,  G1 = gain1 / (1 + |pan1|),  G2 = gain2 / (1 + |pan2|)
//   out1 = (1 - pan1) G1 a + (1 - pan2) G2 b
//   out2 = (1 + pan1) G1 a + (1 + pan2) G2 b
//
// The nearer output keeps the full gain, the farther one gets gain (1 - |pan|) / (1 + |pan|); the defaults
// (pan1 -100 %, pan2 +100 %) pass the inputs straight through. The slots are as in the mono channel, with
// two channels and a single plug-in output copied to both outputs. After the slots the two outputs are
// aligned: an output that a hosted plug-in did not feed is delayed by that plug-in's latency, so both leave
// the channel with the latency GetLatency reports.
//
// Alignment room: the delay lines are sized at set-up for the larger of kMinAlignmentDelay, the latency
// then reported and kAlignmentRoom samples, and grow in ReserveAlignment (which the core calls from its
// ApplyChanges, between blocks); they never grow while a block is processed.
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

class CDualMixerChannel : public Corvel::Audio::DSP::CBaseCoreDSPFilter
{
public:
  enum
  {
    kParamGain1 = 0,
    kParamGain2 = 1,
    kParamPan1 = 2,
    kParamPan2 = 3,
    kParamMute1 = 4,
    kParamMute2 = 5,
    kParamResetMax = 6,
    kParamsCount = 7
  };
  // Output parameters: per output channel Peak, Peak Hold, Max Peak.
  static constexpr int kOutputsCount = 6;
  static constexpr int kCurvesCount = 3;
  static constexpr int kSlotsCount = 4;
  static constexpr int kMaxRampOrders = 2;
  // Delay-line room made at every set-up (samples), and the extra room kept for plug-ins loaded later.
  static constexpr int kMinAlignmentDelay = 512;
  static constexpr int kAlignmentRoom = 1 << 15;

  typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CDynamicAudioStream,
                                                   Corvel::Audio::DSP::IAudioStream>
      CWorkStreams;
  typedef Corvel::Containers::TVectorMapper<Corvel::Audio::DSP::IAudioStream> COutputStreamMap;

  CDualMixerChannel();
  // Copies the infos, the meter state, G1, G2, the parameter records and the reset state; the slots start
  // empty.
  CDualMixerChannel(CDualMixerChannel const& other);
  CDualMixerChannel& operator=(CDualMixerChannel const&) = delete;
  ~CDualMixerChannel() override;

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
  double GetNormalizedGain(int channel) const { return channel == 0 ? mG1 : mG2; }
  CPluginSlot const& GetSlot(int index) const { return mSlots[index]; }
  Corvel::Audio::DSP::CDelayCompensator const& GetDelayCompensator() const { return mCompensator; }

private:
  void BindCurves();
  void TakeParams(Corvel::Containers::IConstValueVector<double> const& values);
  void UpdateNormalizedGains() noexcept;
  void MixStage(Corvel::Audio::DSP::CProcessContext const& context) noexcept;

  // Parameter records 0 (current values), 1 and 2 (per-sample increments): gain1, gain2 (linear), pan1, pan2
  // (-1 .. +1), on1, on2 (1 - mute); index 6 unused.
  double mRecords[kMaxRampOrders + 1][kParamsCount];
  double mG1;
  double mG2;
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
