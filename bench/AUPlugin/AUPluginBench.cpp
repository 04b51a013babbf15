// 60 s of 48 kHz audio through each deliverable, loaded and driven by the Audio Unit host, beside the same
// processor driven directly in this process. Counters: the real-time factor of each path and the host
// path's overhead in percent (the goal is at most 5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace {

using namespace Corvel::Audio::DSP;

constexpr double kRate = 48000.0;
constexpr double kSeconds = 60.0;
constexpr int kBlock = 512;

// One second of input per channel, repeated: both paths read it the same way.
float Input(size_t frame, unsigned channel)
{
  static const std::vector<float> table = [] {
    std::vector<float> values(2 * size_t(kRate));
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = float(0.3 * std::sin(0.0131 * double(i % size_t(kRate)) + double(i / size_t(kRate))) +
                        0.1 * std::sin(0.37 * double(i % size_t(kRate))));
    return values;
  }();
  return table[(channel % 2) * size_t(kRate) + frame % size_t(kRate)];
}

// Seconds to render the audio through the deliverable via the host.
double RenderThroughHost(char const* name)
{
  Platform::AUHost::CAUBundle bundle;
  std::string error;
  if (!bundle.Load(std::string(CORVEL_BENCH_DELIVERABLES) + "/" + name + ".component", error))
    return -1.0;
  Platform::AUHost::CAUHostInstance instance(bundle);
  if (instance.Open() != noErr)
    return -1.0;
  Float64 rate = kRate;
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
    UInt32 count = 0;
    instance.GetElementCount(scope, count);
    for (UInt32 e = 0; e < count; ++e)
      AudioUnitSetProperty(instance.Unit(), kAudioUnitProperty_SampleRate, scope, e, &rate, sizeof rate);
  }
  size_t position = 0;
  instance.ConnectInputs([&](UInt32 bus, UInt32 channel, UInt32 frames, Float32* out) {
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = bus == 0 ? Input(position + i, channel) : 0.0f;
  });
  if (AudioUnitInitialize(instance.Unit()) != noErr)
    return -1.0;
  const size_t total = size_t(kSeconds * kRate);
  std::vector<std::vector<Float32>> channels;
  const auto start = std::chrono::steady_clock::now();
  for (; position < total; position += kBlock)
    instance.RenderBlock(0, kBlock, channels);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(channels.data());
  return seconds;
}

IFilter* MakeFilter(int build)
{
  if (build == 0)
    return new PluginsFilters::CTolvaneMixer();
  if (build == 1)
    return new PluginsFilters::CDualTolvaneMixer();
  return new PluginsFilters::CStereoTolvaneMixer();
}

// Seconds to render the audio through the processor directly (same input, blocks and configuration 0).
double RenderInProcess(int build)
{
  std::unique_ptr<IFilter> filter(MakeFilter(build));
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = kBlock;
  setup.mIOConfigurationIndex = 0;
  filter->Initialize(setup, kRate);
  const int inputs = filter->GetCurrentIOConfiguration().GetInputInfos().GetCount();
  const int outputs = filter->GetCurrentIOConfiguration().GetOutputInfos().GetCount();
  // The main bus's channels get the signal, a side chain stays silent (as through the host).
  const int mainInputs = std::min(inputs, outputs);
  const size_t block = kBlock;
  std::vector<std::vector<float>> in(static_cast<size_t>(inputs), std::vector<float>(block));
  std::vector<std::vector<float>> out(static_cast<size_t>(outputs), std::vector<float>(block));
  std::vector<CAudioStream> inStreams(static_cast<size_t>(inputs));
  std::vector<CAudioStream> outStreams(static_cast<size_t>(outputs));
  for (int c = 0; c < inputs; ++c)
    inStreams[size_t(c)].Wrap(in[size_t(c)].data(), kBlock, 0, 1, false);
  for (int c = 0; c < outputs; ++c)
    outStreams[size_t(c)].Wrap(out[size_t(c)].data(), kBlock, 0, 1, false);
  CAudioStreams inCollection(inputs, inStreams.data(), false);
  CAudioStreams outCollection(outputs, outStreams.data(), false);
  const size_t total = size_t(kSeconds * kRate);
  const auto start = std::chrono::steady_clock::now();
  for (size_t position = 0; position < total; position += kBlock) {
    // The host path generates its input in the same way (a callback per channel).
    for (int c = 0; c < mainInputs; ++c)
      for (int i = 0; i < kBlock; ++i)
        in[size_t(c)][size_t(i)] = Input(position + size_t(i), unsigned(c));
    CProcessContext context;
    context.mInputs = &inCollection;
    context.mOutputs = &outCollection;
    context.mSampleCount = kBlock;
    filter->Process(context);
    // The meters, at the host path's output refresh rate (50 per second).
    if ((position + kBlock) / 960 != position / 960)
      filter->UpdateOutputValues();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(out.data());
  return seconds;
}

void BM_HostBesideInProcess(benchmark::State& state)
{
  static char const* const names[] = {"TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"};
  const int build = int(state.range(0));
  double host = 0.0, direct = 0.0;
  for (auto _ : state) {
    direct += RenderInProcess(build);
    const double seconds = RenderThroughHost(names[build]);
    if (seconds < 0.0) {
      state.SkipWithError("the deliverable does not load or initialise");
      return;
    }
    host += seconds;
  }
  const double iterations = double(state.iterations());
  state.counters["host_rtf"] = kSeconds * iterations / host;
  state.counters["in_process_rtf"] = kSeconds * iterations / direct;
  state.counters["overhead_pct"] = 100.0 * (host - direct) / direct;
  state.SetLabel(names[build]);
}

BENCHMARK(BM_HostBesideInProcess)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
