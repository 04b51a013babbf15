// 60 s of 48 kHz audio through each deliverable, loaded and driven by the Audio Unit host, beside the same
// processor driven directly in this process, in blocks of 64 and of 512 frames. Counters: the real-time
// factor of each path and the host path's overhead in percent, one ratio per block size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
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

// Seconds of processor time of the calling thread: both paths render on it, and other processes on a
// loaded machine do not count.
double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

constexpr double kRate = 48000.0;
constexpr double kSeconds = 60.0;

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

// The input generator both paths call, once per channel and block: the main bus gets the signal, a side
// chain silence.
Platform::AUHost::CAUHostInstance::InputGenerator MakeGenerator(size_t const& position)
{
  return [&position](UInt32 bus, UInt32 channel, UInt32 frames, Float32* out) {
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = bus == 0 ? Input(position + i, channel) : 0.0f;
  };
}

// Seconds to render the audio through the deliverable via the host.
double RenderThroughHost(char const* name, int block)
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
  instance.ConnectInputs(MakeGenerator(position));
  if (AudioUnitInitialize(instance.Unit()) != noErr)
    return -1.0;
  const size_t total = size_t(kSeconds * kRate);
  std::vector<std::vector<Float32>> channels;
  const double start = ThreadSeconds();
  for (; position < total; position += size_t(block))
    instance.RenderBlock(0, UInt32(block), channels);
  const double seconds = ThreadSeconds() - start;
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
double RenderInProcess(int build, int blockSize)
{
  std::unique_ptr<IFilter> filter(MakeFilter(build));
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = blockSize;
  setup.mIOConfigurationIndex = 0;
  filter->Initialize(setup, kRate);
  const int inputs = filter->GetCurrentIOConfiguration().GetInputInfos().GetCount();
  const int outputs = filter->GetCurrentIOConfiguration().GetOutputInfos().GetCount();
  // The main bus's channels get the signal, a side chain stays silent (as through the host).
  const int mainInputs = std::min(inputs, outputs);
  const size_t block = size_t(blockSize);
  std::vector<std::vector<float>> in(static_cast<size_t>(inputs), std::vector<float>(block));
  std::vector<std::vector<float>> out(static_cast<size_t>(outputs), std::vector<float>(block));
  std::vector<CAudioStream> inStreams(static_cast<size_t>(inputs));
  std::vector<CAudioStream> outStreams(static_cast<size_t>(outputs));
  for (int c = 0; c < inputs; ++c)
    inStreams[size_t(c)].Wrap(in[size_t(c)].data(), blockSize, 0, 1, false);
  for (int c = 0; c < outputs; ++c)
    outStreams[size_t(c)].Wrap(out[size_t(c)].data(), blockSize, 0, 1, false);
  CAudioStreams inCollection(inputs, inStreams.data(), false);
  CAudioStreams outCollection(outputs, outStreams.data(), false);
  const size_t total = size_t(kSeconds * kRate);
  size_t position = 0;
  // Called as the host calls it: once per input channel and block, the side chain's included.
  const Platform::AUHost::CAUHostInstance::InputGenerator generate = MakeGenerator(position);
  const double start = ThreadSeconds();
  for (; position < total; position += blockSize) {
    for (int c = 0; c < inputs; ++c)
      generate(c < mainInputs ? 0 : 1, UInt32(c < mainInputs ? c : c - mainInputs), UInt32(blockSize),
               in[size_t(c)].data());
    CProcessContext context;
    context.mInputs = &inCollection;
    context.mOutputs = &outCollection;
    context.mSampleCount = blockSize;
    filter->Process(context);
    // The meters, at the host path's output refresh rate (50 per second).
    if ((position + blockSize) / 960 != position / 960)
      filter->UpdateOutputValues();
  }
  const double seconds = ThreadSeconds() - start;
  benchmark::DoNotOptimize(out.data());
  return seconds;
}

void BM_HostBesideInProcess(benchmark::State& state)
{
  static char const* const names[] = {"TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"};
  const int build = int(state.range(0));
  const int block = int(state.range(1));
  double host = 0.0, direct = 0.0;
  for (auto _ : state) {
    direct += RenderInProcess(build, block);
    const double seconds = RenderThroughHost(names[build], block);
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
  state.SetLabel(std::string(names[build]) + ", block " + std::to_string(block));
}

BENCHMARK(BM_HostBesideInProcess)
  ->ArgsProduct({{0, 1, 2}, {64, 512}})
  ->ArgNames({"build", "block"})
  ->Iterations(4)
  ->Unit(benchmark::kSecond);

} // namespace
