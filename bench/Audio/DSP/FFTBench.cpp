// The real FFT of the spectrum analyser against a plain iterative radix-2 complex FFT (precomputed
// twiddles, bit reversal by index swapping) in double precision. The reference runs both at the same
// number of points (2048 complex values for the 2048-point real transform) and at half of it, the complex
// size inside the real transform. FFT runs report "vs_radix2" = their ns per transform / the reference's of
// the same point count, measured earlier in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "Corvel/Audio/DSP/Algorithm/TFFT.h"

namespace {

using Corvel::Audio::DSP::Algorithm::TFFT;

std::map<int, double>& ReferenceNanoseconds()
{
  static std::map<int, double> values;
  return values;
}

// Nanoseconds of one call of transform, for the running average of the ratios.
template <class F>
double Time(F transform)
{
  const auto start = std::chrono::steady_clock::now();
  transform();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

std::vector<double> Signal(int n)
{
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    x[i] = std::sin(0.013 * i) + 0.5 * std::cos(0.37 * i);
  return x;
}

// Plain radix-2 decimation in time over n complex values stored as (re, im) pairs, with precomputed
// twiddles and the complex arithmetic written out (std::complex multiplication would add checks for
// infinities that a plain transform does not do).
class CRadix2
{
public:
  explicit CRadix2(int n) : mSize(n), mTwiddles(static_cast<std::size_t>(n))
  {
    for (int k = 0; k < n / 2; ++k)
    {
      mTwiddles[2 * k] = std::cos(2.0 * 3.14159265358979323846 * k / n);
      mTwiddles[2 * k + 1] = std::sin(2.0 * 3.14159265358979323846 * k / n);
    }
  }

  void Forward(double* z) const
  {
    const int n = mSize;
    for (int i = 1, j = 0; i < n; ++i)
    {
      int bit = n >> 1;
      for (; (j & bit) != 0; bit >>= 1)
        j ^= bit;
      j ^= bit;
      if (i < j)
      {
        std::swap(z[2 * i], z[2 * j]);
        std::swap(z[2 * i + 1], z[2 * j + 1]);
      }
    }
    for (int length = 2; length <= n; length <<= 1)
    {
      const int half = length >> 1;
      const int step = n / length;
      for (int start = 0; start < n; start += length)
        for (int k = 0; k < half; ++k)
        {
          const double wr = mTwiddles[2 * k * step];
          const double wi = mTwiddles[2 * k * step + 1];
          double* u = z + 2 * (start + k);
          double* v = z + 2 * (start + k + half);
          const double vr = v[0] * wr - v[1] * wi;
          const double vi = v[0] * wi + v[1] * wr;
          v[0] = u[0] - vr;
          v[1] = u[1] - vi;
          u[0] += vr;
          u[1] += vi;
        }
    }
  }

private:
  int mSize;
  std::vector<double> mTwiddles;
};

void BM_Radix2ComplexFFT(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CRadix2 fft(n);
  const std::vector<double> signal = Signal(n);
  std::vector<double> source(static_cast<std::size_t>(2 * n), 0.0);
  for (int i = 0; i < n; ++i)
    source[2 * i] = signal[i];
  std::vector<double> z(source);
  double total = 0.0;
  for (auto _ : state)
  {
    state.PauseTiming();
    z = source;
    state.ResumeTiming();
    total += Time([&] { fft.Forward(z.data()); });
    benchmark::DoNotOptimize(z.data());
  }
  ReferenceNanoseconds()[n] = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
}

void BM_RealFFT(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TFFT<double> fft;
  fft.SetCount(n);
  const std::vector<double> source = Signal(n);
  std::vector<double> a(source);
  fft.Forward(a.data());  // tables
  double total = 0.0;
  for (auto _ : state)
  {
    state.PauseTiming();
    a = source;
    state.ResumeTiming();
    total += Time([&] { fft.Forward(a.data()); });
    benchmark::DoNotOptimize(a.data());
  }
  const double nanoseconds = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
  auto const same = ReferenceNanoseconds().find(n);
  if (same != ReferenceNanoseconds().end() && same->second > 0.0)
    state.counters["vs_radix2"] = nanoseconds / same->second;
  auto const half = ReferenceNanoseconds().find(n / 2);
  if (half != ReferenceNanoseconds().end() && half->second > 0.0)
    state.counters["vs_radix2_half"] = nanoseconds / half->second;
}

} // namespace

BENCHMARK(BM_Radix2ComplexFFT)->Arg(1024)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_RealFFT)->Arg(2048)->Arg(8192);
