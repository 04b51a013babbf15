/*
 * Follows the absolute sample level of each channel and turns it into dB readings and a clip flag.
 * UpdateParams converts times and speeds into sample counts and per-sample coefficients,
 * ProcessBlock runs ProcessChannel over the channels with them, and UpdateOutputValues converts
 * the linear levels in mPeaks and mHolds into mOutputValues, which the output getters hand out.
 * The sample rate has to be set before UpdateParams, since with a rate of zero it leaves the
 * ballistics as they were.
 */
#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"

#include <cmath>
#include <cstring>

#include "Corvel/Audio/DSP/Algorithm/Denormals.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

// ln(0.1): a factor of exp(kLn01 / n) applied n times gives 0.1. A 400 ms release at 48000 Hz is
// 19200 samples, hence about 0.99988 per sample.
constexpr double kLn01 = -2.302585092994046;

CFilterProductInfo const& PeakMeterProductInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "Peak Meter", "1.0", "(c) Quorvane Audio",
                                       "Peak Level Meter", CFilterProductInfo::kDefaultCategory, "");
  return info;
}

CParamInfo RealInput(char const* name, char const* unit, double maximum, double defaultValue)
{
  return CParamInfo(DataModel::Objects::kParamTypeReal, name, unit, nullptr, new CParamValueToText("%.0f", false, "{value}"),
                    nullptr, 0.0, maximum, defaultValue);
}

// The input descriptions, made once and copied into every instance.
struct CInputInfos
{
  // Indexed by CPeakMeter::EInput. The constructor publishes these entries and InputValue reads
  // its limits from them, so one table decides both the advertised and the accepted range.
  CParamInfo mInfos[CPeakMeter::kInputCount];

  CInputInfos()
  {
    mInfos[CPeakMeter::kAttack] = RealInput("Attack", "ms", 1000.0, 0.0);
    mInfos[CPeakMeter::kHold] = RealInput("Hold", "ms", 500.0, 0.0);
    mInfos[CPeakMeter::kRelease] = RealInput("Release", "ms", 3000.0, 400.0);
    mInfos[CPeakMeter::kMeterHold] = RealInput("Meter Hold", "ms", 3000.0, 1500.0);
    mInfos[CPeakMeter::kHoldResetSpeed] = RealInput("Hold Reset Speed", "dB/s", 60.0, 15.0);
    mInfos[CPeakMeter::kClipReset] =
        CParamInfo(DataModel::Objects::kParamTypeTwoState, "Clip Reset", nullptr,
                   "Resets the Clip Memory when value changes", nullptr, nullptr, 0.0, 1.0, 0.0);
    mInfos[CPeakMeter::kMaxPeakReset] =
        CParamInfo(DataModel::Objects::kParamTypeTwoState, "Max Peak Reset", nullptr,
                   "Resets the Max Value Memory when value changes", nullptr, nullptr, 0.0, 1.0, 0.0);
  }
};

CInputInfos const& InputInfos()
{
  static const CInputInfos infos;
  return infos;
}

// name, or name followed by "(" channel ")" when the meter has several channels.
Core::CCharString ChannelName(char const* name, int channel, int channels)
{
  // The channel is zero-based but shown from 1: channel 1 of 2 gives "Peak(2)".
  Core::CCharString text(name);
  if (channels != 1)
    text.Format("%s(%d)", name, channel + 1);
  return text;
}

// An approximation of 10^(decibels / 20) from the exponent bits alone.
double FastDecibelsToAmplitude(double decibels)
{
  // The factor is 2^20 * log2(10) / 20, so the sum forms the upper 32 bits of a double: the
  // exponent, then a linear guess at the mantissa. At -60 dB the result is about 0.000965 where
  // the exact value is 0.001, close enough for a silence floor but not for a reading.
  const int32_t high = static_cast<int32_t>(decibels * 174164.70370123055 + 1072632447.0);
  const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
  double value;
  // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules, as a
  // pointer cast would.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Input index of values, held to that input's range; NaN gives the minimum.
double InputValue(Containers::IConstValueVector<double> const& values, int index)
{
  CParamInfo const& info = InputInfos().mInfos[index];
  const double value = values.GetValue(index);
  // Negated so that NaN, which fails the comparison, takes this branch too.
  if (!(value >= info.GetMin()))
    return info.GetMin();
  return value > info.GetMax() ? info.GetMax() : value;
}

// A sample count truncated into 0 .. INT_MAX (NaN: 0), whatever the sample rate.
int ToSamples(double samples)
{
  if (!(samples > 0.0))
    return 0;
  // The limit is exact in a double, so a value below it can be cast without overflow.
  return samples < 2147483647.0 ? static_cast<int>(samples) : 2147483647;
}

} // namespace

// Members are initialised in declaration order with mChannels first, so the vectors are sized from
// the clamped count and a negative argument yields a meter without channels. Until UpdateParams
// runs, the zero coefficients make the peak follow the input at once and a reset coefficient of 1
// keeps the held value from falling.
CPeakMeter::CPeakMeter(int channels, double minimum, double maximum, double maxPeakCeiling, bool secondOutputList)
    : mChannels(channels > 0 ? channels : 0), mMinimum(minimum), mMaximum(maximum), mMaxPeakCeiling(maxPeakCeiling),
      mSecondOutputList(secondOutputList), mAttackSamples(0.0), mHoldSamples(0), mReleaseSamples(0.0),
      mReleaseSamplesInt(0), mReleaseCoefficient(0.0), mAttackCoefficient(0.0), mMeterHoldSamples(0),
      mResetPeriod(0.0), mResetCoefficient(1.0), mHoldRiseCoefficient(0.0), mClipResetOn(0), mMaxPeakResetOn(0),
      mPeaks(mChannels), mHolds(mChannels), mOutputValues(kOutputsPerChannel * mChannels),
      mProcessInfo(mChannels, mChannels)
{
  CInputInfos const& inputs = InputInfos();
  mInputParamInfos.SetSize(kInputCount, true);
  for (int i = 0; i < kInputCount; ++i)
    mInputParamInfos.GetElement(i) = inputs.mInfos[i];

  // One of the two lists is filled and the other left alone; the getters test the count of their
  // list to see whether mOutputValues belongs to it.
  CParamInfos& outputs = mSecondOutputList ? mOutputParamInfos2 : mOutputParamInfos;
  outputs.SetSize(kOutputsPerChannel * mChannels, true);
  for (int c = 0; c < mChannels; ++c)
  {
    // Each channel takes a run of four entries, so "Peak Hold" of channel 1 sits at 4 * 1 + 1 = 5.
    // UpdateOutputValues relies on the same layout.
    CParamInfo* infos = &outputs.GetElement(kOutputsPerChannel * c);
    infos[kPeak] = CParamInfo(DataModel::Objects::kParamTypeReal, ChannelName("Peak", c, mChannels), "dB", nullptr,
                              new CParamValueToText("%+.1f", false, "{value}"), nullptr, mMinimum, mMaximum, mMinimum);
    infos[kPeakHold] = CParamInfo(DataModel::Objects::kParamTypeReal, ChannelName("Peak Hold", c, mChannels), "dB",
                                  nullptr, new CParamValueToText("%+.1f", false, "{value}"), nullptr, mMinimum,
                                  mMaximum, mMinimum);
    // Has its own ceiling, so with the default range an amplitude of 1.5 shows as about +3.5 dB
    // here while "Peak" stops at 0 dB.
    infos[kPeakMax] = CParamInfo(DataModel::Objects::kParamTypeReal, ChannelName("Peak Max", c, mChannels), "dB",
                                 nullptr, new CParamValueToText("%+.1f", false, "{value}"), nullptr, mMinimum,
                                 mMaxPeakCeiling, mMinimum);
    infos[kClipped] = CParamInfo(DataModel::Objects::kParamTypeBoolean, ChannelName("Clipped", c, mChannels), nullptr,
                                 nullptr, new CEnumToText("No Clip;Clip", 0), nullptr, 0.0, 1.0, 0.0);
    // The bottom of the range is also what ToDecibels gives for silence, so the readings make
    // sense before the first update.
    mOutputValues.SetValue(kOutputsPerChannel * c + kPeak, mMinimum);
    mOutputValues.SetValue(kOutputsPerChannel * c + kPeakHold, mMinimum);
    mOutputValues.SetValue(kOutputsPerChannel * c + kPeakMax, mMinimum);
    mOutputValues.SetValue(kOutputsPerChannel * c + kClipped, 0.0);
  }
}

// Copies the running levels, counters and switch states along with the settings, so a clone goes
// on from the same readings. The list is explicit: a new field has to be added here by hand.
CPeakMeter::CPeakMeter(CPeakMeter const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mChannels(other.mChannels), mMinimum(other.mMinimum),
      mMaximum(other.mMaximum), mMaxPeakCeiling(other.mMaxPeakCeiling), mSecondOutputList(other.mSecondOutputList),
      mAttackSamples(other.mAttackSamples), mHoldSamples(other.mHoldSamples), mReleaseSamples(other.mReleaseSamples),
      mReleaseSamplesInt(other.mReleaseSamplesInt), mReleaseCoefficient(other.mReleaseCoefficient),
      mAttackCoefficient(other.mAttackCoefficient), mMeterHoldSamples(other.mMeterHoldSamples),
      mResetPeriod(other.mResetPeriod), mResetCoefficient(other.mResetCoefficient),
      mHoldRiseCoefficient(other.mHoldRiseCoefficient), mClipResetOn(other.mClipResetOn),
      mMaxPeakResetOn(other.mMaxPeakResetOn), mPeaks(other.mPeaks), mHolds(other.mHolds),
      mOutputValues(other.mOutputValues), mProcessInfo(other.mProcessInfo)
{
}

CPeakMeter::~CPeakMeter() {}

IFilter* CPeakMeter::Clone() const
{
  return new CPeakMeter(*this);
}

IConstFilterProductInfo const& CPeakMeter::GetProductInfo() const
{
  return PeakMeterProductInfo();
}

IProcessInfo const& CPeakMeter::GetProcessInfo() const
{
  return mProcessInfo;
}

// Returns the longer of the two decays. Release and reset period each cover 20 dB, so the range
// times 0.05 counts such steps. With default inputs and range at 48000 Hz, the release side gives
// 19200 * 70 / 20 = 67200 samples and the hold side 72000 + 64000 * 3, about 264000, which is
// below the cap of 480000.
int CPeakMeter::GetTailLength() const
{
  // In double: a slow "Hold Reset Speed" gives a reset period whose product overflows int. Capped at ten
  // seconds before the conversion.
  const double a = mReleaseSamplesInt != 0
                       ? mHoldSamples + std::trunc(mReleaseSamplesInt * std::fabs(mMaximum - mMinimum + 10.0) * 0.05)
                       : mHoldSamples;
  // A speed of 0 dB/s gives a period of 0: the held value does not fall, so just the hold time
  // counts.
  const double b = mResetPeriod != 0.0
                       ? mMeterHoldSamples + std::trunc(mResetPeriod * std::fabs(mMaximum - mMinimum) * 0.05)
                       : mMeterHoldSamples;
  const double tail = a > b ? a : b;
  const double cap = std::trunc(mSampleRate * 10.0);
  const double limited = tail < cap ? tail : cap;
  // A NaN (a range given as NaN) or negative length counts as none.
  return limited > 0.0 ? static_cast<int>(limited) : 0;
}

// Zero and NaN fail the first test and read as the minimum, which keeps the logarithm away from
// them. An amplitude of 0.5 gives about -6 dB.
double CPeakMeter::ToDecibels(double value, double ceiling) const
{
  double decibels = value > 0.0 ? 20.0 * std::log10(value) : mMinimum;
  if (decibels < mMinimum)
    decibels = mMinimum;
  if (decibels > ceiling)
    decibels = ceiling;
  return decibels;
}

// Takes the snapshot that the getters return; between calls they keep showing the earlier values,
// however many blocks have run.
void CPeakMeter::UpdateOutputValues()
{
  for (int c = 0; c < mChannels; ++c)
  {
    const int first = kOutputsPerChannel * c;
    mOutputValues.SetValue(first + kPeak, ToDecibels(mPeaks[c].mPeak, mMaximum));
    mOutputValues.SetValue(first + kPeakHold, ToDecibels(mHolds[c].mHeld, mMaximum));
    mOutputValues.SetValue(first + kPeakMax, ToDecibels(mPeaks[c].mMaxPeak, mMaxPeakCeiling));
    mOutputValues.SetValue(first + kClipped, mPeaks[c].mClip != 0 ? 1.0 : 0.0);
  }
}

Containers::IConstValueVector<double> const& CPeakMeter::GetOutputParamValues() const
{
  // A meter without channels has both lists empty, so it falls back to the base class here and in
  // the second getter.
  if (mOutputParamInfos.GetCount() > 0)
    return mOutputValues;
  return CBaseCoreDSPFilter::GetOutputParamValues();
}

Containers::IConstValueVector<double> const& CPeakMeter::GetOutputParamValues2() const
{
  if (mOutputParamInfos2.GetCount() > 0)
    return mOutputValues;
  return CBaseCoreDSPFilter::GetOutputParamValues2();
}

// Derives what ProcessChannel needs per sample, then looks at the two reset switches. Current
// levels and hold counters are left alone, so new times take effect from the present level without
// a jump.
void CPeakMeter::UpdateParams(Containers::IConstValueVector<double> const& values)
{
  if (mSampleRate == 0.0 || values.GetCount() < kInputCount)
    return;
  const double rate = mSampleRate;
  // Values beyond a parameter's range (or NaN) would give sample counts that no int holds.
  mAttackSamples = InputValue(values, kAttack) * rate * 0.001;
  // Adding 0.5 rounds the hold to the nearest sample, whereas the release and meter hold counts
  // are truncated.
  mHoldSamples = ToSamples(InputValue(values, kHold) * rate * 0.001 + 0.5);
  mReleaseSamples = InputValue(values, kRelease) * rate * 0.001;
  mReleaseSamplesInt = ToSamples(mReleaseSamples);
  // A time of zero would divide by zero; a coefficient of 0 instead makes the follower land on its
  // target at once.
  mReleaseCoefficient = mReleaseSamples != 0.0 ? std::exp(kLn01 / mReleaseSamples) : 0.0;
  mAttackCoefficient = mAttackSamples != 0.0 ? std::exp(kLn01 / mAttackSamples) : 0.0;
  mMeterHoldSamples = ToSamples(InputValue(values, kMeterHold) * rate * 0.001);
  // The part of a 20 dB fall covered per sample: 15 dB/s at 48000 Hz gives 15 / 960000 =
  // 0.000015625, a period of about 64000 samples. A speed of 0 leads to a coefficient of 1, which
  // freezes the held value.
  const double resetStep = InputValue(values, kHoldResetSpeed) / (rate * 20.0);
  // Kept in double: 1 / s exceeds int for slow speeds.
  mResetPeriod = resetStep != 0.0 ? std::trunc(1.0 / resetStep) : 0.0;
  mResetCoefficient = resetStep != 0.0 ? std::exp(resetStep * kLn01) : 1.0;
  mHoldRiseCoefficient = 0.0;

  // Comparing with the stored state keeps repeated calls with an unchanged switch from clearing
  // the memory again. No range check is needed, as NaN compares false and reads as off.
  const uint8_t clipReset = values.GetValue(kClipReset) > 0.5 ? 1 : 0;
  if (clipReset != mClipResetOn)
  {
    mClipResetOn = clipReset;
    for (int c = 0; c < mChannels; ++c)
      mPeaks[c].mClip = 0;
  }
  const uint8_t maxPeakReset = values.GetValue(kMaxPeakReset) > 0.5 ? 1 : 0;
  if (maxPeakReset != mMaxPeakResetOn)
  {
    // The next processed sample raises the maximum to the current smoothed peak, so it restarts
    // from the present level.
    mMaxPeakResetOn = maxPeakReset;
    for (int c = 0; c < mChannels; ++c)
      mPeaks[c].mMaxPeak = 0.0;
  }
}

void CPeakMeter::ResetState() noexcept
{
  for (int c = 0; c < mChannels; ++c)
  {
    mPeaks[c].mHoldCounter = 0;
    mPeaks[c].mPeak = 0.0;
    mHolds[c].mHoldCounter = 0;
    mHolds[c].mHeld = 0.0;
  }
}

// Two followers in series: the first tracks |x| and the second tracks the first one's result, so
// the held value reacts to the smoothed peak and not to raw samples.
void CPeakMeter::ProcessChannel(int channel, IAudioStream const& input, int sampleCount, double floor) noexcept
{
  CPeakState& peakState = mPeaks[channel];
  CHoldState& holdState = mHolds[channel];
  // Both levels must be down at the floor before a silent block is skipped; until then its samples
  // still run through the loop so that the decays can go on.
  if (input.IsSilent() && peakState.mPeak <= floor && holdState.mHeld <= floor)
    return;
  float const* samples = input.GetConstData();
  if (samples == nullptr)
    return;
  const int stride = input.GetStride();

  // The state lives in locals during the loop and is stored back at the end, so an early exit
  // added in between would lose the block.
  int holdCounter = peakState.mHoldCounter;
  double peak = peakState.mPeak;
  uint8_t clip = peakState.mClip;
  double maxPeak = peakState.mMaxPeak;
  int meterHoldCounter = holdState.mHoldCounter;
  double held = holdState.mHeld;
  for (int n = 0; n < sampleCount; ++n, samples += stride)
  {
    const float x = *samples;
    const double a = static_cast<double>(std::fabs(x));
    if (a > peak)
    {
      holdCounter = 0;
      // The coefficient is the share of the distance that remains: from 0.2 towards 1.0 with 0.5
      // the peak becomes 1.0 - 0.8 * 0.5 = 0.6.
      peak = a + (peak - a) * mAttackCoefficient;
    }
    else if (holdCounter < mHoldSamples)
    {
      ++holdCounter;
    }
    else
    {
      peak = a + (peak - a) * mReleaseCoefficient;
    }
    // Tests the raw sample, so a short over is caught even when a slow attack keeps the peak low.
    // Exactly 1.0 does not count.
    if (std::fabs(x) > 1.0f)
      clip = 1;
    // A release towards silence shrinks the value by a constant factor, which would take it into
    // the slow denormal range.
    peak = Algorithm::FlushDenormal(peak);
    if (peak > maxPeak)
      maxPeak = peak;
    const double p = std::fabs(peak);
    if (p > held)
    {
      meterHoldCounter = 0;
      held = p;
    }
    else if (meterHoldCounter < mMeterHoldSamples)
    {
      ++meterHoldCounter;
    }
    else
    {
      held = p + (held - p) * mResetCoefficient;
    }
    held = Algorithm::FlushDenormal(held);
  }
  // A sample that is not a finite number leaves no number in the followers: they restart from silence at
  // the end of its block instead of staying NaN (checked per block, not per sample).
  if (!std::isfinite(peak) || !std::isfinite(held) || !std::isfinite(maxPeak))
  {
    // Each value is replaced just when it is the broken one, so an intact maximum survives.
    peak = std::isfinite(peak) ? peak : 0.0;
    held = std::isfinite(held) ? held : 0.0;
    maxPeak = std::isfinite(maxPeak) ? maxPeak : 0.0;
    holdCounter = 0;
    meterHoldCounter = 0;
  }
  peakState.mHoldCounter = holdCounter;
  peakState.mPeak = peak;
  peakState.mClip = clip;
  peakState.mMaxPeak = maxPeak;
  holdState.mHoldCounter = meterHoldCounter;
  holdState.mHeld = held;
}

void CPeakMeter::ProcessBlock(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < mChannels)
    return;
  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetStartValues());
  // Computed once per block, as mMinimum does not change while the channels are processed.
  const double floor = FastDecibelsToAmplitude(mMinimum);
  for (int c = 0; c < mChannels; ++c)
    ProcessChannel(c, context.mInputs->GetItem(c), context.mSampleCount, floor);
  // Applied after the last sample, so the whole block is measured with the start values.
  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetEndValues());
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
