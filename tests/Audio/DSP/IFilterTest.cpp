/*
 * Pins the binary shape of the filter interface and shows that a small filter written directly on
 * it works. Two tests compare virtual slot numbers and field offsets with the expected order.
 * CTestGainFilter then supplies an implementation of the interface: Initialize fixes the channel
 * counts, Process scales samples and records a peak, and UpdateOutputValues publishes that peak as
 * an output parameter. The last two tests clone, set up and run this filter on separate, in-place
 * and silent buffers, and check how requested channel counts are limited. Initialize has to come
 * before Process, since the counts start at zero.
 */
#include "Corvel/Audio/DSP/IFilter.h"

#include <cstddef>
#include <memory>

#include <gtest/gtest.h>

#include "Audio/DSP/StreamBench.h"
#include "Audio/VirtualSlot.h"
#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CLegacyPresets.h"
#include "Corvel/Audio/DSP/CParamsValues.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

using namespace Corvel::Audio::DSP;
using Corvel::Containers::IConstValueVector;
using Corvel::Containers::IConstVector;
using Corvel::Containers::IVector;
namespace Objects = Corvel::DataModel::Objects;

namespace {

// Operations of the filter interface in their documented order.
TEST(IFilterTest, OperationsInOrder)
{
  // Slot numbers can be derived only where the layout of member pointers is known, so other
  // platforms skip the test instead of failing.
  if (!CorvelTest::kVirtualSlotsKnown)
    GTEST_SKIP() << "virtual slots unknown on this ABI";
  using CorvelTest::VirtualSlot;
  // The position in this array is the expected slot: Clone is 0 and Process is 14. Inserting or
  // moving a virtual function in IFilter shifts the slots behind it, and callers built against the
  // former order would reach the wrong function.
  const std::ptrdiff_t slots[] = {
      VirtualSlot(&IFilter::Clone),
      VirtualSlot(&IFilter::GetProductInfo),
      VirtualSlot(&IFilter::Initialize),
      VirtualSlot(&IFilter::Terminate),
      VirtualSlot(&IFilter::GetInputParamInfos),
      VirtualSlot(&IFilter::GetInputStringInfos),
      VirtualSlot(&IFilter::GetInputCurveInfos),
      VirtualSlot(&IFilter::GetInputSurfaceInfos),
      VirtualSlot(&IFilter::GetInputCustomPropertyInfos),
      VirtualSlot(&IFilter::ApplyChanges),
      VirtualSlot(&IFilter::GetProcessInfo),
      VirtualSlot(&IFilter::GetCurrentIOConfiguration),
      VirtualSlot(&IFilter::GetTailLength),
      VirtualSlot(&IFilter::GetLatency),
      VirtualSlot(&IFilter::Process),
      VirtualSlot(&IFilter::ProcessSilentInput),
      VirtualSlot(&IFilter::Reset),
      VirtualSlot(&IFilter::HandlesBypass),
      VirtualSlot(&IFilter::SetBypass),
      VirtualSlot(&IFilter::GetInternalState),
      VirtualSlot(&IFilter::GetOutputDataSync),
      VirtualSlot(&IFilter::UpdateOutputValues),
      VirtualSlot(&IFilter::UpdateOutputCurves),
      VirtualSlot(&IFilter::GetOutputParamInfos),
      VirtualSlot(&IFilter::GetOutputParamValues),
      VirtualSlot(&IFilter::GetOutputParamInfos2),
      VirtualSlot(&IFilter::GetOutputParamValues2),
      VirtualSlot(&IFilter::GetOutputStringInfos),
      VirtualSlot(&IFilter::GetOutputStrings),
      VirtualSlot(&IFilter::GetOutputStringsDirty),
      VirtualSlot(&IFilter::GetOutputCurveInfos),
      VirtualSlot(&IFilter::GetOutputCurves),
      VirtualSlot(&IFilter::GetOutputCurvesDirty),
      VirtualSlot(&IFilter::GetOutputSurfaceInfos),
      VirtualSlot(&IFilter::GetOutputSurfaces),
      VirtualSlot(&IFilter::GetOutputSurfacesDirty),
      VirtualSlot(&IFilter::GetOutputCustomPropertyInfos),
      VirtualSlot(&IFilter::GetOutputCustomProperties),
      VirtualSlot(&IFilter::GetOutputCustomPropertiesDirty),
      VirtualSlot(&IFilter::GetLegacyPresets),
      VirtualSlot(&IFilter::GetReserved),
      VirtualSlot(&IFilter::GetDefaultLegacyPresetIndex),
  };
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(sizeof(slots) / sizeof(slots[0])); ++i)
    EXPECT_EQ(slots[i], i) << "operation " << i;
}

TEST(IFilterTest, ProcessContextFieldsInOrder)
{
  // Only the relative order is checked, not exact offsets, so pointer size and padding may differ
  // between platforms.
  const size_t offsets[] = {
      offsetof(CProcessContext, mInputs),   offsetof(CProcessContext, mOutputs),
      offsetof(CProcessContext, mSampleCount), offsetof(CProcessContext, mChanges),
      offsetof(CProcessContext, mMIDIIn),   offsetof(CProcessContext, mMIDIOut),
      offsetof(CProcessContext, mTransport),
  };
  for (size_t i = 1; i < sizeof(offsets) / sizeof(offsets[0]); ++i)
    EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i;
  CProcessContext context;
  EXPECT_EQ(context.mInputs, nullptr);
  EXPECT_EQ(context.mSampleCount, 0);
  // -1 stands for "not requested"; CTestGainFilter::Initialize turns a negative channel count into
  // the number offered by the configuration.
  CFilterSetup setup;
  EXPECT_FALSE(setup.mApplyDefaults);
  EXPECT_EQ(setup.mIOConfigurationIndex, -1);
  EXPECT_EQ(setup.mInputChannels, -1);
  // Binding the set-up to a CChannelRequest reference and writing through it shows that the
  // request is part of the same object, not a separate copy.
  CChannelRequest& request = setup;
  request.mOutputChannels = 3;
  EXPECT_EQ(setup.mOutputChannels, 3) << "the set-up ends with the channel request";
}

// An empty list for the parts of the interface that the test filter does not offer. The count is
// 0, so no index is valid and GetItem must not be called.
template <class I>
class TEmptyVector : public virtual IVector<I>
{
public:
  int GetCount() const override { return 0; }
  I const& GetItem(int) const override { return *static_cast<I const*>(nullptr); }
  I& GetItem(int) override { return *static_cast<I*>(nullptr); }
};

// The by-value counterpart: T() gives a zero number or a null pointer, so GetValue has a proper
// result for any index.
template <class T>
class TEmptyValues : public virtual IConstValueVector<T>
{
public:
  int GetCount() const override { return 0; }
  T GetValue(int) const override { return T(); }
};

// Reference results need their own template, because T() cannot produce a reference. As with
// TEmptyVector, the count of 0 means that GetValue must not be called.
template <class R>
class TEmptyReferences : public virtual IConstValueVector<R>
{
public:
  int GetCount() const override { return 0; }
  R GetValue(int) const override { return *static_cast<typename std::remove_reference<R>::type*>(nullptr); }
};

// A trivial stereo gain filter written straight onto the interface: one input parameter "Gain", one output
// meter "Peak" (largest output magnitude of the last block), a tail of 0.
class CTestGainFilter : public virtual IFilter
{
public:
  // Both channel counts start at 0, so Process writes no samples until Initialize has run. The
  // gain of 1 passes the signal through unchanged.
  CTestGainFilter()
      : mProductInfo("Quorvane Audio", "Test Gain", "1.0", nullptr, "gain", 2, nullptr),
        mProcessInfo(2, 2),
        mInputParams(1),
        mOutputParams(1),
        mOutputValues(1, nullptr),
        mGain(1.0f),
        mInputChannels(0),
        mOutputChannels(0),
        mConfigurationIndex(-1),
        mBypassed(false)
  {
    // Each collection was created with one element; element 0 is now replaced by the real
    // description. These are the infos that GetInputParamInfos and GetOutputParamInfos hand out.
    mInputParams.GetElement(0) = Objects::CParamInfo(Objects::kParamTypeReal, "Gain", nullptr, nullptr, nullptr,
                                                     nullptr, 0.0, 4.0, 1.0);
    mOutputParams.GetElement(0) = Objects::CParamInfo(Objects::kParamTypeReal, "Peak", nullptr, nullptr, nullptr,
                                                      nullptr, 0.0, 4.0, 0.0);
  }
  // Used by Clone. mPeak is not in the list, so a copy starts with its own initial 0 and does not
  // inherit the meter reading; the empty lists and the presets are likewise built afresh. A new
  // member that carries settings has to be added here, or clones will lose it.
  CTestGainFilter(CTestGainFilter const& other)
      : IFilter(),
        mProductInfo(static_cast<IConstFilterProductInfo const&>(other.mProductInfo)),
        mProcessInfo(other.mProcessInfo),
        mInputParams(other.mInputParams),
        mOutputParams(other.mOutputParams),
        mOutputValues(other.mOutputValues),
        mGain(other.mGain),
        mInputChannels(other.mInputChannels),
        mOutputChannels(other.mOutputChannels),
        mConfigurationIndex(other.mConfigurationIndex),
        mBypassed(other.mBypassed)
  {
  }

  // Not part of IFilter, so callers need the concrete type. The value applies from the next
  // Process call, without a ramp.
  void SetGain(float gain) { mGain = gain; }
  int GetInputChannels() const { return mInputChannels; }
  int GetOutputChannels() const { return mOutputChannels; }

  // The caller owns the returned filter; the tests put it in a unique_ptr.
  IFilter* Clone() const override { return new CTestGainFilter(*this); }
  IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  void Initialize(CFilterSetup const& setup, double) override
  {
    // The index must be stored first, because GetCurrentIOConfiguration on the next line reads it
    // back.
    mConfigurationIndex = setup.mIOConfigurationIndex;
    IIOConfiguration const& configuration = GetCurrentIOConfiguration();
    const int inputs = configuration.GetInputInfos().GetCount();
    const int outputs = configuration.GetOutputInfos().GetCount();
    // A negative request means as many channels as offered, and a larger one is cut down: with 2
    // offered, -1 gives 2, 4 gives 2 and 1 stays 1. A request of 0 is kept as zero channels.
    mInputChannels = setup.mInputChannels < 0 || setup.mInputChannels > inputs ? inputs : setup.mInputChannels;
    mOutputChannels = setup.mOutputChannels < 0 || setup.mOutputChannels > outputs ? outputs : setup.mOutputChannels;
  }
  void Terminate() override {}
  IConstVector<Objects::IConstParamInfo> const& GetInputParamInfos() const override { return mInputParams; }
  IConstVector<Objects::IConstStringInfo> const& GetInputStringInfos() const override { return mNoStringInfos; }
  IConstVector<Objects::IConstCurveInfo> const& GetInputCurveInfos() const override { return mNoCurveInfos; }
  IConstVector<Objects::IConstSurfaceInfo> const& GetInputSurfaceInfos() const override { return mNoSurfaceInfos; }
  IConstVector<Objects::IConstCustomPropertyInfo> const& GetInputCustomPropertyInfos() const override
  {
    return mNoPropertyInfos;
  }
  // The test drives the gain through SetGain; property sets are not needed here.
  void ApplyChanges(IConstFilterProperties const&) override {}
  IProcessInfo const& GetProcessInfo() const override { return mProcessInfo; }
  IIOConfiguration const& GetCurrentIOConfiguration() const override
  {
    // mConfigurationIndex may still be -1 here, both before Initialize and after a set-up that
    // leaves the index at its default. The tests run with that value and get the stereo
    // configuration.
    return GetIOConfiguration(mProcessInfo, mConfigurationIndex);
  }
  int GetTailLength() const override { return 0; }
  int GetLatency() const override { return 0; }
  // Expects non-null inputs and outputs, and at least one input stream whenever there is an output
  // to write. The block may be processed in place, since each output sample depends on the input
  // sample at the same position.
  void Process(CProcessContext const& context) noexcept override
  {
    float peak = 0.0f;
    // The smaller of the supplied streams and the configured outputs, so neither a short stream
    // list nor a reduced channel count is overrun.
    const int channels = context.mOutputs->GetCount() < mOutputChannels ? context.mOutputs->GetCount() : mOutputChannels;
    for (int c = 0; c < channels; ++c)
    {
      // Outputs without a matching input take input 0, so a mono input feeds both sides of a
      // stereo output.
      IAudioStream const& in = context.mInputs->GetItem(c < context.mInputs->GetCount() ? c : 0);
      IAudioStream& out = context.mOutputs->GetItem(c);
      float const* source = in.GetConstData();
      // Data may be interleaved: sample i sits at i * stride, and the two strides can differ, as
      // with the interleaved input and separate outputs of the test.
      const int inStride = in.GetStride();
      float* destination = out.GetData();
      const int outStride = out.GetStride();
      for (int i = 0; i < context.mSampleCount; ++i)
      {
        const float value = source[i * inStride] * mGain; // read before the write: may be in place
        destination[i * outStride] = value;
        // Tracks the largest magnitude without calling abs. For -4 with a peak of 2 the first
        // comparison fails, the second sees 4 > 2 and the peak becomes 4. A NaN fails both
        // comparisons and leaves the peak alone.
        peak = value > peak ? value : (-value > peak ? -value : peak);
      }
    }
    // Stored once after the channel loop, so the meter covers all processed channels of this block
    // and does not accumulate over blocks.
    mPeak = peak;
  }
  // Does not touch the inputs, so mInputs may be null. A gain has no memory, which makes silence
  // in mean silence out; the false result goes with the tail length of 0.
  bool ProcessSilentInput(CProcessContext const& context) noexcept override
  {
    if (context.mOutputs != nullptr)
      ClearStreams(*context.mOutputs);
    mPeak = 0.0f;
    return false;
  }
  void Reset() noexcept override { mPeak = 0.0f; }
  // Process does not look at the bypass flag, so the filter reports that it leaves bypassing to
  // its caller.
  bool HandlesBypass() const override { return false; }
  void SetBypass(bool bypassed) override { mBypassed = bypassed; }
  Corvel::Serialization::ISerializable* GetInternalState() override { return nullptr; }
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  // The second half of the meter: Process writes mPeak, and the value becomes visible through
  // GetOutputParamValues only after this call.
  void UpdateOutputValues() override { mOutputValues.SetValue(0, mPeak); }
  void UpdateOutputCurves() override {}
  IConstVector<Objects::IConstParamInfo> const& GetOutputParamInfos() const override { return mOutputParams; }
  IConstValueVector<double> const& GetOutputParamValues() const override { return mOutputValues; }
  IConstVector<Objects::IConstParamInfo> const& GetOutputParamInfos2() const override { return mNoParamInfos; }
  IConstValueVector<double> const& GetOutputParamValues2() const override { return mNoValues; }
  IConstVector<Objects::IConstStringInfo> const& GetOutputStringInfos() const override { return mNoStringInfos; }
  IConstValueVector<char const*> const& GetOutputStrings() const override { return mNoStrings; }
  // One empty list serves the strings, curves, surfaces and custom properties alike, as there is
  // nothing to mark dirty in any of them.
  IVector<Corvel::Core::IDirty>& GetOutputStringsDirty() override { return mNoDirty; }
  IConstVector<Objects::IConstCurveInfo> const& GetOutputCurveInfos() const override { return mNoCurveInfos; }
  IConstValueVector<Corvel::Math::IFunction const&> const& GetOutputCurves() const override { return mNoCurves; }
  IVector<Corvel::Core::IDirty>& GetOutputCurvesDirty() override { return mNoDirty; }
  IConstVector<Objects::IConstSurfaceInfo> const& GetOutputSurfaceInfos() const override { return mNoSurfaceInfos; }
  IConstValueVector<Corvel::Math::IBinaryFunction const&> const& GetOutputSurfaces() const override
  {
    return mNoSurfaces;
  }
  IVector<Corvel::Core::IDirty>& GetOutputSurfacesDirty() override { return mNoDirty; }
  IConstVector<Objects::IConstCustomPropertyInfo> const& GetOutputCustomPropertyInfos() const override
  {
    return mNoPropertyInfos;
  }
  IConstValueVector<Objects::IDynamicPropertyValue const&> const& GetOutputCustomProperties() const override
  {
    return mNoProperties;
  }
  IVector<Corvel::Core::IDirty>& GetOutputCustomPropertiesDirty() override { return mNoDirty; }
  ILegacyPresets const& GetLegacyPresets() const override { return mPresets; }
  intptr_t GetReserved() const override { return 0; }
  // -1 means that there is no default preset, in keeping with the empty preset list.
  int GetDefaultLegacyPresetIndex() const override { return -1; }

private:
  // Stores concrete CParamInfo elements and presents them as a read-only list of the info
  // interface, the type that the getters return.
  typedef Corvel::CoreUtilities::TDynamicCollection<Objects::CParamInfo, Objects::IConstParamInfo,
                                                    IConstVector<Objects::IConstParamInfo>>
      CParamInfos;

  CFilterProductInfo mProductInfo;
  CProcessInfo mProcessInfo;
  CParamInfos mInputParams;
  CParamInfos mOutputParams;
  CParamsValues mOutputValues;
  CLegacyPresets mPresets;
  // The empty lists are members because the getters return references, which have to stay valid as
  // long as the filter does.
  TEmptyVector<Objects::IConstParamInfo> mNoParamInfos;
  TEmptyVector<Objects::IConstStringInfo> mNoStringInfos;
  TEmptyVector<Objects::IConstCurveInfo> mNoCurveInfos;
  TEmptyVector<Objects::IConstSurfaceInfo> mNoSurfaceInfos;
  TEmptyVector<Objects::IConstCustomPropertyInfo> mNoPropertyInfos;
  TEmptyVector<Corvel::Core::IDirty> mNoDirty;
  TEmptyValues<double> mNoValues;
  TEmptyValues<char const*> mNoStrings;
  TEmptyReferences<Corvel::Math::IFunction const&> mNoCurves;
  TEmptyReferences<Corvel::Math::IBinaryFunction const&> mNoSurfaces;
  TEmptyReferences<Objects::IDynamicPropertyValue const&> mNoProperties;
  float mGain;
  // Initialised here rather than in the constructors, so new and cloned filters both begin at 0.
  float mPeak = 0.0f;
  int mInputChannels;
  int mOutputChannels;
  int mConfigurationIndex;
  bool mBypassed;
};

TEST(IFilterTest, TrivialFilterProcessesAStereoBlock)
{
  std::unique_ptr<IFilter> prototype(new CTestGainFilter());
  // The test works on a clone, not on the prototype, so it also shows that the copy constructor
  // carries over a usable filter.
  std::unique_ptr<IFilter> filter(prototype->Clone());
  EXPECT_STREQ(filter->GetProductInfo().GetName(), "Test Gain");
  ASSERT_EQ(filter->GetInputParamInfos().GetCount(), 1);
  EXPECT_STREQ(filter->GetInputParamInfos().GetItem(0).GetName(), "Gain");
  EXPECT_EQ(filter->GetLegacyPresets().GetCount(), 0);
  EXPECT_EQ(filter->GetDefaultLegacyPresetIndex(), -1);
  EXPECT_EQ(filter->GetReserved(), 0);

  CFilterSetup setup;
  setup.mMaxBlockSize = 4;
  filter->Initialize(setup, 48000.0);
  // SetGain exists only on the test class. IFilter is a virtual base, and from a virtual base a
  // static_cast downwards is not allowed, hence the dynamic_cast.
  dynamic_cast<CTestGainFilter&>(*filter).SetGain(0.5f);

  // Host-style interleaved stereo in, separate work buffers out.
  float interleaved[8] = {1, -2, 2, -4, 3, -6, 4, -8};
  CAudioStream* inputStreams = new CAudioStream[2];
  // Both streams view the same buffer with a stride of 2, starting at 0 and 1: the left one reads
  // 1, 2, 3, 4 and the right one -2, -4, -6, -8.
  inputStreams[0].Wrap(interleaved, 8, 0, 2, false);
  inputStreams[1].Wrap(interleaved, 8, 1, 2, false);
  CAudioStreams inputs(2, inputStreams, true);
  CDynamicAudioStream left;
  CDynamicAudioStream right;
  // The output buffers need their four samples before Process runs, because it writes through
  // GetData without resizing.
  left.SetLength(4);
  right.SetLength(4);
  CorvelTest::CStreamList outputs;
  outputs.Add(left);
  outputs.Add(right);
  Corvel::Audio::MIDI::CBufferMIDITarget midiOut(4);

  CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = 4;
  context.mMIDIOut = &midiOut;
  filter->Process(context);
  const float expectedLeft[4] = {0.5f, 1.0f, 1.5f, 2.0f};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(left.GetConstData()[i], expectedLeft[i]) << "left " << i;
    // The right input is -2 times the left one, and a linear gain keeps that ratio.
    EXPECT_EQ(right.GetConstData()[i], -2.0f * expectedLeft[i]) << "right " << i;
  }
  filter->UpdateOutputValues();
  // The largest input magnitude is 8, from the right channel's last sample -8, and 8 * 0.5 = 4. A
  // meter that ignored negative samples would show 2.
  EXPECT_EQ(filter->GetOutputParamValues().GetValue(0), 4.0);

  // In place: the same streams as inputs and outputs give the same result.
  context.mOutputs = &inputs;
  filter->Process(context);
  // The first pass left the input buffer unchanged, so the gain has been applied to it once: 4
  // becomes 2 and -8 becomes -4.
  EXPECT_EQ(interleaved[6], 2.0f);
  EXPECT_EQ(interleaved[7], -4.0f);

  // Silent input with a tail of 0: outputs cleared and marked silent, false returned.
  context.mInputs = nullptr;
  context.mOutputs = &outputs;
  EXPECT_FALSE(filter->ProcessSilentInput(context));
  EXPECT_TRUE(left.IsSilent());
  // The earlier Process call left -4 in this sample, so a zero shows that the buffer really was
  // cleared and not merely marked.
  EXPECT_EQ(right.GetConstData()[3], 0.0f);
}

TEST(IFilterTest, ChannelRequestsAreResolvedAgainstTheConfiguration)
{
  struct SCase
  {
    char const* mName;
    int mInputs;
    int mExpected;
  };
  // Each row gives a requested input count and the count expected from a configuration with two
  // inputs: no request, too many, and fewer than offered.
  static const SCase kCases[] = {{"automatic", -1, 2}, {"more than offered", 4, 2}, {"fewer", 1, 1}};
  for (SCase const& c : kCases)
  {
    CTestGainFilter filter;
    CFilterSetup setup;
    setup.mInputChannels = c.mInputs;
    filter.Initialize(setup, 44100.0);
    EXPECT_EQ(filter.GetInputChannels(), c.mExpected) << c.mName;
    // Only the inputs are requested; the output request stays at its default of -1 and resolves to
    // 2 independently.
    EXPECT_EQ(filter.GetOutputChannels(), 2) << c.mName;
  }
}

} // namespace
