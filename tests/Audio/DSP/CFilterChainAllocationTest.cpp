// Proves that a set-up chain allocates nothing while it processes, counted by the program's allocation
// counter (Support/AllocationCounter.cpp replaces global operator new and delete).

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"
#include "FilterTestSupport.h"
#include "Support/AllocationCounter.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CAllocationCounter;
using CorvelTest::CChannelBuffers;

TEST(CFilterChainAllocationTest, CounterSeesAllocations)
{
  // The blocks escape through volatile pointers, so the optimiser cannot remove the pairs of new and delete.
  CAllocationCounter counter;
  int* volatile single = new int(3);
  delete single;
  double* volatile block = new double[16];
  delete[] block;
  EXPECT_EQ(2, counter.Count());
}

TEST(CFilterChainAllocationTest, BlocksOfASetUpChainAllocateNothing)
{
  // Stereo output stage as the products build it: gain, a switchable second gain, a peak meter; the whole
  // chain behind the plug-in's own bypass manager, and the core's block changes.
  constexpr int kBlock = 256;
  constexpr double kRate = 48000.0;
  CFilterChain chain(3);
  chain.AddFilter(new Filters::CGain(2));
  chain.MapInputParams(nullptr, nullptr);
  chain.AddFilter(new Filters::CGain(2));
  const int switchIndex = chain.AddBypassParam("Trim", true);
  chain.MapInputParams("Trim ", nullptr);
  chain.AddFilter(new Filters::CPeakMeter(2));
  chain.MapInputParam(Filters::CPeakMeter::kRelease);
  chain.MapOutputParams(nullptr, nullptr);
  chain.Initialize(CorvelTest::MakeSetup(kBlock, true), kRate);
  CFilterBypassManager bypass;
  bypass.Initialize(kRate, &chain, kBlock);
  bypass.SetRampTime(10.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(chain, 2);
  chain.ApplyChanges(changes.GetStartValues());
  changes.EndBlock();

  CChannelBuffers inputs(2, kBlock), outputs(2, kBlock);
  for (int n = 0; n < kBlock; ++n)
  {
    inputs.At(0, n) = 0.5f * static_cast<float>(std::sin(0.05 * n));
    inputs.At(1, n) = 0.25f * static_cast<float>(std::cos(0.03 * n));
  }
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = kBlock;

  CAllocationCounter counter;
  for (int block = 0; block < 40; ++block)
  {
    // The core: changed values into the end set, ramps, the block, the end of the block.
    const bool changed = block % 3 == 0;
    if (changed)
    {
      changes.GetEndSet().GetParamsValues().SetValue(0, -6.0 + block * 0.5);
      changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
      changes.GetEndSet().GetParamsValues().SetValue(switchIndex, block % 6 == 0 ? 0.0 : 1.0);
      changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(switchIndex).SetDirty();
      changes.ComputeRamps(kBlock);
    }
    if (block == 10 || block == 20)
      bypass.SetBypassed(block == 10);
    context.mChanges = changed ? &changes : nullptr;
    if (block >= 30 && block < 35)
      bypass.ProcessSilentInput(context);
    else
      bypass.Process(context);
    if (changed)
      changes.EndBlock();
    chain.UpdateOutputValues();
    chain.UpdateOutputCurves();
  }
  chain.Reset();
  EXPECT_EQ(0, counter.Count());
  EXPECT_GT(chain.GetOutputParamValues().GetValue(Filters::CPeakMeter::kPeak), -60.0) << "the chain did run";
}
