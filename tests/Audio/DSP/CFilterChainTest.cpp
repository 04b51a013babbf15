// The filter chain: series processing, channel routing and pass-through, silent input, sums, changes.

#include "Corvel/Audio/DSP/CFilterChain.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CProbeFilter;
using CorvelTest::MakeSetup;

namespace {

// Leaves the inputs unset and returns the filter's own answer: false if it stayed quiet, true if
// it may have produced sound.
bool RunSilent(IFilter& filter, CChannelBuffers& outputs, int sampleCount)
{
  CProcessContext context;
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = sampleCount;
  return filter.ProcessSilentInput(context);
}

} // namespace

TEST(CFilterChainTest, TailAndLatencyAreSums)
{
  struct SCase
  {
    char const* mName;
    std::vector<int> mLatencies;
    std::vector<int> mTails;
    int mLatency;
    int mTail;
  };
  // Latencies add up, and so do finite tails. A tail of -1 is not a number to add: 100 and -1 must
  // give -1, not 99, whichever item has it. An empty chain gives 0 for both.
  const SCase cases[] = {
      {"latencies 3 and 5", {3, 5}, {0, 0}, 8, 0},
      {"tails 100 and -1", {0, 0}, {100, -1}, 0, -1},
      {"tails -1 and 100", {0, 0}, {-1, 100}, 0, -1},
      {"tails 100 and 50", {0, 0}, {100, 50}, 0, 150},
      {"empty chain", {}, {}, 0, 0},
  };
  for (SCase const& c : cases)
  {
    CFilterChain chain(2);
    // Makes one probe per latency, so each case needs as many tails as latencies. The probes are
    // handed to the chain and not deleted here.
    for (size_t i = 0; i < c.mLatencies.size(); ++i)
    {
      CProbeFilter* probe = new CProbeFilter(1, 1);
      probe->SetLatencyValue(c.mLatencies[i]);
      probe->SetTailValue(c.mTails[i]);
      chain.AddFilter(probe);
    }
    chain.Initialize(MakeSetup(64), 48000.0);
    EXPECT_EQ(c.mLatency, chain.GetLatency()) << c.mName;
    EXPECT_EQ(c.mTail, chain.GetTailLength()) << c.mName;
  }
}

TEST(CFilterChainTest, SideChainInputIsRoutedAndPassedThrough)
{
  // Chain 2 in / 1 out: the first item mixes main and side chain into one output, the second doubles it.
  CProbeFilter* mixer = new CProbeFilter(2, 1);
  mixer->SetSumInputs(true);
  CProbeFilter* doubler = new CProbeFilter(1, 1);
  doubler->SetGainValue(2.0f);
  CFilterChain chain(2);
  chain.AddFilter(mixer);
  chain.AddFilter(doubler);
  // Declares the chain's own channels, two in and one out, before Initialize, which prepares the
  // streams between the items.
  chain.SetProcessInfo(CProcessInfo(2, 1));
  chain.Initialize(MakeSetup(4), 48000.0);
  // The working count is the largest number of channels in use, here the two inputs. The chain has
  // just one output stream, so channel 1 needs an extra buffer to live in.
  EXPECT_EQ(2, chain.GetWorkingChannelCount());
  ASSERT_EQ(1, chain.GetExtraBuffers().GetCount());

  CChannelBuffers inputs(2, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  inputs.Fill(1, 0.25f);
  CorvelTest::ProcessBlock(chain, &inputs.Streams(), &outputs.Streams(), 4);
  // The mixer gives 1 + 0.25 = 1.25 and the doubler makes it 2.5.
  EXPECT_EQ((std::vector<float>(4, 2.5f)), outputs.Channel(0));
  IAudioStream const& extra = chain.GetExtraBuffers().GetItem(0);
  // Both items write channel 0 only, so channel 1 must carry the side chain's samples unchanged to
  // the end of the chain.
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(0.25f, extra.GetConstData()[n]) << "the side chain passed through, sample " << n;
  EXPECT_EQ((std::vector<float>(4, 1.0f)), inputs.Channel(0)) << "the inputs stay untouched";
}

TEST(CFilterChainTest, ChannelNumbersNameTheSameStreamOnBothSides)
{
  // Chain 2 in / 1 out around an item of 3 channels that works channel after channel: its third input
  // must not be the stream its second output was just written to.
  CProbeFilter* wide = new CProbeFilter(3, 3);
  wide->SetChannelWise(true);
  wide->SetGainValue(2.0f);
  CFilterChain chain(1);
  chain.AddFilter(wide);
  chain.SetProcessInfo(CProcessInfo(2, 1));
  chain.Initialize(MakeSetup(4), 48000.0);
  // The item's three channels exceed the chain's own two and one, so they set the count. With one
  // chain output, channels 1 and 2 each need an extra buffer.
  EXPECT_EQ(3, chain.GetWorkingChannelCount());
  ASSERT_EQ(2, chain.GetExtraBuffers().GetCount());
  CChannelBuffers inputs(2, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  // The second input is 3 and its doubled output 6, values that would stand out if they turned up
  // in the third channel, which has no chain input and should be silent.
  inputs.Fill(1, 3.0f);
  CorvelTest::ProcessBlock(chain, &inputs.Streams(), &outputs.Streams(), 4);
  EXPECT_EQ((std::vector<float>(4, 2.0f)), outputs.Channel(0));
  // Extra buffers start after the chain's outputs: item 0 holds channel 1 and item 1 holds channel
  // 2.
  IAudioStream const& second = chain.GetExtraBuffers().GetItem(0);
  IAudioStream const& third = chain.GetExtraBuffers().GetItem(1);
  // The active output count is 1, so channels 1 and 2 are passed through from the item's input view.
  EXPECT_EQ(3.0f, second.GetConstData()[3]);
  EXPECT_EQ(0.0f, third.GetConstData()[3]) << "silence, not the second channel's output";
}

TEST(CFilterChainTest, InPlaceGivesTheSameOutputAsSeparateStreams)
{
  // Each chain gets probes of its own, since a probe with latency holds delayed samples and
  // sharing one would mix the two runs.
  auto build = [](CFilterChain& chain) {
    CProbeFilter* a = new CProbeFilter(2, 2);
    a->SetGainValue(0.5f);
    a->SetLatencyValue(2);
    chain.AddFilter(a);
    CProbeFilter* b = new CProbeFilter(2, 2);
    b->SetGainValue(3.0f);
    chain.AddFilter(b);
    chain.Initialize(MakeSetup(8), 48000.0);
  };
  CFilterChain separate(2), inPlace(2);
  build(separate);
  build(inPlace);
  CChannelBuffers inputs(2, 8), outputs(2, 8), buffers(2, 8);
  for (int n = 0; n < 8; ++n)
    for (int c = 0; c < 2; ++c)
      inputs.At(c, n) = buffers.At(c, n) = static_cast<float>(n + 10 * c);
  CorvelTest::ProcessBlock(separate, &inputs.Streams(), &outputs.Streams(), 8);
  // The same streams serve as input and output, so an item that overwrote samples still to be read
  // would make this run differ from the separate one.
  CorvelTest::ProcessBlock(inPlace, &buffers.Streams(), &buffers.Streams(), 8);
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(outputs.Channel(c), buffers.Channel(c)) << "channel " << c;
  // Sample 2 of channel 1 is input sample 0, which is 10, times 1.5: the result is 15.
  EXPECT_EQ(1.5f * 10.0f, outputs.At(1, 2)) << "delayed by 2, 0.5 * 3";
}

TEST(CFilterChainTest, SilentInputRunsItemsUntilOneProducesSound)
{
  struct SCase
  {
    char const* mName;
    int mFirstTail;
    bool mExpected;
    int mSecondBlocks;
    int mSecondSkips;
  };
  // A tail of 0 lets the probe skip a silent block, while -1 makes it run. Once the first item has
  // run, the second must get a normal block, as its input may no longer be silent.
  const SCase cases[] = {
      {"both quiet", 0, false, 0, 1},
      {"the first rings", -1, true, 1, 0},
  };
  for (SCase const& c : cases)
  {
    CProbeFilter* first = new CProbeFilter(1, 2);
    first->SetTailValue(c.mFirstTail);
    CProbeFilter* second = new CProbeFilter(2, 2);
    CFilterChain chain(2);
    chain.AddFilter(first);
    chain.AddFilter(second);
    chain.SetProcessInfo(CProcessInfo(1, 1));
    chain.Initialize(MakeSetup(4), 48000.0);
    ASSERT_EQ(2, chain.GetWorkingChannelCount()) << c.mName;
    CChannelBuffers outputs(1, 4);
    // A value other than 0 shows that the chain clears its outputs even when every item skips.
    outputs.Fill(0, 5.0f);
    EXPECT_EQ(c.mExpected, RunSilent(chain, outputs, 4)) << c.mName;
    EXPECT_EQ(c.mFirstTail < 0 ? 1 : 0, first->mBlocks) << c.mName;
    EXPECT_EQ(c.mSecondBlocks, second->mBlocks) << c.mName;
    EXPECT_EQ(c.mSecondSkips, second->mSkipCalls) << c.mName;
    // Silent in the second case too: the ringing probe processes zeros, so true means that the
    // items ran and not that samples differ from 0.
    EXPECT_EQ((std::vector<float>(4, 0.0f)), outputs.Channel(0)) << c.mName;
    EXPECT_TRUE(chain.GetExtraBuffers().GetItem(0).IsSilent()) << c.mName;
  }
}

TEST(CFilterChainTest, ExtraBuffersFollowTheBlockSize)
{
  CFilterChain chain(1);
  chain.AddFilter(new CProbeFilter(2, 2));
  chain.SetProcessInfo(CProcessInfo(1, 1));
  chain.Initialize(MakeSetup(-1), 48000.0);
  ASSERT_EQ(1, chain.GetExtraBuffers().GetCount());
  EXPECT_EQ(256, chain.GetExtraBuffers().GetItem(0).GetLength()) << "unspecified block size";

  // A second Initialize with a known size replaces the default length of 256.
  chain.Initialize(MakeSetup(32), 48000.0);
  EXPECT_EQ(32, chain.GetExtraBuffers().GetItem(0).GetLength());
  CChannelBuffers inputs(1, 100), outputs(1, 100);
  // Longer than the 32 samples announced: the chain must grow its extra buffers to 100, or the
  // items would write past their end.
  CorvelTest::ProcessBlock(chain, &inputs.Streams(), &outputs.Streams(), 100);
  EXPECT_EQ(100, chain.GetExtraBuffers().GetItem(0).GetLength()) << "a longer block grows them";
  // The capacity is noted after the growth, so that the check after the shorter block shows that
  // just the length shrinks and a later long block needs no new storage.
  const int capacity = chain.GetExtraBuffers().GetElement(0).GetCapacity();
  CorvelTest::ProcessBlock(chain, &inputs.Streams(), &outputs.Streams(), 16);
  EXPECT_EQ(16, chain.GetExtraBuffers().GetItem(0).GetLength());
  EXPECT_EQ(capacity, chain.GetExtraBuffers().GetElement(0).GetCapacity()) << "a shorter one keeps the storage";
}

TEST(CFilterChainTest, ItemsRampTheirSliceOfTheBlockChanges)
{
  // A probe (1 parameter) then a gain (its "Gain" exposed as aggregate parameter 1), driven like the
  // plug-in core drives its top-level filter.
  constexpr int kBlock = 64;
  CProbeFilter* probe = new CProbeFilter(1, 1);
  Filters::CGain* gain = new Filters::CGain(1);
  CFilterChain chain(2);
  chain.AddFilter(probe);
  // Mapping applies to the filter added last, so each call has to follow its AddFilter. The
  // probe's parameter becomes number 0 and the gain's number 1.
  chain.MapInputParams(nullptr, nullptr);
  chain.AddFilter(gain);
  chain.MapInputParams(nullptr, nullptr);
  chain.Initialize(MakeSetup(kBlock), 48000.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(chain, 2);
  // Brings the filters to the start values before the ramp, so that the gain begins at 0 dB, a
  // factor of 1.
  chain.ApplyChanges(changes.GetStartValues());
  changes.EndBlock();

  changes.GetEndSet().GetParamsValues().SetValue(1, 12.0);
  // The value alone is not enough: the flag marks the parameter as changed, and both have to be in
  // place before ComputeRamps.
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(1).SetDirty();
  changes.ComputeRamps(kBlock);
  CChannelBuffers inputs(1, kBlock), outputs(1, kBlock);
  inputs.Fill(0, 1.0f);
  CorvelTest::ProcessBlock(chain, &inputs.Streams(), &outputs.Streams(), kBlock, &changes);
  changes.EndBlock();

  // The ramp is linear in decibels, so each sample multiplies the gain by the same step, 12/64 dB.
  // Frame 0 still has factor 1, and 64 steps make 10^0.6, about 3.98.
  const double step = std::pow(10.0, 12.0 / 20.0 / kBlock);
  for (int n = 0; n < kBlock; n += 9)
    EXPECT_NEAR(std::pow(step, n), outputs.At(0, n), 1e-4 * std::pow(step, n)) << "frame " << n;
  // Compared exactly: after the block the gain must hold the end value itself, not the product of
  // 64 rounded steps.
  EXPECT_EQ(static_cast<float>(std::pow(10.0, 0.6)), gain->GetGainFactor());
  // The probe did receive changes, so the order 0 below means a constant slice and not a missing
  // one.
  ASSERT_NE(nullptr, probe->mLastChanges);
  EXPECT_EQ(0, probe->mLastVariationOrders) << "the probe's slice does not vary";
}
