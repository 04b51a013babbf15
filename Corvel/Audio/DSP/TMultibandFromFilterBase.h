#pragma once
// TMultibandFromFilterBase<T>: a filter that splits its input into up to N frequency bands with the
// crossover (CCrossover), runs each band through its own band filter T, gates each band with bypass, mute
// and solo, aligns the bands to the slowest one and adds them back so that unprocessed bands sum to an
// all-pass (flat magnitude). T is a complete filter (an IFilter, default-constructible and copyable).
//
// One block (Process), for every active band b in order:
//
//   work --SplitBands(b)--> band input --bypass manager (T)--> band output --fader (band | silence)-->
//        --alignment delay (L - latency of T)--> b = 0: copy to the output, else SumBand (b - 1)
//
// L is the largest latency of the active band filters, so every band leaves its delay line L samples late.
// The delay lines are sized at set-up for kMaxAlignmentDelay samples (or more when a band filter already
// reports more) and grow in ApplyChanges when a band filter reports more; they never grow while a block
// is processed: a larger difference arriving with a block is limited to their size until then.
//
// Input parameters: "Bands", then per band Bypass, Mute, Solo, the band filter's k parameters and (all
// but the last band) the split's frequency and slope (see CMultibandConfig.h). Strings, curves, surfaces
// and custom properties are the band filter's, N times, band 1 first, each named "B<b> " + its name; so
// are the output parameters of both lists and the output strings.
//
// The band response functions (UpdateResponseCurves) describe the crossover alone: G(s) the magnitude of
// split s's low-pass, P(s) = G(s)^2 its low side, D(s) = 1 - P(s) its high side, and per band
// R(0) = P(0), R(b) = D(b - 1) P(b), R(M) = D(M - 1) with M splits active. Derived cores combine them with
// the band filters' curves.
//
// Threads: set-up, changes, processing, reset and output updates must not overlap; the plug-in core
// serialises them. Nothing is allocated per block once Initialize has run with the largest block size.

#include <cfloat>
#include <cmath>
#include <vector>

#include "Corvel/Audio/DSP/CCrossFader.h"
#include "Corvel/Audio/DSP/CCrossover.h"
#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CDynamicParamsValues.h"
#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CLegacyPresets.h"
#include "Corvel/Audio/DSP/CMultibandConfig.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Containers/ValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunctionsOperation.h"

namespace Corvel {
namespace Audio {
namespace DSP {

// The constant functions 1 and 0, shared by every multiband processor of the process.
Math::IFunction const& GetMultibandUnitFunction();
Math::IFunction const& GetMultibandZeroFunction();

template <class T>
class TMultibandFromFilterBase : public virtual IFilter
{
public:
  // Alignment delay every band's delay line holds without growing (about 0.7 s at 48 kHz).
  static constexpr int kMaxAlignmentDelay = 1 << 15;
  // Band inputs at or below this magnitude count as silent in ProcessSilentInput. It is the host
  // adapter's silence threshold: a band still carrying the decay of the input (far below full scale, as
  // a low band's ringing is) must be processed, not dropped.
  static constexpr float kSilenceThreshold = 1e-10f;
  // Fade time of band bypass and band mute, milliseconds.
  static constexpr double kFadeMilliseconds = 10.0;
  // Input samples above this magnitude, or not numbers, are damage, not signal: the block they arrive in
  // is processed, then every filter state is cleared (as after an output sample that is not a finite
  // number), so the damage never outlives its block. Far above any signal, and low enough that the
  // crossover, band gains and plug-in gains cannot take a float beyond its range.
  static constexpr float kMaxInputLevel = 0x1p64f;

  template <class C, class I>
  using TInfos = CoreUtilities::TDynamicCollection<C, I, Containers::IConstVector<I>>;
  typedef CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream> CStreams;
  typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;
  typedef Math::TFunctionsOperation<&Math::FunctionsLibrary::Product> CProduct;
  typedef Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference> CDifference;

  explicit TMultibandFromFilterBase(CMultibandConfig const& config)
      : mBandCount(config.bandCount > 0 ? config.bandCount : 1), mBands(static_cast<std::size_t>(mBandCount)),
        mChannelsPerBand(GetMaxInputBusChannels(mBands[0].GetProcessInfo(), 0)),
        mCrossover(mBandCount, config.slopeCount, mChannelsPerBand),
        mBypassManagers(static_cast<std::size_t>(mBandCount)), mFaders(static_cast<std::size_t>(mBandCount)),
        mDelays(static_cast<std::size_t>(mBandCount)), mConfig(config)
  {
    mConfig.bandCount = mBandCount;
    BuildInfos();
    Construct();
  }

  TMultibandFromFilterBase(TMultibandFromFilterBase const& other)
      : IFilter(), mBandCount(other.mBandCount), mBands(other.mBands), mChannelsPerBand(other.mChannelsPerBand),
        mBandInputChannels(other.mBandInputChannels), mBandOutputChannels(other.mBandOutputChannels),
        mMainInputs(other.mMainInputs), mInputs(other.mInputs), mOutputs(other.mOutputs),
        mCrossover(other.mCrossover), mBypassManagers(other.mBypassManagers), mFaders(other.mFaders),
        mDelays(other.mDelays), mInputParamInfos(other.mInputParamInfos), mInputStringInfos(other.mInputStringInfos),
        mInputCurveInfos(other.mInputCurveInfos), mInputSurfaceInfos(other.mInputSurfaceInfos),
        mInputCustomPropertyInfos(other.mInputCustomPropertyInfos), mOutputParamInfos(other.mOutputParamInfos),
        mOutputParamInfos2(other.mOutputParamInfos2), mOutputStringInfos(other.mOutputStringInfos),
        mOutputCurveInfos(other.mOutputCurveInfos), mTailActive(other.mTailActive), mSampleRate(other.mSampleRate),
        mBlockSize(other.mBlockSize), mBandParamsCount(other.mBandParamsCount), mConfig(other.mConfig)
  {
    Construct();
    for (int b = 0; b < mBandCount; ++b)
      mBypassManagers[b].Initialize(mSampleRate, &mBands[b], mBlockSize);
    RefreshOutputValues();
  }

  TMultibandFromFilterBase& operator=(TMultibandFromFilterBase const&) = delete;
  ~TMultibandFromFilterBase() override {}

  // --- IFilter ---
  IConstFilterProductInfo const& GetProductInfo() const override { return mBands[0].GetProductInfo(); }

  void Initialize(CFilterSetup const& setup, double sampleRate) override
  {
    mSampleRate = sampleRate;
    mTailActive = false;
    mCrossover.SetSampleRate(sampleRate);
    for (T& band : mBands)
      band.Initialize(setup, sampleRate);

    IIOConfiguration const& configuration = GetCurrentIOConfiguration();
    mInputs = configuration.GetInputInfos().GetCount();
    mOutputs = configuration.GetOutputInfos().GetCount();
    const int mainBus = GetInputBusChannels(configuration, 0);
    mMainInputs = mainBus < mInputs ? mainBus : mInputs;
    mCrossover.SetChannels(mMainInputs, mInputs, mOutputs);

    mWork.SetSize(mInputs, false);
    mBandInputs.SetSize(mInputs, false);
    mBandOutputs.SetSize(mOutputs, false);
    mBlockSize = setup.mMaxBlockSize;
    if (mBlockSize >= 0)
      SetStreamLengths(mBlockSize);
    mCrossover.ReserveRunAhead(mBlockSize);

    // Room for the largest alignment, so that latency changes never grow the lines while processing.
    int maxDelay = kMaxAlignmentDelay;
    for (T const& band : mBands)
      if (band.GetLatency() > maxDelay)
        maxDelay = band.GetLatency();
    for (CDelayCompensator& delay : mDelays)
      delay.Setup(maxDelay, mOutputs > mChannelsPerBand ? mOutputs : mChannelsPerBand);

    mBandParamsCount = mBands[0].GetInputParamInfos().GetCount();
    for (int b = 0; b < mBandCount; ++b)
    {
      mBypassManagers[b].Initialize(sampleRate, &mBands[b], mBlockSize);
      mBypassManagers[b].SetRampTime(kFadeMilliseconds);
      mFaders[b].SetSampleRate(sampleRate);
      mFaders[b].SetDuration(kFadeMilliseconds);
    }

    if (setup.mApplyDefaults)
    {
      CFilterProperties defaults;
      defaults.SetCount(kPropertyParams, mInputParamInfos.GetCount());
      for (int i = 0; i < mInputParamInfos.GetCount(); ++i)
      {
        defaults.GetParamsValues().SetValue(i, mInputParamInfos.GetItem(i).GetDefault());
        defaults.GetDirtyFlags(kPropertyParams).GetItem(i).SetDirty();
      }
      mCrossover.UpdateCrossover(defaults);
    }
  }

  void Terminate() override
  {
    mWork.SetSize(0, false);
    mBandInputs.SetSize(0, false);
    mBandOutputs.SetSize(0, false);
    for (T& band : mBands)
      band.Terminate();
    for (CDelayCompensator& delay : mDelays)
      delay.Setup(0, 0);
  }

  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetInputParamInfos() const override
  {
    return mInputParamInfos;
  }
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetInputStringInfos() const override
  {
    return mInputStringInfos;
  }
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetInputCurveInfos() const override
  {
    return mInputCurveInfos;
  }
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetInputSurfaceInfos() const override
  {
    return mInputSurfaceInfos;
  }
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetInputCustomPropertyInfos() const override
  {
    return mInputCustomPropertyInfos;
  }

  // Every band filter (active or not) receives its window of values, then the crossover takes the band
  // states, band count, frequencies and orders. ApplyChanges is never called while a block is processed
  // (a block's changes come with the block), so the alignment lines and dry paths grow here when a band
  // filter now reports more latency than they hold (a plug-in loaded into a band after set-up).
  void ApplyChanges(IConstFilterProperties const& values) override
  {
    for (int b = 0; b < mBandCount; ++b)
    {
      mBandProperties.Bind(values);
      SetBandWindows(mBandProperties, b);
      mBands[b].ApplyChanges(mBandProperties);
    }
    mCrossover.UpdateCrossover(values);
    ReserveAlignment();
  }

  // Outside block processing: room in every band's alignment line for the largest band latency and in
  // every bypass manager's dry path for its band's latency. Lines that grow restart from silence.
  void ReserveAlignment()
  {
    int largest = 0;
    for (T const& band : mBands)
      if (band.GetLatency() > largest)
        largest = band.GetLatency();
    if (largest > CDelayCompensator::kMaxDelay)
      largest = CDelayCompensator::kMaxDelay;
    for (CDelayCompensator& delay : mDelays)
      if (delay.GetChannelsCount() > 0 && largest > delay.GetMaxDelay())
        delay.Setup(largest, -1);
    for (CFilterBypassManager& manager : mBypassManagers)
      manager.ReserveDryPath();
  }

  IProcessInfo const& GetProcessInfo() const override { return mBands[0].GetProcessInfo(); }
  IIOConfiguration const& GetCurrentIOConfiguration() const override { return mBands[0].GetCurrentIOConfiguration(); }

  int GetTailLength() const override
  {
    int tail = 0;
    const int active = GetActiveBandCount();
    for (int b = 0; b < active; ++b)
    {
      const int bandTail = mBands[b].GetTailLength();
      if (bandTail < 0)
        return -1;
      if (bandTail > tail)
        tail = bandTail;
    }
    return tail;
  }

  int GetLatency() const override
  {
    int latency = 0;
    const int active = GetActiveBandCount();
    for (int b = 0; b < active; ++b)
    {
      const int bandLatency = mBands[b].GetLatency();
      if (bandLatency > latency)
        latency = bandLatency;
    }
    return latency;
  }

  void Process(CProcessContext const& context) noexcept override
  {
    if (!HasStreams(context, true))
      return;
    mTailActive = true;
    const int frames = context.mSampleCount;
    const bool soundInput = StreamsAreSound(*context.mInputs, mInputs, frames, kMaxInputLevel);
    SetStreamLengths(frames);
    CopyStreams(*context.mInputs, mWork, frames);

    IConstFilterPropertiesVariations const* changes = context.mChanges;
    if (changes != nullptr)
    {
      mCrossover.UpdateCrossover(changes->GetStartValues());
      mCrossover.ApplyBandParamChanges(changes->GetStartValues());
    }
    const int latency = GetLatency();
    const int active = GetActiveBandCount();
    for (int b = 0; b < active; ++b)
    {
      SplitOrCopy(b, active, frames, changes, context.mOutputs);
      CProcessContext bandContext = MakeBandContext(context, b, frames);
      mBypassManagers[b].Process(bandContext);
      FinishBand(context, b, frames, latency, changes);
    }
    if (changes != nullptr)
    {
      mCrossover.ApplyBandParamChanges(changes->GetEndValues());
      mCrossover.UpdateCrossover(changes->GetEndValues());
    }
    if (!soundInput || !StreamsAreSound(*context.mOutputs, mOutputs, frames, FLT_MAX))
      ClearFilterStates();
  }

  // While a tail is active the bands run on silence: bands whose split input is silent run their tail
  // processing, the others process normally; each band keeps its alignment delay and the bands are summed
  // as in Process. Once no band produced sound, the bands are only polled and the outputs cleared.
  // A silent block applies every change it carries as Process does: bands outside the active count get
  // theirs directly, at its start and end.
  bool ProcessSilentInput(CProcessContext const& context) noexcept override
  {
    IConstFilterPropertiesVariations const* changes = context.mChanges;
    if (changes != nullptr)
    {
      mCrossover.UpdateCrossover(changes->GetStartValues());
      mCrossover.ApplyBandParamChanges(changes->GetStartValues());
    }
    bool produced = false;
    const int frames = context.mSampleCount > 0 ? context.mSampleCount : 0;
    if (mTailActive)
    {
      if (context.mOutputs == nullptr || context.mOutputs->GetCount() < mOutputs)
        return false;
      SetStreamLengths(frames);
      ClearStreams(mWork);
      const int latency = GetLatency();
      const int active = GetActiveBandCount();
      for (int b = 0; b < active; ++b)
      {
        SplitOrCopy(b, active, frames, changes, context.mOutputs);
        CProcessContext bandContext = MakeBandContext(context, b, frames);
        if (StreamsAreSilent(mBandInputs, kSilenceThreshold))
        {
          if (mBypassManagers[b].ProcessSilentInput(bandContext))
            produced = true;
          else
            ClearStreams(mBandOutputs);
        }
        else
        {
          produced = true;
          mBypassManagers[b].Process(bandContext);
        }
        FinishBand(context, b, frames, latency, changes);
      }
      // Samples still leaving the alignment delays are output too.
      if (!produced)
        produced = !StreamsAreSilent(*context.mOutputs, 0.0f);
      mTailActive = produced;
      if (!StreamsAreSound(*context.mOutputs, mOutputs, frames, FLT_MAX))
        ClearFilterStates();
    }
    else
    {
      const int active = GetActiveBandCount();
      if (context.mOutputs != nullptr)
      {
        SetStreamLengths(frames);
        for (int b = 0; b < active; ++b)
        {
          CProcessContext bandContext = MakeBandContext(context, b, frames);
          bandContext.mInputs = nullptr;
          if (mBypassManagers[b].ProcessSilentInput(bandContext))
            mTailActive = true;
        }
        ClearStreams(*context.mOutputs);
      }
    }
    if (changes != nullptr)
    {
      mCrossover.ApplyBandParamChanges(changes->GetEndValues());
      mCrossover.UpdateCrossover(changes->GetEndValues());
    }
    return produced;
  }

  void Reset() noexcept override
  {
    for (int b = 0; b < mBandCount; ++b)
    {
      mBands[b].Reset();
      mBypassManagers[b].ResetRamp();
      mFaders[b].Reset();
    }
    for (int c = 0; c < mCrossover.GetChannelsCount(); ++c)
      mCrossover.ResetCrossoverState(c);
  }

  // Zeroes what a damaged block may have left behind: the crossover's split and summation states, the
  // alignment delay lines, the bypass managers' dry paths and the band filters' state (their ClearState
  // when they have one, else their Reset). Called on the audio thread after a block whose input or output
  // held a sample that is not a finite number (or an input above kMaxInputLevel); the output is finite
  // again from the next block on. Allocates nothing.
  void ClearFilterStates() noexcept
  {
    for (int c = 0; c < mCrossover.GetChannelsCount(); ++c)
      mCrossover.ResetCrossoverState(c);
    for (int b = 0; b < mBandCount; ++b)
    {
      ClearBandState(mBands[b], 0);
      mBypassManagers[b].ClearDryPath();
      mDelays[b].Clear();
    }
  }

  bool HandlesBypass() const override { return false; }
  void SetBypass(bool bypassed) override
  {
    for (T& band : mBands)
      band.SetBypass(bypassed);
  }
  Serialization::ISerializable* GetInternalState() override { return nullptr; }
  IOutputDataSync* GetOutputDataSync() override { return mBands[0].GetOutputDataSync(); }

  void UpdateOutputValues() override
  {
    for (T& band : mBands)
      band.UpdateOutputValues();
    RefreshOutputValues();
  }

  void UpdateOutputCurves() override
  {
    if (mCrossover.AreCurvesDirty())
      UpdateResponseCurves();
    int offset = 0;
    for (T& band : mBands)
    {
      band.UpdateOutputCurves();
      Containers::IConstValueVector<char const*> const& strings = band.GetOutputStrings();
      for (int i = 0; i < strings.GetCount() && offset < mOutputStrings.GetCount(); ++i)
        mOutputStrings.SetValue(offset++, strings.GetValue(i));
    }
  }

  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos() const override
  {
    return mOutputParamInfos;
  }
  Containers::IConstValueVector<double> const& GetOutputParamValues() const override { return mOutputValues; }
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos2() const override
  {
    return mOutputParamInfos2;
  }
  Containers::IConstValueVector<double> const& GetOutputParamValues2() const override { return mOutputValues2; }
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetOutputStringInfos() const override
  {
    return mOutputStringInfos;
  }
  Containers::IConstValueVector<char const*> const& GetOutputStrings() const override { return mOutputStrings; }
  Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override { return EmptyDirtyFlags(); }
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetOutputCurveInfos() const override
  {
    return mOutputCurveInfos;
  }
  Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const override
  {
    return mOutputCurves;
  }
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override { return mOutputCurvesDirty; }
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetOutputSurfaceInfos() const override
  {
    static const TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> infos;
    return infos;
  }
  Containers::IConstValueVector<Math::IBinaryFunction const&> const& GetOutputSurfaces() const override
  {
    static const Containers::TPointersValueVector<Math::IBinaryFunction const, Math::IBinaryFunction const&> values;
    return values;
  }
  Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override { return EmptyDirtyFlags(); }
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetOutputCustomPropertyInfos() const override
  {
    static const TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo> infos;
    return infos;
  }
  Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
  GetOutputCustomProperties() const override
  {
    static const Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue const,
                                                  DataModel::Objects::IDynamicPropertyValue const&>
        values;
    return values;
  }
  Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override { return EmptyDirtyFlags(); }
  ILegacyPresets const& GetLegacyPresets() const override
  {
    static const CLegacyPresets presets;
    return presets;
  }
  intptr_t GetReserved() const override { return 0; }
  int GetDefaultLegacyPresetIndex() const override { return -1; }

  // --- Multiband ---
  int GetBandCount() const { return mBandCount; }
  // The active band count: "Bands" truncated and limited to 1 .. N.
  int GetActiveBandCount() const { return mCrossover.GetBandCount(); }
  T& GetBand(int band) { return mBands[band]; }
  T const& GetBand(int band) const { return mBands[band]; }
  CCrossover const& GetCrossover() const { return mCrossover; }
  CFilterBypassManager const& GetBypassManager(int band) const { return mBypassManagers[band]; }
  CCrossFader const& GetFader(int band) const { return mFaders[band]; }
  CDelayCompensator const& GetDelayCompensator(int band) const { return mDelays[band]; }
  CMultibandConfig const& GetConfig() const { return mConfig; }
  int GetBandParamsCount() const { return mBandParamsCount; }
  int GetInputsCount() const { return mInputs; }
  int GetOutputsCount() const { return mOutputs; }
  bool IsTailActive() const { return mTailActive; }
  // R(b), the crossover's response of band b (valid after UpdateResponseCurves).
  Math::IFunction const& GetBandResponse(int band) const { return mBandResponses[band]; }
  // Whether band b is bypassed, muted or silenced by a solo (its channel does not process).
  bool IsBandBypassed(int band) const { return mCrossover.IsBandBypassed(band); }
  bool IsBandSilenced(int band) const { return mCrossover.IsBandSilenced(band); }

  // Copies split coefficients into the response functions and wires the band responses for the current
  // split count; clears the crossover's curves-changed flag.
  void UpdateResponseCurves()
  {
    const int splits = mBandCount - 1;
    const int m = GetActiveBandCount() - 1;
    Math::IFunction const& one = GetMultibandUnitFunction();
    Math::IFunction const& zero = GetMultibandZeroFunction();
    for (int s = 0; s < splits; ++s)
    {
      Functions::CFilterCascadeGainResponse& response = mSplitResponses[s];
      if (s < m)
      {
        Algorithm::ButterworthFilterProc<double> const& lowPass = mCrossover.GetSplit(s).mLowPass;
        const int sections = lowPass.GetSectionsCount();
        response.GetBiquads().SetSize(sections, false);
        for (int i = 0; i < sections; ++i)
        {
          Algorithm::TBiquadCoefficients<double> const& c = lowPass.GetSection(i);
          response.GetBiquads()[i].SetCoefficients(c.mB0, c.mB1, c.mB2, c.mA1, c.mA2);
          if (mSampleRate > 0.0)
            response.GetBiquads()[i].SetInvSampleRate(1.0 / mSampleRate);
        }
        response.SetUseOddStage(lowPass.IsOdd());
        response.GetOddFilter().SetCoefficients(lowPass.GetFirstB0(), lowPass.GetFirstB1(), lowPass.GetFirstA1());
        if (mSampleRate > 0.0)
          response.GetOddFilter().SetInvSampleRate(1.0 / mSampleRate);
        mSplitHighResponses[s].SetFunction(0, &one);
        mSplitHighResponses[s].SetFunction(1, &mSplitLowResponses[s]);
      }
      else
      {
        response.GetBiquads().SetSize(0, false);
        response.SetUseOddStage(false);
        mSplitHighResponses[s].SetFunction(0, &response);
        mSplitHighResponses[s].SetFunction(1, nullptr);
      }
    }
    for (int b = 0; b < mBandCount; ++b)
    {
      CProduct& r = mBandResponses[b];
      if (b > m)
      {
        r.SetFunction(0, &zero);
        r.SetFunction(1, nullptr);
      }
      else if (m < 1)
      {
        r.SetFunction(0, &one);
        r.SetFunction(1, nullptr);
      }
      else if (b == 0)
      {
        r.SetFunction(0, &mSplitLowResponses[0]);
        r.SetFunction(1, nullptr);
      }
      else if (b < m)
      {
        r.SetFunction(0, &mSplitHighResponses[b - 1]);
        r.SetFunction(1, &mSplitLowResponses[b]);
      }
      else
      {
        r.SetFunction(0, &mSplitHighResponses[m - 1]);
        r.SetFunction(1, nullptr);
      }
    }
    mCrossover.ClearCurvesDirty();
  }

protected:
  // The output curve list, filled by the derived core.
  Containers::TPointersValueVector<Math::IFunction const, Math::IFunction const&> mOutputCurves;
  CDirtyFlags mOutputCurvesDirty;

private:
  static CDirtyFlags& EmptyDirtyFlags()
  {
    static CDirtyFlags flags;
    return flags;
  }

  template <class C, class I>
  static void CopyBandInfos(Containers::IConstVector<I> const& source, int bands, TInfos<C, I>& target)
  {
    const int count = source.GetCount();
    target.SetSize(bands * count, true);
    for (int b = 0; b < bands; ++b)
    {
      const std::string prefix = GetBandPrefix(b);
      for (int i = 0; i < count; ++i)
      {
        C& info = target.GetElement(b * count + i);
        info = source.GetItem(i);
        char const* name = source.GetItem(i).GetName();
        info.SetName((prefix + (name != nullptr ? name : "")).c_str());
      }
    }
  }

  void BuildInfos()
  {
    T const& band = mBands[0];
    BuildMultibandParamInfos(mConfig, band.GetInputParamInfos(), mInputParamInfos);
    CopyBandInfos(band.GetInputStringInfos(), mBandCount, mInputStringInfos);
    CopyBandInfos(band.GetInputCurveInfos(), mBandCount, mInputCurveInfos);
    CopyBandInfos(band.GetInputSurfaceInfos(), mBandCount, mInputSurfaceInfos);
    CopyBandInfos(band.GetInputCustomPropertyInfos(), mBandCount, mInputCustomPropertyInfos);
    CopyBandInfos(band.GetOutputParamInfos(), mBandCount, mOutputParamInfos);
    CopyBandInfos(band.GetOutputParamInfos2(), mBandCount, mOutputParamInfos2);
    CopyBandInfos(band.GetOutputStringInfos(), mBandCount, mOutputStringInfos);
    mBandParamsCount = band.GetInputParamInfos().GetCount();
    IIOConfiguration const& configuration = band.GetCurrentIOConfiguration();
    mBandInputChannels = configuration.GetInputInfos().GetCount();
    mBandOutputChannels = configuration.GetOutputInfos().GetCount();
  }

  // Shared by both constructors: registrations, output value arrays and the response functions.
  void Construct()
  {
    for (int b = 0; b < mBandCount; ++b)
      mCrossover.SetBand(b, &mBands[b], &mBypassManagers[b], &mFaders[b]);
    // Output values read their defaults until the bands have measured something.
    mOutputValues.SetCount(mOutputParamInfos.GetCount());
    for (int i = 0; i < mOutputValues.GetCount(); ++i)
      mOutputValues.SetValue(i, mOutputParamInfos.GetItem(i).GetDefault());
    mOutputValues2.SetCount(mOutputParamInfos2.GetCount());
    for (int i = 0; i < mOutputValues2.GetCount(); ++i)
      mOutputValues2.SetValue(i, mOutputParamInfos2.GetItem(i).GetDefault());
    mOutputStrings.SetCount(mOutputStringInfos.GetCount());
    const int splits = mBandCount - 1;
    mSplitResponses.resize(static_cast<std::size_t>(splits));
    mSplitLowResponses.resize(static_cast<std::size_t>(splits));
    mSplitHighResponses.resize(static_cast<std::size_t>(splits));
    mBandResponses.resize(static_cast<std::size_t>(mBandCount));
    const int sections = mCrossover.GetMaxOrder() / 2 + 1;
    for (int s = 0; s < splits; ++s)
    {
      mSplitResponses[s].GetBiquads().SetSize(sections, false);
      mSplitResponses[s].GetBiquads().SetSize(0, false);
      mSplitLowResponses[s].SetCount(2);
      mSplitLowResponses[s].SetFunction(0, &mSplitResponses[s]);
      mSplitLowResponses[s].SetFunction(1, &mSplitResponses[s]);
      mSplitHighResponses[s].SetCount(2);
    }
    for (CProduct& r : mBandResponses)
      r.SetCount(2);
    UpdateResponseCurves();
  }

  // The bands' output values in order; a band at or above the active count does not process, so its
  // values read their floor (each output's minimum) instead of what it last measured.
  void RefreshOutputValues()
  {
    int v = 0;
    int w = 0;
    const int active = GetActiveBandCount();
    for (int b = 0; b < mBandCount; ++b)
    {
      T const& band = mBands[b];
      const bool inactive = b >= active;
      Containers::IConstValueVector<double> const& values = band.GetOutputParamValues();
      for (int i = 0; i < values.GetCount() && v < mOutputValues.GetCount(); ++i, ++v)
        mOutputValues.SetValue(v, inactive ? mOutputParamInfos.GetItem(v).GetMin() : values.GetValue(i));
      Containers::IConstValueVector<double> const& values2 = band.GetOutputParamValues2();
      for (int i = 0; i < values2.GetCount() && w < mOutputValues2.GetCount(); ++i, ++w)
        mOutputValues2.SetValue(w, inactive && w < mOutputParamInfos2.GetCount() ? mOutputParamInfos2.GetItem(w).GetMin()
                                                                               : values2.GetValue(i));
    }
  }

  void SetBandWindows(CFilterPropertiesAdapter& adapter, int band) const
  {
    T const& filter = mBands[band];
    const int k = filter.GetInputParamInfos().GetCount();
    adapter.SetChangeRange(kPropertyParams, 4 + band * (k + 5), k);
    const int strings = filter.GetInputStringInfos().GetCount();
    adapter.SetChangeRange(kPropertyStrings, band * strings, strings);
    const int curves = filter.GetInputCurveInfos().GetCount();
    adapter.SetChangeRange(kPropertyCurves, band * curves, curves);
    const int surfaces = filter.GetInputSurfaceInfos().GetCount();
    adapter.SetChangeRange(kPropertySurfaces, band * surfaces, surfaces);
    const int properties = filter.GetInputCustomPropertyInfos().GetCount();
    adapter.SetChangeRange(kPropertyCustomProperties, band * properties, properties);
  }

  // A band filter whose Reset must not run on the audio thread offers ClearState for it.
  template <class Band>
  static auto ClearBandState(Band& band, int) noexcept -> decltype(band.ClearState(), void())
  {
    band.ClearState();
  }
  template <class Band>
  static void ClearBandState(Band& band, long) noexcept
  {
    band.Reset();
  }

  bool HasStreams(CProcessContext const& context, bool needInputs) const noexcept
  {
    if (needInputs && (context.mInputs == nullptr || context.mInputs->GetCount() < mInputs))
      return false;
    return context.mOutputs != nullptr && context.mOutputs->GetCount() >= mOutputs;
  }

  void SetStreamLengths(int frames) noexcept
  {
    for (int c = 0; c < mWork.GetCount(); ++c)
      mWork.GetElement(c).SetLength(frames);
    for (int c = 0; c < mBandInputs.GetCount(); ++c)
      mBandInputs.GetElement(c).SetLength(frames);
    for (int c = 0; c < mBandOutputs.GetCount(); ++c)
      mBandOutputs.GetElement(c).SetLength(frames);
  }

  // Band b's input: the low side of split b, or what remains for the last active band. The sum of the bands
  // below (outputs) lets the crossover run the summation all-pass of split b beside it.
  void SplitOrCopy(int band, int active, int frames, IConstFilterPropertiesVariations const* changes,
                   Containers::IVector<IAudioStream> const* outputs) noexcept
  {
    if (band >= active - 1)
      CopyStreams(mWork, mBandInputs, frames);
    else if (band >= 1)
      mCrossover.SplitBands(band, mWork, mBandInputs, mWork, frames, changes, outputs);
    else
      mCrossover.SplitBands(band, mWork, mBandInputs, mWork, frames, changes, nullptr);
  }

  CProcessContext MakeBandContext(CProcessContext const& context, int band, int frames) noexcept
  {
    CProcessContext bandContext = context;
    bandContext.mInputs = &mBandInputs;
    bandContext.mOutputs = &mBandOutputs;
    bandContext.mSampleCount = frames;
    bandContext.mChanges = mCrossover.GetBandChanges(band, context.mChanges);
    return bandContext;
  }

  // Fader, alignment delay and summation of band b after its channel ran.
  void FinishBand(CProcessContext const& context, int band, int frames, int latency,
                  IConstFilterPropertiesVariations const* changes) noexcept
  {
    CEmptyStreams silence(mOutputs, frames);
    mFaders[band].Process(mBandOutputs, silence, mBandOutputs, frames);

    int delay = latency - mBands[band].GetLatency();
    if (delay < 0)
      delay = 0;
    CDelayCompensator& line = mDelays[band];
    line.SetDelay(delay);
    CProcessContext delayContext;
    delayContext.mInputs = &mBandOutputs;
    delayContext.mOutputs = &mBandOutputs;
    delayContext.mSampleCount = frames;
    if (delay >= 1)
      line.Process(delayContext);
    else
      line.Write(delayContext);

    if (band == 0)
      CopyStreams(mBandOutputs, *context.mOutputs, frames);
    else
      mCrossover.SumBand(band - 1, *context.mOutputs, mBandOutputs, *context.mOutputs, frames, changes);
  }

  int mBandCount;
  std::vector<T> mBands;
  int mChannelsPerBand;
  int mBandInputChannels = 0;
  int mBandOutputChannels = 0;
  int mMainInputs = 0;
  int mInputs = 0;
  int mOutputs = 0;
  CCrossover mCrossover;
  std::vector<CFilterBypassManager> mBypassManagers;
  std::vector<CCrossFader> mFaders;
  std::vector<CDelayCompensator> mDelays;

  // Band response functions: G, P, D per split, R per band.
  std::vector<Functions::CFilterCascadeGainResponse> mSplitResponses;
  std::vector<CProduct> mSplitLowResponses;
  std::vector<CDifference> mSplitHighResponses;
  std::vector<CProduct> mBandResponses;

  CMultibandParamInfos mInputParamInfos;
  TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> mInputStringInfos;
  TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> mInputCurveInfos;
  TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> mInputSurfaceInfos;
  TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
      mInputCustomPropertyInfos;
  CMultibandParamInfos mOutputParamInfos;
  CMultibandParamInfos mOutputParamInfos2;
  TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> mOutputStringInfos;

protected:
  TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> mOutputCurveInfos;

private:
  CDynamicParamsValues mOutputValues;
  CDynamicParamsValues mOutputValues2;
  Containers::ValueVector<char const*> mOutputStrings;

  CStreams mWork;
  CStreams mBandInputs;
  CStreams mBandOutputs;
  CFilterPropertiesAdapter mBandProperties;

  bool mTailActive = false;
  double mSampleRate = 0.0;
  int mBlockSize = -1;
  int mBandParamsCount = 0;
  CMultibandConfig mConfig;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
