// The render paths of the band splitter, the spectrum analyser and the delay compensator allocate nothing
// once they are set up, whatever their parameters do from block to block.

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CCrossover.h"
#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Support/AllocationCounter.h"
#include "FilterTestSupport.h"

namespace {

using namespace Corvel::Audio::DSP;
using CorvelTest::CAllocationCounter;
using CorvelTest::CChannelBuffers;

constexpr double kRate = 48000.0;

// The running time keeps the sine continuous from one block to the next, and the factor c + 1
// gives each channel its own frequency. The amplitude of 0.5 leaves ample room above the 0.1 that
// the splitter test requires as its peak.
void FillTone(CChannelBuffers& buffers, long time)
{
  for (int c = 0; c < buffers.GetChannels(); ++c)
    for (int n = 0; n < buffers.GetLength(); ++n)
      buffers.At(c, n) = static_cast<float>(0.5 * std::sin(0.031 * (c + 1) * static_cast<double>(time + n)));
}

// ---------------------------------------------------------------------------------------------------------
// Band splitter.

// The splitter's parameters without band filters: B, then per band Bypass, Mute, Solo, frequency, order.
constexpr int kMaxBands = 4;
constexpr int kStride = 5;
constexpr int kSplitterParams = kMaxBands * kStride;
// Index 0 precedes the bands and each band takes kStride entries. Split 0 thus has its frequency
// at 4 and its order at 5, and split 1 has them at 9 and 10.
int FrequencyIndex(int split) { return 4 + split * kStride; }
int OrderIndex(int split) { return 5 + split * kStride; }

// Value and dirty flag are written together, so that a changed value is always marked as changed
// too.
void SetChanged(CFilterProperties& properties, int index, double value)
{
  properties.GetParamsValues().SetValue(index, value);
  properties.GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
}

// The multiband core's band loop with unity band filters, over streams owned by the caller.
void RunBands(CCrossover& crossover, CChannelBuffers& input, CChannelBuffers& work, CChannelBuffers& band,
              CChannelBuffers& out, int frames, IConstFilterPropertiesVariations const* changes)
{
  // The loop uses work for the part of the signal not yet split off and overwrites it at every
  // split, so the input is copied first and stays intact.
  CopyStreams(input.Streams(), work.Streams(), frames);
  // A null pointer stands for a block without changes. Otherwise the start values are applied
  // before the audio and the end values after it, with the two calls in reverse order.
  if (changes != nullptr)
  {
    crossover.UpdateCrossover(changes->GetStartValues());
    crossover.ApplyBandParamChanges(changes->GetStartValues());
  }
  // Read after the start values have been applied, because they can change the number of bands.
  const int count = crossover.GetBandCount();
  for (int b = 0; b < count; ++b)
  {
    // N bands have N - 1 splits. Each split writes its band and leaves the remainder in work, and
    // the last band is simply that remainder.
    if (b < count - 1)
      crossover.SplitBands(b, work.Streams(), band.Streams(), work.Streams(), frames, changes);
    else
      CopyStreams(work.Streams(), band.Streams(), frames);
    // The result is not used, as there are no band filters here; the call is made so that its
    // allocations would be counted as well.
    crossover.GetBandChanges(b, changes);
    // The first band overwrites out, which clears the previous block. Later bands are added
    // through the split below them: band 2 uses split 1.
    if (b == 0)
      CopyStreams(band.Streams(), out.Streams(), frames);
    else
      crossover.SumBand(b - 1, out.Streams(), band.Streams(), out.Streams(), frames, changes);
  }
  if (changes != nullptr)
  {
    crossover.ApplyBandParamChanges(changes->GetEndValues());
    crossover.UpdateCrossover(changes->GetEndValues());
  }
}

TEST(RenderPathAllocationTest, SplitterWithGlidingSplitsAndChangingBandCount)
{
  constexpr int kBlock = 128;
  constexpr int kChannels = 2;
  CCrossover crossover(kMaxBands, 16, kChannels);
  crossover.SetSampleRate(kRate);
  crossover.SetChannels(kChannels, kChannels, kChannels);

  CFilterPropertiesVariations changes;
  for (CFilterProperties* set : {&changes.GetStartSet(), &changes.GetEndSet()})
    set->SetCount(kPropertyParams, kSplitterParams);
  // Storage for the variations is reserved for every property kind up front, since the blocks
  // below may not allocate.
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    changes.ReserveVariations(kind, 1, changes.GetEndSet().GetCount(kind));
  // Start and end set get the same values, so the first block starts from a settled state with
  // splits at 200, 400 and 600.
  for (CFilterProperties* set : {&changes.GetStartSet(), &changes.GetEndSet()})
  {
    SetChanged(*set, 0, 2.0);
    for (int s = 0; s < kMaxBands - 1; ++s)
    {
      SetChanged(*set, FrequencyIndex(s), 200.0 * (s + 1));
      SetChanged(*set, OrderIndex(s), 4.0);
    }
  }
  crossover.UpdateCrossover(changes.GetStartValues());
  changes.EndBlock();

  CChannelBuffers input(kChannels, kBlock), work(kChannels, kBlock), band(kChannels, kBlock), out(kChannels, kBlock);
  double peak = 0.0;
  // Created after the buffers, the crossover and the change sets, so that their set-up is not
  // counted.
  CAllocationCounter counter;
  for (int block = 0; block < 96; ++block)
  {
    FillTone(input, static_cast<long>(block) * kBlock);
    // Every block moves the first split; every eighth block changes the band count, every twelfth the
    // orders; some blocks carry no changes at all.
    const bool changed = block % 5 != 4;
    if (changed)
    {
      CFilterProperties& end = changes.GetEndSet();
      // The first split rises from 200 to about 773 within 40 blocks and then jumps back. On its
      // way it passes the other splits at 400 and 600, so the splits are also run out of order.
      SetChanged(end, FrequencyIndex(0), 200.0 * std::pow(2.0, 0.05 * (block % 40)));
      // Cycles through 1 to 4. Blocks 24 and 64 carry no changes and skip their turn; block 88 is
      // the last to write here and sets 4, which the check for more than one band relies on.
      if (block % 8 == 0)
        SetChanged(end, 0, 1.0 + (block / 8) % kMaxBands);
      if (block % 12 == 0)
        for (int s = 0; s < kMaxBands - 1; ++s)
          SetChanged(end, OrderIndex(s), 1.0 + (block / 12 + 3 * s) % 16);
      // Has to follow the last end value of the block, as the ramps lead to these values.
      changes.ComputeRamps(kBlock);
    }
    RunBands(crossover, input, work, band, out, kBlock, changed ? &changes : nullptr);
    if (changed)
      changes.EndBlock();
    for (int n = 0; n < kBlock; ++n)
      peak = std::fmax(peak, std::fabs(static_cast<double>(out.At(0, n))));
  }
  // Resetting belongs to the counted section too, so it is done before the counter is read.
  crossover.ResetCrossoverState(0);
  crossover.ResetCrossoverState(1);
  EXPECT_EQ(0, counter.Count());
  EXPECT_GT(crossover.GetBandCount(), 1) << "the band count did change";
  EXPECT_GT(peak, 0.1) << "the splitter did run";
}

// ---------------------------------------------------------------------------------------------------------
// Spectrum analyser.

struct CAnalyzerCase
{
  char const* mName;
  int mChannels;
  bool mSum;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name
// instead of the raw bytes.
void PrintTo(CAnalyzerCase const& c, std::ostream* os)
{
  *os << c.mName;
}

class RenderPathAnalyzerAllocationTest : public ::testing::TestWithParam<CAnalyzerCase>
{
};

TEST_P(RenderPathAnalyzerAllocationTest, BlocksParameterChangesAndOutputUpdates)
{
  constexpr int kBlock = 256;
  CAnalyzerCase const& c = GetParam();
  Filters::CSpectrumAnalyzer::CSettings settings;
  settings.mChannels = c.mChannels;
  settings.mSumChannels = c.mSum;
  Filters::CSpectrumAnalyzer analyzer(settings);
  analyzer.Initialize(CorvelTest::MakeSetup(kBlock, true), kRate);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(analyzer, 2);
  analyzer.ApplyChanges(changes.GetStartValues());
  changes.EndBlock();

  CChannelBuffers inputs(c.mChannels, kBlock);
  // The analyser gets an empty set of output streams instead of a null pointer. The context stores
  // just the addresses, so the streams must outlive the loop.
  CAudioStreams noOutputs(0, nullptr, false);
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &noOutputs;
  context.mSampleCount = kBlock;

  CAllocationCounter counter;
  for (int block = 0; block < 120; ++block)
  {
    FillTone(inputs, static_cast<long>(block) * kBlock);
    // Precision walks through every frame length, both ways; Speed and the times follow.
    const bool changed = block % 4 == 0;
    if (changed)
    {
      CFilterProperties& end = changes.GetEndSet();
      const int step = (block / 4) % 20;
      // The first value climbs from 1 to 10 and comes back down to 1 over 20 steps; the others
      // move in a straight line. With 30 changes in 120 blocks, the cycle runs one and a half
      // times.
      const double values[] = {1.0 + (step < 10 ? step : 19 - step), 10.0 * step, 5.0 * step, 300.0 - 10.0 * step,
                               2.0 * step, -120.0 + 3.0 * step, 4.0 * step};
      for (int i = 0; i < 7; ++i)
      {
        end.GetParamsValues().SetValue(i, values[i]);
        end.GetDirtyFlags(kPropertyParams).GetItem(i).SetDirty();
      }
      changes.ComputeRamps(kBlock);
    }
    context.mChanges = changed ? &changes : nullptr;
    // Silent blocks have odd numbers and changes fall on multiples of 4, so the silent path always
    // runs without changes.
    if (block % 10 == 9)
      analyzer.ProcessSilentInput(context);
    else
      analyzer.Process(context);
    if (changed)
      changes.EndBlock();
    analyzer.UpdateOutputValues();
    analyzer.UpdateOutputCurves();
    // Resets in the middle of the run, after the block's changes are finished, so that the
    // following blocks also cover processing from a cleared state.
    if (block == 60)
      analyzer.Reset();
  }
  EXPECT_EQ(0, counter.Count());
  EXPECT_GT(analyzer.GetAnalyzer(0).GetBinsCount(), 0) << "the analyser did run";
}

// The case names become part of the test names, so they must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Channels, RenderPathAnalyzerAllocationTest,
                         ::testing::Values(CAnalyzerCase{"Mono", 1, false}, CAnalyzerCase{"Stereo", 2, false},
                                           CAnalyzerCase{"StereoSummed", 2, true}),
                         [](::testing::TestParamInfo<CAnalyzerCase> const& info) { return info.param.mName; });

// ---------------------------------------------------------------------------------------------------------
// Delay compensator.

TEST(RenderPathAllocationTest, DelayCompensatorWithChangingDelays)
{
  constexpr int kBlock = 64;
  constexpr int kChannels = 2;
  CDelayCompensator compensator(kChannels);
  compensator.Setup(3000, kChannels);
  CChannelBuffers inputs(kChannels, kBlock), outputs(kChannels, kBlock);
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = kBlock;
  // Copied once the context is complete, so it shares the outputs and block length; the null
  // inputs mark blocks in which nothing new arrives.
  CProcessContext tail = context;
  tail.mInputs = nullptr;

  bool sawSignal = false;
  CAllocationCounter counter;
  for (int block = 0; block < 200; ++block)
  {
    FillTone(inputs, static_cast<long>(block) * kBlock);
    // Delays past the rings' size are limited, never grown.
    const int delays[] = {0, 1, 63, 64, 65, 1000, 4096, 5000, 17};
    // The nine delays repeat and include the block length 64 with its neighbours 63 and 65, along
    // with jumps between short and very long ones.
    compensator.SetDelay(delays[block % 9]);
    // The three paths alternate without a common rhythm. Where both conditions hold, as in block
    // 38, Write takes precedence.
    if (block % 7 == 3)
      compensator.Write(context);
    else if (block % 11 == 5)
      compensator.Process(tail);
    else
      compensator.Process(context);
    sawSignal = sawSignal || outputs.At(0, kBlock - 1) != 0.0f;
  }
  // Runs the tail until the compensator reports that nothing is left, still under the counter. The
  // loop ends solely through that return value.
  while (compensator.ProcessTail(tail))
  {
  }
  EXPECT_EQ(0, counter.Count());
  EXPECT_TRUE(sawSignal) << "the compensator did run";
}

} // namespace
