// The spectrum analyser per block of 512 samples at 44.1 kHz with its default parameters (frames of 2048
// points, one transform every fourth block), on one and on two channels, and its output update (levels
// and curves), which the plug-in core runs at its refresh rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"

namespace {

using namespace Corvel::Audio::DSP;
using Corvel::Audio::DSP::Filters::CSpectrumAnalyzer;

constexpr int kBlock = 512;

void BM_SpectrumAnalyzerBlock(benchmark::State& state)
{
  const int channels = static_cast<int>(state.range(0));
  const bool update = state.range(1) != 0;
  CSpectrumAnalyzer::CSettings settings;
  settings.mChannels = channels;
  CSpectrumAnalyzer analyzer(settings);
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = kBlock;
  analyzer.Initialize(setup, 44100.0);
  std::vector<std::vector<float>> data(static_cast<std::size_t>(channels), std::vector<float>(kBlock));
  std::vector<CAudioStream> wrappers;
  for (int c = 0; c < channels; ++c)
  {
    for (int i = 0; i < kBlock; ++i)
      data[c][i] = 0.5f * std::sin(0.07f * i * (c + 1));
    wrappers.emplace_back(data[c].data(), kBlock, 0, 1, false);
  }
  CAudioStreams inputs(channels, wrappers.data(), false);
  CAudioStreams outputs(0, nullptr, false);
  CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = kBlock;
  for (auto _ : state)
  {
    analyzer.Process(context);
    if (update)
    {
      analyzer.UpdateOutputValues();
      analyzer.UpdateOutputCurves();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(BM_SpectrumAnalyzerBlock)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"channels", "update"});
