/*
 * Lets a test drive a filter with plain float arrays and read back both the output samples and the
 * calls the filter received. Sample vectors are wrapped in streams and the streams in a
 * collection; ProcessBlock puts such collections into a context and hands it to the filter's
 * Process. The probe's overrides append to or count up public record fields, which tests read
 * directly. Its audio depends on private settings and on a delay ring kept between blocks, so a
 * gain or latency set between two blocks shows in the next one.
 */
#pragma once
// Test support for filters: channel buffers seen as audio streams, and CProbeFilter, a leaf filter that
// records what reaches it. The probe multiplies each channel by its "Gain" parameter (linear), delays it by
// its latency and records parameter and item values, bypass calls, MIDI and silent blocks. Its recording
// allocates, so allocation tests use the product filters instead.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CDynamicParamsValues.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Math/CConstantFunction.h"

namespace CorvelTest {

// count channels of length samples, each in its own buffer, as a collection of streams.
class CChannelBuffers
{
public:
  // Members are destroyed in reverse order of declaration: the collection goes first, then the
  // streams it was built on, then the samples they wrap.
  CChannelBuffers(int channels, int length) : mLength(length), mData(channels, std::vector<float>(length, 0.0f))
  {
    // With zero channels one unused stream is still allocated, so the collection gets a valid
    // pointer along with a count of 0.
    mStreams.reset(new Corvel::Audio::DSP::CAudioStream[channels > 0 ? channels : 1]);
    for (int c = 0; c < channels; ++c)
      mStreams[c].Wrap(mData[c].data(), length, 0, 1, false);
    mCollection.reset(new Corvel::Audio::DSP::CAudioStreams(channels, mStreams.get(), false));
  }

  Corvel::Audio::DSP::CAudioStreams& Streams() { return *mCollection; }
  Corvel::Audio::DSP::CAudioStreams* Pointer() { return mCollection.get(); }
  // Values may be changed through the reference, but resizing the vector could move its storage
  // away from the stream that wraps it.
  std::vector<float>& Channel(int c) { return mData[c]; }
  float& At(int c, int n) { return mData[c][n]; }
  int GetLength() const { return mLength; }
  int GetChannels() const { return static_cast<int>(mData.size()); }
  // Wraps the channel again after writing, which also clears a silent flag left by SetSilent.
  // Writing through At or Channel leaves that flag as it was.
  void Fill(int c, float value)
  {
    for (float& x : mData[c])
      x = value;
    mStreams[c].Wrap(mData[c].data(), mLength, 0, 1, false);
  }
  // Changes the flag alone: the samples stay, so a channel can be marked silent while its buffer
  // still holds 0.5.
  void SetSilent(int c, bool silent) { mStreams[c].Wrap(mData[c].data(), mLength, 0, 1, silent); }

private:
  int mLength;
  std::vector<std::vector<float>> mData;
  std::unique_ptr<Corvel::Audio::DSP::CAudioStream[]> mStreams;
  std::unique_ptr<Corvel::Audio::DSP::CAudioStreams> mCollection;
};

class CProbeFilter : public Corvel::Audio::DSP::CBaseCoreDSPFilter
{
public:
  // Parameter 0 is "Gain" (linear, 0 .. 4, default 1); parameters 1 .. are "P1", "P2", ... (0 .. 1,
  // default i / 10).
  CProbeFilter(int inputs, int outputs, int params = 1) : mProcessInfo(inputs, outputs)
  {
    using namespace Corvel::DataModel::Objects;
    mInputParamInfos.SetSize(params, true);
    // With params at 0 there is no gain parameter, and mGain keeps its initial 1.0 unless
    // SetGainValue changes it.
    for (int i = 0; i < params; ++i)
    {
      std::string name = i == 0 ? "Gain" : "P" + std::to_string(i);
      // Dividing by 10.0 keeps the default fractional: parameter 3 is named P3 and starts at 0.3.
      mInputParamInfos.GetElement(i) = CParamInfo(kParamTypeReal, name.c_str(), nullptr, nullptr, nullptr, nullptr,
                                                  0.0, i == 0 ? 4.0 : 1.0, i == 0 ? 1.0 : i / 10.0);
    }
    BindOutputs();
  }
  // Copies the settings and output values but not the records, the delay lines or the deletion
  // flag, so a clone starts with empty lists and zero counters. IFilter is a virtual base, which
  // the most derived class has to initialise itself.
  CProbeFilter(CProbeFilter const& other)
      : IFilter(), CBaseCoreDSPFilter(other), mProcessInfo(other.mProcessInfo), mGain(other.mGain),
        mHandlesBypass(other.mHandlesBypass), mKeepsProcessing(other.mKeepsProcessing), mSumInputs(other.mSumInputs),
        mChannelWise(other.mChannelWise),
        mOutputValues(other.mOutputValues), mCurvesDirty(other.mCurvesDirty)
  {
    // mCurves holds pointers, so copying it would tie the clone to the other filter's curves. Each
    // curve is created anew with the same value instead, and BindOutputs points mCurves at the new
    // objects.
    for (auto const& curve : other.mCurveObjects)
      mCurveObjects.emplace_back(new Corvel::Math::CConstantFunction(curve->GetValue()));
    BindOutputs();
  }

  // The flag is written through a plain pointer, so the bool must outlive the filter.
  ~CProbeFilter() override
  {
    if (mDeletedFlag != nullptr)
      *mDeletedFlag = true;
  }

  // --- IFilter ---
  Corvel::Audio::DSP::IFilter* Clone() const override { return new CProbeFilter(*this); }
  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override
  {
    static const Corvel::Audio::DSP::CFilterProductInfo info("Test", "Probe", "1.0");
    return info;
  }
  Corvel::Audio::DSP::IProcessInfo const& GetProcessInfo() const override { return mProcessInfo; }
  bool HandlesBypass() const override { return mHandlesBypass; }
  void SetBypass(bool bypassed) override
  {
    CBaseCoreDSPFilter::SetBypass(bypassed);
    mBypassCalls.push_back(bypassed);
  }
  // Takes a snapshot of values and dirty flags before passing them to the base class, since the
  // set belongs to the caller and may change afterwards.
  void ApplyChanges(Corvel::Audio::DSP::IConstFilterProperties const& values) override
  {
    SApplied applied;
    auto const& params = values.GetParamsValues();
    for (int i = 0; i < params.GetCount(); ++i)
    {
      applied.mParams.push_back(params.GetValue(i));
      applied.mParamsDirty.push_back(values.GetDirtyFlags(0).GetItem(i).IsDirty());
    }
    // Kind 0, the parameters, was recorded above together with the values, so mItemsDirty[0] stays
    // empty.
    for (int kind = 1; kind < Corvel::Audio::DSP::kPropertyKindCount; ++kind)
    {
      auto const& flags = values.GetDirtyFlags(kind);
      for (int i = 0; i < flags.GetCount(); ++i)
        applied.mItemsDirty[kind].push_back(flags.GetItem(i).IsDirty());
    }
    for (int i = 0; i < values.GetStrings().GetCount(); ++i)
    {
      // A null item is recorded as a marker text, which keeps the indices of later strings in
      // line.
      auto* item = values.GetStrings().GetValue(i);
      applied.mStrings.push_back(item != nullptr ? item->GetValue() : "<empty>");
    }
    // Only the pointers are kept, without taking a reference, so these entries serve to compare
    // identity, not to reach a value that may have been released.
    for (int i = 0; i < values.GetCustomProperties().GetCount(); ++i)
      applied.mCustomProperties.push_back(values.GetCustomProperties().GetValue(i));
    mApplied.push_back(applied);
    CBaseCoreDSPFilter::ApplyChanges(values);
  }
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues() const override { return mOutputValues; }
  Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& GetOutputCurves() const override
  {
    return mCurves;
  }
  Corvel::Containers::IVector<Corvel::Core::IDirty>& GetOutputCurvesDirty() override { return mCurvesDirty; }
  // Counts the request and leaves the curves alone; ChangeCurve is what alters a value and marks
  // it.
  void UpdateOutputCurves() override { ++mCurveUpdates; }

  // --- Hooks ---
  void UpdateParams(Corvel::Containers::IConstValueVector<double> const& values) override
  {
    // An empty list is stored too, so the size of mUpdates equals the number of calls. The gain
    // then keeps its value; otherwise value 0 becomes the linear factor, without clamping.
    mUpdates.push_back(std::vector<double>());
    for (int i = 0; i < values.GetCount(); ++i)
      mUpdates.back().push_back(values.GetValue(i));
    if (values.GetCount() > 0)
      mGain = static_cast<float>(values.GetValue(0));
  }
  void SkipSamples(int count) noexcept override
  {
    // Skips of 64 and 32 samples show as mSkipped 96 and mSkipCalls 2.
    mSkipped += count;
    ++mSkipCalls;
  }
  void OnInitialize(Corvel::Audio::DSP::CFilterSetup const& setup) override
  {
    mSetup = setup;
    ++mInitializeCalls;
  }
  // Clears the delay lines in place and keeps their size, so nothing is allocated. The other
  // records survive a reset.
  void ResetState() noexcept override
  {
    ++mResets;
    for (auto& line : mDelay)
      for (float& x : line)
        x = 0.0f;
    mDelayPosition = 0;
  }
  void ProcessBlock(Corvel::Audio::DSP::CProcessContext const& context) noexcept override
  {
    // Recording comes before the stream check, so a block without audio still counts, along with
    // its MIDI and changes.
    ++mBlocks;
    mLastSampleCount = context.mSampleCount;
    mLastChanges = context.mChanges;
    mLastVariationOrders = context.mChanges != nullptr ? context.mChanges->GetVariations(0).GetCount() : -1;
    mMIDIReceived += context.mMIDIIn != nullptr ? context.mMIDIIn->GetCount() : 0;
    if (context.mInputs == nullptr || context.mOutputs == nullptr)
      return;
    // Looks at the flags, not the samples, and stays true when there are no inputs. A block that
    // returned above leaves the previous block's value.
    mInputsSilentAtLastBlock = true;
    // The smaller of the streams given and the channels set up: with 1 stream for 2 channels, just
    // 1 is read.
    const int inputs = context.mInputs->GetCount() < mInputChannels ? context.mInputs->GetCount() : mInputChannels;
    for (int c = 0; c < inputs; ++c)
      if (!context.mInputs->GetItem(c).IsSilent())
        mInputsSilentAtLastBlock = false;
    const int latency = mLatency > 0 ? mLatency : 0;
    // Rebuilds the lines when the output count or the latency has changed, which drops the samples
    // still held in them. With latency 0 the lines are empty vectors, which match on the next
    // block.
    if (static_cast<int>(mDelay.size()) != mOutputChannels || (!mDelay.empty() && static_cast<int>(mDelay[0].size()) != latency))
    {
      mDelay.assign(mOutputChannels, std::vector<float>(latency, 0.0f));
      mDelayPosition = 0;
    }
    const int outputs = context.mOutputs->GetCount() < mOutputChannels ? context.mOutputs->GetCount() : mOutputChannels;
    std::vector<float const*> in(inputs);
    std::vector<int> inStride(inputs);
    for (int c = 0; c < inputs; ++c)
    {
      in[c] = context.mInputs->GetItem(c).GetConstData();
      inStride[c] = context.mInputs->GetItem(c).GetStride();
    }
    std::vector<float*> out(outputs);
    std::vector<int> outStride(outputs);
    for (int c = 0; c < outputs; ++c)
    {
      out[c] = context.mOutputs->GetItem(c).GetData();
      outStride[c] = context.mOutputs->GetItem(c).GetStride();
    }
    // Returns before the delay and the input sum, so latency and mSumInputs have no effect here.
    // If output 0 shares its buffer with input 1, channel 1 reads what channel 0 just wrote,
    // unlike in the frame loop below.
    if (mChannelWise)
    {
      // Whole channels one after the other, each read and written in place.
      for (int c = 0; c < outputs; ++c)
        for (int n = 0; n < context.mSampleCount; ++n)
          out[c][n * outStride[c]] = (c < inputs ? in[c][n * inStride[c]] : 0.0f) * mGain;
      return;
    }
    int position = mDelayPosition;
    for (int n = 0; n < context.mSampleCount; ++n)
    {
      // Holds the inputs at n before an output is written, so an output buffer may also be another
      // channel's input.
      std::vector<float> frame(outputs, 0.0f);
      float sum = 0.0f;
      for (int c = 0; c < inputs; ++c)
        sum += in[c][n * inStride[c]];
      // With mSumInputs, inputs 0.25 and 0.5 give 0.75 on output 0, while output 1 still gets 0.5.
      // Outputs beyond the inputs get 0.
      for (int c = 0; c < outputs; ++c)
        frame[c] = mSumInputs && c == 0 ? sum : (c < inputs ? in[c][n * inStride[c]] : 0.0f);
      for (int c = 0; c < outputs; ++c)
      {
        float x = frame[c] * mGain;
        // Reading the slot before overwriting it makes the delay exactly latency samples: with
        // latency 2, inputs a, b, c come out as 0, 0, a. The gain is applied on the way in, so a
        // new gain is heard latency samples later.
        if (latency > 0)
        {
          const float delayed = mDelay[c][position];
          mDelay[c][position] = x;
          x = delayed;
        }
        out[c][n * outStride[c]] = x;
      }
      // Moves on once per frame, after the channel loop, because the channels share this position.
      if (latency > 0)
        position = (position + 1) % latency;
    }
    mDelayPosition = position;
  }
  bool KeepsProcessingWhenSilent() const override { return mKeepsProcessing; }

  // --- Configuration ---
  void SetLatencyValue(int latency) { mLatency = latency; }
  void SetTailValue(int tail) { mTailLength = tail; }
  void SetHandlesBypass(bool handles) { mHandlesBypass = handles; }
  void SetKeepsProcessing(bool keeps) { mKeepsProcessing = keeps; }
  void SetSumInputs(bool sum) { mSumInputs = sum; }
  // Processes whole channels one after the other instead of frame by frame (no latency).
  void SetChannelWise(bool channelWise) { mChannelWise = channelWise; }
  // Holds until UpdateParams next receives a value for parameter 0, which replaces it.
  void SetGainValue(float gain) { mGain = gain; }
  // flag becomes true when this object (not a copy) is destroyed.
  void SetDeletedFlag(bool* flag) { mDeletedFlag = flag; }
  void ReplaceProcessInfo(Corvel::Audio::DSP::CProcessInfo const& info) { mProcessInfo = info; }
  // Only the new last element is filled, so the descriptions added earlier must survive the
  // resize. The same goes for the other Add methods.
  void AddInputString(char const* name, char const* defaultText)
  {
    const int n = mInputStringInfos.GetCount();
    mInputStringInfos.SetSize(n + 1, false);
    mInputStringInfos.GetElement(n).SetName(name);
    mInputStringInfos.GetElement(n).SetDefaultValue(defaultText);
  }
  void AddInputCurve(char const* name)
  {
    const int n = mInputCurveInfos.GetCount();
    mInputCurveInfos.SetSize(n + 1, false);
    mInputCurveInfos.GetElement(n).SetName(name);
  }
  void AddInputCustomProperty(char const* name)
  {
    const int n = mInputCustomPropertyInfos.GetCount();
    mInputCustomPropertyInfos.SetSize(n + 1, false);
    mInputCustomPropertyInfos.GetElement(n).SetName(name);
  }
  // The description and its value share index n, so both lists have to grow together. The value is
  // not checked against the range of -60 to 0 declared here.
  void AddOutputParam(char const* name, double value)
  {
    const int n = mOutputParamInfos.GetCount();
    mOutputParamInfos.SetSize(n + 1, false);
    mOutputParamInfos.GetElement(n) = Corvel::DataModel::Objects::CParamInfo(
        Corvel::DataModel::Objects::kParamTypeReal, name, "dB", nullptr, nullptr, nullptr, -60.0, 0.0, -60.0);
    mOutputValues.SetCount(n + 1);
    mOutputValues.SetValue(n, value);
  }
  void AddOutputCurve(char const* name, double value)
  {
    const int n = mOutputCurveInfos.GetCount();
    mOutputCurveInfos.SetSize(n + 1, false);
    mOutputCurveInfos.GetElement(n).SetName(name);
    mCurveObjects.emplace_back(new Corvel::Math::CConstantFunction(value));
    mCurvesDirty.SetSize(n + 1, false);
    mCurvesDirty.GetElement(n).ClearDirty();
    // Rebuilds the pointer list to include the new curve. The curve objects sit on the heap, so
    // references from GetCurve stay valid when mCurveObjects grows.
    BindOutputs();
  }
  void SetOutputValue(int index, double value) { mOutputValues.SetValue(index, value); }
  // Replaces curve index's value and flags it.
  void ChangeCurve(int index, double value)
  {
    // Changing the object in place keeps the pointer in mCurves valid, so no rebinding is needed.
    mCurveObjects[index]->SetValue(value);
    mCurvesDirty.GetElement(index).SetDirty();
  }
  Corvel::Math::CConstantFunction const& GetCurve(int index) const { return *mCurveObjects[index]; }
  Corvel::Core::CDirty& GetCurveDirty(int index) { return mCurvesDirty.GetElement(index); }
  float GetGain() const { return mGain; }

  // What one call of ApplyChanges carried. Entry i of mParamsDirty belongs to entry i of mParams;
  // mItemsDirty is indexed by property kind, then by item.
  struct SApplied
  {
    std::vector<double> mParams;
    std::vector<bool> mParamsDirty;
    std::vector<bool> mItemsDirty[Corvel::Audio::DSP::kPropertyKindCount];
    std::vector<std::string> mStrings;
    std::vector<Corvel::Audio::DSP::IRefCountDynamicPropertyValue*> mCustomProperties;
  };

  // Records.
  std::vector<SApplied> mApplied;
  std::vector<std::vector<double>> mUpdates;
  std::vector<bool> mBypassCalls;
  Corvel::Audio::DSP::CFilterSetup mSetup;
  // Points to the caller's object without owning it, so after the block it is good for comparing
  // addresses only.
  Corvel::Audio::DSP::IConstFilterPropertiesVariations const* mLastChanges = nullptr;
  // Parameter variation vectors of the last block's changes; -1: no changes.
  int mLastVariationOrders = -1;
  int mInitializeCalls = 0;
  int mBlocks = 0;
  int mResets = 0;
  int mSkipCalls = 0;
  long mSkipped = 0;
  int mLastSampleCount = 0;
  int mMIDIReceived = 0;
  int mCurveUpdates = 0;
  bool mInputsSilentAtLastBlock = false;

private:
  // Has to run whenever curves are added to mCurveObjects, or GetOutputCurves would not show them.
  void BindOutputs()
  {
    mCurves.SetSize(static_cast<int>(mCurveObjects.size()), false);
    for (int i = 0; i < static_cast<int>(mCurveObjects.size()); ++i)
      mCurves.SetPointer(i, mCurveObjects[i].get());
  }

  Corvel::Audio::DSP::CProcessInfo mProcessInfo;
  float mGain = 1.0f;
  bool mHandlesBypass = false;
  bool mKeepsProcessing = false;
  bool mSumInputs = false;
  bool mChannelWise = false;
  bool* mDeletedFlag = nullptr;
  // One ring per output channel, each as long as the latency.
  std::vector<std::vector<float>> mDelay;
  int mDelayPosition = 0;
  Corvel::Audio::DSP::CDynamicParamsValues mOutputValues;
  std::vector<std::unique_ptr<Corvel::Math::CConstantFunction>> mCurveObjects;
  Corvel::Containers::TPointersValueVector<Corvel::Math::IFunction const, Corvel::Math::IFunction const&> mCurves;
  Corvel::CoreUtilities::TDynamicCollection<Corvel::Core::CDirty, Corvel::Core::IDirty> mCurvesDirty;
};

// Runs one block through a filter's Process with the given streams.
inline void ProcessBlock(Corvel::Audio::DSP::IFilter& filter, Corvel::Containers::IVector<Corvel::Audio::DSP::IAudioStream>* inputs,
                         Corvel::Containers::IVector<Corvel::Audio::DSP::IAudioStream>* outputs, int sampleCount,
                         Corvel::Audio::DSP::IConstFilterPropertiesVariations const* changes = nullptr)
{
  // Fields not set here, such as the MIDI input, keep the defaults of CProcessContext. The call
  // enters through the public Process, so what a filter does around its own block code takes part
  // in the test.
  Corvel::Audio::DSP::CProcessContext context;
  context.mInputs = inputs;
  context.mOutputs = outputs;
  context.mSampleCount = sampleCount;
  context.mChanges = changes;
  filter.Process(context);
}

inline Corvel::Audio::DSP::CFilterSetup MakeSetup(int maxBlockSize, bool applyDefaults = false, int inputs = -1,
                                                  int outputs = -1, int configuration = -1)
{
  Corvel::Audio::DSP::CFilterSetup setup;
  setup.mApplyDefaults = applyDefaults;
  setup.mMaxBlockSize = maxBlockSize;
  setup.mVariationsCount = 1;
  setup.mIOConfigurationIndex = configuration;
  setup.mInputChannels = inputs;
  setup.mOutputChannels = outputs;
  return setup;
}

} // namespace CorvelTest
