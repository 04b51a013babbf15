/*
 * Mixes a stereo pair with gain, spread and pan, meters the result and runs the hosted plug-in
 * slots around that mix. ApplyChanges attaches changed slots and turns parameter values into the
 * factors of record 0; OnInitialize then starts the slots and sizes the alignment and work
 * streams. For each block, ProcessBlock hands MixStage to the chain and afterwards aligns the
 * outputs for the slots' latency. MixStage can ramp the factors sample by sample, using the higher
 * records as steps, and settles on the block's end values. Upkeep does the restarts and resizing
 * that must stay out of block processing.
 */
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"

#include <cmath>
#include <cstddef>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;

namespace {

typedef CBaseCoreDSPFilter::CParamInfos CParamInfos;
typedef CBaseCoreDSPFilter::CCurveInfos CCurveInfos;

// The single-precision 0.01 widened to double, as spread and pan are scaled.
const double kPercent = static_cast<double>(0.01f);

// These indices address both the incoming parameter values and the columns of every record in
// mRecords.
enum
{
  kGain = CStereoMixerChannel::kParamGain,
  kSpread = CStereoMixerChannel::kParamSpread,
  kPan = CStereoMixerChannel::kParamPan
};

// Built by the first call and shared by all channels; the language makes that first initialisation
// thread-safe.
CParamInfos const& InputParamInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CStereoMixerChannel::kParamsCount, true);
    list.GetElement(kGain) = Private::GainParamInfo("Gain");
    list.GetElement(kSpread) = Private::PercentParamInfo("Spread", 0.0);
    list.GetElement(kPan) = Private::PercentParamInfo("Pan", 0.0);
    list.GetElement(CStereoMixerChannel::kParamResetMax) = Private::ResetMaxParamInfo();
    return list;
  }();
  return infos;
}

// Three meters per side, left first. UpdateOutputValues relies on this order when it writes to
// index 3 * c and the two after it.
CParamInfos const& OutputParamInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CStereoMixerChannel::kOutputsCount, true);
    list.GetElement(0) = Private::MeterParamInfo("Peak(L)", 0.0);
    list.GetElement(1) = Private::MeterParamInfo("Peak Hold(L)", 0.0);
    list.GetElement(2) = Private::MeterParamInfo("Max Peak(L)", 10.0);
    list.GetElement(3) = Private::MeterParamInfo("Peak(R)", 0.0);
    list.GetElement(4) = Private::MeterParamInfo("Peak Hold(R)", 0.0);
    list.GetElement(5) = Private::MeterParamInfo("Max Peak(R)", 10.0);
    return list;
  }();
  return infos;
}

// The order matches the values in UpdateOutputCurves: plain gain, then left and right with pan
// applied.
CCurveInfos const& OutputCurveInfos()
{
  static const CCurveInfos infos = [] {
    CCurveInfos list;
    list.SetSize(CStereoMixerChannel::kCurvesCount, true);
    list.GetElement(0) = Private::GainCurveInfo("Frequency Response (Gain)");
    list.GetElement(1) = Private::GainCurveInfo("Frequency Response (Gain) 1");
    list.GetElement(2) = Private::GainCurveInfo("Frequency Response (Gain) 2");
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

} // namespace

CStereoMixerChannel::CStereoMixerChannel()
    : mNormalizedGain(1.0f), mMaxPeak{0.0, 0.0}, mResetState(false), mCompensator(1), mOutputValues(kOutputsCount)
{
  // Clears the ramp steps as well as the current values. MixStage rewrites the step records it is
  // going to use before it reads them.
  for (auto& record : mRecords)
    for (double& value : record)
      value = 0.0;
  // Defaults: 0 dB, spread 0, pan 0.
  mRecords[0][kGain] = 1.0;
  SetInputParamInfos(InputParamInfos());
  SetOutputParamInfos(OutputParamInfos());
  for (int i = 0; i < kOutputsCount; ++i)
    mOutputValues.SetValue(i, Private::MeterdB(0.0));  // the floor until something is measured
  SetOutputCurveInfos(OutputCurveInfos());
  Private::CSlotInfos const& slots = Private::SlotInfos(2);
  mInputCustomPropertyInfos.SetSize(slots.GetCount(), true);
  for (int i = 0; i < slots.GetCount(); ++i)
    mInputCustomPropertyInfos.GetElement(i) = slots.GetElement(i);
  mCurvesDirty.SetSize(kCurvesCount, true);
  BindCurves();
}

// Parameters, ramp records and meters are copied, but the compensator starts anew and the slots
// are default-constructed, so the copy hosts no plug-in.
CStereoMixerChannel::CStereoMixerChannel(CStereoMixerChannel const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mNormalizedGain(other.mNormalizedGain),
      mPeak{other.mPeak[0], other.mPeak[1]}, mPeakHold{other.mPeakHold[0], other.mPeakHold[1]},
      mMaxPeak{other.mMaxPeak[0], other.mMaxPeak[1]}, mResetState(other.mResetState), mCompensator(1),
      mOutputValues(other.mOutputValues)
{
  for (int i = 0; i <= kMaxRampOrders; ++i)
    for (int j = 0; j < kParamsCount; ++j)
      mRecords[i][j] = other.mRecords[i][j];
  mCurvesDirty.SetSize(kCurvesCount, true);
  // The curve list holds pointers, so it is bound to this object's own values; a copied list would
  // point into the other channel and dangle once that is deleted.
  BindCurves();
}

CStereoMixerChannel::~CStereoMixerChannel()
{
  // Release leaves each slot empty, so the slot's own destructor finds nothing more to let go.
  for (CPluginSlot& slot : mSlots)
    slot.Release();
}

void CStereoMixerChannel::BindCurves()
{
  mCurves.SetSize(kCurvesCount, true);
  for (int i = 0; i < kCurvesCount; ++i)
    mCurves.SetPointer(i, &mCurveValues[i]);
}

IFilter* CStereoMixerChannel::Clone() const
{
  // The channel keeps no pointer to the clone, so the caller has to delete it.
  return new CStereoMixerChannel(*this);
}

IConstFilterProductInfo const& CStereoMixerChannel::GetProductInfo() const
{
  return ProductInfo();
}

void CStereoMixerChannel::Terminate()
{
  Private::StopSlots(mSlots);
  Private::ReleaseStreams(mWorkStreams, mSideChainStreams);
}

void CStereoMixerChannel::ApplyChanges(IConstFilterProperties const& values)
{
  // Without a sample rate the values are ignored altogether, slots included.
  if (mSampleRate == 0.0)
    return;
  Private::AttachChangedSlots(mSlots, values, 2, mInputChannels, mOutputChannels, 2);
  TakeParams(values.GetParamsValues());
  // Must follow TakeParams, as the normalised gain is derived from the record just written.
  UpdateNormalizedGain();
}

void CStereoMixerChannel::TakeParams(Corvel::Containers::IConstValueVector<double> const& values)
{
  // A vector of the wrong size is ignored whole, since its indices could not be trusted to match.
  if (values.GetCount() != kParamsCount)
    return;
  double* record = mRecords[0];
  double value = 0.0;
  // Each parameter stands alone: one that TakeFinite turns down keeps its former factor while the
  // others are still taken. 0 dB gives a gain factor of 1, and a pan of 50 gives about 0.5.
  if (Private::TakeFinite(values.GetValue(kGain), -60.0, 60.0, value))
    record[kGain] = Private::DecibelsToFactor(value);
  if (Private::TakeFinite(values.GetValue(kPan), -100.0, 100.0, value))
    record[kPan] = value * kPercent;
  if (Private::TakeFinite(values.GetValue(kSpread), -100.0, 100.0, value))
    record[kSpread] = value * kPercent;
  const bool reset = values.GetValue(kParamResetMax) > 0.5;
  // The maxima are cleared when the switch changes, in either direction. A switch left on does not
  // clear them again with every block.
  if (reset != mResetState)
  {
    mResetState = reset;
    mMaxPeak[0] = 0.0;
    mMaxPeak[1] = 0.0;
  }
}

void CStereoMixerChannel::UpdateNormalizedGain() noexcept
{
  double const* r = mRecords[0];
  const float panScale = static_cast<float>(1.0 / (1.0 + std::fabs(r[kPan])));
  const float spreadScale = static_cast<float>(1.0 / (1.0 + std::fabs(r[kSpread])));
  mNormalizedGain = static_cast<float>(panScale * (spreadScale * r[kGain]));
}

IProcessInfo const& CStereoMixerChannel::GetProcessInfo() const
{
  return Private::StereoChannelProcessInfo();
}

int CStereoMixerChannel::GetTailLength() const
{
  return Private::ChannelTail(mSlots, mPeak[0], mPeakHold[0]);
}

int CStereoMixerChannel::GetLatency() const
{
  // SlotsLatency takes writable slots, hence the cast. Being const, this method still gives no
  // promise that the slots' cached latencies stay as they were.
  return Private::SlotsLatency(const_cast<CPluginSlot*>(mSlots));
}

void CStereoMixerChannel::UpdateOutputValues()
{
  for (int c = 0; c < 2; ++c)
  {
    mOutputValues.SetValue(3 * c, Private::MeterdB(mPeak[c].mValue));
    mOutputValues.SetValue(3 * c + 1, Private::MeterdB(mPeakHold[c].mValue));
    mOutputValues.SetValue(3 * c + 2, Private::MaxPeakdB(mMaxPeak[c]));
  }
}

// Applies the same pan law as the mix but leaves spread out, since that depends on both inputs. At
// gain 1 and pan 0.5 the three values are 1, about 0.333 and 1. Only curves whose value differs
// are marked dirty.
void CStereoMixerChannel::UpdateOutputCurves()
{
  double const* r = mRecords[0];
  const double panned = r[kGain] / (1.0 + std::fabs(r[kPan]));
  const double values[kCurvesCount] = {r[kGain], (1.0 - r[kPan]) * panned, (1.0 + r[kPan]) * panned};
  for (int i = 0; i < kCurvesCount; ++i)
    if (mCurveValues[i].GetValue() != values[i])
    {
      mCurveValues[i].SetValue(values[i]);
      mCurvesDirty.GetElement(i).SetDirty();
    }
}

Corvel::Containers::IConstValueVector<double> const& CStereoMixerChannel::GetOutputParamValues() const
{
  return mOutputValues;
}

Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const&
CStereoMixerChannel::GetOutputCurves() const
{
  return mCurves;
}

Corvel::Containers::IVector<Corvel::Core::IDirty>& CStereoMixerChannel::GetOutputCurvesDirty()
{
  return mCurvesDirty;
}

void CStereoMixerChannel::OnInitialize(CFilterSetup const& setup)
{
  Private::ConfigureMeters(mSampleRate, mPeak[0], mPeakHold[0]);
  Private::ConfigureMeters(mSampleRate, mPeak[1], mPeakHold[1]);
  Private::StartSlots(mSlots);
  // Comes after StartSlots so that the lines are sized for the latency the started plug-ins
  // report.
  Private::SetUpAlignment(mCompensator, GetLatency(), kMinAlignmentDelay, kAlignmentRoom);
  Private::SetUpStreams(mWorkStreams, mSideChainStreams, mOutputMap, mInputChannels, 2, setup.mMaxBlockSize);
}

void CStereoMixerChannel::ReserveAlignment()
{
  // The slots reserve first, which refreshes their latencies; the comparison below then uses
  // current figures.
  Private::ReserveSlotsLatencyRoom(mSlots);
  const int latency = GetLatency();
  const int room = mCompensator.GetMaxDelay();
  // Lines that are long enough are kept: with room for 1024 samples, a latency of 800 changes
  // nothing and 1500 sets them up again. Once the room has reached kMaxDelay it cannot grow, so
  // further attempts are skipped.
  if (latency > room && room < Corvel::Audio::DSP::CDelayCompensator::kMaxDelay)
    Private::SetUpAlignment(mCompensator, latency, kMinAlignmentDelay, kAlignmentRoom);
}

void CStereoMixerChannel::Reset() noexcept
{
  CBaseCoreDSPFilter::Reset();
  // Stops and starts the running processors at once, so this must not be called on the audio
  // thread; ClearState is the variant that can be.
  Private::ResetSlots(mSlots);
}

void CStereoMixerChannel::ClearState() noexcept
{
  CBaseCoreDSPFilter::Reset();
  // Only marks the running slots. They pass silence until Upkeep has restarted them.
  Private::RequestSlotResets(mSlots);
}

bool CStereoMixerChannel::IsUpkeepDue() const noexcept
{
  return Private::SlotsUpkeepDue(mSlots);
}

void CStereoMixerChannel::Upkeep()
{
  // Pending restarts go first, so that ReserveAlignment measures the restarted plug-ins.
  Private::UpkeepSlots(mSlots);
  ReserveAlignment();
}

// The maximum peaks are left alone here; they are cleared by the reset switch in TakeParams.
void CStereoMixerChannel::ResetState() noexcept
{
  for (int c = 0; c < 2; ++c)
  {
    mPeak[c].Clear();
    mPeakHold[c].Clear();
  }
  // The alignment history goes too: a reset channel must not play old samples again.
  mCompensator.Clear();
}

void CStereoMixerChannel::ProcessBlock(CProcessContext const& context) noexcept
{
  // Read before the chain runs, because MixStage ends in ApplyChanges, which can attach other
  // slots and so change the figure.
  const int latency = GetLatency();
  if (Private::RunChain(mSlots, mWorkStreams, mSideChainStreams, mOutputMap, 2, context,
                        [this](CProcessContext const& block) { MixStage(block); }))
    Private::AlignOutputs(mCompensator, mSlots, latency, context);
}

void CStereoMixerChannel::MixStage(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < 2 ||
      context.mOutputs->GetCount() < 2)
    return;

  int orders = 0;
  if (context.mChanges != nullptr)
  {
    // The start values are the previous block's end values, which carry no slot change.
    TakeParams(context.mChanges->GetStartValues().GetParamsValues());
    UpdateNormalizedGain();
    IConstVariationsList const& variations = context.mChanges->GetVariations(kPropertyParams);
    // Orders beyond kMaxRampOrders are dropped, as mRecords has one row for the current values and
    // kMaxRampOrders rows for steps.
    orders = variations.GetCount() < kMaxRampOrders ? variations.GetCount() : kMaxRampOrders;
    for (int i = 0; i < orders; ++i)
    {
      IConstVariationVector const& vector = variations.GetItem(i);
      double* record = mRecords[i + 1];
      // A vector of the wrong size counts as all zeros, which makes its order neutral: 0 dB is a
      // factor of 1, and spread and pan gain nothing.
      const bool valid = vector.GetCount() == kParamsCount;
      auto value = [&](int index) { return valid ? Private::FiniteOrZero(vector.GetValue(index)) : 0.0; };
      // Gain steps arrive in decibels, so adding them per sample becomes multiplying by a factor.
      // Spread and pan are linear and keep additive steps.
      record[kGain] = Private::DecibelsToFactor(value(kGain));
      record[kSpread] = kPercent * value(kSpread);
      record[kPan] = kPercent * value(kPan);
    }
  }

  IAudioStream const& inputLeft = context.mInputs->GetItem(0);
  IAudioStream const& inputRight = context.mInputs->GetItem(1);
  IAudioStream& outputLeft = context.mOutputs->GetItem(0);
  IAudioStream& outputRight = context.mOutputs->GetItem(1);
  float const* inL = inputLeft.GetConstData();
  float const* inR = inputRight.GetConstData();
  float* outL = outputLeft.GetData();
  float* outR = outputRight.GetData();
  const int inStrideL = inputLeft.GetStride();
  const int inStrideR = inputRight.GetStride();
  const int outStrideL = outputLeft.GetStride();
  const int outStrideR = outputRight.GetStride();
  // Streams without memory: only the block's values are taken.
  const bool haveData = inL != nullptr && inR != nullptr && outL != nullptr && outR != nullptr;
  const int count = haveData ? context.mSampleCount : 0;
  // Per chunk: both channels' mix (constant factors, or the ramp advanced per sample), then per channel the
  // flushed output and the meters over the chunk. The inputs are read before the outputs are written.
  double* r = mRecords[0];
  // Both sides are mixed into these buffers before either output is written. In place, writing the
  // left output first would destroy the left input that the right mix still needs.
  double mixed[2][FollowerBlocks::kChunk];
  double levels[FollowerBlocks::kChunk];
  double values[FollowerBlocks::kChunk];
  float* outputs[2] = {outL, outR};
  const int outStrides[2] = {outStrideL, outStrideR};
  for (int start = 0; start < count; start += FollowerBlocks::kChunk)
  {
    const int length = count - start < FollowerBlocks::kChunk ? count - start : FollowerBlocks::kChunk;
    // Widened before multiplying, so that a long block with a large stride cannot overflow int.
    float const* fromL = inL + static_cast<std::ptrdiff_t>(start) * inStrideL;
    float const* fromR = inR + static_cast<std::ptrdiff_t>(start) * inStrideR;
    if (orders == 0)
    {
      // Spread subtracts a share of the opposite side. At 1 identical channels cancel out; at -1
      // both sides become the sum, halved by the normalised gain. With gain 1, pan 0, spread 0.5
      // and inputs 1 and -1, left gives 0.667 * 1.5 = 1.
      const double w = r[kSpread];
      const double leftGain = (1.0 - r[kPan]) * mNormalizedGain;
      const double rightGain = (1.0 + r[kPan]) * mNormalizedGain;
      for (int n = 0; n < length; ++n)
      {
        const double left = fromL[n * inStrideL];
        const double right = fromR[n * inStrideR];
        mixed[0][n] = leftGain * (left - w * right);
        mixed[1][n] = rightGain * (right - w * left);
      }
    }
    else
      for (int n = 0; n < length; ++n)
      {
        const double left = fromL[n * inStrideL];
        const double right = fromR[n * inStrideR];
        const double w = r[kSpread];
        const double p = r[kPan];
        const double gain = mNormalizedGain;
        mixed[0][n] = (1.0 - p) * gain * (left - w * right);
        mixed[1][n] = (1.0 + p) * gain * (right - w * left);
        // Runs from the highest order down, so each record takes the step already advanced for
        // this sample. With pan values 0, 0.01 and 0.02 in records 0 to 2, the step becomes 0.03
        // and pan 0.03, then 0.05 and 0.08. Counting upwards would give 0.01 and 0.04 instead.
        for (int k = orders; k >= 1; --k)
        {
          double* target = mRecords[k - 1];
          double const* step = mRecords[k];
          target[kGain] *= step[kGain];
          target[kSpread] += step[kSpread];
          target[kPan] += step[kPan];
        }
        // A ramp computed from values outside the ranges stays within them.
        r[kGain] = Private::Limit(r[kGain], 0.001, 1000.0);
        r[kSpread] = Private::Limit(r[kSpread], -1.0, 1.0);
        r[kPan] = Private::Limit(r[kPan], -1.0, 1.0);
        // The mix reads the gain only through mNormalizedGain, which also depends on spread and
        // pan, so it must be renewed after every step.
        UpdateNormalizedGain();
      }
    for (int c = 0; c < 2; ++c)
    {
      // The largest level of the chunk is passed on to Meter together with the single levels, so
      // the meters follow the mixed signal, after gain and pan.
      const double largest = FollowerBlocks::GainToLevels(
          mixed[c], nullptr, outputs[c] + static_cast<std::ptrdiff_t>(start) * outStrides[c], outStrides[c], levels,
          length);
      FollowerBlocks::Meter(levels, length, largest, mPeak[c], mMaxPeak[c], mPeakHold[c], values);
    }
  }

  // Taking the end values exactly replaces whatever rounding the ramp has gathered, so it does not
  // build up from block to block. Slot changes are picked up here too.
  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetEndValues());
}

// A slot with an instrument or generator makes sound without any input, so silence at the input is
// no reason to stop.
bool CStereoMixerChannel::KeepsProcessingWhenSilent() const
{
  return Private::SlotsGenerateSound(mSlots);
}

} // namespace PluginsFilters
