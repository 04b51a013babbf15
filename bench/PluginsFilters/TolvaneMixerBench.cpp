// Each build's whole processor at 7 bands against a plain loop over the same second-order sections,
// arranged as the crossover arranges them.
//
// Per sample and channel the crossover runs, for each of its 6 splits, the low-pass twice and the all-pass
// (N/2 sections each for order N) and, for 5 of them, the summation all-pass (N/2): 11.5 N sections in 23
// cascades. The baseline runs those 23 cascades as independent chains per split (each split's cascades fed
// from the same input), in double precision, without flushing: the work the processor cannot avoid.
// Every processor run reports "vs_plain" = its ns per sample / the baseline's of the same order and channel
// count, measured earlier in the same run, "vs_plain_paired" = the median over its iterations of the
// processor's block time / the baseline's time on the same block, timed right after it, and
// "ns_per_sample" (processor time only).
//
// Args: processor (build 0 mono, 1 dual, 2 stereo; order; analysis 0/1; block), baseline (order; channels).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "bench/PluginsFilters/TolvaneBuildBench.h"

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

// The baseline's cascades for one order and channel count: per channel and split the low-pass (twice, in
// series) and the all-pass, and the summation all-pass for all but one split, each split fed from the
// input. Samples are interleaved by channel.
class CPlainCrossoverLoop
{
public:
  CPlainCrossoverLoop(int order, int channels) : mChannels(channels)
  {
    const int sections = order / 2 > 0 ? order / 2 : 1;
    for (int c = 0; c < channels; ++c)
      for (int s = 0; s < kSplits; ++s)
        for (int k = 0; k < (s < kSplits - 1 ? 4 : 3); ++k)
          mCascades.emplace_back(sections);
  }

  void Run(float const* input, float* output, int frames)
  {
    for (int i = 0; i < frames; ++i)
    {
      int k = 0;
      for (int c = 0; c < mChannels; ++c)
      {
        const double x = input[static_cast<std::size_t>(i) * mChannels + c];
        double sum = 0.0;
        for (int s = 0; s < kSplits; ++s)
        {
          const double low = mCascades[k + 1].Process(mCascades[k].Process(x));
          const double all = mCascades[k + 2].Process(x);
          sum += all - low;
          k += 3;
          if (s < kSplits - 1)
            sum += mCascades[k++].Process(x);
        }
        output[static_cast<std::size_t>(i) * mChannels + c] = static_cast<float>(sum);
      }
    }
  }

private:
  int mChannels;
  std::vector<CCascade> mCascades;
};

void BM_PlainSections(benchmark::State& state)
{
  const int order = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  CPlainCrossoverLoop plain(order, channels);
  std::vector<float> input(static_cast<std::size_t>(kBaselineFrames) * channels);
  std::vector<float> output(input.size());
  for (int i = 0; i < kBaselineFrames; ++i)
    for (int c = 0; c < channels; ++c)
      input[static_cast<std::size_t>(i) * channels + c] = SignalSample(i, c);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    plain.Run(input.data(), output.data(), kBaselineFrames);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  const double ns = NanosecondsPerSample(start, state.iterations(), kBaselineFrames);
  BaselineNanoseconds()[Key(order, channels)] = ns;
  state.counters["ns_per_sample"] = ns;
  state.SetItemsProcessed(state.iterations() * kBaselineFrames);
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

  std::unique_ptr<IFilter> filter = TolvaneBuildBench::MakeBuild(build, block, kRate, kBands, order, analysis);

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

  // The baseline on the same block, timed right after every processor block: "vs_plain_paired" is the
  // median of the per-iteration ratios, so that load changing during the run does not skew it.
  CPlainCrossoverLoop plain(order, channels);
  std::vector<float> plainIn(static_cast<std::size_t>(block) * channels);
  std::vector<float> plainOut(plainIn.size());
  for (int i = 0; i < block; ++i)
    for (int c = 0; c < channels; ++c)
      plainIn[static_cast<std::size_t>(i) * channels + c] = SignalSample(i, c);
  std::vector<double> ratios;
  ratios.reserve(1 << 20);

  typedef std::chrono::steady_clock Clock;
  Clock::duration processorTime{0};
  for (auto _ : state)
  {
    const Clock::time_point begin = Clock::now();
    filter->Process(context);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();
    plain.Run(plainIn.data(), plainOut.data(), block);
    benchmark::DoNotOptimize(plainOut.data());
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    processorTime += middle - begin;
    if ((end - middle).count() > 0 && ratios.size() < ratios.capacity())
      ratios.push_back(static_cast<double>((middle - begin).count()) / static_cast<double>((end - middle).count()));
  }
  const double ns = state.iterations() > 0 ? std::chrono::duration<double, std::nano>(processorTime).count() /
                                                 (static_cast<double>(state.iterations()) * block)
                                           : 0.0;
  state.counters["ns_per_sample"] = ns;
  auto baseline = BaselineNanoseconds().find(Key(order, channels));
  if (baseline != BaselineNanoseconds().end() && baseline->second > 0.0)
    state.counters["vs_plain"] = ns / baseline->second;
  if (!ratios.empty())
  {
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["vs_plain_paired"] = ratios[ratios.size() / 2];
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// Baselines first: every processor run compares with the baseline measured before it.
BENCHMARK(BM_PlainSections)->ArgsProduct({{4, 16}, {1, 2}});
BENCHMARK(BM_Processor)->ArgsProduct({{0, 1, 2}, {4, 16}, {0, 1}, {64, 512}});

} // namespace
