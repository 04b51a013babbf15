#pragma once
// Test support for the Tolvane Mixer processors: a small offline host that sets a filter up for one of its
// I/O configurations, sets input values by index or name and renders whole signals block by block, and
// the measurements the tests share (spectra of impulse responses, energies, largest steps).

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Audio/DSP/FilterTestSupport.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"

namespace TolvaneTest {

typedef std::vector<std::vector<float>> CSignal;

class CHost
{
public:
  // Sets filter up at rate for blocks of block samples, in its first configuration with the given channel
  // counts (the default configuration when none matches), with every input at its default.
  CHost(Corvel::Audio::DSP::IFilter& filter, double rate, int block, int inputs, int outputs)
      : mFilter(filter), mRate(rate), mBlock(block)
  {
    using namespace Corvel::Audio::DSP;
    CFilterSetup setup;
    setup.mApplyDefaults = true;
    setup.mMaxBlockSize = block;
    IProcessInfo const& info = filter.GetProcessInfo();
    for (int i = 0; i < GetIOConfigurationsCount(info); ++i)
    {
      IIOConfiguration const& configuration = GetIOConfiguration(info, i);
      if (configuration.GetInputInfos().GetCount() == inputs && configuration.GetOutputInfos().GetCount() == outputs)
      {
        setup.mIOConfigurationIndex = i;
        break;
      }
    }
    filter.Initialize(setup, rate);
    mInputs = filter.GetCurrentIOConfiguration().GetInputInfos().GetCount();
    mOutputs = filter.GetCurrentIOConfiguration().GetOutputInfos().GetCount();
    mValues.InitFromFilter(filter);
    filter.ApplyChanges(mValues);
    mValues.ClearDirtyFlags();
  }

  ~CHost() { mValues.ReleaseValues(); }

  int Find(char const* name) const
  {
    auto const& infos = mFilter.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
      if (infos.GetItem(i).GetName() != nullptr && std::strcmp(infos.GetItem(i).GetName(), name) == 0)
        return i;
    return -1;
  }

  void Set(int index, double value)
  {
    mValues.GetParamsValues().SetValue(index, value);
    mValues.GetDirtyFlags(Corvel::Audio::DSP::kPropertyParams).GetItem(index).SetDirty();
    mFilter.ApplyChanges(mValues);
    mValues.ClearDirtyFlags();
  }
  void Set(char const* name, double value) { Set(Find(name), value); }

  // Renders input (one vector per input channel, missing channels silent) through Process; between(block
  // index) runs before each block.
  CSignal Render(CSignal const& input, int length, std::function<void(int)> const& between = nullptr)
  {
    CorvelTest::CChannelBuffers in(mInputs, mBlock);
    CorvelTest::CChannelBuffers out(mOutputs, mBlock);
    CSignal output(static_cast<std::size_t>(mOutputs), std::vector<float>(static_cast<std::size_t>(length), 0.0f));
    int block = 0;
    for (int start = 0; start < length; start += mBlock, ++block)
    {
      if (between)
        between(block);
      const int frames = length - start < mBlock ? length - start : mBlock;
      for (int c = 0; c < mInputs; ++c)
        for (int n = 0; n < mBlock; ++n)
        {
          const int i = start + n;
          in.At(c, n) = c < static_cast<int>(input.size()) && n < frames && i < static_cast<int>(input[c].size())
                            ? input[c][i]
                            : 0.0f;
        }
      for (int c = 0; c < mOutputs; ++c)
        std::fill(out.Channel(c).begin(), out.Channel(c).end(), 0.0f);
      Corvel::Audio::DSP::CProcessContext context;
      context.mInputs = in.Pointer();
      context.mOutputs = out.Pointer();
      context.mSampleCount = frames;
      mFilter.Process(context);
      for (int c = 0; c < mOutputs; ++c)
        for (int n = 0; n < frames; ++n)
          output[c][start + n] = out.At(c, n);
    }
    return output;
  }

  Corvel::Audio::DSP::CFilterProperties& GetValues() { return mValues; }
  int GetInputs() const { return mInputs; }
  int GetOutputs() const { return mOutputs; }
  double GetRate() const { return mRate; }

private:
  Corvel::Audio::DSP::IFilter& mFilter;
  double mRate;
  int mBlock;
  int mInputs = 0;
  int mOutputs = 0;
  Corvel::Audio::DSP::CFilterProperties mValues;
};

inline std::vector<float> Impulse(int length, int at = 0)
{
  std::vector<float> x(static_cast<std::size_t>(length), 0.0f);
  x[at] = 1.0f;
  return x;
}

inline std::vector<float> Sine(int length, double frequency, double rate, double amplitude)
{
  std::vector<float> x(static_cast<std::size_t>(length));
  for (int n = 0; n < length; ++n)
    x[n] = static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979323846 * frequency * n / rate));
  return x;
}

// |H(f)| in dB of an impulse response at frequency f.
inline double MagnitudedB(std::vector<float> const& h, double f, double rate)
{
  const double w = 2.0 * 3.14159265358979323846 * f / rate;
  const std::complex<double> step = std::polar(1.0, -w);
  std::complex<double> phasor(1.0, 0.0);
  std::complex<double> sum(0.0, 0.0);
  for (float x : h)
  {
    sum += static_cast<double>(x) * phasor;
    phasor *= step;
  }
  return 20.0 * std::log10(std::abs(sum));
}

inline double Energy(std::vector<float> const& x)
{
  double e = 0.0;
  for (float v : x)
    e += static_cast<double>(v) * v;
  return e;
}

// Root mean square of x over [from, to).
inline double Rms(std::vector<float> const& x, int from, int to)
{
  double e = 0.0;
  for (int n = from; n < to; ++n)
    e += static_cast<double>(x[n]) * x[n];
  return std::sqrt(e / (to - from));
}

// The largest |x[n] - x[n-1]| over [from, to).
inline double LargestStep(std::vector<float> const& x, int from, int to)
{
  double step = 0.0;
  for (int n = from > 0 ? from : 1; n < to; ++n)
    step = std::fmax(step, std::fabs(static_cast<double>(x[n]) - x[n - 1]));
  return step;
}

// Log-spaced frequencies from low to high, count of them.
inline std::vector<double> LogFrequencies(double low, double high, int count)
{
  std::vector<double> f;
  for (int i = 0; i < count; ++i)
    f.push_back(low * std::pow(high / low, static_cast<double>(i) / (count - 1)));
  return f;
}

} // namespace TolvaneTest
