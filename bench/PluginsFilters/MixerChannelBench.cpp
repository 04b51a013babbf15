// The mono mixer channel per sample (gain, Peak, Max Peak and Peak Hold meters, empty slots), with and
// without a gain ramp, beside a plain gain-and-peak loop doing the same arithmetic on the same buffers (and,
// with ramps, the same per-sample gain ramp).
// BM_MixerChannelRatio times the channel's Process and the plain loop alternately in one run (the host's
// ramp bookkeeping between blocks untimed) and reports the median ratio (channel time / loop time) as the
// counter "ratio". Items processed are samples.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"

namespace {

using namespace Corvel::Audio::DSP;
using PluginsFilters::CMixerChannel;

const double kChannelRate = 48000.0;

// One channel of a test signal as a stream collection.
class CBuffer
{
public:
  explicit CBuffer(int length) : mData(static_cast<std::size_t>(length)), mStream(), mStreams(1, &mStream, false)
  {
    for (int n = 0; n < length; ++n)
      mData[static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::sin(0.01 * n));
    mStream.Wrap(mData.data(), length, 0, 1, false);
  }
  CAudioStreams& Streams() { return mStreams; }
  float* Data() { return mData.data(); }

private:
  std::vector<float> mData;
  CAudioStream mStream;
  CAudioStreams mStreams;
};

// The baseline: the same gain (constant, or ramped by a per-sample factor), flushes and two followers written
// as one plain loop over raw buffers.
struct CPlainGainPeak
{
  float mGain = 0.7f;
  float mStep = 1.0f;
  double mPeak = 0.0;
  double mHold = 0.0;
  double mMax = 0.0;
  int mHoldCounter = 0;
  int mHoldLength = static_cast<int>(1.5 * kChannelRate + 0.5);
  double mPeakRelease = std::exp(-2.302585092994046 / (0.6 * kChannelRate));
  double mHoldRelease = std::exp(-2.302585092994046 / (0.8 * kChannelRate));

  void Run(float const* in, float* out, int count) { Loop<false>(in, out, count); }

  // A block ramping the gain from start to end (linear factors) by step per sample.
  void RunRamp(float const* in, float* out, int count, float start, float step, float end)
  {
    mGain = start;
    mStep = step;
    Loop<true>(in, out, count);
    mGain = end;
  }

private:
  template <bool kRamp>
  void Loop(float const* in, float* out, int count)
  {
    // The gain in a local: the float output stores could alias the member.
    float gain = mGain;
    const float step = mStep;
    for (int n = 0; n < count; ++n)
    {
      const double y = PluginsFilters::FlushTiny(in[n] * static_cast<double>(gain));
      out[n] = PluginsFilters::FlushTiny(static_cast<float>(y));
      const double a = std::fabs(y);
      mPeak = PluginsFilters::FlushTiny(a > mPeak ? a : a + (mPeak - a) * mPeakRelease);
      mMax = mPeak > mMax ? mPeak : mMax;
      if (mPeak > mHold)
      {
        mHold = mPeak;
        mHoldCounter = 0;
      }
      else if (mHoldCounter < mHoldLength)
        ++mHoldCounter;
      else
        mHold = mPeak + (mHold - mPeak) * mHoldRelease;
      mHold = PluginsFilters::FlushTiny(mHold);
      if (kRamp)
        gain *= step;
    }
    mGain = gain;
  }
};

// A set-up channel at -3 dB and, for ramps, a changes object alternating between two gains.
class CChannelRun
{
public:
  CChannelRun(int block, bool ramp) : mBlock(block), mRamp(ramp), mIn(block), mOut(block)
  {
    CFilterSetup setup;
    setup.mApplyDefaults = true;
    setup.mMaxBlockSize = block;
    setup.mIOConfigurationIndex = 1;
    mChannel.Initialize(setup, kChannelRate);
    CFilterProperties values;
    values.InitFromFilter(mChannel);
    values.GetParamsValues().SetValue(CMixerChannel::kParamGain, -3.0);
    mChannel.ApplyChanges(values);
    mChanges.InitForFilter(mChannel, 2);
    mChanges.EndBlock();
    mContext.mInputs = &mIn.Streams();
    mContext.mOutputs = &mOut.Streams();
    mContext.mSampleCount = block;
  }

  // The host's part before a block: the next gain target and its ramp (nothing without ramps).
  void Prepare()
  {
    if (!mRamp)
      return;
    mTarget = mTarget < 0.0 ? 3.0 : -3.0;
    mChanges.GetEndSet().GetParamsValues().SetValue(CMixerChannel::kParamGain, mTarget);
    mChanges.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(CMixerChannel::kParamGain).SetDirty();
    mChanges.ComputeRamps(mBlock);
  }
  // The channel's part.
  void Process()
  {
    mContext.mChanges = mRamp ? &mChanges : nullptr;
    mChannel.Process(mContext);
  }
  // The host's part after a block.
  void Finish()
  {
    if (mRamp)
      mChanges.EndBlock();
  }
  void Block()
  {
    Prepare();
    Process();
    Finish();
  }

  float* In() { return mIn.Data(); }
  float* Out() { return mOut.Data(); }

private:
  int mBlock;
  bool mRamp;
  double mTarget = -3.0;
  CMixerChannel mChannel;
  CFilterPropertiesVariations mChanges;
  CBuffer mIn;
  CBuffer mOut;
  CProcessContext mContext;
};

void BM_PlainGainPeak(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  CBuffer in(block), out(block);
  CPlainGainPeak plain;
  for (auto _ : state)
  {
    plain.Run(in.Data(), out.Data(), block);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(plain.mHold);
  state.SetItemsProcessed(state.iterations() * block);
}

void BM_MixerChannel(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  CChannelRun run(block, state.range(1) != 0);
  for (auto _ : state)
  {
    run.Block();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// Channel and plain loop timed alternately on equal blocks; "ratio" = channel time / plain loop time, the
// median over the iterations (each of 16 alternations), so that a preempted iteration does not skew it.
void BM_MixerChannelRatio(benchmark::State& state)
{
  typedef std::chrono::steady_clock Clock;
  const int block = static_cast<int>(state.range(0));
  const bool ramp = state.range(1) != 0;
  CChannelRun run(block, ramp);
  // The plain loop ramps between the channel's two gains as the channel does (-3 dB <-> +3 dB per block).
  const float low = static_cast<float>(std::pow(10.0, -3.0 / 20.0));
  const float high = static_cast<float>(std::pow(10.0, 3.0 / 20.0));
  const float up = ramp ? static_cast<float>(std::pow(10.0, 6.0 / 20.0 / block)) : 1.0f;
  const float down = ramp ? 1.0f / up : 1.0f;
  bool rising = true;
  CPlainGainPeak plain;
  plain.mGain = low;
  std::vector<double> ratios;
  ratios.reserve(1 << 20);
  for (auto _ : state)
  {
    Clock::duration channelTime{0};
    Clock::duration plainTime{0};
    for (int i = 0; i < 16; ++i)
    {
      run.Prepare();
      const Clock::time_point start = Clock::now();
      run.Process();
      benchmark::ClobberMemory();
      const Clock::time_point middle = Clock::now();
      if (ramp)
        plain.RunRamp(run.In(), run.Out(), block, rising ? low : high, rising ? up : down, rising ? high : low);
      else
        plain.Run(run.In(), run.Out(), block);
      benchmark::ClobberMemory();
      const Clock::time_point end = Clock::now();
      rising = !rising;
      run.Finish();
      channelTime += middle - start;
      plainTime += end - middle;
    }
    if (plainTime.count() > 0 && ratios.size() < ratios.capacity())
      ratios.push_back(static_cast<double>(channelTime.count()) / static_cast<double>(plainTime.count()));
  }
  benchmark::DoNotOptimize(plain.mHold);
  double median = 0.0;
  if (!ratios.empty())
  {
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    median = ratios[ratios.size() / 2];
  }
  state.counters["ratio"] = median;
  state.SetItemsProcessed(state.iterations() * block * 16);
}

void ChannelArguments(benchmark::internal::Benchmark* benchmark)
{
  benchmark->ArgNames({"block", "ramp"});
  for (int block : {64, 512})
    for (int ramp : {0, 1})
      benchmark->Args({block, ramp});
}

} // namespace

BENCHMARK(BM_PlainGainPeak)->ArgName("block")->Arg(64)->Arg(512);
BENCHMARK(BM_MixerChannel)->Apply(ChannelArguments);
BENCHMARK(BM_MixerChannelRatio)->Apply(ChannelArguments);
