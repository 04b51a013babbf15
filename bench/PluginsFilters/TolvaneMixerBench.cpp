// Each build's whole processor at 7 bands against a plain loop over the same second-order sections,
// arranged as the crossover arranges them.
//
// Per sample and channel the crossover runs, for each of its 6 splits, the low-pass twice and the all-pass
// (N/2 sections each for order N) and, for 5 of them, the summation all-pass (N/2): 11.5 N sections in 23
// cascades. The baseline runs those 23 cascades as independent chains per split (each split's cascades fed
// from the same input), in double precision, without flushing: the work the processor cannot avoid.
// Every processor run reports "vs_plain" = its ns per sample / the baseline's of the same order and channel
// count, measured earlier in the same run, and "ns_per_sample".
//
// Args: processor (build 0 mono, 1 dual, 2 stereo; order; analysis 0/1; block), baseline (order; channels).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"

namespace {

using namespace Corvel::Audio::DSP;

constexpr int kBands = 7;
constexpr int kSplits = kBands - 1;
constexpr double kRate = 48000.0;
constexpr int kBaselineFrames = 512;

std::map<long, double>& BaselineNanoseconds()
{
  static std::map<long, double> values;
  return values;
}

long Key(int order, int channels)
{
  return order * 16L + channels;
}

double NanosecondsPerSample(std::chrono::steady_clock::time_point start, benchmark::IterationCount iterations,
                            int frames)
{
  const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return iterations > 0 ? elapsed / (static_cast<double>(iterations) * frames) : 0.0;
}

float SignalSample(int i, int channel)
{
  return static_cast<float>(0.4 * std::sin(0.031 * i * (channel + 1)) + 0.1 * std::sin(0.7 * i));
}

// One cascade of second-order sections in double precision, y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct CCascade
{
  explicit CCascade(int sections) : mCoefficients(static_cast<std::size_t>(sections) * 5), mState(sections * 4, 0.0)
  {
    for (int s = 0; s < sections; ++s)
    {
      double* c = &mCoefficients[static_cast<std::size_t>(s) * 5];
      c[0] = 0.02;
      c[1] = 0.04;
      c[2] = 0.02;
      c[3] = 1.56 - 0.01 * s;
      c[4] = -0.64;
    }
  }
  double Process(double x)
  {
    const int sections = static_cast<int>(mState.size() / 4);
    for (int s = 0; s < sections; ++s)
    {
      double const* c = &mCoefficients[static_cast<std::size_t>(s) * 5];
      double* z = &mState[static_cast<std::size_t>(s) * 4];
      const double y = c[0] * x + c[1] * z[0] + c[2] * z[1] + c[3] * z[2] + c[4] * z[3];
      z[1] = z[0];
      z[0] = x;
      z[3] = z[2];
      z[2] = y;
      x = y;
    }
    return x;
  }
  std::vector<double> mCoefficients;
  std::vector<double> mState;
};

void BM_PlainSections(benchmark::State& state)
{
  const int order = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const int sections = order / 2 > 0 ? order / 2 : 1;
  // Per channel and split: low-pass (twice, in series), all-pass, summation all-pass (all but one split).
  std::vector<CCascade> cascades;
  for (int c = 0; c < channels; ++c)
    for (int s = 0; s < kSplits; ++s)
      for (int k = 0; k < (s < kSplits - 1 ? 4 : 3); ++k)
        cascades.emplace_back(sections);
  std::vector<float> input(static_cast<std::size_t>(kBaselineFrames) * channels);
  std::vector<float> output(input.size());
  for (int i = 0; i < kBaselineFrames; ++i)
    for (int c = 0; c < channels; ++c)
      input[static_cast<std::size_t>(i) * channels + c] = SignalSample(i, c);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    for (int i = 0; i < kBaselineFrames; ++i)
    {
      int k = 0;
      for (int c = 0; c < channels; ++c)
      {
        const double x = input[static_cast<std::size_t>(i) * channels + c];
        double sum = 0.0;
        for (int s = 0; s < kSplits; ++s)
        {
          const double low = cascades[k + 1].Process(cascades[k].Process(x));
          const double all = cascades[k + 2].Process(x);
          sum += all - low;
          k += 3;
          if (s < kSplits - 1)
            sum += cascades[k++].Process(x);
        }
        output[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(sum);
      }
    }
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  const double ns = NanosecondsPerSample(start, state.iterations(), kBaselineFrames);
  BaselineNanoseconds()[Key(order, channels)] = ns;
  state.counters["ns_per_sample"] = ns;
  state.SetItemsProcessed(state.iterations() * kBaselineFrames);
}

IFilter* MakeBuild(int build)
{
  switch (build)
  {
  case 1:
    return new PluginsFilters::CDualTolvaneMixer();
  case 2:
    return new PluginsFilters::CStereoTolvaneMixer();
  default:
    return new PluginsFilters::CTolvaneMixer();
  }
}

void BM_Processor(benchmark::State& state)
{
  const int build = static_cast<int>(state.range(0));
  const int order = static_cast<int>(state.range(1));
  const bool analysis = state.range(2) != 0;
  const int block = static_cast<int>(state.range(3));
  const int channels = build == 0 ? 1 : 2;
  static char const* const kNames[] = {"mono", "dual", "stereo"};
  state.SetLabel(std::string(kNames[build]) + (analysis ? " analysis" : ""));

  std::unique_ptr<IFilter> filter(MakeBuild(build));
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = block;
  IProcessInfo const& info = filter->GetProcessInfo();
  for (int i = 0; i < GetIOConfigurationsCount(info); ++i)
    if (GetIOConfiguration(info, i).GetInputInfos().GetCount() == channels)
      setup.mIOConfigurationIndex = i;
  filter->Initialize(setup, kRate);
  CFilterProperties values;
  values.InitFromFilter(*filter);
  auto const& infos = filter->GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    const std::string name = infos.GetItem(i).GetName();
    if (name == "Bands")
      values.GetParamsValues().SetValue(i, kBands);
    else if (name.compare(0, 6, "Slope ") == 0)
      values.GetParamsValues().SetValue(i, order);
    else if (name == "Analysis")
      values.GetParamsValues().SetValue(i, analysis ? 1.0 : 0.0);
  }
  filter->ApplyChanges(values);
  filter->Reset();

  std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(block));
  std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(block));
  std::vector<CAudioStream> inStreams;
  std::vector<CAudioStream> outStreams;
  for (int c = 0; c < channels; ++c)
  {
    for (int i = 0; i < block; ++i)
      in[c][i] = SignalSample(i, c);
    inStreams.emplace_back(in[c].data(), block, 0, 1, false);
    outStreams.emplace_back(out[c].data(), block, 0, 1, false);
  }
  CAudioStreams inCollection(channels, inStreams.data(), false);
  CAudioStreams outCollection(channels, outStreams.data(), false);
  CProcessContext context;
  context.mInputs = &inCollection;
  context.mOutputs = &outCollection;
  context.mSampleCount = block;

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    filter->Process(context);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  const double ns = NanosecondsPerSample(start, state.iterations(), block);
  state.counters["ns_per_sample"] = ns;
  auto baseline = BaselineNanoseconds().find(Key(order, channels));
  if (baseline != BaselineNanoseconds().end() && baseline->second > 0.0)
    state.counters["vs_plain"] = ns / baseline->second;
  state.SetItemsProcessed(state.iterations() * block);
  values.ReleaseValues();
}

// Baselines first: every processor run compares with the baseline measured before it.
BENCHMARK(BM_PlainSections)->ArgsProduct({{4, 16}, {1, 2}});
BENCHMARK(BM_Processor)->ArgsProduct({{0, 1, 2}, {4, 16}, {0, 1}, {64, 512}});

} // namespace
