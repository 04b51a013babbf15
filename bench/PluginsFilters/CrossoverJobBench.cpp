// The 7-band render at the slope of a Linkwitz-Riley 4th-order crossover (order 2) against a plain scalar
// loop of the same job, block by block in one run.
//
// The plain loop, per channel and sample, in double precision: six LR4 splits in a chain (each a
// second-order Butterworth low-pass twice and the high-pass twice), the 15 compensation all-passes that
// bring every band to the phase of the bands above it (band b through the all-passes of splits b+1 .. 5), a
// gain per band, the sum, the output gain and the block peak.
//
// BM_PlainSectionsJob (build: 0 mono, 1 dual, 2 stereo; "Analysis" 0/1) renders one block of pink noise
// through the processor, then the same block through the plain loop, every iteration, and reports
// "ratio" = the median of the per-block time ratios (processor / plain loop), "ratio_total" = the ratio of
// the summed times, and both times per sample and channel ("ns_processor", "ns_plain").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "bench/PluginsFilters/TolvaneBuildBench.h"

namespace CrossoverJobBenchUnit {
namespace {

using namespace Corvel::Audio::DSP;

constexpr int kJobBands = 7;
constexpr int kJobSplits = kJobBands - 1;
constexpr int kJobBlock = 512;
constexpr double kJobRate = 48000.0;
constexpr double kJobPi = 3.14159265358979323846;
// The processor's default split frequencies at 7 bands.
constexpr double kJobFrequencies[kJobSplits] = {80.0, 400.0, 2000.0, 3900.0, 7800.0, 16000.0};
// One second of noise, played block after block.
constexpr int kNoiseFrames = 48000;

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, double state.
struct CBiquad
{
  double mB0 = 1.0, mB1 = 0.0, mB2 = 0.0, mA1 = 0.0, mA2 = 0.0;
  double mX1 = 0.0, mX2 = 0.0, mY1 = 0.0, mY2 = 0.0;

  double Process(double x)
  {
    const double y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }
};

enum class CKind
{
  kLowPass,
  kHighPass,
  kAllPass
};

// Second-order Butterworth sections (bilinear transform, pre-warped).
CBiquad Design(CKind kind, double hz)
{
  const double k = std::tan(kJobPi * hz / kJobRate);
  const double q = std::sqrt(0.5);
  const double norm = 1.0 / (1.0 + k / q + k * k);
  CBiquad section;
  section.mA1 = 2.0 * (k * k - 1.0) * norm;
  section.mA2 = (1.0 - k / q + k * k) * norm;
  switch (kind)
  {
  case CKind::kLowPass:
    section.mB0 = k * k * norm;
    section.mB1 = 2.0 * section.mB0;
    section.mB2 = section.mB0;
    break;
  case CKind::kHighPass:
    section.mB0 = norm;
    section.mB1 = -2.0 * norm;
    section.mB2 = norm;
    break;
  case CKind::kAllPass:
    section.mB0 = section.mA2;
    section.mB1 = section.mA1;
    section.mB2 = 1.0;
    break;
  }
  return section;
}

// The plain loop of one channel.
class CPlainJob
{
public:
  CPlainJob()
  {
    for (int s = 0; s < kJobSplits; ++s)
    {
      mLow[s][0] = mLow[s][1] = Design(CKind::kLowPass, kJobFrequencies[s]);
      mHigh[s][0] = mHigh[s][1] = Design(CKind::kHighPass, kJobFrequencies[s]);
    }
    int n = 0;
    for (int b = 0; b < kJobSplits; ++b)
      for (int s = b + 1; s < kJobSplits; ++s)
        mAllPass[n++] = Design(CKind::kAllPass, kJobFrequencies[s]);
    for (int b = 0; b < kJobBands; ++b)
      mGains[b] = 1.0 - 0.05 * b;
  }

  // Returns the block peak.
  float Run(float const* in, float* out, int frames)
  {
    double peak = 0.0;
    for (int i = 0; i < frames; ++i)
    {
      double bands[kJobBands];
      double rest = in[i];
      for (int s = 0; s < kJobSplits; ++s)
      {
        bands[s] = mLow[s][1].Process(mLow[s][0].Process(rest));
        rest = mHigh[s][1].Process(mHigh[s][0].Process(rest));
      }
      bands[kJobSplits] = rest;
      int n = 0;
      double sum = 0.0;
      for (int b = 0; b < kJobBands; ++b)
      {
        double y = bands[b];
        for (int s = b + 1; s < kJobSplits; ++s)
          y = mAllPass[n++].Process(y);
        sum += mGains[b] * y;
      }
      const double v = sum * mOutputGain;
      peak = std::max(peak, std::fabs(v));
      out[i] = static_cast<float>(v);
    }
    return static_cast<float>(peak);
  }

private:
  CBiquad mLow[kJobSplits][2];
  CBiquad mHigh[kJobSplits][2];
  CBiquad mAllPass[kJobSplits * (kJobSplits - 1) / 2];
  double mGains[kJobBands];
  double mOutputGain = 0.9;
};

// Pink noise (a sum of first-order filtered white noise), reproducible.
std::vector<float> PinkNoise(int frames, unsigned seed)
{
  std::vector<float> noise(static_cast<std::size_t>(frames));
  unsigned long long x = 88172645463325252ULL + seed;
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
  for (float& v : noise)
  {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double w = static_cast<double>(x >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    b0 = 0.99886 * b0 + w * 0.0555179;
    b1 = 0.99332 * b1 + w * 0.0750759;
    b2 = 0.96900 * b2 + w * 0.1538520;
    b3 = 0.86650 * b3 + w * 0.3104856;
    b4 = 0.55000 * b4 + w * 0.5329522;
    b5 = -0.7616 * b5 - w * 0.0168980;
    const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
    b6 = w * 0.115926;
    v = static_cast<float>(pink * 0.05);
  }
  return noise;
}

void BM_PlainSectionsJob(benchmark::State& state)
{
  const int build = static_cast<int>(state.range(0));
  const bool analysis = state.range(1) != 0;
  const int channels = build == 0 ? 1 : 2;
  static char const* const kNames[] = {"mono", "dual", "stereo"};
  state.SetLabel(std::string(kNames[build]) + ", order 2" + (analysis ? ", analysis" : ""));

  std::unique_ptr<IFilter> filter = TolvaneBuildBench::MakeBuild(build, kJobBlock, kJobRate, kJobBands, 2.0, analysis);

  std::vector<std::vector<float>> noise;
  for (int c = 0; c < channels; ++c)
    noise.push_back(PinkNoise(kNoiseFrames, static_cast<unsigned>(c)));
  std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(kJobBlock));
  std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(kJobBlock));
  std::vector<std::vector<float>> plainOut(static_cast<std::size_t>(channels), std::vector<float>(kJobBlock));
  std::vector<CAudioStream> inStreams;
  std::vector<CAudioStream> outStreams;
  for (int c = 0; c < channels; ++c)
  {
    inStreams.emplace_back(in[c].data(), kJobBlock, 0, 1, false);
    outStreams.emplace_back(out[c].data(), kJobBlock, 0, 1, false);
  }
  CAudioStreams inCollection(channels, inStreams.data(), false);
  CAudioStreams outCollection(channels, outStreams.data(), false);
  CProcessContext context;
  context.mInputs = &inCollection;
  context.mOutputs = &outCollection;
  context.mSampleCount = kJobBlock;
  std::vector<CPlainJob> plain(static_cast<std::size_t>(channels));

  std::vector<double> ratios;
  ratios.reserve(1 << 20);
  typedef std::chrono::steady_clock Clock;
  Clock::duration processorTime{0};
  Clock::duration plainTime{0};
  int position = 0;
  float peak = 0.0f;
  for (auto _ : state)
  {
    state.PauseTiming();
    for (int c = 0; c < channels; ++c)
      std::copy(noise[c].begin() + position, noise[c].begin() + position + kJobBlock, in[c].begin());
    position = position + 2 * kJobBlock <= kNoiseFrames ? position + kJobBlock : 0;
    state.ResumeTiming();
    const Clock::time_point begin = Clock::now();
    filter->Process(context);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();
    for (int c = 0; c < channels; ++c)
      peak = std::max(peak, plain[c].Run(in[c].data(), plainOut[c].data(), kJobBlock));
    benchmark::DoNotOptimize(plainOut[0].data());
    benchmark::DoNotOptimize(peak);
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    processorTime += middle - begin;
    plainTime += end - middle;
    if ((end - middle).count() > 0 && ratios.size() < ratios.capacity())
      ratios.push_back(static_cast<double>((middle - begin).count()) / static_cast<double>((end - middle).count()));
  }
  const double samples = static_cast<double>(state.iterations()) * kJobBlock * channels;
  if (samples > 0.0)
  {
    state.counters["ns_processor"] = std::chrono::duration<double, std::nano>(processorTime).count() / samples;
    state.counters["ns_plain"] = std::chrono::duration<double, std::nano>(plainTime).count() / samples;
  }
  if (plainTime.count() > 0)
    state.counters["ratio_total"] =
        static_cast<double>(processorTime.count()) / static_cast<double>(plainTime.count());
  if (!ratios.empty())
  {
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
  }
  state.SetItemsProcessed(state.iterations() * kJobBlock);
}

BENCHMARK(BM_PlainSectionsJob)->ArgNames({"build", "analysis"})->ArgsProduct({{0, 1, 2}, {0, 1}});

} // namespace
} // namespace CrossoverJobBenchUnit
