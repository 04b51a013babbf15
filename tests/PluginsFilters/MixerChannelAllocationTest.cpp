// Proves that set-up mixer channels allocate nothing while they process blocks with gain ramps, refresh
// their meters and curves and take new slot values.

#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "MixerChannelTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "TolvaneTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CAllocationCounter;
using CorvelTest::CChannelBuffers;
using CorvelTest::CRecordingPlugin;

namespace {

// A slot value holding a new plug-in with latency, as a shared item with one reference (the caller's).
IRefCountDynamicPropertyValue* NewSlotItem(int inputs, int outputs, int latency)
{
  CorvelTest::CTestSlotValue* value = new CorvelTest::CTestSlotValue();
  CRecordingPlugin* plugin = new CRecordingPlugin(inputs, outputs);
  plugin->Processor().SetLatency(latency);
  value->Load(plugin);
  return NewSharedPropertyValue(value);
}

// Sets channel up in configuration, loads a plug-in into slot 2, then runs blocks that ramp parameter
// rampParam, read the outputs and swap the slot value, counting allocations after a warm-up block.
long CountAllocations(IFilter& channel, int configuration, int channels, int rampParam)
{
  const int blockSize = 256;
  CorvelTest::SetUp(channel, 48000.0, blockSize, configuration);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(channel, 2);
  IRefCountDynamicPropertyValue* first = NewSlotItem(1, 1, 32);
  IRefCountDynamicPropertyValue* second = NewSlotItem(channels, channels, 64);
  changes.GetEndSet().GetCustomProperties().SetValue(1, first);
  changes.GetEndSet().GetDirtyFlags(kPropertyCustomProperties).GetItem(1).SetDirty();
  changes.ComputeRamps(blockSize);
  channel.ApplyChanges(changes.GetEndValues());
  changes.EndBlock();

  const int inputs = channel.GetProcessInfo().GetIOConfigurations().GetItem(configuration).GetInputInfos().GetCount();
  CChannelBuffers in(inputs, blockSize);
  CChannelBuffers out(channels, blockSize);
  for (int c = 0; c < inputs; ++c)
    in.Fill(c, 0.25f);
  auto block = [&](int n, double target, bool swapSlot) {
    changes.GetEndSet().GetParamsValues().SetValue(rampParam, target);
    changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(rampParam).SetDirty();
    changes.ComputeRamps(n);
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), n, &changes);
    changes.EndBlock();
    if (swapSlot)
    {
      CFilterProperties& set = changes.GetEndSet();
      set.GetCustomProperties().SetValue(1, (n & 1) != 0 ? first : second);
      set.GetDirtyFlags(kPropertyCustomProperties).GetItem(1).SetDirty();
      channel.ApplyChanges(set);
      set.ClearDirtyFlags();
    }
    channel.UpdateOutputValues();
    channel.UpdateOutputCurves();
    (void)channel.GetLatency();
    (void)channel.GetTailLength();
  };
  block(blockSize, -3.0, true);
  block(blockSize, 3.0, true);

  long count = 0;
  {
    CAllocationCounter counter;
    for (int i = 0; i < 20; ++i)
      block(i % 2 == 0 ? blockSize : 97, i % 2 == 0 ? -12.0 : 6.0, true);
    count = counter.Count();
  }
  first->Release();
  second->Release();
  return count;
}

} // namespace

TEST(MixerChannelAllocationTest, MonoChannelProcessesWithoutAllocating)
{
  PluginsFilters::CMixerChannel channel;
  EXPECT_EQ(CountAllocations(channel, 0, 1, PluginsFilters::CMixerChannel::kParamGain), 0);
}

TEST(MixerChannelAllocationTest, DualChannelProcessesWithoutAllocating)
{
  PluginsFilters::CDualMixerChannel channel;
  EXPECT_EQ(CountAllocations(channel, 0, 2, PluginsFilters::CDualMixerChannel::kParamPan1), 0);
}

TEST(MixerChannelAllocationTest, StereoChannelProcessesWithoutAllocating)
{
  PluginsFilters::CStereoMixerChannel channel;
  EXPECT_EQ(CountAllocations(channel, 0, 2, PluginsFilters::CStereoMixerChannel::kParamSpread), 0);
}

// A plug-in with more latency than the set-up made room for, loaded into band 2 between blocks: the lines
// and dry paths grow there, so the blocks after it allocate nothing, with band 2 bypassed (its dry path
// delayed by 40,000 samples) and with damaged input clearing the filter states.
TEST(MixerChannelAllocationTest, ProcessorsWithALateLongLatencyPluginProcessWithoutAllocating)
{
  const std::function<IFilter*()> builds[] = {
      [] { return static_cast<IFilter*>(new PluginsFilters::CTolvaneMixer()); },
      [] { return static_cast<IFilter*>(new PluginsFilters::CDualTolvaneMixer()); },
      [] { return static_cast<IFilter*>(new PluginsFilters::CStereoTolvaneMixer()); },
  };
  for (int b = 0; b < 3; ++b)
  {
    std::unique_ptr<IFilter> filter(builds[b]());
    const int channels = b == 0 ? 1 : 2;
    TolvaneTest::CHost host(*filter, 48000.0, 256, channels, channels);
    host.Set("Bands", 3.0);
    const int slot = filter->GetInputCustomPropertyInfos().GetCount() / 7;  // band 2, slot 1
    IRefCountDynamicPropertyValue* item = NewSlotItem(channels, channels, 40000);
    host.GetValues().GetCustomProperties().SetValue(slot, item);
    item->Release();
    host.GetValues().GetDirtyFlags(kPropertyCustomProperties).GetItem(slot).SetDirty();
    filter->ApplyChanges(host.GetValues());
    host.GetValues().ClearDirtyFlags();
    ASSERT_EQ(40000, filter->GetLatency());
    host.Set("B2 Bypass", 1.0);

    CChannelBuffers input(channels, 256), output(channels, 256);
    CProcessContext context;
    context.mInputs = input.Pointer();
    context.mOutputs = output.Pointer();
    context.mSampleCount = 256;
    CAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
      for (int c = 0; c < channels; ++c)
        input.Fill(c, block == 20 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
      filter->Process(context);
    }
    EXPECT_EQ(0, counter.Count()) << "build " << b;
  }
}
