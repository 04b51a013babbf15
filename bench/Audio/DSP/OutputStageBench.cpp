// The output stage as the products run it: a filter chain of gain and peak meter behind the plug-in's
// bypass manager, per sample, mono and stereo, at blocks of 64 and 512 samples; beside it the plain copy of
// the same streams as the baseline. Items processed are sample frames.

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace {

using namespace Corvel::Audio::DSP;

// Channels of samples as streams.
class CBuffers
{
public:
  // The member initialisers run in declaration order, so the samples exist before the streams that
  // will point into them.
  CBuffers(int channels, int length) : mData(channels, std::vector<float>(length)), mStreams(new CAudioStream[channels])
  {
    for (int c = 0; c < channels; ++c)
    {
      // Each channel is shifted by 17 samples so that the channels differ: at n = 0 channel 0
      // starts at 0, channel 1 at 0.5 * sin(0.17), about 0.085.
      for (int n = 0; n < length; ++n)
        mData[c][n] = 0.5f * static_cast<float>(std::sin(0.01 * (n + 17 * c)));
      // The stream gets a raw pointer into the channel's vector, so mData must not be resized or
      // reallocated after this.
      mStreams[c].Wrap(mData[c].data(), length, 0, 1, false);
    }
    mCollection.reset(new CAudioStreams(channels, mStreams.get(), false));
  }
  CAudioStreams& Streams() { return *mCollection; }

private:
  // Keep this order: destruction runs backwards, so the collection goes before the streams it
  // points to, and these before their samples.
  std::vector<std::vector<float>> mData;
  std::unique_ptr<CAudioStream[]> mStreams;
  std::unique_ptr<CAudioStreams> mCollection;
};

void BM_CopyBaseline(benchmark::State& state)
{
  const int channels = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  CBuffers inputs(channels, block), outputs(channels, block);
  for (auto _ : state)
  {
    CopyStreams(inputs.Streams(), outputs.Streams(), block);
    benchmark::ClobberMemory();
  }
  // Frames are counted, not samples: a stereo block of 64 counts 64, the same as a mono one.
  state.SetItemsProcessed(state.iterations() * block);
}

void BM_GainMeterBypass(benchmark::State& state)
{
  const int channels = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  CFilterChain chain(2);
  chain.AddFilter(new Filters::CGain(channels));
  chain.MapInputParams(nullptr, nullptr);
  chain.AddFilter(new Filters::CPeakMeter(channels));
  chain.MapOutputParams(nullptr, nullptr);
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = block;
  chain.Initialize(setup, 48000.0);
  CFilterProperties values;
  values.InitFromFilter(chain);
  values.GetParamsValues().SetValue(0, -3.0);
  chain.ApplyChanges(values);
  CFilterBypassManager bypass;
  // The manager is given the chain's address; the chain is declared earlier and so outlives it.
  bypass.Initialize(48000.0, &chain, block);
  bypass.SetRampTime(10.0);

  CBuffers inputs(channels, block), outputs(channels, block);
  CProcessContext context;
  // The context points at streams owned by the two buffers, which live until after the loop. The
  // same input block is processed again in each iteration.
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = block;
  for (auto _ : state)
  {
    bypass.Process(context);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * block);
}

void BlockArguments(benchmark::internal::Benchmark* benchmark)
{
  benchmark->ArgNames({"channels", "block"});
  // The order inside the braces must match range(0) and range(1) in the benchmarks. The runs are
  // 1/64, 1/512, 2/64 and 2/512.
  for (int channels : {1, 2})
    for (int block : {64, 512})
      benchmark->Args({channels, block});
}

} // namespace

BENCHMARK(BM_CopyBaseline)->Apply(BlockArguments);
BENCHMARK(BM_GainMeterBypass)->Apply(BlockArguments);
