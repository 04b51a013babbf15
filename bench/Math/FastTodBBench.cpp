// Fast decibel conversion against 20 log10, and lookup-table reads per interpolator, over blocks of
// gains spread across the meter range.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Math/FastTodB.h"

namespace {

// The fixed seed gives each benchmark the same gains for a given count, so their times can be
// compared. The range is about -66 dB to +10.9 dB.
std::vector<double> MakeGains(int count)
{
  std::mt19937 generator(1234);
  std::uniform_real_distribution<double> distribution(0.0005, 3.5);
  std::vector<double> gains(static_cast<std::size_t>(count));
  for (double& gain : gains)
    gain = distribution(generator);
  return gains;
}

// Summing makes every result count, so no call can be dropped.
void Log10Baseline(benchmark::State& state)
{
  const std::vector<double> gains = MakeGains(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double gain : gains)
      sum += 20.0 * std::log10(gain);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Picks the function by gain, with exactly 1.0 going to the low one. About 29 percent of the gains
// fall there, so both are exercised and the choice is part of the measured time.
void FastTodBMeter(benchmark::State& state)
{
  const std::vector<double> gains = MakeGains(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double gain : gains)
      sum += gain <= 1.0 ? Corvel::Math::FastTodBLow(gain) : Corvel::Math::FastTodBHigh(gain);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The square root needs x to be zero or more, which the table's range from 0 keeps.
template <class T>
T Curve(T x)
{
  return std::sqrt(x) * std::sin(x);
}

template <class L>
void TableRead(benchmark::State& state)
{
  using T = typename L::ValueType;
  // Built outside the timed loop. The range 0 to 4 covers the largest gain, 3.5, so no read falls
  // beyond the table's ends.
  const L table(2048, &Curve<T>, T(0), T(4));
  const std::vector<double> gains = MakeGains(static_cast<int>(state.range(0)));
  // Converted to the table's type beforehand, so the float runs don't time a conversion from
  // double.
  std::vector<T> xs(gains.begin(), gains.end());
  for (auto _ : state)
  {
    T sum = T(0);
    for (T x : xs)
      sum += table.GetValue(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

using Corvel::Core::TConstrainedSplineInterpolator;
using Corvel::Core::TLinearInterpolator;
using Corvel::Core::TLookupTable;
using Corvel::Core::TNearestInterpolator;

} // namespace

BENCHMARK(Log10Baseline)->Arg(64)->Arg(1024);
BENCHMARK(FastTodBMeter)->Arg(64)->Arg(1024);
// The three double tables differ only in interpolator; the float runs below repeat the linear and
// spline ones.
BENCHMARK_TEMPLATE(TableRead, TLookupTable<double, TNearestInterpolator<double, double>>)->Arg(1024);
BENCHMARK_TEMPLATE(TableRead, TLookupTable<double, TLinearInterpolator<double, double>>)->Arg(1024);
BENCHMARK_TEMPLATE(TableRead, TLookupTable<double, TConstrainedSplineInterpolator<double, double>>)->Arg(1024);
BENCHMARK_TEMPLATE(TableRead, TLookupTable<float, TLinearInterpolator<float, float>>)->Arg(1024);
BENCHMARK_TEMPLATE(TableRead, TLookupTable<float, TConstrainedSplineInterpolator<float, float>>)->Arg(1024);
