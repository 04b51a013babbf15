// The 7-band split and sum of the crossover against a plain loop over the same number of second-order
// sections in double precision. Per sample and channel the crossover runs, for each of its 6 splits, the
// low-pass twice and the all-pass (1.5 N sections) and, for 5 of them, the summation all-pass (0.5 N):
// 11.5 N sections. The baseline runs that many sections as one cascade per channel, without flushing.
// Every crossover run reports "vs_plain" = its ns per sample / the baseline's of the same order and
// channels, measured earlier in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CCrossover.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"

namespace {

using namespace Corvel::Audio::DSP;

constexpr int kBands = 7;
constexpr int kFrames = 512;
constexpr double kRate = 48000.0;
// One frequency for each boundary between neighbouring bands, in rising order, as the bands are
// split off from the lowest up.
const double kSplits[kBands - 1] = {80.0, 250.0, 800.0, 2500.0, 6000.0, 12000.0};

// The channel between the two benchmarks: BM_PlainBiquads stores its time here and
// BM_CrossoverSplitAndSum looks it up. A function-local static is built on first use and lives
// until the program exits.
std::map<long, double>& BaselineNanoseconds()
{
  static std::map<long, double> values;
  return values;
}

long Key(int order, int channels)
{
  // Distinct as long as channels stays below 16: order 4 with 2 channels gives 66, order 16 with 1
  // channel gives 257.
  return order * 16L + channels;
}

// Wall time per sample since start over iterations blocks (the benchmark loop itself).
double NanosecondsPerSample(std::chrono::steady_clock::time_point start, benchmark::IterationCount iterations)
{
  const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return iterations > 0 ? elapsed / (static_cast<double>(iterations) * kFrames) : 0.0;
}

// Three layers that point into each other: the samples, a stream wrapper per channel, and the
// collection over the wrappers. The vector that Channel returns must keep its length, since a
// reallocation would leave its wrapper pointing at freed samples.
class CBuffers
{
public:
  CBuffers(int channels, int frames)
      : mData(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f))
  {
    for (std::vector<float>& channel : mData)
      mWrappers.emplace_back(channel.data(), frames, 0, 1, false);
    // Made after every wrapper is in place, because adding one could move the array whose address
    // is passed here.
    mStreams.reset(new CAudioStreams(channels, mWrappers.data(), false));
  }
  CAudioStreams& Streams() { return *mStreams; }
  std::vector<float>& Channel(int c) { return mData[c]; }

private:
  std::vector<std::vector<float>> mData;
  std::vector<CAudioStream> mWrappers;
  std::unique_ptr<CAudioStreams> mStreams;
};

std::vector<float> Signal()
{
  std::vector<float> signal(kFrames);
  unsigned state = 12345u;
  for (int i = 0; i < kFrames; ++i)
  {
    // Unsigned arithmetic wraps by definition, and the fixed start value gives both benchmarks the
    // same signal. The top 24 bits divided by 2^24 lie in 0 to 1, so the noise stays within 0.125
    // either way and the whole signal within 0.625.
    state = state * 1664525u + 1013904223u;
    signal[i] = 0.5f * std::sin(0.05f * i) + 0.25f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
  }
  return signal;
}

void BM_PlainBiquads(benchmark::State& state)
{
  const int order = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  // Order 4 gives 6*3*2 + 5*2 = 46 sections and order 16 gives 6*3*8 + 5*8 = 184, per channel.
  const int sections = (kBands - 1) * 3 * (order / 2) + (kBands - 2) * (order / 2);
  // Real designs, so the cascade is stable and never denormal.
  std::vector<Algorithm::TBiquadCoefficients<double>> coefficients;
  // Each pass designs one split and adds order / 2 sections, so both orders need 23 passes. Of
  // every three passes two take the low-pass and the third the all-pass, while the frequencies
  // cycle through kSplits.
  for (int s = 0; coefficients.size() < static_cast<std::size_t>(sections); ++s)
  {
    Algorithm::TButterworthSplit<double> split;
    Algorithm::SetSplitOrder(split, order);
    // The design takes its frequency in radians per sample: 80 Hz at 48 kHz is about 0.0105.
    Algorithm::DesignSplit(split, 2.0 * 3.14159265358979323846 * kSplits[s % (kBands - 1)] / kRate);
    for (int k = 0; k < order / 2 && coefficients.size() < static_cast<std::size_t>(sections); ++k)
      coefficients.push_back((s % 3 == 2 ? split.mAllPass : split.mLowPass).GetSection(k));
  }
  // Every channel has its own history for every section. It is not cleared between blocks, so the
  // filters run on as they would in a stream.
  std::vector<std::vector<Algorithm::TBiquadState<double>>> states(
      static_cast<std::size_t>(channels), std::vector<Algorithm::TBiquadState<double>>(coefficients.size()));
  const std::vector<float> input = Signal();
  std::vector<float> output(kFrames);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    for (int i = 0; i < kFrames; ++i)
      for (int c = 0; c < channels; ++c)
      {
        double x = input[i];
        Algorithm::TBiquadState<double>* s = states[c].data();
        for (std::size_t k = 0; k < coefficients.size(); ++k)
        {
          Algorithm::TBiquadCoefficients<double> const& b = coefficients[k];
          // The feedback terms are added, so mA1 and mA2 already carry the sign that the usual
          // textbook form would subtract.
          const double y = b.mB0 * x + b.mB1 * s[k].mX1 + b.mB2 * s[k].mX2 + b.mA1 * s[k].mY1 + b.mA2 * s[k].mY2;
          // The older value must be moved before the newer one is overwritten, or both history
          // slots would end up equal.
          s[k].mX2 = s[k].mX1;
          s[k].mX1 = x;
          s[k].mY2 = s[k].mY1;
          s[k].mY1 = y;
          x = y;
        }
        // All channels filter the same input and write to the same slot, so the last channel's
        // result is what remains.
        output[i] = static_cast<float>(x);
      }
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  // The library may call this function several times while it looks for an iteration count; each
  // call overwrites the entry, so the last one stands.
  BaselineNanoseconds()[Key(order, channels)] = NanosecondsPerSample(start, state.iterations());
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["sections"] = sections * channels;
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CrossoverSplitAndSum(benchmark::State& state)
{
  const int order = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  CCrossover crossover(kBands, 16, channels);
  crossover.SetSampleRate(kRate);
  crossover.SetChannels(channels, channels, channels);
  CFilterProperties properties;
  // Five values per band, 35 in all, with the number of bands at index 0. Split s has its
  // frequency at 4 + 5s and its order at 5 + 5s, so the last split uses 29 and 30.
  properties.SetCount(kPropertyParams, kBands * 5);
  properties.GetParamsValues().SetValue(0, kBands);
  for (int s = 0; s < kBands - 1; ++s)
  {
    properties.GetParamsValues().SetValue(4 + 5 * s, kSplits[s]);
    properties.GetParamsValues().SetValue(5 + 5 * s, order);
  }
  // The changed properties are flagged and applied before the clock starts, so the filter design
  // is not part of the time measured.
  properties.GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
  crossover.UpdateCrossover(properties);

  const std::vector<float> signal = Signal();
  CBuffers input(channels, kFrames);
  for (int c = 0; c < channels; ++c)
    input.Channel(c) = signal;
  CBuffers work(channels, kFrames);
  CBuffers band(channels, kFrames);
  CBuffers out(channels, kFrames);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    // The splits below overwrite work, so each block starts from a fresh copy of the input. This
    // copying counts towards the crossover's time.
    for (int c = 0; c < channels; ++c)
      std::copy(input.Channel(c).begin(), input.Channel(c).end(), work.Channel(c).begin());
    for (int b = 0; b < kBands; ++b)
    {
      // Work is both the input and the upper output: band b comes out in band and what lies above
      // it stays in work for the next split. After six splits the remainder is the seventh band,
      // which is only copied.
      if (b < kBands - 1)
        crossover.SplitBands(b, work.Streams(), band.Streams(), work.Streams(), kFrames, nullptr);
      else
        for (int c = 0; c < channels; ++c)
          std::copy(work.Channel(c).begin(), work.Channel(c).end(), band.Channel(c).begin());
      // The lowest band starts the sum; bands 1 to 6 are then added through SumBand with indices 0
      // to 5.
      if (b == 0)
        for (int c = 0; c < channels; ++c)
          std::copy(band.Channel(c).begin(), band.Channel(c).end(), out.Channel(c).begin());
      else
        crossover.SumBand(b - 1, out.Streams(), band.Streams(), out.Streams(), kFrames, nullptr);
    }
    benchmark::DoNotOptimize(out.Channel(0).data());
    benchmark::ClobberMemory();
  }
  const double nanoseconds = NanosecondsPerSample(start, state.iterations());
  state.SetItemsProcessed(state.iterations() * kFrames);
  // Looked up with find, so a missing baseline adds no entry to the map. When only the crossover
  // is selected to run, the counter is simply left out.
  auto const baseline = BaselineNanoseconds().find(Key(order, channels));
  if (baseline != BaselineNanoseconds().end() && baseline->second > 0.0)
    state.counters["vs_plain"] = nanoseconds / baseline->second;
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Benchmarks run in the order they are registered, so this line has to stay ahead of the next one,
// and both need the same arguments for the keys to match.
BENCHMARK(BM_PlainBiquads)->ArgsProduct({{4, 16}, {1, 2}})->ArgNames({"order", "channels"});
BENCHMARK(BM_CrossoverSplitAndSum)->ArgsProduct({{4, 16}, {1, 2}})->ArgNames({"order", "channels"});
