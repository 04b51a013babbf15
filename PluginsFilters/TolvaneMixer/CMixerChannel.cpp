/*
 * Runs one mono channel through plug-in slots and a ramped, metered gain stage. The hosted-plug-in
 * work goes to the helpers in Private, which get the slot array and work streams, while gain,
 * reset state and meters are handled here. ProcessBlock passes GainStage to RunChain as a
 * callback; GainStage takes a block's start values, runs the samples through StepBlock, then
 * applies the end values. ApplyChanges has an effect only once a sample rate is set. The Update
 * methods turn the linear meter and gain state into the output values and curve that the getters
 * return, so they must run before a read that needs fresh data.
 */
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CIOConfiguration.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;
using Corvel::DataModel::Objects::CCurveInfo;
using Corvel::DataModel::Objects::CParamInfo;

namespace {

typedef CBaseCoreDSPFilter::CParamInfos CParamInfos;
typedef CBaseCoreDSPFilter::CCurveInfos CCurveInfos;

// The gain factors of -60 dB and +60 dB.
const float kMinFactor = 0.001f;
const float kMaxFactor = 1000.0f;

// Returns whether a gain starting at startdB that moves by step1 + k * step2 dB after sample k (k = 1 ..
// count) stays within the gain range (with a margin for float rounding) over the whole block.
bool RampStaysInRange(double startdB, double step1, double step2, int count)
{
  // The 0.01 dB margin errs towards the limiting loop. A ramp reaching 59.995 dB counts as
  // outside, which costs time but gives the same gains, because the limit has no effect on values
  // inside the range.
  const double low = CMixerChannel::kMinGaindB + 0.01;
  const double high = CMixerChannel::kMaxGaindB - 0.01;
  // The sum of the first k steps is k * step1 + step2 * k(k + 1) / 2. From 0 dB with step1 0.1 and
  // step2 0.01, ten samples give 1 + 0.55 = 1.55 dB.
  auto at = [&](double k) { return startdB + k * step1 + step2 * k * (k + 1.0) * 0.5; };
  auto inside = [&](double value) { return value >= low && value <= high; };
  if (!inside(startdB) || !inside(at(count)))
    return false;
  // Without a second order the path is a straight line and its two ends decide. With one, it can
  // leave the range and come back: from 56 dB with step1 1, step2 -0.1 and 20 samples it ends at
  // 55 dB, but the vertex at k = 9.5 reaches about 60.5 dB.
  if (step2 != 0.0)
  {
    // The extreme of the parabola, when it lies inside the block.
    const double vertex = -step1 / step2 - 0.5;
    if (vertex > 0.0 && vertex < count && !inside(at(vertex)))
      return false;
  }
  return true;
}

CParamInfos const& InputParamInfos()
{
  // Built on the first call and then shared by every channel; the elements are placed by the
  // kParam indices that TakeParams also reads with.
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CMixerChannel::kParamsCount, true);
    list.GetElement(CMixerChannel::kParamGain) = Private::GainParamInfo("Gain");
    list.GetElement(CMixerChannel::kParamResetMax) = Private::ResetMaxParamInfo();
    return list;
  }();
  return infos;
}

CParamInfos const& OutputParamInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CMixerChannel::kOutputsCount, true);
    list.GetElement(CMixerChannel::kOutputPeak) = Private::MeterParamInfo("Peak", 0.0);
    list.GetElement(CMixerChannel::kOutputPeakHold) = Private::MeterParamInfo("Peak Hold", 0.0);
    list.GetElement(CMixerChannel::kOutputMaxPeak) = Private::MeterParamInfo("Max Peak", 10.0);
    return list;
  }();
  return infos;
}

CCurveInfos const& OutputCurveInfos()
{
  static const CCurveInfos infos = [] {
    CCurveInfos list;
    list.SetSize(1, true);
    list.GetElement(0) = Private::GainCurveInfo("Frequency Response (Gain)");
    return list;
  }();
  return infos;
}

CFilterProductInfo const& ProductInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "Mixer Channel", "2", Private::CopyrightLine(), "", 13,
                                       "");
  return info;
}

CProcessInfo const& ProcessInfo()
{
  // The first configuration takes two input streams, the second of them the side chain, and gives
  // one output; the other is plain mono.
  static const CProcessInfo info = [] {
    const CBusInfo buses[2] = {CBusInfo("", 0, 1), CBusInfo("Side Chain", 0, 1)};
    const CIOConfiguration configurations[2] = {
        CIOConfiguration(2, 1, "Mono SC", nullptr, nullptr, 2, 0, buses, nullptr),
        CIOConfiguration(1, 1, "Mono")};
    return CProcessInfo(2, configurations, 0);
  }();
  return info;
}

} // namespace

// A gain of 1.0 and 0.0 dB describe the same setting, so a first "Gain" value of 0 dB needs no new
// factor.
CMixerChannel::CMixerChannel()
    : mGain(1.0f), mMaxPeak(0.0), mGainIncrements{1.0f, 1.0f}, mResetState(false), mGaindB(0.0), mCurve(0.0),
      mOutputValues(kOutputsCount)
{
  SetInputParamInfos(InputParamInfos());
  SetOutputParamInfos(OutputParamInfos());
  for (int i = 0; i < kOutputsCount; ++i)
    mOutputValues.SetValue(i, Private::MeterdB(0.0));  // the floor until something is measured
  SetOutputCurveInfos(OutputCurveInfos());
  Private::CSlotInfos const& slots = Private::SlotInfos(1);
  mInputCustomPropertyInfos.SetSize(slots.GetCount(), true);
  for (int i = 0; i < slots.GetCount(); ++i)
    mInputCustomPropertyInfos.GetElement(i) = slots.GetElement(i);
  mCurvesDirty.SetSize(1, true);
  BindCurves();
}

// IFilter is a virtual base, so this most derived class initialises it itself. The followers are
// copied for their ballistics and then cleared of their signal state.
CMixerChannel::CMixerChannel(CMixerChannel const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mGain(1.0f), mPeak(other.mPeak), mMaxPeak(0.0),
      mPeakHold(other.mPeakHold), mGainIncrements{other.mGainIncrements[0], other.mGainIncrements[1]},
      mResetState(other.mResetState), mGaindB(0.0), mCurve(0.0), mOutputValues(other.mOutputValues)
{
  mPeak.Clear();
  mPeakHold.Clear();
  mCurvesDirty.SetSize(1, true);
  BindCurves();
}

CMixerChannel::~CMixerChannel()
{
  for (CPluginSlot& slot : mSlots)
    slot.Release();
}

// mCurves holds a pointer to this object's own mCurve. Each constructor must bind it anew, or a
// clone would show the curve of the channel it was copied from and dangle once that one is
// destroyed.
void CMixerChannel::BindCurves()
{
  mCurves.SetSize(1, true);
  mCurves.SetPointer(0, &mCurve);
}

IFilter* CMixerChannel::Clone() const
{
  return new CMixerChannel(*this);
}

IConstFilterProductInfo const& CMixerChannel::GetProductInfo() const
{
  return ProductInfo();
}

void CMixerChannel::Terminate()
{
  Private::StopSlots(mSlots);
  Private::ReleaseStreams(mWorkStreams, mSideChainStreams);
}

void CMixerChannel::ApplyChanges(IConstFilterProperties const& values)
{
  if (mSampleRate == 0.0)
    return;
  Private::AttachChangedSlots(mSlots, values, 1, mInputChannels, mOutputChannels, 1);
  TakeParams(values.GetParamsValues());
}

void CMixerChannel::TakeParams(Corvel::Containers::IConstValueVector<double> const& values)
{
  // A vector of another length is ignored as a whole, so gain and reset state both stay.
  if (values.GetCount() != kParamsCount)
    return;
  double gaindB = 0.0;
  // The factor is recomputed only for a changed value. After a ramp mGaindB is NaN, which compares
  // unequal to everything, so the next finite value always sets the factor afresh.
  if (Private::TakeFinite(values.GetValue(kParamGain), kMinGaindB, kMaxGaindB, gaindB) && gaindB != mGaindB)
  {
    mGain = static_cast<float>(Private::DecibelsToFactor(gaindB));
    mGaindB = gaindB;
  }
  const bool reset = values.GetValue(kParamResetMax) > 0.5;
  // Only a change clears the maximum: 0 to 1 clears it, a repeated 1 does not, and going back to 0
  // clears it again. A NaN reads as 0.
  if (reset != mResetState)
  {
    mResetState = reset;
    mMaxPeak = 0.0;
  }
}

IProcessInfo const& CMixerChannel::GetProcessInfo() const
{
  return ProcessInfo();
}

int CMixerChannel::GetTailLength() const
{
  return Private::ChannelTail(mSlots, mPeak, mPeakHold);
}

int CMixerChannel::GetLatency() const
{
  // Refreshing the slots' latencies changes no observable state of the channel.
  return Private::SlotsLatency(const_cast<CPluginSlot*>(mSlots));
}

void CMixerChannel::UpdateOutputValues()
{
  mOutputValues.SetValue(kOutputPeak, Private::MeterdB(mPeak.mValue));
  mOutputValues.SetValue(kOutputPeakHold, Private::MeterdB(mPeakHold.mValue));
  mOutputValues.SetValue(kOutputMaxPeak, Private::MaxPeakdB(mMaxPeak));
}

void CMixerChannel::UpdateOutputCurves()
{
  const double gain = mGain;
  // mCurve starts at 0, which no gain in the range equals, so the first update marks the curve
  // dirty; later ones do so only when the gain has moved.
  if (mCurve.GetValue() != gain)
  {
    mCurve.SetValue(gain);
    mCurvesDirty.GetElement(0).SetDirty();
  }
}

Corvel::Containers::IConstValueVector<double> const& CMixerChannel::GetOutputParamValues() const
{
  return mOutputValues;
}

Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& CMixerChannel::GetOutputCurves() const
{
  return mCurves;
}

Corvel::Containers::IVector<Corvel::Core::IDirty>& CMixerChannel::GetOutputCurvesDirty()
{
  return mCurvesDirty;
}

void CMixerChannel::OnInitialize(CFilterSetup const& setup)
{
  // The ballistics depend on the sample rate, so mSampleRate must already be set when this hook
  // runs.
  Private::ConfigureMeters(mSampleRate, mPeak, mPeakHold);
  Private::StartSlots(mSlots);
  Private::SetUpStreams(mWorkStreams, mSideChainStreams, mOutputMap, mInputChannels, 1, setup.mMaxBlockSize);
}

void CMixerChannel::ReserveAlignment()
{
  Private::ReserveSlotsLatencyRoom(mSlots);
}

void CMixerChannel::Reset() noexcept
{
  CBaseCoreDSPFilter::Reset();
  Private::ResetSlots(mSlots);
}

void CMixerChannel::ClearState() noexcept
{
  // Calls the base version by name: this class's own Reset would also restart the hosted
  // processors, which must not happen on the audio thread.
  CBaseCoreDSPFilter::Reset();
  Private::RequestSlotResets(mSlots);
}

bool CMixerChannel::IsUpkeepDue() const noexcept
{
  return Private::SlotsUpkeepDue(mSlots);
}

void CMixerChannel::Upkeep()
{
  Private::UpkeepSlots(mSlots);
  ReserveAlignment();
}

void CMixerChannel::ResetState() noexcept
{
  mPeak.Clear();
  mPeakHold.Clear();
}

void CMixerChannel::ProcessBlock(CProcessContext const& context) noexcept
{
  Private::RunChain(mSlots, mWorkStreams, mSideChainStreams, mOutputMap, 1, context,
                    [this](CProcessContext const& block) { GainStage(block); });
}

void CMixerChannel::GainStage(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < 1 ||
      context.mOutputs->GetCount() < 1)
    return;

  int orders = 0;
  // The ramp's per-sample steps in dB, order 1 and 2.
  double stepsdB[kMaxRampOrders] = {0.0, 0.0};
  // Without changes, orders stays 0 and the block runs at the current gain.
  if (context.mChanges != nullptr)
  {
    // The start values are the previous block's end values, which carry no slot change.
    TakeParams(context.mChanges->GetStartValues().GetParamsValues());
    IConstVariationsList const& variations = context.mChanges->GetVariations(kPropertyParams);
    // Variations beyond the second order are ignored.
    orders = variations.GetCount() < kMaxRampOrders ? variations.GetCount() : kMaxRampOrders;
    for (int i = 0; i < orders; ++i)
    {
      // A vector of the wrong length or a step that is not finite counts as 0 dB, so that order
      // leaves the gain alone.
      IConstVariationVector const& vector = variations.GetItem(i);
      stepsdB[i] = vector.GetCount() == kParamsCount ? Private::FiniteOrZero(vector.GetValue(kParamGain)) : 0.0;
      // A step of 0 dB (a linear ramp's second order) is a factor of exactly 1.
      mGainIncrements[i] = stepsdB[i] != 0.0 ? Private::RampStepFactor(stepsdB[i]) : 1.0f;
    }
  }

  // Only stream 0 is read and written; a side chain in a further stream passes this stage
  // untouched.
  IAudioStream const& input = context.mInputs->GetItem(0);
  IAudioStream& output = context.mOutputs->GetItem(0);
  float const* in = input.GetConstData();
  float* out = output.GetData();
  // Streams without memory: only the block's values are taken.
  const int count = in != nullptr && out != nullptr ? context.mSampleCount : 0;
  const int inStride = input.GetStride();
  const int outStride = output.GetStride();
  // A constant gain leaves mGaindB valid, so an equal end value later costs no recomputation.
  if (orders == 0)
  {
    StepBlock(in, inStride, out, outStride, count, mGain, mPeak, mMaxPeak, mPeakHold, [](float&) {});
  }
  else
  {
    float step = mGainIncrements[0];
    const float stepChange = orders > 1 ? mGainIncrements[1] : 1.0f;
    // Highest order first: after each sample the step moves, then the gain by the moved step. A ramp
    // computed from values outside the range is limited to it; the limit costs a longer dependency per
    // sample, so it runs only when the ramp leaves the range.
    const double startdB = std::isfinite(mGaindB) ? mGaindB : 20.0 * std::log10(static_cast<double>(mGain));
    // Uses the dB steps rather than the factors, so one closed-form check replaces a test per
    // sample.
    const bool inRange = RampStaysInRange(startdB, stepsdB[0], orders > 1 ? stepsdB[1] : 0.0, count);
    if (stepChange == 1.0f && inRange)
    {
      // A straight ramp: the step stays (multiplying it by 1 changes nothing).
      StepBlock(in, inStride, out, outStride, count, mGain, mPeak, mMaxPeak, mPeakHold,
                [step](float& gain) { gain *= step; });
    }
    else if (inRange)
    {
      StepBlock(in, inStride, out, outStride, count, mGain, mPeak, mMaxPeak, mPeakHold,
                [&step, stepChange](float& gain) {
                  // The step moves before the gain, matching the k(k + 1) / 2 term in
                  // RampStaysInRange. From gain 1 with step and change both 1.1, the first sample
                  // is scaled by 1 and the second by 1.21.
                  step *= stepChange;
                  gain *= step;
                });
    }
    else
    {
      StepBlock(in, inStride, out, outStride, count, mGain, mPeak, mMaxPeak, mPeakHold,
                [&step, stepChange](float& gain) {
                  // The step keeps moving while the gain sits at a limit, and the gain goes on
                  // from the limit, not from where the free ramp would be: 900 * 1.2 = 1080
                  // becomes 1000, and a later step of 0.9 gives 900.
                  step *= stepChange;
                  gain = std::min(std::max(gain * step, kMinFactor), kMaxFactor);
                });
    }
    mGainIncrements[0] = step;
    // Makes the end values below set the exact factor, even when their dB value equals the start
    // value, so rounding gathered over the ramp does not carry into the next block.
    mGaindB = std::numeric_limits<double>::quiet_NaN();
  }

  // Runs after the samples, since the end values would otherwise replace the ramp's starting gain.
  // It goes through ApplyChanges, not TakeParams alone, so that slot changes are taken as well.
  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetEndValues());
}

bool CMixerChannel::KeepsProcessingWhenSilent() const
{
  return Private::SlotsGenerateSound(mSlots);
}

} // namespace PluginsFilters
