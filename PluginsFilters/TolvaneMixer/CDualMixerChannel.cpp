/*
 * Mixes two input signals, each with its own gain, pan and mute, into two metered outputs and runs
 * the hosted plug-in slots around that mix. ProcessBlock hands MixStage to Private::RunChain as a
 * callback, then aligns the outputs. Parameter values reach record 0 through TakeParams, and a
 * block's variations ramp that record sample by sample. mG1 and mG2 are derived from record 0, so
 * UpdateNormalizedGains has to follow a change to its gains or pans. UpdateOutputValues and
 * UpdateOutputCurves turn the same state into what is displayed.
 */
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"

#include <cmath>
#include <cstddef>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CIOConfiguration.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;

namespace {

typedef CBaseCoreDSPFilter::CParamInfos CParamInfos;
typedef CBaseCoreDSPFilter::CCurveInfos CCurveInfos;

// The single-precision 0.01 widened to double, as the pan values are scaled.
const double kPercent = static_cast<double>(0.01f);

enum
{
  kGain1 = CDualMixerChannel::kParamGain1,
  kGain2 = CDualMixerChannel::kParamGain2,
  kPan1 = CDualMixerChannel::kParamPan1,
  kPan2 = CDualMixerChannel::kParamPan2,
  // The mute parameters and the on factors share an index but have opposite senses: a parameter
  // vector holds mute here, a record holds 1 - mute.
  kOn1 = CDualMixerChannel::kParamMute1,
  kOn2 = CDualMixerChannel::kParamMute2
};

CParamInfos const& InputParamInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CDualMixerChannel::kParamsCount, true);
    list.GetElement(kGain1) = Private::GainParamInfo("Gain Ch1");
    list.GetElement(kGain2) = Private::GainParamInfo("Gain Ch2");
    // The constructor writes the same -100 and 100 into record 0, so a change to either place
    // needs the other.
    list.GetElement(kPan1) = Private::PercentParamInfo("Pan Ch1", -100.0);
    list.GetElement(kPan2) = Private::PercentParamInfo("Pan Ch2", 100.0);
    list.GetElement(kOn1) = Private::MuteParamInfo("Mute Ch1");
    list.GetElement(kOn2) = Private::MuteParamInfo("Mute Ch2");
    list.GetElement(CDualMixerChannel::kParamResetMax) = Private::ResetMaxParamInfo();
    return list;
  }();
  return infos;
}

// The order is fixed by UpdateOutputValues, which writes output channel c at 3 * c, 3 * c + 1 and
// 3 * c + 2: Peak Hold Ch2 is 3 * 1 + 1 = 4.
CParamInfos const& OutputParamInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(CDualMixerChannel::kOutputsCount, true);
    list.GetElement(0) = Private::MeterParamInfo("Peak Ch1", 0.0);
    list.GetElement(1) = Private::MeterParamInfo("Peak Hold Ch1", 0.0);
    list.GetElement(2) = Private::MeterParamInfo("Max Peak Ch1", 10.0);
    list.GetElement(3) = Private::MeterParamInfo("Peak Ch2", 0.0);
    list.GetElement(4) = Private::MeterParamInfo("Peak Hold Ch2", 0.0);
    list.GetElement(5) = Private::MeterParamInfo("Max Peak Ch2", 10.0);
    return list;
  }();
  return infos;
}

// The order must match the array in UpdateOutputCurves: the combined gain, then output 1, then
// output 2.
CCurveInfos const& OutputCurveInfos()
{
  static const CCurveInfos infos = [] {
    CCurveInfos list;
    list.SetSize(CDualMixerChannel::kCurvesCount, true);
    list.GetElement(0) = Private::GainCurveInfo("Frequency Response (Gain)");
    list.GetElement(1) = Private::GainCurveInfo("Frequency Response (Gain) 1");
    list.GetElement(2) = Private::GainCurveInfo("Frequency Response (Gain) 2");
    return list;
  }();
  return infos;
}

CFilterProductInfo const& ProductInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "Dual Mixer Channel", "1", Private::CopyrightLine(), "",
                                       13, "");
  return info;
}

} // namespace

namespace Private {

// The 4 inputs of the first configuration are the two buses of 2 channels each, main and side
// chain; the second has no side chain.
CProcessInfo const& StereoChannelProcessInfo()
{
  static const CProcessInfo info = [] {
    const CBusInfo buses[2] = {CBusInfo("", 0, 2), CBusInfo("Side Chain", 0, 2)};
    const CIOConfiguration configurations[2] = {
        CIOConfiguration(4, 2, "Stereo SC", nullptr, nullptr, 2, 0, buses, nullptr),
        CIOConfiguration(2, 2, "Stereo")};
    return CProcessInfo(2, configurations, 0);
  }();
  return info;
}

} // namespace Private

CDualMixerChannel::CDualMixerChannel()
    : mG1(1.0), mG2(1.0), mMaxPeak{0.0, 0.0}, mResetState(false), mCompensator(1),
      mOutputValues(kOutputsCount)
{
  // A zero gain step in records 1 and 2 would silence a ramp, since gains are multiplied by it,
  // but MixStage fills the records it uses before it ramps.
  for (auto& record : mRecords)
    for (double& value : record)
      value = 0.0;
  // Defaults: 0 dB, Ch1 hard left, Ch2 hard right, no mute.
  mRecords[0][kGain1] = 1.0;
  mRecords[0][kGain2] = 1.0;
  mRecords[0][kPan1] = -100.0 * kPercent;
  mRecords[0][kPan2] = 100.0 * kPercent;
  mRecords[0][kOn1] = 1.0;
  mRecords[0][kOn2] = 1.0;
  // With the defaults both become about 1 / (1 + 1) = 0.5, which the pan factor 1 + 1 = 2 brings
  // back to unity on the nearer output.
  UpdateNormalizedGains();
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

// The delay lines, work streams and curve values are not taken from other; they start fresh and
// are filled by OnInitialize and UpdateOutputCurves.
CDualMixerChannel::CDualMixerChannel(CDualMixerChannel const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mG1(other.mG1), mG2(other.mG2),
      mPeak{other.mPeak[0], other.mPeak[1]}, mPeakHold{other.mPeakHold[0], other.mPeakHold[1]},
      mMaxPeak{other.mMaxPeak[0], other.mMaxPeak[1]}, mResetState(other.mResetState), mCompensator(1),
      mOutputValues(other.mOutputValues)
{
  for (int i = 0; i <= kMaxRampOrders; ++i)
    for (int j = 0; j < kParamsCount; ++j)
      mRecords[i][j] = other.mRecords[i][j];
  mCurvesDirty.SetSize(kCurvesCount, true);
  // The curve list holds pointers, so it is bound to this object's own values; pointers taken from
  // other would dangle once other is destroyed.
  BindCurves();
}

CDualMixerChannel::~CDualMixerChannel()
{
  for (CPluginSlot& slot : mSlots)
    slot.Release();
}

// mCurves points at the mCurveValues members, so a later SetValue shows through the list without
// binding again.
void CDualMixerChannel::BindCurves()
{
  mCurves.SetSize(kCurvesCount, true);
  for (int i = 0; i < kCurvesCount; ++i)
    mCurves.SetPointer(i, &mCurveValues[i]);
}

IFilter* CDualMixerChannel::Clone() const
{
  return new CDualMixerChannel(*this);
}

IConstFilterProductInfo const& CDualMixerChannel::GetProductInfo() const
{
  return ProductInfo();
}

// Stops the slots before the streams they work on are released. The slots themselves are released
// in the destructor.
void CDualMixerChannel::Terminate()
{
  Private::StopSlots(mSlots);
  Private::ReleaseStreams(mWorkStreams, mSideChainStreams);
}

void CDualMixerChannel::ApplyChanges(IConstFilterProperties const& values)
{
  // Before set-up there is no sample rate, and values arriving then are dropped, not kept for
  // later.
  if (mSampleRate == 0.0)
    return;
  Private::AttachChangedSlots(mSlots, values, 2, mInputChannels, mOutputChannels, 2);
  TakeParams(values.GetParamsValues());
  UpdateNormalizedGains();
}

// Converts a full parameter vector into the linear units of record 0. A vector of another size is
// ignored as a whole; a single value that TakeFinite refuses leaves its old entry in place. For
// example, -6 dB is stored as about 0.501 and a pan of 50 as about 0.5. The caller must run
// UpdateNormalizedGains afterwards.
void CDualMixerChannel::TakeParams(Corvel::Containers::IConstValueVector<double> const& values)
{
  if (values.GetCount() != kParamsCount)
    return;
  double* record = mRecords[0];
  double value = 0.0;
  if (Private::TakeFinite(values.GetValue(kGain1), -60.0, 60.0, value))
    record[kGain1] = Private::DecibelsToFactor(value);
  if (Private::TakeFinite(values.GetValue(kGain2), -60.0, 60.0, value))
    record[kGain2] = Private::DecibelsToFactor(value);
  if (Private::TakeFinite(values.GetValue(kPan1), -100.0, 100.0, value))
    record[kPan1] = value * kPercent;
  if (Private::TakeFinite(values.GetValue(kPan2), -100.0, 100.0, value))
    record[kPan2] = value * kPercent;
  // Mute is stored inverted so that the mix can multiply by it: mute 1 gives factor 0, and a
  // partial 0.25 gives 0.75.
  if (Private::TakeFinite(values.GetValue(kOn1), 0.0, 1.0, value))
    record[kOn1] = 1.0 - value;
  if (Private::TakeFinite(values.GetValue(kOn2), 0.0, 1.0, value))
    record[kOn2] = 1.0 - value;
  const bool reset = values.GetValue(kParamResetMax) > 0.5;
  // The reset acts on a change of the switch in either direction, not on its level, so leaving it
  // on does not keep clearing the maximum.
  if (reset != mResetState)
  {
    mResetState = reset;
    mMaxPeak[0] = 0.0;
    mMaxPeak[1] = 0.0;
  }
}

// Divides each gain by 1 + |pan|, a value from 1 to 2, so that the nearer output keeps the full
// gain. With gain 1 and pan -0.5, the result is 1 / 1.5 = 0.667; output 1 then gets 1.5 * 0.667 =
// 1 and output 2 gets 0.5 * 0.667 = 0.333.
void CDualMixerChannel::UpdateNormalizedGains() noexcept
{
  mG1 = mRecords[0][kGain1] / (1.0 + std::fabs(mRecords[0][kPan1]));
  mG2 = mRecords[0][kGain2] / (1.0 + std::fabs(mRecords[0][kPan2]));
}

IProcessInfo const& CDualMixerChannel::GetProcessInfo() const
{
  return Private::StereoChannelProcessInfo();
}

// The followers of channel 0 stand for both channels, because OnInitialize configures the two
// pairs alike.
int CDualMixerChannel::GetTailLength() const
{
  return Private::ChannelTail(mSlots, mPeak[0], mPeakHold[0]);
}

int CDualMixerChannel::GetLatency() const
{
  return Private::SlotsLatency(const_cast<CPluginSlot*>(mSlots));
}

void CDualMixerChannel::UpdateOutputValues()
{
  for (int c = 0; c < 2; ++c)
  {
    mOutputValues.SetValue(3 * c, Private::MeterdB(mPeak[c].mValue));
    mOutputValues.SetValue(3 * c + 1, Private::MeterdB(mPeakHold[c].mValue));
    mOutputValues.SetValue(3 * c + 2, Private::MaxPeakdB(mMaxPeak[c]));
  }
}

void CDualMixerChannel::UpdateOutputCurves()
{
  double const* r = mRecords[0];
  // The first curve is the geometric mean of the two channel gains, so muting either channel takes
  // it to 0. The other two add the factors with which both inputs reach output 1 and output 2. The
  // defaults give about 1 for all three.
  const double values[kCurvesCount] = {
      std::sqrt(r[kGain1] * r[kOn1] * r[kGain2] * r[kOn2]),
      (1.0 - r[kPan1]) * mG1 * r[kOn1] + (1.0 - r[kPan2]) * mG2 * r[kOn2],
      (1.0 + r[kPan1]) * mG1 * r[kOn1] + (1.0 + r[kPan2]) * mG2 * r[kOn2]};
  // A curve is marked dirty only when its value differs, so an unchanged curve is not reported
  // again.
  for (int i = 0; i < kCurvesCount; ++i)
    if (mCurveValues[i].GetValue() != values[i])
    {
      mCurveValues[i].SetValue(values[i]);
      mCurvesDirty.GetElement(i).SetDirty();
    }
}

Corvel::Containers::IConstValueVector<double> const& CDualMixerChannel::GetOutputParamValues() const
{
  return mOutputValues;
}

Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const&
CDualMixerChannel::GetOutputCurves() const
{
  return mCurves;
}

Corvel::Containers::IVector<Corvel::Core::IDirty>& CDualMixerChannel::GetOutputCurvesDirty()
{
  return mCurvesDirty;
}

void CDualMixerChannel::OnInitialize(CFilterSetup const& setup)
{
  Private::ConfigureMeters(mSampleRate, mPeak[0], mPeakHold[0]);
  Private::ConfigureMeters(mSampleRate, mPeak[1], mPeakHold[1]);
  Private::StartSlots(mSlots);
  // The alignment is sized from GetLatency, which asks the slots, so they have to be started
  // first.
  Private::SetUpAlignment(mCompensator, GetLatency(), kMinAlignmentDelay, kAlignmentRoom);
  Private::SetUpStreams(mWorkStreams, mSideChainStreams, mOutputMap, mInputChannels, 2, setup.mMaxBlockSize);
}

void CDualMixerChannel::ReserveAlignment()
{
  Private::ReserveSlotsLatencyRoom(mSlots);
  const int latency = GetLatency();
  const int room = mCompensator.GetMaxDelay();
  // Once the lines hold kMaxDelay they are left alone, even if the slots report more latency than
  // that.
  if (latency > room && room < Corvel::Audio::DSP::CDelayCompensator::kMaxDelay)
    Private::SetUpAlignment(mCompensator, latency, kMinAlignmentDelay, kAlignmentRoom);
}

void CDualMixerChannel::Reset() noexcept
{
  CBaseCoreDSPFilter::Reset();
  Private::ResetSlots(mSlots);
}

void CDualMixerChannel::ClearState() noexcept
{
  // The qualified call bypasses this class's own Reset, which would reset the hosted processors at
  // once instead of marking them.
  CBaseCoreDSPFilter::Reset();
  Private::RequestSlotResets(mSlots);
}

bool CDualMixerChannel::IsUpkeepDue() const noexcept
{
  return Private::SlotsUpkeepDue(mSlots);
}

void CDualMixerChannel::Upkeep()
{
  // The pending resets come first, so that ReserveAlignment sees the latency reported after them.
  Private::UpkeepSlots(mSlots);
  ReserveAlignment();
}

// mMaxPeak is left as it is: the maximum lasts until the reset parameter changes.
void CDualMixerChannel::ResetState() noexcept
{
  for (int c = 0; c < 2; ++c)
  {
    mPeak[c].Clear();
    mPeakHold[c].Clear();
  }
  // The alignment history goes too: a reset channel must not play old samples again.
  mCompensator.Clear();
}

void CDualMixerChannel::ProcessBlock(CProcessContext const& context) noexcept
{
  // Read before the chain runs, because MixStage ends in ApplyChanges, which may attach other
  // slots and so change the latency during this block.
  const int latency = GetLatency();
  if (Private::RunChain(mSlots, mWorkStreams, mSideChainStreams, mOutputMap, 2, context,
                        [this](CProcessContext const& block) { MixStage(block); }))
    Private::AlignOutputs(mCompensator, mSlots, latency, context);
}

void CDualMixerChannel::MixStage(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < 2 ||
      context.mOutputs->GetCount() < 2)
    return;

  int orders = 0;
  if (context.mChanges != nullptr)
  {
    // The start values are the previous block's end values, which carry no slot change.
    TakeParams(context.mChanges->GetStartValues().GetParamsValues());
    UpdateNormalizedGains();
    IConstVariationsList const& variations = context.mChanges->GetVariations(kPropertyParams);
    // Variation i is the step of order i + 1; orders above kMaxRampOrders are ignored.
    orders = variations.GetCount() < kMaxRampOrders ? variations.GetCount() : kMaxRampOrders;
    for (int i = 0; i < orders; ++i)
    {
      IConstVariationVector const& vector = variations.GetItem(i);
      double* record = mRecords[i + 1];
      const bool valid = vector.GetCount() == kParamsCount;
      // A vector of the wrong size, or a value that is not finite, counts as a zero step, which
      // leaves the parameter where it is: 0 dB is a factor of 1, and pan and mute add 0.
      auto value = [&](int index) { return valid ? Private::FiniteOrZero(vector.GetValue(index)) : 0.0; };
      // A step in dB is added per sample, which for a linear gain means multiplying: 0.01 dB per
      // sample becomes a factor of about 1.00115, and 600 such samples give 6 dB.
      record[kGain1] = Private::DecibelsToFactor(value(kGain1));
      record[kGain2] = Private::DecibelsToFactor(value(kGain2));
      record[kPan1] = kPercent * value(kPan1);
      record[kPan2] = kPercent * value(kPan2);
      // The sign is flipped because the record holds 1 - mute: a mute rising by 0.01 per sample
      // lowers the on factor by 0.01.
      record[kOn1] = -1.0 * value(kOn1);
      record[kOn2] = -1.0 * value(kOn2);
    }
  }

  IAudioStream const& input1 = context.mInputs->GetItem(0);
  IAudioStream const& input2 = context.mInputs->GetItem(1);
  IAudioStream& output1 = context.mOutputs->GetItem(0);
  IAudioStream& output2 = context.mOutputs->GetItem(1);
  float const* in1 = input1.GetConstData();
  float const* in2 = input2.GetConstData();
  float* out1 = output1.GetData();
  float* out2 = output2.GetData();
  const int inStride1 = input1.GetStride();
  const int inStride2 = input2.GetStride();
  const int outStride1 = output1.GetStride();
  const int outStride2 = output2.GetStride();
  // Streams without memory: only the block's values are taken.
  const bool haveData = in1 != nullptr && in2 != nullptr && out1 != nullptr && out2 != nullptr;
  const int count = haveData ? context.mSampleCount : 0;
  // Per chunk: both channels' mix (constant factors, or the ramp advanced per sample), then per channel the
  // flushed output and the meters over the chunk. The inputs are read before the outputs are written.
  double* r = mRecords[0];
  double mixed[2][FollowerBlocks::kChunk];
  double levels[FollowerBlocks::kChunk];
  double values[FollowerBlocks::kChunk];
  float* outputs[2] = {out1, out2};
  const int outStrides[2] = {outStride1, outStride2};
  for (int start = 0; start < count; start += FollowerBlocks::kChunk)
  {
    const int length = count - start < FollowerBlocks::kChunk ? count - start : FollowerBlocks::kChunk;
    // The offset is computed as ptrdiff_t, so a large start times the stride cannot overflow int.
    float const* from1 = in1 + static_cast<std::ptrdiff_t>(start) * inStride1;
    float const* from2 = in2 + static_cast<std::ptrdiff_t>(start) * inStride2;
    // Without a ramp the factors stay constant for the whole block, so they are worked out once
    // per chunk.
    if (orders == 0)
    {
      const double on1 = r[kOn1];
      const double on2 = r[kOn2];
      const double left1 = (1.0 - r[kPan1]) * mG1;
      const double left2 = (1.0 - r[kPan2]) * mG2;
      const double right1 = (1.0 + r[kPan1]) * mG1;
      const double right2 = (1.0 + r[kPan2]) * mG2;
      for (int n = 0; n < length; ++n)
      {
        const double a = static_cast<double>(from1[n * inStride1]) * on1;
        const double b = static_cast<double>(from2[n * inStride2]) * on2;
        mixed[0][n] = left1 * a + left2 * b;
        mixed[1][n] = right1 * a + right2 * b;
      }
    }
    else
      for (int n = 0; n < length; ++n)
      {
        const double a = static_cast<double>(from1[n * inStride1]) * r[kOn1];
        const double b = static_cast<double>(from2[n * inStride2]) * r[kOn2];
        mixed[0][n] = (1.0 - r[kPan1]) * mG1 * a + (1.0 - r[kPan2]) * mG2 * b;
        mixed[1][n] = (1.0 + r[kPan1]) * mG1 * a + (1.0 + r[kPan2]) * mG2 * b;
        // The highest order goes first, so record 0 moves by a step that has already been updated.
        // With pan 0, step 0.1 and second-order step 0.02, the pan is 0.12 after one sample and
        // 0.26 after two; the reverse order would give 0.1 and 0.22.
        for (int k = orders; k >= 1; --k)
        {
          double* target = mRecords[k - 1];
          double const* step = mRecords[k];
          target[kGain1] *= step[kGain1];
          target[kGain2] *= step[kGain2];
          target[kPan1] += step[kPan1];
          target[kPan2] += step[kPan2];
          target[kOn1] += step[kOn1];
          target[kOn2] += step[kOn2];
        }
        // A ramp computed from values outside the ranges stays within them.
        r[kGain1] = Private::Limit(r[kGain1], 0.001, 1000.0);
        r[kGain2] = Private::Limit(r[kGain2], 0.001, 1000.0);
        r[kPan1] = Private::Limit(r[kPan1], -1.0, 1.0);
        r[kPan2] = Private::Limit(r[kPan2], -1.0, 1.0);
        r[kOn1] = Private::Limit(r[kOn1], 0.0, 1.0);
        r[kOn2] = Private::Limit(r[kOn2], 0.0, 1.0);
        UpdateNormalizedGains();
      }
    for (int c = 0; c < 2; ++c)
    {
      // Both channels share the levels array, so Meter has to use it before the next pass
      // overwrites it.
      const double largest = FollowerBlocks::GainToLevels(
          mixed[c], nullptr, outputs[c] + static_cast<std::ptrdiff_t>(start) * outStrides[c], outStrides[c], levels,
          length);
      FollowerBlocks::Meter(levels, length, largest, mPeak[c], mMaxPeak[c], mPeakHold[c], values);
    }
  }

  // The exact end values replace what the ramp accumulated, rounding included, and slot changes
  // carried by the block are attached here.
  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetEndValues());
}

bool CDualMixerChannel::KeepsProcessingWhenSilent() const
{
  return Private::SlotsGenerateSound(mSlots);
}

} // namespace PluginsFilters
