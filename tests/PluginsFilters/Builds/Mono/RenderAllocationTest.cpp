// Proves that the three processors allocate nothing while they render, counted by the program's allocation
// counter (Support/AllocationCounter.cpp replaces global operator new and delete).

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "Audio/DSP/FilterTestSupport.h"
#include "Support/AllocationCounter.h"

namespace {

using namespace Corvel::Audio::DSP;

constexpr double kRate = 48000.0;
// Serves both as the largest block announced at set-up and as the length of every block rendered.
constexpr int kBlock = 256;

// Searches the filter's input parameters by exact name and gives the index of the first match, or
// -1 if the name is absent.
int Find(IFilter const& filter, std::string const& name)
{
  auto const& infos = filter.GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
    if (name == infos.GetItem(i).GetName())
      return i;
  return -1;
}

// Stores the value and marks it dirty. A negative index, Find's answer for an unknown name, is
// skipped, so one sequence of changes can serve builds whose parameters differ.
void SetChanged(CFilterProperties& set, int index, double value)
{
  if (index < 0)
    return;
  set.GetParamsValues().SetValue(index, value);
  set.GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
}

// One processor to test. mMake hands over a new filter that the test then owns, mChannels selects
// the I/O configuration by its input count, and mGain names the gain to move, which differs in the
// dual build.
struct CBuildCase
{
  char const* mName;
  std::function<IFilter*()> mMake;
  int mChannels;
  char const* mGain;
};

class RenderAllocationTest : public ::testing::TestWithParam<CBuildCase>
{
};

// Blocks with gliding splits, moving gains, band count and slope changes, band switches and output
// updates, after set-up and a warm-up block.
TEST_P(RenderAllocationTest, BlocksWithChangingParametersAllocateNothing)
{
  CBuildCase const& build = GetParam();
  std::unique_ptr<IFilter> filter(build.mMake());
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = kBlock;
  IProcessInfo const& info = filter->GetProcessInfo();
  // Picks the configuration whose input count equals the build's channel count; if several match,
  // the last one wins.
  for (int i = 0; i < GetIOConfigurationsCount(info); ++i)
    if (GetIOConfiguration(info, i).GetInputInfos().GetCount() == build.mChannels)
      setup.mIOConfigurationIndex = i;
  filter->Initialize(setup, kRate);

  CFilterPropertiesVariations changes;
  changes.InitForFilter(*filter, 2);
  filter->ApplyChanges(changes.GetStartValues());
  changes.EndBlock();
  const int bands = Find(*filter, "Bands");
  const int split = Find(*filter, "Freq 2-3");
  const int gain = Find(*filter, build.mGain);
  const int mute = Find(*filter, "B3 Mute");
  const int solo = Find(*filter, "B5 Solo");
  const int bypass = Find(*filter, "B2 Bypass");
  const int analysis = Find(*filter, "Analysis");
  // Only these three have to exist. The other lookups may give -1 and are then passed over by
  // SetChanged.
  ASSERT_GE(bands, 0);
  ASSERT_GE(split, 0);
  ASSERT_GE(gain, 0);

  CorvelTest::CChannelBuffers input(build.mChannels, kBlock), output(build.mChannels, kBlock);
  CProcessContext context;
  context.mInputs = input.Pointer();
  context.mOutputs = output.Pointer();
  context.mSampleCount = kBlock;
  // The phase follows the running sample index block * kBlock + n, so the sine goes on smoothly
  // from block to block. Each channel has its own multiple of the frequency.
  auto fill = [&](int block) {
    for (int c = 0; c < build.mChannels; ++c)
      for (int n = 0; n < kBlock; ++n)
        input.At(c, n) = static_cast<float>(0.3 * std::sin(0.05 * (block * kBlock + n) * (c + 1)));
  };
  // The warm-up runs each call once before counting starts, so memory taken on first use is not
  // held against the render loop.
  fill(0);
  filter->Process(context);
  filter->UpdateOutputValues();
  filter->UpdateOutputCurves();

  double peak = 0.0;
  // Counting starts here. From now on the test's own code must not allocate on this thread either,
  // or the count would no longer be 0.
  CorvelTest::CAllocationCounter counter;
  for (int block = 1; block < 160; ++block)
  {
    fill(block);
    CFilterProperties& end = changes.GetEndSet();
    // Blocks 3, 10, 17 and so on get a null change set, which exercises rendering without any
    // variations.
    const bool changed = block % 7 != 3;
    if (changed)
    {
      // The split climbs by a tenth of an octave per block, from 400 to about 2986 at remainder
      // 29, and then drops back to 400.
      SetChanged(end, split, 400.0 * std::pow(2.0, 0.1 * (block % 30)));
      SetChanged(end, gain, -12.0 + (block % 24));
      // Block 8 asks for 2 bands, block 48 for 7, and block 56 wraps round to 1.
      if (block % 8 == 0)
        SetChanged(end, bands, 1.0 + (block / 8) % 7);
      // Block 12 gives the first slope 1 + (1 + 3) % 16 = 5 and the second 8. The names built here
      // have nine characters and fit the in-place storage of the usual std::string
      // implementations; a longer name could allocate and be counted.
      if (block % 12 == 0)
        for (int s = 1; s < 7; ++s)
          SetChanged(end, Find(*filter, "Slope " + std::to_string(s) + "-" + std::to_string(s + 1)),
                     1.0 + (block / 12 + 3 * s) % 16);
      // At block 30, for example, mute, solo, bypass and analysis are all switched on together.
      if (block % 10 == 0)
      {
        SetChanged(end, mute, (block / 10) % 2);
        SetChanged(end, solo, (block / 20) % 2);
        SetChanged(end, bypass, (block / 10) % 3 == 0 ? 1.0 : 0.0);
        SetChanged(end, analysis, (block / 10) % 2);
      }
      // The ramps are computed after the last change and before Process. EndBlock follows only
      // once the block has been rendered.
      changes.ComputeRamps(kBlock);
      context.mChanges = &changes;
    }
    else
    {
      context.mChanges = nullptr;
    }
    filter->Process(context);
    if (changed)
      changes.EndBlock();
    if (block % 4 == 0)
    {
      filter->UpdateOutputValues();
      filter->UpdateOutputCurves();
    }
    // Blocks 39, 79, 119 and 159 also go through the silent-input path.
    if (block % 40 == 39)
      filter->ProcessSilentInput(context);
    for (int n = 0; n < kBlock; ++n)
      peak = std::fmax(peak, std::fabs(static_cast<double>(output.At(0, n))));
  }
  EXPECT_EQ(0, counter.Count()) << build.mName;
  // A processor that did nothing would allocate nothing too, so the output has to show a signal.
  EXPECT_GT(peak, 0.05) << "the processor did run";
  changes.ReleaseValues();
}

INSTANTIATE_TEST_SUITE_P(
    Builds, RenderAllocationTest,
    ::testing::Values(
        CBuildCase{"Mono", [] { return static_cast<IFilter*>(new PluginsFilters::CTolvaneMixer()); }, 1, "B3 Gain"},
        CBuildCase{"Dual", [] { return static_cast<IFilter*>(new PluginsFilters::CDualTolvaneMixer()); }, 2,
                   "B3 Gain Ch1"},
        CBuildCase{"Stereo", [] { return static_cast<IFilter*>(new PluginsFilters::CStereoTolvaneMixer()); }, 2,
                   "B3 Gain"}),
    [](::testing::TestParamInfo<CBuildCase> const& info) { return info.param.mName; });

} // namespace
