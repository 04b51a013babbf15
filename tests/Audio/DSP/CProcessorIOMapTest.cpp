/*
 * Runs a channel map between simulated host buffers and a simulated processor, then compares every
 * result with the value that the expected routing would give. Inputs encode their channel and
 * sample, and the processor adds a mark for each output, so a wrong connection shows up as a wrong
 * number. The tests cover automatic and mapped sides, host buffers used in place with and without
 * scratch streams, the forward and reverse lookups, and loading of saved maps, including ones that
 * have to be refused.
 */
#include "Corvel/Audio/DSP/CProcessorIOMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace {

using namespace Corvel::Audio::DSP;
using Corvel::Audio::Plugin::IAudioProcessor;
using Corvel::Serialization::CMemDataObject;

// Used both as the length of each buffer and as the sample count of each call.
const int kFrames = 8;

// A hosted processor stand-in that works channel by channel, the way plug-ins do: output i is written in
// full before output i + 1 reads its input, so an output that shares memory with an input read later
// shows up in the result. Output i = 2 x input (i mod inputs) + 1000 (i + 1).
class CTestProcessor : public IAudioProcessor
{
public:
  CTestProcessor(int inputs, int outputs) : mInfo(inputs, outputs) {}

  Corvel::Audio::DSP::IProcessInfo const& GetIOInfo() const override { return mInfo; }
  IIOConfiguration const& GetIOConfiguration() const override { return mInfo; }
  int GetTailSamples() const override { return 0; }
  int GetLatencySamples() const override { return 0; }
  void Init(Corvel::Audio::Plugin::ProcessorSetup const&, double) override {}
  void Start() override {}
  void Process(CProcessContext const& context) override
  {
    mCalls++;
    mInputsSeen = context.mInputs != nullptr ? context.mInputs->GetCount() : -1;
    mOutputsSeen = context.mOutputs != nullptr ? context.mOutputs->GetCount() : -1;
    // The address, not the contents: it shows whether the map handed over the host's own memory or
    // a copy.
    mFirstInput = mInputsSeen > 0 ? context.mInputs->GetItem(0).GetConstData() : nullptr;
    if (context.mOutputs == nullptr)
      return;
    for (int i = 0; i < mOutputsSeen; ++i)
    {
      IAudioStream& out = context.mOutputs->GetItem(i);
      float* o = out.GetData();
      const int outStride = out.GetStride();
      for (int n = 0; n < context.mSampleCount; ++n)
      {
        float x = 0.0f;
        if (mInputsSeen > 0)
        {
          // Wraps round when there are more outputs than inputs: with one input, outputs 0 and 1
          // both read input 0.
          IAudioStream const& in = context.mInputs->GetItem(i % mInputsSeen);
          x = in.GetConstData()[n * in.GetStride()];
        }
        // The offset names the output that wrote the sample: 1000 for output 0 and 2000 for output
        // 1, which is also all that is left when there are no inputs.
        o[n * outStride] = 2.0f * x + 1000.0f * static_cast<float>(i + 1);
      }
    }
    // Every input as the processor sees it once all outputs are written: an input sharing memory with an
    // output shows the output here.
    mInputsAfterOutputs.assign(static_cast<std::size_t>(mInputsSeen > 0 ? mInputsSeen : 0), std::vector<float>());
    // Has to run after the output loop, since an overwritten input can be seen only once the
    // writes are done.
    for (int i = 0; i < mInputsSeen; ++i)
    {
      IAudioStream const& in = context.mInputs->GetItem(i);
      for (int n = 0; n < context.mSampleCount; ++n)
        mInputsAfterOutputs[i].push_back(in.GetConstData()[n * in.GetStride()]);
    }
  }
  void Reserved() override {}
  void Stop() override {}
  void SetBypass(bool) override {}
  bool GetBypass() const override { return false; }
  Corvel::Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Corvel::Containers::IVector<CParam>& GetParams() override { return mParams; }
  void SetParamValue(int, double) override {}

  int mCalls = 0;
  // -2 means that Process() has not run, while -1 means that it ran without a stream list.
  int mInputsSeen = -2;
  int mOutputsSeen = -2;
  float const* mFirstInput = nullptr;
  std::vector<std::vector<float>> mInputsAfterOutputs;

private:
  // An empty list has no element to return a reference to, so any access ends the test program
  // instead of going on with an invalid one.
  class CNoParams : public Corvel::Containers::IVector<CParam>
  {
  public:
    int GetCount() const override { return 0; }
    CParam const& GetItem(int) const override { std::abort(); }
    CParam& GetItem(int) override { std::abort(); }
  };

  CProcessInfo mInfo;
  CNoParams mParams;
};

// Host channels: separate input and output buffers, or one buffer per channel used for both (in place).
class CHost
{
public:
  CHost(int channels, bool inPlace)
      : mIn(static_cast<std::size_t>(channels), std::vector<float>(kFrames)),
        mOut(static_cast<std::size_t>(channels), std::vector<float>(kFrames))
  {
    for (int c = 0; c < channels; ++c)
    {
      for (int n = 0; n < kFrames; ++n)
      {
        // Channel 0 holds 10 to 17 and channel 1 holds 20 to 27, so no two channels share a value.
        mIn[c][n] = Input(c, n);
        // No input and no processed value is negative, so -7 in a result means that nobody wrote
        // the channel.
        mOut[c][n] = -7.0f;  // stale
      }
      mInWrappers.emplace_back(mIn[c].data(), kFrames, 0, 1, false);
      // In place, the output stream points at the input's memory, and the separate output buffer
      // stays unused.
      mOutWrappers.emplace_back(inPlace ? mIn[c].data() : mOut[c].data(), kFrames, 0, 1, false);
    }
    // The array pointers are taken after the loop because adding elements can move the vector's
    // storage.
    mInputs.reset(new CAudioStreams(channels, mInWrappers.data(), false));
    mOutputs.reset(new CAudioStreams(channels, mOutWrappers.data(), false));
    mOutputsAreInputs = inPlace;
  }

  static float Input(int channel, int n) { return static_cast<float>(10 * (channel + 1) + n); }
  // What the test processor makes of a host channel's input as its output i.
  static float Processed(int output, int hostChannel, int n)
  {
    // For output 0 fed from host channel 1, sample 3 gives 2 x 23 + 1000 = 1046.
    return 2.0f * Input(hostChannel, n) + 1000.0f * static_cast<float>(output + 1);
  }

  CProcessContext Context(bool withInputs = true)
  {
    CProcessContext context;
    context.mInputs = withInputs ? mInputs.get() : nullptr;
    context.mOutputs = mOutputs.get();
    context.mSampleCount = kFrames;
    return context;
  }
  // In place, the result lies in the input buffers, so that is where it is read from.
  float Out(int channel, int n) const { return mOutputsAreInputs ? mIn[channel][n] : mOut[channel][n]; }
  float const* OutData(int channel) const { return mOutputsAreInputs ? mIn[channel].data() : mOut[channel].data(); }
  float const* InData(int channel) const { return mIn[channel].data(); }

private:
  std::vector<std::vector<float>> mIn;
  std::vector<std::vector<float>> mOut;
  std::vector<CAudioStream> mInWrappers;
  std::vector<CAudioStream> mOutWrappers;
  std::unique_ptr<CAudioStreams> mInputs;
  std::unique_ptr<CAudioStreams> mOutputs;
  bool mOutputsAreInputs;
};

// Spare streams that the map can use as temporary memory when an output must not be written
// straight to its host channel. The buffers belong to this object, so it has to outlive the call.
class CScratch
{
public:
  explicit CScratch(int channels) : mData(static_cast<std::size_t>(channels), std::vector<float>(kFrames))
  {
    for (int c = 0; c < channels; ++c)
      mWrappers.emplace_back(mData[c].data(), kFrames, 0, 1, false);
    mStreams.reset(new CAudioStreams(channels, mWrappers.data(), false));
  }
  CAudioStreams* Streams() { return mStreams.get(); }

private:
  std::vector<std::vector<float>> mData;
  std::vector<CAudioStream> mWrappers;
  std::unique_ptr<CAudioStreams> mStreams;
};

TEST(CProcessorIOMapTest, ANewMapConnectsDirectly)
{
  CProcessorIOMap map;
  EXPECT_FALSE(map.IsCustom());
  CHost host(2, false);
  CTestProcessor processor(2, 2);
  // The trailing arguments are the scratch streams and the limits for inputs and outputs, where -1
  // sets no limit. Separate host buffers need no scratch here.
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  EXPECT_EQ(processor.mInputsSeen, 2);
  // A direct connection hands over the host's own input memory without a copy.
  EXPECT_EQ(processor.mFirstInput, host.InData(0));
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < kFrames; ++n)
      EXPECT_EQ(host.Out(c, n), CHost::Processed(c, c, n)) << "channel " << c;
}

TEST(CProcessorIOMapTest, AutomaticSidesPassTheOtherChannelsThrough)
{
  CProcessorIOMap map;
  CHost host(4, false);
  CTestProcessor processor(2, 2);
  // The processor takes host channels 0 and 1. Channels 2 and 3 get the host's input, which
  // replaces the stale -7.
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  for (int n = 0; n < kFrames; ++n)
  {
    EXPECT_EQ(host.Out(1, n), CHost::Processed(1, 1, n));
    EXPECT_EQ(host.Out(2, n), CHost::Input(2, n));
    EXPECT_EQ(host.Out(3, n), CHost::Input(3, n));
  }
  // The slot's limits narrow the automatic sides.
  CHost limited(2, false);
  // Limits of 1 override the processor's two inputs and two outputs, so host channel 1 is now
  // passed through unprocessed.
  map.ProcessMapped(processor, limited.Context(), nullptr, 1, 1);
  EXPECT_EQ(processor.mInputsSeen, 1);
  EXPECT_EQ(processor.mOutputsSeen, 1);
  EXPECT_EQ(limited.Out(1, 3), CHost::Input(1, 3));
}

TEST(CProcessorIOMapTest, AnInstrumentWritesEveryOutput)
{
  CProcessorIOMap map;
  CHost host(2, false);
  CTestProcessor instrument(0, 2);
  // Without inputs the outputs hold just their marks, 1000 and 2000. Nothing of the host's input
  // may be mixed in or passed through on these channels.
  map.ProcessMapped(instrument, host.Context(), nullptr, -1, -1);
  EXPECT_EQ(instrument.mInputsSeen, 0);
  EXPECT_EQ(host.Out(0, 2), 1000.0f);
  EXPECT_EQ(host.Out(1, 2), 2000.0f);
}

TEST(CProcessorIOMapTest, TwoInputsReadingOneChannel)
{
  CProcessorIOMap map;
  // Only the input side becomes custom, while the outputs stay automatic and go to host channels 0
  // and 1.
  map.SetInputsCount(2);
  map.SetInputChannel(0, 1);
  map.SetInputChannel(1, 1);
  EXPECT_TRUE(map.IsCustom());
  // Both inputs read channel 1, and the reverse lookup names the later one. No input reads channel
  // 0, hence -1 below.
  EXPECT_EQ(map.GetChannelInput(1), 1);
  EXPECT_EQ(map.GetChannelInput(0), -1);
  CHost host(2, false);
  CTestProcessor processor(2, 2);
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  // Output 0 would be Processed(0, 0, 4) without the mapping, so the second argument is what
  // proves the change of source.
  EXPECT_EQ(host.Out(0, 4), CHost::Processed(0, 1, 4));
  EXPECT_EQ(host.Out(1, 4), CHost::Processed(1, 1, 4));
}

TEST(CProcessorIOMapTest, OneMappedOutput)
{
  CProcessorIOMap map;
  map.SetOutputsCount(1);
  map.SetOutputChannel(0, 1);
  EXPECT_EQ(map.GetChannelOutput(1), 0);
  CHost host(2, false);
  CTestProcessor processor(2, 2);
  // Output 0 goes to host channel 1. No output is mapped to channel 0, so that channel gets the
  // host's input.
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  for (int n = 0; n < kFrames; ++n)
  {
    EXPECT_EQ(host.Out(0, n), CHost::Input(0, n));
    EXPECT_EQ(host.Out(1, n), CHost::Processed(0, 0, n));
  }
}

TEST(CProcessorIOMapTest, AnOutputBeyondTheHostIsDiscarded)
{
  CProcessorIOMap map;
  // Setting the count connects outputs 0 and 1 to the channels of the same number, so only output
  // 1 is moved below.
  map.SetOutputsCount(2);
  map.SetOutputChannel(1, 5);
  EXPECT_EQ(map.GetChannelOutput(5), 1);
  CHost host(2, false);
  CTestProcessor processor(2, 2);
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  // The processor is still given both outputs, so the second one needs memory to write to even
  // though its result goes nowhere. Host channel 1, which lost its output, passes its input
  // through.
  EXPECT_EQ(processor.mOutputsSeen, 2);
  EXPECT_EQ(host.Out(0, 1), CHost::Processed(0, 0, 1));
  EXPECT_EQ(host.Out(1, 1), CHost::Input(1, 1));
}

// In-place host buffers, inputs (1, 0), outputs (0, 1): each output would overwrite the channel the other
// input still has to read.
struct CScratchCase
{
  char const* mName;
  // The number of scratch streams on offer. Both outputs need one in this arrangement.
  int mScratch;
  bool mOutput0Processed;
  bool mOutput1Processed;
};

TEST(CProcessorIOMapTest, InPlaceOutputsNeverOverwriteAnUnreadInput)
{
  const CScratchCase cases[] = {
      {"two scratch streams", 2, true, true},
      {"one scratch stream", 1, true, false},
      {"no scratch", 0, false, false},
  };
  // With one stream, output 0 takes it and output 1 goes without. With none, both channels keep
  // their input: a missing result is accepted, a result computed from overwritten input is not.
  for (CScratchCase const& c : cases)
  {
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetInputChannel(0, 1);
    map.SetInputChannel(1, 0);
    // The outputs keep their default order, so output 0 lands on channel 0, which input 1 reads
    // later, and output 1 on channel 1, which input 0 reads.
    map.SetOutputsCount(2);
    CHost host(2, true);
    CScratch scratch(c.mScratch);
    CTestProcessor processor(2, 2);
    // The case without scratch passes a null pointer, not a list of zero streams.
    map.ProcessMapped(processor, host.Context(), c.mScratch > 0 ? scratch.Streams() : nullptr, -1, -1);
    for (int n = 0; n < kFrames; ++n)
    {
      // Output 0 comes from input 0 = host channel 1, output 1 from input 1 = host channel 0; a channel
      // without room for its output keeps its own input.
      EXPECT_EQ(host.Out(0, n), c.mOutput0Processed ? CHost::Processed(0, 1, n) : CHost::Input(0, n))
          << c.mName << ", sample " << n;
      EXPECT_EQ(host.Out(1, n), c.mOutput1Processed ? CHost::Processed(1, 0, n) : CHost::Input(1, n))
          << c.mName << ", sample " << n;
    }
  }
}

TEST(CProcessorIOMapTest, InPlaceOutputOverAnAutomaticInputIsKeptApart)
{
  // Automatic inputs read host 0 and 1; output 0 goes to host 1, which input 1 still reads.
  CProcessorIOMap map;
  map.SetOutputsCount(1);
  map.SetOutputChannel(0, 1);
  CHost host(2, true);
  CScratch scratch(2);
  CTestProcessor processor(2, 1);
  map.ProcessMapped(processor, host.Context(), scratch.Streams(), -1, -1);
  // Output 0 is made from input 0: 2 x 13 + 1000 = 1026 at sample 3.
  EXPECT_EQ(host.Out(1, 3), CHost::Processed(0, 0, 3));
  EXPECT_EQ(host.Out(0, 3), CHost::Input(0, 3));
  // The processor writes its one output before it looks at input 1 again: input 1 still holds host 1's
  // input.
  ASSERT_EQ(processor.mInputsAfterOutputs.size(), 2u);
  for (int n = 0; n < kFrames; ++n)
  {
    EXPECT_EQ(processor.mInputsAfterOutputs[0][n], CHost::Input(0, n)) << "sample " << n;
    // Had output 0 been written straight into host channel 1, this input would show values above
    // 1000 instead of 20 to 27.
    EXPECT_EQ(processor.mInputsAfterOutputs[1][n], CHost::Input(1, n)) << "sample " << n;
  }
}

TEST(CProcessorIOMapTest, CountsAndChannels)
{
  CProcessorIOMap map;
  // Leaving the automatic state connects each input to the channel of the same number.
  map.SetInputsCount(3);
  EXPECT_EQ(map.GetInputChannel(0), 0);
  EXPECT_EQ(map.GetInputChannel(2), 2);
  // Growing a custom side keeps the present connections and adds the new input unconnected, unlike
  // the first count set above.
  map.SetInputsCount(4);
  EXPECT_EQ(map.GetInputChannel(2), 2);
  EXPECT_EQ(map.GetInputChannel(3), -1);
  // -1 makes the side automatic again, so the lookups in both directions find no connection.
  map.SetInputsCount(-1);
  EXPECT_EQ(map.GetInputChannel(0), -1);
  EXPECT_EQ(map.GetChannelInput(0), -1);
  // Out-of-range indices and channels are ignored or read as -1.
  map.SetOutputsCount(2);
  // Indices 7 and -1 lie outside the two outputs, kMaxChannels is the first channel too high and
  // -2 is below the -1 of an unconnected entry. None of the four calls may change output 0.
  map.SetOutputChannel(7, 1);
  map.SetOutputChannel(-1, 1);
  map.SetOutputChannel(0, CProcessorIOMap::kMaxChannels);
  map.SetOutputChannel(0, -2);
  EXPECT_EQ(map.GetOutputChannel(0), 0);
  EXPECT_EQ(map.GetOutputChannel(-3), -1);
  EXPECT_EQ(map.GetChannelOutput(-1), -1);
  // An oversized count is cut down to the limit instead of being allocated.
  map.SetOutputsCount(1 << 30);
  EXPECT_EQ(map.GetOutputsCount(), CProcessorIOMap::kMaxChannels);
  // A later index wins the reverse map.
  map.SetOutputChannel(0, 1);
  map.SetOutputChannel(1, 1);
  EXPECT_EQ(map.GetChannelOutput(1), 1);
  // Copies and equality.
  CProcessorIOMap copy(map);
  EXPECT_TRUE(copy == map);
  // Changes a single connection of the copy, which is enough to make the maps unequal.
  copy.SetOutputChannel(2, 3);
  EXPECT_TRUE(copy != map);
}

TEST(CProcessorIOMapTest, SavedForms)
{
  CProcessorIOMap automatic;
  CMemDataObject saved;
  // An automatic side is stored as a count of -1 without a list.
  EXPECT_TRUE(automatic.Serialize(saved));
  int count = 0;
  EXPECT_TRUE(saved.ReadInt("inputsCount", count));
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(saved.ReadInt("outputsCount", count));
  EXPECT_EQ(count, -1);
  EXPECT_FALSE(saved.HasItem("inputsMap"));
  EXPECT_FALSE(saved.HasItem("outputsMap"));

  CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetInputChannel(1, 0);
  map.SetOutputsCount(1);
  map.SetOutputChannel(0, 1);
  CMemDataObject stored;
  EXPECT_TRUE(map.Serialize(stored));
  CProcessorIOMap loaded;
  EXPECT_TRUE(loaded.DeSerialize(stored));
  EXPECT_TRUE(loaded == map);
  // The reverse lookups have to be rebuilt from the loaded lists. Inputs 0 and 1 both read channel
  // 0, so the later index 1 is found there.
  EXPECT_EQ(loaded.GetChannelOutput(1), 0);
  EXPECT_EQ(loaded.GetChannelInput(0), 1);
}

TEST(CProcessorIOMapTest, AStoredListLongerThanItsCountLoadsWhole)
{
  CMemDataObject stored;
  stored.WriteInt("inputsCount", 2);
  stored.WriteInt("outputsCount", -1);
  // Three entries against a stored count of 2. The third is kept and can be read after loading,
  // but it is not used for processing.
  Corvel::Core::TDynamicVector<int> list(3);
  list[0] = 1;
  list[1] = 0;
  list[2] = 1;
  stored.WriteObject("inputsMap", Corvel::Serialization::TVectorSerializer<Corvel::Core::TDynamicVector<int>>(&list, "in"));
  CProcessorIOMap map;
  EXPECT_TRUE(map.DeSerialize(stored));
  EXPECT_EQ(map.GetInputsCount(), 2);
  EXPECT_EQ(map.GetInputChannel(2), 1);
  CHost host(2, false);
  // The processor could take three inputs, so the two it sees come from the stored count and not
  // from its own limit or the list length.
  CTestProcessor processor(3, 2);
  map.ProcessMapped(processor, host.Context(), nullptr, -1, -1);
  EXPECT_EQ(processor.mInputsSeen, 2);
  EXPECT_EQ(host.Out(0, 0), CHost::Processed(0, 1, 0));
  EXPECT_EQ(host.Out(1, 0), CHost::Processed(1, 0, 0));
}

// Reports itself as a partial update, in which absent items mean "unchanged" and not "damaged".
class CIncrementalMemDataObject : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

TEST(CProcessorIOMapTest, MissingItemsFailAFullStreamOnly)
{
  CMemDataObject full;
  // Both streams lack the output count, so whether the stream is incremental is the only
  // difference between the two loads.
  full.WriteInt("inputsCount", -1);
  CIncrementalMemDataObject incremental;
  incremental.WriteInt("inputsCount", -1);
  CProcessorIOMap map;
  // Gives the map a state of its own, so that a refused load that had changed the outputs would be
  // seen.
  map.SetOutputsCount(1);
  EXPECT_FALSE(map.DeSerialize(full));
  EXPECT_EQ(map.GetOutputsCount(), 1);
  EXPECT_TRUE(map.DeSerialize(incremental));
}

// Counts and channels read from stored state are bounded before they size anything; such a map is refused
// and the present one stays.
TEST(CProcessorIOMapTest, StoredCountsAndChannelsAreBounded)
{
  struct CCase
  {
    char const* mName;
    int mInputsCount;
    int mListCount;
    // Stored as the first list entry. The second entry is always 0, which is valid.
    int mChannel;
  };
  // Each case breaks one bound and keeps the other two numbers harmless. The last one uses
  // kMaxChannels itself, since valid channels end one below it.
  const CCase cases[] = {
      {"huge count", 1 << 28, 1, 0},
      {"huge list", 2, 1 << 28, 0},
      {"huge channel", 2, 2, 1 << 28},
      {"channel at the bound", 2, 2, CProcessorIOMap::kMaxChannels},
  };
  for (CCase const& c : cases)
  {
    CMemDataObject stored;
    stored.WriteInt("inputsCount", c.mInputsCount);
    stored.WriteInt("outputsCount", -1);
    // The list is written item by item so that its count can claim 2^28 entries while only two are
    // present. A loader that sized memory by that number would try to allocate it.
    CMemDataObject list;
    list.WriteInt("inCount", c.mListCount);
    list.WriteInt("in0", c.mChannel);
    list.WriteInt("in1", 0);
    stored.WriteObject("inputsMap", Corvel::Serialization::CMemDataObjectWriter(&list));
    CProcessorIOMap map;
    // Input 0 reads channel 1, a connection that differs from the default and so shows whether the
    // old map survived.
    map.SetInputsCount(1);
    map.SetInputChannel(0, 1);
    const CProcessorIOMap before(map);
    EXPECT_FALSE(map.DeSerialize(stored)) << c.mName;
    EXPECT_TRUE(map == before) << c.mName;
    // The reverse lookup is checked as well, because a load that gave up halfway could leave it
    // out of step with the lists.
    EXPECT_EQ(map.GetChannelInput(1), 0) << c.mName;
  }
}

} // namespace
