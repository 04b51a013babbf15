/*
 * Scales audio by one gain given in dB and held as a linear factor, and exposes that factor as a
 * flat response curve. Initialization copies the channel counts and sizes the scratch arrays, so
 * block processing only refills them. Each block applies its start values, takes the factor as the
 * ramp's starting point, runs either a constant-gain loop or a frame-by-frame loop, then stores
 * the ramped factor and applies the end values. The curves are refreshed from the factor in a
 * separate call, which marks the gain curve dirty when the factor has changed.
 */
#include "Corvel/Audio/DSP/Filters/CGain.h"

#include <cmath>

#include "Corvel/Audio/DSP/Algorithm/Denormals.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;

CFilterProductInfo const& ProductInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "Quorvane's Trim", "2.0", "(c) Quorvane Audio", "",
                                       CFilterProductInfo::kDefaultCategory, "");
  return info;
}

CParamInfo FrequencyAxis()
{
  return CParamInfo(DataModel::Objects::kParamTypeReal, "Frequency", "Hz", nullptr, nullptr, nullptr, 20.0, 22000.0,
                    20.0);
}

// The two response curve descriptions, made once and copied into every instance.
CCurveInfo const& GainCurveInfo()
{
  // The bounds are linear factors, not dB: 0.01 to 100 stands for -40 dB to +40 dB, and the
  // default 1.0 is 0 dB.
  static const CCurveInfo info(
      "Frequency Response (Gain)", nullptr, FrequencyAxis(),
      CParamInfo(DataModel::Objects::kParamTypeReal, "Gain", "dB", nullptr, nullptr, nullptr, std::pow(10.0, -2.0),
                 std::pow(10.0, 2.0), 1.0),
      nullptr);
  return info;
}

CCurveInfo const& PhaseCurveInfo()
{
  static const CCurveInfo info(
      "Frequency Response (Phase)", nullptr, FrequencyAxis(),
      CParamInfo(DataModel::Objects::kParamTypeReal, "Phase", nullptr, nullptr, nullptr, nullptr, 0.0, 1.0, 0.0),
      nullptr);
  return info;
}

} // namespace

// Starts at factor 1.0, which matches the parameter default of 0 dB and the gain curve's initial
// value. A negative channel count becomes 0, and a null valueFormat falls back to two decimals
// with a sign, so 3 reads "+3.00". Curve infos, dirty flags and curves share one index order: 0 is
// gain, 1 is phase.
CGain::CGain(int channels, double minimum, double maximum, char const* valueFormat)
    : mProcessInfo(channels > 0 ? channels : 0, channels > 0 ? channels : 0), mGainCurve(1.0), mPhaseCurve(0.0),
      mGainFactor(1.0f), mRampSteps{1.0f, 1.0f}, mChannelsIn(0), mChannelsOut(0)
{
  mInputParamInfos.SetSize(1, true);
  mInputParamInfos.GetElement(0) = CParamInfo(
      DataModel::Objects::kParamTypeReal, "Gain", "dB", nullptr,
      new DataModel::Objects::CParamValueToText(valueFormat != nullptr ? valueFormat : "%+.2f", false, "{value}"),
      nullptr, minimum, maximum, 0.0);
  mOutputCurveInfos.SetSize(2, true);
  mOutputCurveInfos.GetElement(0) = GainCurveInfo();
  mOutputCurveInfos.GetElement(1) = PhaseCurveInfo();
  mCurvesDirty.SetSize(2, true);
  BindCurves();
}

CGain::CGain(CGain const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mProcessInfo(other.mProcessInfo), mGainCurve(other.mGainCurve),
      mPhaseCurve(other.mPhaseCurve), mCurvesDirty(other.mCurvesDirty), mGainFactor(other.mGainFactor),
      mRampSteps{other.mRampSteps[0], other.mRampSteps[1]}, mChannelsIn(other.mChannelsIn),
      mChannelsOut(other.mChannelsOut), mFrame(other.mFrame), mInputData(other.mInputData),
      mInputStrides(other.mInputStrides), mOutputData(other.mOutputData), mOutputStrides(other.mOutputStrides)
{
  // The curve list holds pointers to members, so it is left out of the initializers and bound to
  // this object's own curves; copied pointers would refer to the curves of other.
  BindCurves();
}

CGain::~CGain() {}

void CGain::BindCurves()
{
  mCurves.SetSize(2, true);
  mCurves.SetPointer(0, &mGainCurve);
  mCurves.SetPointer(1, &mPhaseCurve);
}

IFilter* CGain::Clone() const
{
  return new CGain(*this);
}

IConstFilterProductInfo const& CGain::GetProductInfo() const
{
  return ProductInfo();
}

IProcessInfo const& CGain::GetProcessInfo() const
{
  return mProcessInfo;
}

void CGain::UpdateOutputCurves()
{
  const double factor = mGainFactor;
  // The factor is a float widened to double, which is exact, so an unchanged gain compares equal
  // and raises no flag. The phase stays at 0, so its flag is not touched here.
  if (mGainCurve.GetValue() != factor)
  {
    mGainCurve.SetValue(factor);
    mCurvesDirty.GetElement(0).SetDirty();
  }
  mPhaseCurve.SetValue(0.0);
}

Containers::IConstValueVector<Math::IFunction const&> const& CGain::GetOutputCurves() const
{
  return mCurves;
}

Containers::IVector<Core::IDirty>& CGain::GetOutputCurvesDirty()
{
  return mCurvesDirty;
}

void CGain::UpdateParams(Containers::IConstValueVector<double> const& values)
{
  // Ignored while the sample rate is still 0 or unless there is exactly one value. Multiplying by
  // 0.05 divides by 20: 20 dB gives 10, -20 dB gives 0.1.
  if (mSampleRate != 0.0 && values.GetCount() == 1)
    mGainFactor = static_cast<float>(std::pow(10.0, values.GetValue(0) * 0.05));
}

void CGain::OnInitialize(CFilterSetup const&)
{
  mChannelsIn = mInputChannels;
  mChannelsOut = mOutputChannels;
  // The frame is scaled in place between gathering inputs and scattering outputs, so it needs the
  // larger count: 1 in and 2 out need 2 samples.
  const int frame = mChannelsIn > mChannelsOut ? mChannelsIn : mChannelsOut;
  mFrame.SetSize(frame, false);
  for (int c = 0; c < frame; ++c)
    mFrame[c] = 0.0f;
  mInputData.SetSize(mChannelsIn, false);
  mInputStrides.SetSize(mChannelsIn, false);
  mOutputData.SetSize(mChannelsOut, false);
  mOutputStrides.SetSize(mChannelsOut, false);
}

void CGain::ProcessBlock(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < mChannelsIn ||
      context.mOutputs->GetCount() < mChannelsOut)
    return;

  int orders = 0;
  if (context.mChanges != nullptr)
  {
    // Must come before the factor is copied into ramp, so that the ramp begins at this block's
    // start value.
    ApplyChanges(context.mChanges->GetStartValues());
    IConstVariationsList const& variations = context.mChanges->GetVariations(kPropertyParams);
    orders = variations.GetCount() < kMaxRampOrders ? variations.GetCount() : kMaxRampOrders;
    for (int i = 0; i < orders; ++i)
    {
      IConstVariationVector const& vector = variations.GetItem(i);
      // A variation without exactly one value becomes step 1.0, which leaves the factor unchanged.
      // Steps at or beyond orders may be left from an earlier block, but the ramp update reads no
      // further than ramp[orders].
      mRampSteps[i] = vector.GetCount() == 1 ? static_cast<float>(std::pow(10.0, vector.GetValue(0) * 0.05)) : 1.0f;
    }
  }

  const int channelsIn = mChannelsIn;
  const int channelsOut = mChannelsOut;
  for (int c = 0; c < channelsIn; ++c)
  {
    IAudioStream const& stream = context.mInputs->GetItem(c);
    mInputData[c] = stream.GetConstData();
    mInputStrides[c] = stream.GetStride();
  }
  for (int c = 0; c < channelsOut; ++c)
  {
    IAudioStream& stream = context.mOutputs->GetItem(c);
    mOutputData[c] = stream.GetData();
    mOutputStrides[c] = stream.GetStride();
  }

  float* frame = mFrame.GetData();
  float const** inputs = mInputData.GetData();
  float** outputs = mOutputData.GetData();
  int const* inputStrides = mInputStrides.GetData();
  int const* outputStrides = mOutputStrides.GetData();
  // Ramp values: [0] the factor, [1 ..] the steps of each order.
  float ramp[kMaxRampOrders + 1] = {mGainFactor, mRampSteps[0], mRampSteps[1]};
  const int sampleCount = context.mSampleCount;
  // The channel-by-channel loop needs a constant gain, equal counts and data on every stream. With
  // swapped buffers, where output 0 is input 1, it would overwrite input 1 before reading it, so
  // such a block takes the frame loop.
  bool plain = orders == 0 && channelsIn == channelsOut;
  for (int c = 0; c < channelsOut; ++c)
  {
    plain = plain && inputs[c] != nullptr && outputs[c] != nullptr;
    // No output is another channel's input, so channel order changes nothing.
    for (int d = 0; d < channelsIn && plain; ++d)
      plain = d == c || static_cast<void const*>(outputs[c]) != static_cast<void const*>(inputs[d]);
  }
  if (plain)
  {
    // A constant gain on every channel, channel by channel.
    const float gain = ramp[0];
    for (int c = 0; c < channelsOut; ++c)
    {
      float const* in = inputs[c];
      float* out = outputs[c];
      const int inStride = inputStrides[c];
      const int outStride = outputStrides[c];
      for (int n = 0; n < sampleCount; ++n)
        out[n * outStride] = Algorithm::FlushDenormal(in[n * inStride] * gain);
    }
  }
  for (int n = 0; n < sampleCount && !plain; ++n)
  {
    // All inputs of a frame are read before any output is written, which keeps shared buffers
    // correct.
    for (int c = 0; c < channelsIn; ++c)
      frame[c] = inputs[c] != nullptr ? inputs[c][n * inputStrides[c]] : 0.0f;
    for (int c = channelsIn; c < channelsOut; ++c)
      frame[c] = 0.0f;
    for (int c = 0; c < channelsOut; ++c)
      frame[c] = Algorithm::FlushDenormal(frame[c] * ramp[0]);
    for (int c = 0; c < channelsOut; ++c)
      if (outputs[c] != nullptr)
        outputs[c][n * outputStrides[c]] = frame[c];
    // Runs from the highest order down, so the factor is multiplied by the already updated step.
    // With factor 1 and both steps 2, the first frame uses 1, the second 4 and the third 32.
    for (int i = orders - 1; i >= 0; --i)
      ramp[i] *= ramp[i + 1];
  }
  mGainFactor = ramp[0];

  if (context.mChanges != nullptr)
    ApplyChanges(context.mChanges->GetEndValues());
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
