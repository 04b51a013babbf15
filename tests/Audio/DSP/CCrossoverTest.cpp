/*
 * Runs impulses, sines and silence through the crossover and checks that its bands add up to a sum
 * with a flat response, and that moving parameters keep the signal finite and bounded. Parameters
 * are written by index through CLayout and FillParams and taken over by UpdateCrossover; only then
 * does RunBands ask for the band count and alternate SplitBands and SumBand. Filter state stays in
 * the crossover from one RunBands call to the next, so consecutive calls play one continuous
 * signal. The last group puts small band filters into the crossover and follows parameters to them
 * and output values back, without audio.
 */
#include "Corvel/Audio/DSP/CCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/Algorithm/TFFT.h"
#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CCrossFader.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"

namespace CCrossoverTestUnit {
namespace {

using namespace Corvel::Audio::DSP;
namespace Algorithm = Corvel::Audio::DSP::Algorithm;

const double kPi = 3.14159265358979323846;

// Float channel buffers seen as a stream collection.
class CStreamSet
{
public:
  // Each wrapper holds the address of a channel's samples, so mData is sized first and must not be
  // resized afterwards.
  CStreamSet(int channels, int frames)
      : mData(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f))
  {
    for (std::vector<float>& channel : mData)
      mWrappers.emplace_back(channel.data(), frames, 0, 1, false);
    // Made after the loop, because mWrappers may move while it grows and its address is final only
    // now.
    mStreams.reset(new CAudioStreams(channels, mWrappers.data(), false));
  }

  CAudioStreams& Streams() { return *mStreams; }
  // Samples may be written through the reference, or a vector of the same length assigned; a
  // longer one could move the storage away from the address its wrapper was given.
  std::vector<float>& Channel(int c) { return mData[c]; }
  int GetFrames() const { return static_cast<int>(mData[0].size()); }

private:
  std::vector<std::vector<float>> mData;
  std::vector<CAudioStream> mWrappers;
  std::unique_ptr<CAudioStreams> mStreams;
};

// The crossover's parameters with k = 0 (no band filter registered): B, then per band Bypass, Mute, Solo,
// frequency and order.
struct CLayout
{
  // The number of parameters a band filter brings of its own. They sit between the band's Solo and
  // its split frequency, and widen the step from band to band: with mK = 2 the step is 7, so
  // Bypass is at 1, 8, 15 and the frequencies at 6, 13, 20.
  int mK = 0;
  int Count(int maxBands) const { return maxBands * (mK + 5); }
  int Bypass(int b) const { return 1 + b * (mK + 5); }
  int Mute(int b) const { return 2 + b * (mK + 5); }
  int Solo(int b) const { return 3 + b * (mK + 5); }
  // s stops at maxBands - 2, as the last band has no split above it; Order(maxBands - 1) would
  // equal Count(maxBands), one past the end.
  int Frequency(int s) const { return 4 + mK + s * (mK + 5); }
  int Order(int s) const { return 5 + mK + s * (mK + 5); }
};

// The mark matters as much as the value: an update in which no parameter is marked is ignored by
// UpdateCrossover, even if values differ.
void SetParam(CFilterProperties& properties, int index, double value)
{
  properties.GetParamsValues().SetValue(index, value);
  properties.GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
}

// A full parameter set: band count, split frequencies and one order for every split.
void FillParams(CFilterProperties& properties, int maxBands, int bands, std::vector<double> const& frequencies,
                std::vector<int> const& orders, CLayout layout = CLayout())
{
  // The lists must have their size before a value or flag is addressed by index. Bypass, Mute and
  // Solo are not written here, so callers set them afterwards.
  properties.SetCount(kPropertyParams, layout.Count(maxBands));
  SetParam(properties, 0, bands);
  for (int s = 0; s < maxBands - 1; ++s)
  {
    SetParam(properties, layout.Frequency(s), s < static_cast<int>(frequencies.size()) ? frequencies[s] : 1000.0);
    SetParam(properties, layout.Order(s), s < static_cast<int>(orders.size()) ? orders[s] : 4);
  }
}

// The multiband core's band loop with every band filter at unity: split off each band and sum it back.
// The optional records receive, per split, its input, its low side and its high side.
struct CSplitRecord
{
  std::vector<float> mInput;
  std::vector<float> mLow;
  std::vector<float> mHigh;
};

// work carries what is left above the bands split off so far. Each split sends its low side to
// band and leaves its high side in work; the last band is the remainder itself. With three bands
// the calls are split 0, copy, split 1, SumBand(0), then SumBand(1) with the remainder.
void RunBands(CCrossover& crossover, CStreamSet& input, CStreamSet& out, int frames,
              IConstFilterPropertiesVariations const* changes, std::vector<CSplitRecord>* records = nullptr,
              std::vector<std::vector<float>>* bands = nullptr, bool runAhead = false)
{
  const int channels = static_cast<int>(input.Streams().GetCount());
  CStreamSet work(channels, frames);
  CStreamSet band(channels, frames);
  for (int c = 0; c < channels; ++c)
    std::copy(input.Channel(c).begin(), input.Channel(c).begin() + frames, work.Channel(c).begin());
  const int count = crossover.GetBandCount();
  for (int b = 0; b < count; ++b)
  {
    if (b < count - 1)
    {
      // Recorded before the call, since the split writes its high side over the streams it reads.
      if (records != nullptr)
        (*records)[b].mInput.insert((*records)[b].mInput.end(), work.Channel(0).begin(), work.Channel(0).end());
      // From band 1 on, out already holds the sum of the lower bands, the very input of the
      // SumBand call that follows, so its work can be done during the split. For band 0 out holds
      // nothing of this block yet, hence the null.
      crossover.SplitBands(b, work.Streams(), band.Streams(), work.Streams(), frames, changes,
                           runAhead && b >= 1 ? &out.Streams() : nullptr);
      if (records != nullptr)
      {
        (*records)[b].mLow.insert((*records)[b].mLow.end(), band.Channel(0).begin(), band.Channel(0).end());
        (*records)[b].mHigh.insert((*records)[b].mHigh.end(), work.Channel(0).begin(), work.Channel(0).end());
      }
    }
    else
    {
      for (int c = 0; c < channels; ++c)
        band.Channel(c) = work.Channel(c);
    }
    if (bands != nullptr)
      (*bands)[b].insert((*bands)[b].end(), band.Channel(0).begin(), band.Channel(0).end());
    if (b == 0)
    {
      for (int c = 0; c < channels; ++c)
        std::copy(band.Channel(c).begin(), band.Channel(c).end(), out.Channel(c).begin());
    }
    else
    {
      crossover.SumBand(b - 1, out.Streams(), band.Streams(), out.Streams(), frames, changes);
    }
  }
}

// H(omega) = sum h[n] e^(-i omega n), the phasor advanced by one complex multiplication per sample.
std::complex<double> ResponseAt(std::vector<float> const& h, double omega)
{
  const std::complex<double> step = std::polar(1.0, -omega);
  std::complex<double> phasor(1.0, 0.0);
  std::complex<double> sum(0.0, 0.0);
  for (std::size_t n = 0; n < h.size(); ++n)
  {
    sum += static_cast<double>(h[n]) * phasor;
    phasor *= step;
    // Every 1024 samples the phasor is set anew from its exact angle, so rounding of the repeated
    // products cannot build up over long responses. At n = 1023 it is set for sample 1024, the
    // next to be used.
    if ((n & 1023) == 1023)
      phasor = std::polar(1.0, -omega * static_cast<double>(n + 1));
  }
  return sum;
}

bool IsDenormal(float v)
{
  // Exact zero is left out since it is the wanted end of a decay; 1e-39 is below the smallest
  // normal float, about 1.18e-38, and counts.
  return v != 0.0f && std::fabs(v) < std::numeric_limits<float>::min();
}

// ---------------------------------------------------------------------------------------------------------
// Flatness and crossing, measured on impulse responses.

struct CFlatnessCase
{
  int mBands;
  double mSampleRate;
};

void PrintTo(CFlatnessCase const& c, std::ostream* os)
{
  *os << c.mBands << " bands at " << c.mSampleRate << " Hz";
}

class CCrossoverFlatnessTest : public ::testing::TestWithParam<CFlatnessCase>
{
};

// Split frequencies spread evenly in log frequency over 20 Hz .. 20 kHz (split s at the middle of its
// share of the range); two bands also get a split at each end of the range.
std::vector<std::vector<double>> SplitSets(int bands)
{
  std::vector<std::vector<double>> sets;
  // One band has no split: the loop below never runs, so the division by splits is not reached,
  // and a single empty set comes back that still gives the test one pass per order.
  const int splits = bands - 1;
  std::vector<double> spread;
  // Two bands get 20 * 1000^0.5, about 632 Hz; three bands get 1000^0.25 and 1000^0.75 times 20,
  // about 112 Hz and 3557 Hz.
  for (int s = 0; s < splits; ++s)
    spread.push_back(20.0 * std::pow(1000.0, (s + 0.5) / splits));
  sets.push_back(spread);
  if (bands == 2)
  {
    sets.push_back({20.0});
    sets.push_back({20000.0});
  }
  return sets;
}

// Long enough for the slowest pole (real part sin(pi / 2N) of the lowest split, a double pole in the
// low-pass side) to fall below 17 e^-17.
int ImpulseLength(double lowest, int order, double sampleRate)
{
  // tau is the decay time of that pole in samples. Order 16 at 20 Hz and a rate of 44100 Hz gives
  // about 3580, and 17 times that is about 60900, so the length doubles from 4096 to 65536.
  // Doubling alone keeps it a power of two for the FFT.
  const double tau = sampleRate / (2.0 * kPi * lowest * std::sin(kPi / (2.0 * order)));
  int length = 4096;
  while (length < 17.0 * tau)
    length *= 2;
  return length;
}

// For each set of splits and each order from 1 to 16, one unit impulse goes through a new
// crossover. The output is then the impulse response of the whole sum, and the recorded sides give
// the response of each split, all from the same run.
TEST_P(CCrossoverFlatnessTest, SumIsFlatAndNeighboursCrossAtMinus6dB)
{
  const CFlatnessCase param = GetParam();
  const int maxBands = 7;
  double worstFlatness = 0.0;
  double worstCrossing = 0.0;
  std::string worstCase = "-";
  for (std::vector<double> const& frequencies : SplitSets(param.mBands))
    for (int order = 1; order <= 16; ++order)
    {
      char name[160];
      std::snprintf(name, sizeof(name), "%d bands, order %d, %.0f Hz, lowest split %.1f Hz", param.mBands, order,
                    param.mSampleRate, frequencies.empty() ? 0.0 : frequencies[0]);
      const int length = ImpulseLength(frequencies.empty() ? 1000.0 : frequencies[0], order, param.mSampleRate);
      CCrossover crossover(maxBands, 16, 1);
      crossover.SetSampleRate(param.mSampleRate);
      crossover.SetChannels(1, 1, 1);
      CFilterProperties properties;
      FillParams(properties, maxBands, param.mBands, frequencies, std::vector<int>(6, order));
      ASSERT_TRUE(crossover.UpdateCrossover(properties));
      ASSERT_EQ(crossover.GetBandCount(), param.mBands);

      CStreamSet input(1, length);
      input.Channel(0)[0] = 1.0f;
      CStreamSet out(1, length);
      std::vector<CSplitRecord> records(static_cast<std::size_t>(param.mBands));
      RunBands(crossover, input, out, length, nullptr, &records);

      // Magnitude of the sum from 10 Hz to 20 kHz.
      std::vector<double> spectrum(out.Channel(0).begin(), out.Channel(0).end());
      Algorithm::TFFT<double> fft;
      fft.SetCount(length);
      fft.Forward(spectrum.data());
      // Bin k has its real part at 2k and its imaginary part at 2k + 1. The loop leaves out k = 0
      // and stays below length / 2, so both ends of the spectrum are skipped.
      for (int k = 1; k < length / 2; ++k)
      {
        const double hz = k * param.mSampleRate / length;
        if (hz < 10.0 || hz > 20000.0)
          continue;
        // Ten times the logarithm of the squared magnitude is its level in dB; the input impulse
        // has magnitude 1 everywhere, so a flat sum reads 0 dB.
        const double db = 10.0 * std::log10(spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
        if (std::fabs(db) > worstFlatness)
        {
          worstFlatness = std::fabs(db);
          worstCase = name;
        }
        ASSERT_LT(std::fabs(db), 0.001) << name << ", " << hz << " Hz";
      }

      // Both sides of every split at -6.02 dB of the split's input at its frequency.
      for (int s = 0; s < param.mBands - 1; ++s)
      {
        const double omega = Algorithm::LimitSplitAngle(2.0 * kPi * frequencies[s] / param.mSampleRate);
        // Splits above the first are fed the previous split's high side rather than an impulse, so
        // each side is divided by the response of its own input. Half the amplitude is 20
        // log10(0.5) = -6.0206 dB.
        const std::complex<double> in = ResponseAt(records[s].mInput, omega);
        const double low = 20.0 * std::log10(std::abs(ResponseAt(records[s].mLow, omega) / in));
        const double high = 20.0 * std::log10(std::abs(ResponseAt(records[s].mHigh, omega) / in));
        worstCrossing = std::max({worstCrossing, std::fabs(low + 6.0206), std::fabs(high + 6.0206)});
        EXPECT_NEAR(low, -6.0206, 0.001) << name << ", split " << s << " low side";
        EXPECT_NEAR(high, -6.0206, 0.001) << name << ", split " << s << " high side";
      }
    }
  std::printf("[ flatness ] %d bands at %.0f Hz: worst deviation of the sum %.3g dB (%s); worst crossing error "
              "%.3g dB\n",
              param.mBands, param.mSampleRate, worstFlatness, worstCase.c_str(), worstCrossing);
}

INSTANTIATE_TEST_SUITE_P(BandsAndRates, CCrossoverFlatnessTest,
                         ::testing::Values(CFlatnessCase{1, 44100.0}, CFlatnessCase{2, 44100.0},
                                           CFlatnessCase{3, 44100.0}, CFlatnessCase{4, 44100.0},
                                           CFlatnessCase{5, 44100.0}, CFlatnessCase{6, 44100.0},
                                           CFlatnessCase{7, 44100.0}, CFlatnessCase{1, 48000.0},
                                           CFlatnessCase{2, 48000.0}, CFlatnessCase{3, 48000.0},
                                           CFlatnessCase{4, 48000.0}, CFlatnessCase{5, 48000.0},
                                           CFlatnessCase{6, 48000.0}, CFlatnessCase{7, 48000.0}),
                         [](::testing::TestParamInfo<CFlatnessCase> const& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // hence the whole-number rate: 3 bands at 48000 make "3Bands48000Hz".
                           return std::to_string(info.param.mBands) + "Bands" +
                                  std::to_string(static_cast<int>(info.param.mSampleRate)) + "Hz";
                         });

// ---------------------------------------------------------------------------------------------------------
// Playback: gliding split frequencies and order changes.

// Statistics of a run: the largest step between consecutive output samples, the peak, and whether any
// sample of the output or of a band was not finite or denormal.
struct CRunStats
{
  double mMaxStep = 0.0;
  double mPeak = 0.0;
  bool mBad = false;
  float mLast = 0.0f;
  bool mStarted = false;

  // mLast survives the call, so the step from the last sample of one block to the first of the
  // next is measured too.
  void Add(std::vector<float> const& samples)
  {
    for (float v : samples)
    {
      // NaN needs this test of its own: an ordered comparison with NaN is false, so std::max would
      // keep the old value and hide it.
      if (!std::isfinite(v) || IsDenormal(v))
        mBad = true;
      if (mStarted)
        mMaxStep = std::max(mMaxStep, static_cast<double>(std::fabs(v - mLast)));
      mPeak = std::max(mPeak, static_cast<double>(std::fabs(v)));
      mLast = v;
      mStarted = true;
    }
  }
  // For single bands, whose samples follow another signal than the output; touching mLast here
  // would make false steps.
  void Check(std::vector<float> const& samples)
  {
    for (float v : samples)
      if (!std::isfinite(v) || IsDenormal(v))
        mBad = true;
  }
};

// A fixture that plays a sine through a three-band crossover in blocks, with the block changes object
// that the core would hand over.
class CCrossoverPlaybackTest : public ::testing::Test
{
protected:
  static constexpr int kMaxBands = 3;
  static constexpr int kFrames = 64;
  static constexpr double kRate = 48000.0;
  static constexpr double kAmplitude = 0.5;
  static constexpr double kTone = 1000.0;

  CCrossoverPlaybackTest() : mCrossover(kMaxBands, 16, 1), mInput(1, kFrames), mOut(1, kFrames)
  {
    mCrossover.SetSampleRate(kRate);
    mCrossover.SetChannels(1, 1, 1);
    mChanges.GetStartSet().SetCount(kPropertyParams, mLayout.Count(kMaxBands));
    mChanges.GetEndSet().SetCount(kPropertyParams, mLayout.Count(kMaxBands));
  }

  // One block from (frequencies, orders) at its start to the given ones at its end; glide: hand over the
  // per-sample differences of the frequencies (else the frequencies jump at the block boundary).
  void Block(std::vector<double> const& startHz, std::vector<double> const& endHz, std::vector<int> const& orders,
             bool glide)
  {
    FillParams(mChanges.GetStartSet(), kMaxBands, kMaxBands, startHz, orders);
    FillParams(mChanges.GetEndSet(), kMaxBands, kMaxBands, endHz, orders);
    // One list of differences when gliding, none otherwise. From 1000 Hz to 2000 Hz over 64
    // samples the difference is 15.625 Hz per sample.
    mChanges.SetVariationsCount(kPropertyParams, glide ? 1 : 0, mLayout.Count(kMaxBands));
    if (glide)
      for (int s = 0; s < kMaxBands - 1; ++s)
        mChanges.GetVariationsList(kPropertyParams)
            .GetElement(0)
            .SetValue(mLayout.Frequency(s), (endHz[s] - startHz[s]) / kFrames);
    // mTime goes on from block to block, so the sine has no phase jump at the boundaries that
    // could pass for an artefact of the crossover.
    for (int i = 0; i < kFrames; ++i)
      mInput.Channel(0)[i] = static_cast<float>(kAmplitude * std::sin(2.0 * kPi * kTone * (mTime + i) / kRate));
    mTime += kFrames;
    std::vector<std::vector<float>> bands(kMaxBands);
    // The block must begin on the start design. The end values follow after the audio, so that the
    // next block finds the crossover where this one ended.
    mCrossover.UpdateCrossover(mChanges.GetStartValues());
    // Without changes the start design holds for the whole block, and the new frequencies take
    // effect only in the update after it, as one jump.
    IConstFilterPropertiesVariations const* changes = nullptr;
    if (glide)
      changes = &mChanges;
    RunBands(mCrossover, mInput, mOut, kFrames, changes, nullptr, &bands);
    mCrossover.UpdateCrossover(mChanges.GetEndValues());
    mStats.Add(mOut.Channel(0));
    for (std::vector<float> const& band : bands)
      mStats.Check(band);
  }

  // Settles on a steady state and measures the largest step of the unchanged output.
  double SteadyStep(std::vector<double> const& hz, std::vector<int> const& orders)
  {
    // 200 blocks of 64 samples, about 0.27 s, let the filters settle after the change. The
    // statistics are then cleared so that only the next 20 blocks count, and cleared again so that
    // the caller's run starts with none.
    for (int i = 0; i < 200; ++i)
      Block(hz, hz, orders, false);
    mStats = CRunStats();
    for (int i = 0; i < 20; ++i)
      Block(hz, hz, orders, false);
    const double step = mStats.mMaxStep;
    mStats = CRunStats();
    return step;
  }

  CLayout mLayout;
  CCrossover mCrossover;
  CFilterPropertiesVariations mChanges;
  CStreamSet mInput;
  CStreamSet mOut;
  CRunStats mStats;
  long long mTime = 0;
};

// Both splits sweep up over 7 octaves and back (split 0 100 Hz .. 10 kHz, split 1 4 kHz .. 18 kHz) at
// 2048 samples per octave; the same sweep once with the glide and once with frequencies that jump at
// every block boundary.
struct CSweepResult
{
  double mSteady;
  CRunStats mStats;
};

TEST_F(CCrossoverPlaybackTest, GlidingSplitFrequenciesStaySmooth)
{
  for (int order : {4, 11, 16})
  {
    CSweepResult results[2];
    for (bool glide : {true, false})
    {
      const std::vector<int> orders = {order, order};
      CSweepResult& result = results[glide ? 0 : 1];
      // Both runs use the same crossover; SteadyStep at the start of each brings it back to the
      // first frequencies and clears the statistics.
      result.mSteady = SteadyStep({100.0, 4000.0}, orders);
      std::vector<double> hz = {100.0, 4000.0};
      const int blocksPerOctave = 32;
      const int half = 7 * blocksPerOctave;
      for (int i = 0; i < 2 * half; ++i)
      {
        // One block moves the frequencies by 2^(1/32), about 2.2 percent, up for 224 blocks and
        // down for 224.
        const double factor = std::pow(2.0, (i < half ? 1.0 : -1.0) / blocksPerOctave);
        std::vector<double> next = {hz[0] * factor, hz[1] * factor};
        // Seven octaves from 100 Hz would reach 12800 Hz, so split 0 waits at 10000 for the rest
        // of the way up. Split 1 gets from 4000 to 18000 in about 2.2 octaves and rests there, and
        // likewise at 4000 on the way down; it stays above split 0 throughout.
        next[0] = std::min(std::max(next[0], 100.0), 10000.0);
        next[1] = std::min(std::max(next[1], 4000.0), 18000.0);
        Block(hz, next, orders, glide);
        hz = next;
      }
      result.mStats = mStats;
    }
    CRunStats const& glide = results[0].mStats;
    CRunStats const& stepped = results[1].mStats;
    const double steady = results[0].mSteady;
    EXPECT_FALSE(glide.mBad) << "order " << order << ": a sample was NaN, infinite or denormal";
    EXPECT_FALSE(stepped.mBad) << "order " << order << ": a sample was NaN, infinite or denormal";
    // The glide never steps harder than frequencies that jump once per block, and stays close to the
    // tone's own largest step; the moving all-passes may swell the tone a little.
    EXPECT_LE(glide.mMaxStep, stepped.mMaxStep) << "order " << order;
    EXPECT_LT(glide.mMaxStep, 1.3 * steady) << "order " << order;
    EXPECT_LT(glide.mPeak, 1.5 * kAmplitude) << "order " << order;
    std::printf("[ glide ] order %d: largest output step %.4f (frequencies jumping per block %.4f, steady tone "
                "%.4f), peak %.4f\n",
                order, glide.mMaxStep, stepped.mMaxStep, steady, glide.mPeak);
  }
}

// Orders switch at block boundaries, one step at a time and in jumps; nothing is smoothed here (the
// sections both orders share keep their state), so the output may jump, but it stays finite, bounded and
// free of denormals, and settles back on the tone.
TEST_F(CCrossoverPlaybackTest, OrderChangesDuringPlaybackStayBounded)
{
  const std::vector<double> hz = {300.0, 1300.0};
  const double steady = SteadyStep(hz, {1, 16});
  // Single steps up and down come first, then jumps such as 1 to 16 and 16 to 1. Each order is
  // held for four blocks, 256 samples.
  const int sequence[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 15, 14, 13, 12, 11, 10, 9, 8,
                          7, 6, 5, 4, 3, 2, 1, 16, 1, 8, 4, 5, 3, 5, 4, 12};
  // Split 1 takes 17 - order, so a low order on one split meets a high one on the other: order 2
  // plays beside 15.
  for (int order : sequence)
    for (int i = 0; i < 4; ++i)
      Block(hz, hz, {order, 17 - order}, false);
  const CRunStats transients = mStats;
  EXPECT_FALSE(transients.mBad) << "a sample was NaN, infinite or denormal";
  EXPECT_LT(transients.mPeak, 4.0 * kAmplitude);
  mStats = CRunStats();
  // Orders 12 and 5 are the last ones of the sequence, 5 = 17 - 12, so these blocks add no change
  // and only let the jump die away.
  for (int i = 0; i < 100; ++i)
    Block(hz, hz, {12, 5}, false);
  mStats = CRunStats();
  for (int i = 0; i < 20; ++i)
    Block(hz, hz, {12, 5}, false);
  EXPECT_LT(mStats.mMaxStep, 1.01 * steady);
  EXPECT_LT(mStats.mPeak, 1.01 * kAmplitude);
  std::printf("[ order change ] largest output step %.4f (steady tone %.4f), peak %.4f\n", transients.mMaxStep, steady,
              transients.mPeak);
}

// A low split at order 16 decays slowly, and a plain decay would pass through denormal floats. The
// output has to reach exact zeros without a denormal on the way.
TEST_F(CCrossoverPlaybackTest, SilenceAfterSoundEndsInExactZeros)
{
  for (int i = 0; i < 50; ++i)
    Block({30.0, 300.0}, {30.0, 300.0}, {16, 16}, false);
  mStats = CRunStats();
  std::vector<std::vector<float>> bands(kMaxBands);
  CStreamSet silence(1, kFrames);
  bool zero = false;
  // Stops at the first block that is zero throughout, with a limit of 20000 blocks, 1280000
  // samples, so a decay that never ends fails the test instead of hanging it.
  for (int i = 0; i < 20000 && !zero; ++i)
  {
    RunBands(mCrossover, silence, mOut, kFrames, nullptr, nullptr, &bands);
    mStats.Add(mOut.Channel(0));
    zero = true;
    for (float v : mOut.Channel(0))
      zero = zero && v == 0.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_FALSE(mStats.mBad);
}

TEST_F(CCrossoverPlaybackTest, GlideRedesignsEverySecondSampleAndEndsOnTheBlockEnd)
{
  Block({1000.0, 5000.0}, {1000.0, 5000.0}, {4, 4}, false);
  Block({1000.0, 5000.0}, {2000.0, 5000.0}, {4, 4}, true);
  // After the split of the block (64 samples, an even count) the design is that of the block end.
  Algorithm::TButterworthSplit<double> expected;
  Algorithm::SetSplitOrder(expected, 4);
  // Designed directly for 2000 Hz with the library's own functions, as the reference for what the
  // glide has to reach.
  Algorithm::DesignSplit(expected, 2.0 * kPi * 2000.0 / kRate);
  for (int k = 0; k < 2; ++k)
  {
    EXPECT_NEAR(mCrossover.GetSplit(0).mLowPass.GetSection(k).mA1, expected.mLowPass.GetSection(k).mA1, 1e-12);
    EXPECT_NEAR(mCrossover.GetSplit(0).mAllPass.GetSection(k).mB0, expected.mAllPass.GetSection(k).mB0, 1e-12);
  }
  EXPECT_NEAR(mCrossover.GetSplitAngle(0), 2.0 * kPi * 2000.0 / kRate, 1e-12);
}

// A gliding split starts every block on the design of the block's start. The summation all-pass of split 1
// (on band 0) runs after split 1 has split its bands and glided to the block end, so it must go back to the
// start design: its first two samples (the design changes after every second one) match a block that does
// not glide.
TEST_F(CCrossoverPlaybackTest, GlideStartsOnTheStartOfBlockDesign)
{
  std::vector<float> outputs[2];
  for (bool glide : {false, true})
  {
    // Band 0 must be loud from the first sample on: a high first split, the tone at its peak.
    mCrossover.ResetCrossoverState(0);
    // At 1000 Hz and 48000 samples per second a period is 48 samples, so sample 12 is the sine's
    // peak.
    mTime = 12;
    Block({10000.0, 15000.0}, {10000.0, glide ? 20000.0 : 15000.0}, {4, 4}, glide);
    outputs[glide ? 1 : 0] = mOut.Channel(0);
  }
  // If the output were zero here, the equalities below would hold for any design.
  ASSERT_NE(outputs[0][1], 0.0f);
  EXPECT_EQ(outputs[1][0], outputs[0][0]);
  EXPECT_EQ(outputs[1][1], outputs[0][1]);
  EXPECT_NE(outputs[1][kFrames - 1], outputs[0][kFrames - 1]) << "the glide moved nothing";
}

// ---------------------------------------------------------------------------------------------------------
// Band states, band count and parameter bounds.

TEST(CCrossoverTest, BypassMuteAndSolo)
{
  struct CCase
  {
    char const* mName;
    int mBands;
    std::vector<int> mBypass, mMute, mSolo;  // bands switched on
    std::vector<bool> mBypassed, mSilenced;  // expected for bands 0 .. 3
  };
  // A band is silenced when it is muted, or when some band has Solo and it has not. A silenced
  // band also counts as bypassed, while bypass alone leaves it audible. With Mute and Solo both on
  // band 1, the solo silences the others and the mute silences band 1, so nothing plays. A Solo on
  // band 3 counts even with just two active bands.
  const CCase cases[] = {
      {"nothing", 4, {}, {}, {}, {false, false, false, false}, {false, false, false, false}},
      {"bypass alone keeps the band audible", 4, {1}, {}, {}, {false, true, false, false}, {false, false, false, false}},
      {"mute", 4, {}, {2}, {}, {false, false, true, false}, {false, false, true, false}},
      {"solo silences the others", 4, {}, {}, {1}, {true, false, true, true}, {true, false, true, true}},
      {"two solos play", 4, {}, {}, {0, 3}, {false, true, true, false}, {false, true, true, false}},
      {"mute wins over solo", 4, {}, {1}, {1}, {true, true, true, true}, {true, true, true, true}},
      {"solo beyond the active bands", 2, {}, {}, {3}, {true, true, true, false}, {true, true, true, false}},
  };
  for (CCase const& c : cases)
  {
    CCrossover crossover(4, 16, 1);
    crossover.SetSampleRate(48000.0);
    CCrossFader faders[4];
    for (int b = 0; b < 4; ++b)
      crossover.SetBand(b, nullptr, nullptr, &faders[b]);
    CFilterProperties properties;
    CLayout layout;
    FillParams(properties, 4, c.mBands, {200.0, 2000.0, 8000.0}, {4, 4, 4});
    for (int b : c.mBypass)
      SetParam(properties, layout.Bypass(b), 1.0);
    for (int b : c.mMute)
      SetParam(properties, layout.Mute(b), 1.0);
    for (int b : c.mSolo)
      SetParam(properties, layout.Solo(b), 1.0);
    ASSERT_TRUE(crossover.UpdateCrossover(properties)) << c.mName;
    for (int b = 0; b < 4; ++b)
    {
      EXPECT_EQ(crossover.IsBandBypassed(b), c.mBypassed[b]) << c.mName << ", band " << b;
      EXPECT_EQ(crossover.IsBandSilenced(b), c.mSilenced[b]) << c.mName << ", band " << b;
      EXPECT_EQ(faders[b].GetState(), c.mSilenced[b]) << c.mName << ", band " << b;
    }
  }
}

TEST(CCrossoverTest, NothingHappensWithoutAChangedParameter)
{
  CCrossover crossover(4, 16, 1);
  CFilterProperties properties;
  FillParams(properties, 4, 3, {200.0, 2000.0}, {4, 4});
  // The stored values already ask for three bands, but no flag is set, so the update is refused
  // and the count stays at its initial 1.
  properties.ClearDirtyFlags();
  EXPECT_FALSE(crossover.UpdateCrossover(properties));
  EXPECT_EQ(crossover.GetBandCount(), 1);
  EXPECT_TRUE(crossover.AreCurvesDirty());
  crossover.ClearCurvesDirty();
  // Writes the value that is already there: the mark alone makes the update happen.
  SetParam(properties, 0, 3.0);
  EXPECT_TRUE(crossover.UpdateCrossover(properties));
  EXPECT_EQ(crossover.GetBandCount(), 3);
  EXPECT_TRUE(crossover.AreCurvesDirty());
}

TEST(CCrossoverTest, CountsAndOrdersFromStoredValuesAreBounded)
{
  struct CCase
  {
    char const* mName;
    double mBands;
    double mOrder;
    int mExpectedBands;
    int mExpectedOrder;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Band counts are cut to whole numbers, 3.9 to 3, while orders are rounded, 3.4 to 3 and 3.6 to
  // 4. Both are then held in range, 1 to 7 and 1 to 16, with NaN ending at the low end. The
  // expected order 0 belongs to one-band cases, which have no split to compare.
  const CCase cases[] = {
      {"in range", 3.9, 3.4, 3, 3},
      {"order rounds", 3.0, 3.6, 3, 4},
      {"zero bands", 0.0, 4.0, 1, 0},
      {"too many bands", 100.0, 4.0, 7, 4},
      {"negative bands", -5.0, 4.0, 1, 0},
      {"bands not a number", nan, 4.0, 1, 0},
      {"order zero", 3.0, 0.0, 3, 1},
      {"order too high", 3.0, 40.0, 3, 16},
      {"order not a number", 3.0, nan, 3, 1},
  };
  for (CCase const& c : cases)
  {
    CCrossover crossover(7, 16, 1);
    crossover.SetSampleRate(44100.0);
    crossover.SetChannels(1, 1, 1);
    CFilterProperties properties;
    FillParams(properties, 7, 1, {100.0, 300.0, 1000.0, 3000.0, 8000.0, 15000.0}, std::vector<int>(6, 4));
    SetParam(properties, 0, c.mBands);
    for (int s = 0; s < 6; ++s)
      SetParam(properties, CLayout().Order(s), c.mOrder);
    crossover.UpdateCrossover(properties);
    EXPECT_EQ(crossover.GetBandCount(), c.mExpectedBands) << c.mName;
    EXPECT_EQ(crossover.GetSplitCount(), c.mExpectedBands - 1) << c.mName;
    if (c.mExpectedBands > 1)
    {
      EXPECT_EQ(crossover.GetSplit(0).mLowPass.GetOrder(), c.mExpectedOrder) << c.mName;
    }
    // It still processes a block.
    CStreamSet input(1, 256);
    input.Channel(0)[0] = 1.0f;
    CStreamSet out(1, 256);
    RunBands(crossover, input, out, 256, nullptr);
    for (float v : out.Channel(0))
      ASSERT_TRUE(std::isfinite(v)) << c.mName;
  }
}

TEST(CCrossoverTest, SplitsAboveNyquistStayStableAtLowRates)
{
  for (double rate : {8000.0, 22050.0, 32000.0, 44100.0})
  {
    CCrossover crossover(3, 16, 1);
    crossover.SetSampleRate(rate);
    crossover.SetChannels(1, 1, 1);
    CFilterProperties properties;
    // Split 0 sits exactly at half the rate and split 1 at 22000 Hz, which is above it except at
    // 44100 Hz, where it lies 50 Hz below. The filters must be stable all the same.
    FillParams(properties, 3, 3, {rate / 2.0, 22000.0}, {16, 16});
    crossover.UpdateCrossover(properties);
    CStreamSet input(1, 8192);
    input.Channel(0)[0] = 1.0f;
    CStreamSet out(1, 8192);
    RunBands(crossover, input, out, 8192, nullptr);
    double tail = 0.0;
    for (int i = 0; i < 8192; ++i)
    {
      ASSERT_TRUE(std::isfinite(out.Channel(0)[i])) << rate << " Hz";
      ASSERT_LT(std::fabs(out.Channel(0)[i]), 4.0f) << rate << " Hz";
      // The last 1000 samples are checked separately: a filter on the edge of stability would
      // still ring there, though it might stay under the bound of 4.
      if (i >= 7192)
        tail = std::max(tail, static_cast<double>(std::fabs(out.Channel(0)[i])));
    }
    EXPECT_LT(tail, 1e-4) << rate << " Hz";
  }
}

// With one band RunBands makes no SplitBands or SumBand call and copies the work streams straight
// to the output, so the result is equal to the last bit.
TEST(CCrossoverTest, OneBandPassesTheInput)
{
  CCrossover crossover(7, 16, 1);
  crossover.SetSampleRate(48000.0);
  crossover.SetChannels(1, 1, 1);
  CFilterProperties properties;
  FillParams(properties, 7, 1, {}, {});
  crossover.UpdateCrossover(properties);
  EXPECT_EQ(crossover.GetSplitCount(), 0);
  CStreamSet input(1, 100);
  for (int i = 0; i < 100; ++i)
    input.Channel(0)[i] = static_cast<float>(std::sin(0.1 * i));
  CStreamSet out(1, 100);
  RunBands(crossover, input, out, 100, nullptr);
  EXPECT_EQ(out.Channel(0), input.Channel(0));
}

TEST(CCrossoverTest, SideChainReachesEveryBandUnfiltered)
{
  CCrossover crossover(3, 16, 1);
  crossover.SetSampleRate(48000.0);
  // One main channel and two in all: the second stream is the side chain, and the filters run on
  // the first only.
  crossover.SetChannels(1, 2, 1);
  CFilterProperties properties;
  FillParams(properties, 3, 3, {300.0, 3000.0}, {4, 4});
  crossover.UpdateCrossover(properties);
  CStreamSet work(2, 64);
  CStreamSet band(2, 64);
  for (int i = 0; i < 64; ++i)
  {
    work.Channel(0)[i] = static_cast<float>(std::sin(0.3 * i));
    work.Channel(1)[i] = static_cast<float>(0.25 * std::cos(0.2 * i));
  }
  const std::vector<float> sideChain = work.Channel(1);
  crossover.SplitBands(0, work.Streams(), band.Streams(), work.Streams(), 64, nullptr);
  EXPECT_EQ(band.Channel(1), sideChain);
  EXPECT_EQ(work.Channel(1), sideChain);
  EXPECT_NE(band.Channel(0), work.Channel(0));
}

TEST(CCrossoverTest, ReAddedSplitsStartFromRestAndResetClearsState)
{
  CFilterProperties properties;
  FillParams(properties, 3, 3, {50.0, 2000.0}, {8, 8});
  CCrossover used(3, 16, 1);
  CCrossover fresh(3, 16, 1);
  for (CCrossover* crossover : {&used, &fresh})
  {
    crossover->SetSampleRate(48000.0);
    crossover->SetChannels(1, 1, 1);
    crossover->UpdateCrossover(properties);
  }
  CStreamSet noise(1, 512);
  // The squared index makes a sine whose frequency keeps changing, which leaves content from a
  // wide range of frequencies in the states.
  for (int i = 0; i < 512; ++i)
    noise.Channel(0)[i] = static_cast<float>(std::sin(0.37 * i * i));
  CStreamSet out(1, 512);
  RunBands(used, noise, out, 512, nullptr);

  // Split 1 leaves and comes back: its filters start from rest, the summation state keeps its contents.
  SetParam(properties, 0, 2.0);
  used.UpdateCrossover(properties);
  SetParam(properties, 0, 3.0);
  used.UpdateCrossover(properties);
  CStreamSet inUsed(1, 256), inFresh(1, 256), lowUsed(1, 256), lowFresh(1, 256);
  for (int i = 0; i < 256; ++i)
    inUsed.Channel(0)[i] = inFresh.Channel(0)[i] = static_cast<float>(std::cos(0.11 * i));
  // Split 1 is called directly, without split 0 before it, since both crossovers must get exactly
  // the same input.
  used.SplitBands(1, inUsed.Streams(), lowUsed.Streams(), inUsed.Streams(), 256, nullptr);
  fresh.SplitBands(1, inFresh.Streams(), lowFresh.Streams(), inFresh.Streams(), 256, nullptr);
  EXPECT_EQ(lowUsed.Channel(0), lowFresh.Channel(0));
  EXPECT_EQ(inUsed.Channel(0), inFresh.Channel(0));
  CStreamSet zeros(1, 256), sumUsed(1, 256), sumFresh(1, 256);
  // With silence as both inputs, only the contents of the summation state can make the outputs
  // sound; they differ, so that state outlived the removal.
  used.SumBand(0, zeros.Streams(), zeros.Streams(), sumUsed.Streams(), 256, nullptr);
  fresh.SumBand(0, zeros.Streams(), zeros.Streams(), sumFresh.Streams(), 256, nullptr);
  EXPECT_NE(sumUsed.Channel(0), sumFresh.Channel(0));

  // A reset brings every state back to rest.
  used.ResetCrossoverState(0);
  used.SumBand(0, zeros.Streams(), zeros.Streams(), sumUsed.Streams(), 256, nullptr);
  for (float v : sumUsed.Channel(0))
    ASSERT_EQ(v, 0.0f);
  CStreamSet zeroOut(1, 256);
  RunBands(used, zeros, zeroOut, 256, nullptr);
  for (float v : zeroOut.Channel(0))
    ASSERT_EQ(v, 0.0f);
}

TEST(CCrossoverTest, ACopyProcessesLikeTheOriginal)
{
  CCrossover crossover(5, 16, 2);
  crossover.SetSampleRate(44100.0);
  crossover.SetChannels(2, 2, 2);
  CFilterProperties properties;
  FillParams(properties, 5, 5, {100.0, 700.0, 3000.0, 9000.0}, {3, 8, 13, 16});
  crossover.UpdateCrossover(properties);
  CStreamSet input(2, 300);
  for (int i = 0; i < 300; ++i)
  {
    input.Channel(0)[i] = static_cast<float>(std::sin(0.05 * i));
    input.Channel(1)[i] = static_cast<float>(std::sin(0.9 * i));
  }
  CStreamSet out(2, 300);
  RunBands(crossover, input, out, 300, nullptr);
  // The copy is taken after a block has been played, so the filter states have contents and must
  // be copied along with the design.
  CCrossover copy(crossover);
  CStreamSet outOriginal(2, 300);
  CStreamSet outCopy(2, 300);
  // The original plays on first. Were any state shared, this run would change what the copy gives
  // afterwards.
  RunBands(crossover, input, outOriginal, 300, nullptr);
  RunBands(copy, input, outCopy, 300, nullptr);
  EXPECT_EQ(outOriginal.Channel(0), outCopy.Channel(0));
  EXPECT_EQ(outOriginal.Channel(1), outCopy.Channel(1));
}

// The summation all-passes run ahead beside the splits (orders of one to four sections per cascade) give
// the outputs of the plain calling order, block after block; the other orders and blocks beyond the
// run-ahead room take the plain path.
TEST(CCrossoverTest, SummationRunAheadChangesNoSample)
{
  CFilterProperties properties;
  FillParams(properties, 7, 7, {60.0, 200.0, 700.0, 2000.0, 6000.0, 14000.0}, {4, 2, 5, 8, 16, 4});
  CCrossover plain(7, 16, 2);
  CCrossover ahead(7, 16, 2);
  ahead.ReserveRunAhead(256);
  for (CCrossover* crossover : {&plain, &ahead})
  {
    crossover->SetSampleRate(48000.0);
    crossover->SetChannels(2, 2, 2);
    crossover->UpdateCrossover(properties);
  }
  // State carries over from block to block, so the 300 samples on the plain path and the 64 after
  // them also show that changing paths leaves the state the same.
  for (int frames : {256, 100, 1, 300, 64})
  {
    CStreamSet input(2, frames);
    for (int i = 0; i < frames; ++i)
    {
      input.Channel(0)[i] = static_cast<float>(std::sin(0.013 * (i + frames)));
      input.Channel(1)[i] = static_cast<float>(std::sin(0.7 * i) * 0.5);
    }
    CStreamSet outPlain(2, frames);
    CStreamSet outAhead(2, frames);
    RunBands(plain, input, outPlain, frames, nullptr);
    RunBands(ahead, input, outAhead, frames, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(outAhead.Channel(0), outPlain.Channel(0)) << frames << " frames";
    EXPECT_EQ(outAhead.Channel(1), outPlain.Channel(1)) << frames << " frames";
  }
}

// Channels run two by two side by side in vector lanes: every channel of a two- and a three-channel
// crossover (the third runs alone) gives what a one-channel crossover gives for it, for 2 to 7 bands, odd
// and even orders, with and without the summation run ahead, block after block.
TEST(CCrossoverTest, ChannelPairsMatchSingleChannels)
{
  struct CCase
  {
    int mBands;
    std::vector<int> mOrders;
  };
  const CCase cases[] = {{2, {1}}, {3, {2, 4}}, {4, {3, 5, 7}}, {5, {8, 9, 16, 2}}, {6, {4, 4, 4, 4, 4}},
                         {7, {2, 2, 2, 2, 2, 2}}, {7, {10, 11, 6, 1, 15, 12}}};
  const std::vector<double> hz = {60.0, 200.0, 700.0, 2000.0, 6000.0, 14000.0};
  for (CCase const& c : cases)
    for (int channels : {2, 3})
      for (bool runAhead : {false, true})
      {
        CFilterProperties properties;
        FillParams(properties, 7, c.mBands, hz, c.mOrders);
        CCrossover together(7, 16, channels);
        together.ReserveRunAhead(256);
        together.SetSampleRate(48000.0);
        together.SetChannels(channels, channels, channels);
        together.UpdateCrossover(properties);
        // One crossover per channel, kept for all block lengths so that its states move on in step
        // with those of the shared one.
        std::vector<std::unique_ptr<CCrossover>> alone;
        for (int ch = 0; ch < channels; ++ch)
        {
          alone.emplace_back(new CCrossover(7, 16, 1));
          alone.back()->ReserveRunAhead(256);
          alone.back()->SetSampleRate(48000.0);
          alone.back()->SetChannels(1, 1, 1);
          alone.back()->UpdateCrossover(properties);
        }
        for (int frames : {256, 65, 1})
        {
          CStreamSet input(channels, frames);
          // Every channel has its own frequency and level, 0.011, 0.311 and 0.611 radians per
          // sample at 0.3, 0.6 and 0.9, so swapped or mixed lanes would show.
          for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels; ++ch)
              input.Channel(ch)[i] = static_cast<float>(std::sin((0.011 + 0.3 * ch) * (i + frames)) * (ch + 1) * 0.3);
          CStreamSet out(channels, frames);
          RunBands(together, input, out, frames, nullptr, nullptr, nullptr, runAhead);
          for (int ch = 0; ch < channels; ++ch)
          {
            CStreamSet single(1, frames);
            CStreamSet singleOut(1, frames);
            single.Channel(0) = input.Channel(ch);
            RunBands(*alone[ch], single, singleOut, frames, nullptr, nullptr, nullptr, runAhead);
            ASSERT_EQ(out.Channel(ch), singleOut.Channel(0))
                << c.mBands << " bands, " << channels << " channels, channel " << ch << ", " << frames << " frames"
                << (runAhead ? ", run ahead" : "");
          }
        }
      }
}

// ---------------------------------------------------------------------------------------------------------
// Band filters: windows of the changes, parameters of inactive bands, gathered outputs.

class CTestBand : public CBaseCoreDSPFilter
{
public:
  class CStrings : public virtual Corvel::Containers::IConstValueVector<char const*>
  {
  public:
    int GetCount() const override { return static_cast<int>(mTexts.size()); }
    char const* GetValue(int index) const override { return mTexts[index]; }
    std::vector<char const*> mTexts;
  };

  // The outputs follow from firstOutput, so each band can be recognised by its values: 10 gives 10
  // and 10.5, and -10 in the second list.
  CTestBand(int params, int strings, double firstOutput) : mProcessInfo(1, 1), mOutputs(2), mOutputs2(1)
  {
    mInputParamInfos.SetSize(params, false);
    mInputStringInfos.SetSize(strings, false);
    mOutputs.SetValue(0, firstOutput);
    mOutputs.SetValue(1, firstOutput + 0.5);
    mOutputs2.SetValue(0, -firstOutput);
    mOutputStrings.mTexts = {"a", "b"};
  }
  IFilter* Clone() const override { return new CTestBand(*this); }
  IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  IProcessInfo const& GetProcessInfo() const override { return mProcessInfo; }
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues() const override { return mOutputs; }
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues2() const override { return mOutputs2; }
  Corvel::Containers::IConstValueVector<char const*> const& GetOutputStrings() const override { return mOutputStrings; }
  // Keeps only the latest set; an empty mReceived therefore means that no parameters have arrived.
  void UpdateParams(Corvel::Containers::IConstValueVector<double> const& values) override
  {
    mReceived.clear();
    for (int i = 0; i < values.GetCount(); ++i)
      mReceived.push_back(values.GetValue(i));
  }

  std::vector<double> mReceived;

private:
  CFilterProductInfo mProductInfo;
  CProcessInfo mProcessInfo;
  CDynamicParamsValues mOutputs;
  CDynamicParamsValues mOutputs2;
  CStrings mOutputStrings;
};

class CCrossoverBandsTest : public ::testing::Test
{
protected:
  static constexpr int kBands = 4;
  static constexpr int kK = 2;

  CCrossoverBandsTest() : mCrossover(kBands, 16, 1)
  {
    for (int b = 0; b < kBands; ++b)
    {
      mBands.emplace_back(new CTestBand(kK, 1, 10.0 * b));
      mCrossover.SetBand(b, mBands.back().get(), nullptr, nullptr);
    }
    // Set before any index is computed, since the step between bands depends on it.
    mLayout.mK = kK;
    // Every parameter holds its own index; band b's strings are items b of the string kind.
    mProperties.SetCount(kPropertyParams, mLayout.Count(kBands));
    for (int i = 0; i < mLayout.Count(kBands); ++i)
      SetParam(mProperties, i, i);
    // From here on the crossover's own controls are overwritten with usable values, so that the
    // band filters' parameters still hold their index. Two of the four bands are active.
    SetParam(mProperties, 0, 2.0);
    for (int s = 0; s < kBands - 1; ++s)
    {
      SetParam(mProperties, mLayout.Frequency(s), 1000.0);
      SetParam(mProperties, mLayout.Order(s), 4.0);
      SetParam(mProperties, mLayout.Bypass(s), 0.0);
      SetParam(mProperties, mLayout.Mute(s), 0.0);
      SetParam(mProperties, mLayout.Solo(s), 0.0);
    }
    SetParam(mProperties, mLayout.Solo(kBands - 1), 0.0);
    SetParam(mProperties, mLayout.Mute(kBands - 1), 0.0);
    SetParam(mProperties, mLayout.Bypass(kBands - 1), 0.0);
    mProperties.SetCount(kPropertyStrings, kBands);
  }

  CCrossover mCrossover;
  std::vector<std::unique_ptr<CTestBand>> mBands;
  CLayout mLayout;
  CFilterProperties mProperties;
};

TEST_F(CCrossoverBandsTest, BandChangesShowOnlyThatBandsInputs)
{
  EXPECT_EQ(mCrossover.GetBandParamsCount(), kK);
  EXPECT_EQ(mCrossover.GetBandChanges(1, nullptr), nullptr);
  CFilterPropertiesVariations changes;
  changes.GetStartSet() = mProperties;
  changes.GetEndSet() = mProperties;
  for (int b = 0; b < kBands; ++b)
  {
    IConstFilterPropertiesVariations const* view = mCrossover.GetBandChanges(b, &changes);
    ASSERT_NE(view, nullptr);
    Corvel::Containers::IConstValueVector<double> const& values = view->GetStartValues().GetParamsValues();
    ASSERT_EQ(values.GetCount(), kK) << "band " << b;
    // The view renumbers from 0: its values 0 and 1 are the two parameters after the band's Solo,
    // so band 1 shows 11 and 12, the indices they have in the full set.
    EXPECT_EQ(values.GetValue(0), 4.0 + b * (kK + 5)) << "band " << b;
    EXPECT_EQ(values.GetValue(1), 5.0 + b * (kK + 5)) << "band " << b;
    EXPECT_EQ(view->GetEndValues().GetStrings().GetCount(), 1) << "band " << b;
  }
}

TEST_F(CCrossoverBandsTest, InactiveBandsReceiveTheirParameters)
{
  mCrossover.UpdateCrossover(mProperties);
  ASSERT_EQ(mCrossover.GetBandCount(), 2);
  // Only the bands beyond the count get their values by this call; the active ones stay untouched.
  // Band 2 receives 18 and 19.
  mCrossover.ApplyBandParamChanges(mProperties);
  EXPECT_TRUE(mBands[0]->mReceived.empty());
  EXPECT_TRUE(mBands[1]->mReceived.empty());
  for (int b = 2; b < kBands; ++b)
    EXPECT_EQ(mBands[b]->mReceived, (std::vector<double>{4.0 + b * (kK + 5), 5.0 + b * (kK + 5)})) << "band " << b;
}

TEST_F(CCrossoverBandsTest, GatheredOutputsAreBoundedByTheCoresLists)
{
  // Room for every value and string.
  CDynamicParamsValues values(2 * kBands);
  CDynamicParamsValues values2(kBands);
  struct CStringList : public virtual Corvel::Containers::IValueVector<char const*>
  {
    explicit CStringList(int count) : mTexts(static_cast<std::size_t>(count), nullptr) {}
    int GetCount() const override { return static_cast<int>(mTexts.size()); }
    char const* GetValue(int index) const override { return mTexts[index]; }
    // at() throws on an index out of range, so a write past the end fails the test instead of
    // corrupting memory.
    void SetValue(int index, char const* value) override { mTexts.at(static_cast<std::size_t>(index)) = value; }
    std::vector<char const*> mTexts;
  };
  CStringList strings(2 * kBands);
  mCrossover.ClearCurvesDirty();
  mCrossover.GatherBandOutputs(values, values2, strings);
  EXPECT_TRUE(mCrossover.AreCurvesDirty());
  for (int b = 0; b < kBands; ++b)
  {
    EXPECT_EQ(values.GetValue(2 * b), 10.0 * b);
    EXPECT_EQ(values.GetValue(2 * b + 1), 10.0 * b + 0.5);
    EXPECT_EQ(values2.GetValue(b), -10.0 * b);
    EXPECT_STREQ(strings.GetValue(2 * b), "a");
    EXPECT_STREQ(strings.GetValue(2 * b + 1), "b");
  }
  // Lists too short for every band: the rest is dropped (the string list checks every index it is given).
  CDynamicParamsValues shortValues(3);
  CDynamicParamsValues shortValues2(1);
  CStringList shortStrings(3);
  mCrossover.GatherBandOutputs(shortValues, shortValues2, shortStrings);
  // Band 0 fills items 0 and 1, band 1's first value takes item 2 and its second no longer fits.
  // The one-item list has room for band 0 alone.
  EXPECT_EQ(shortValues.GetValue(2), 10.0);
  EXPECT_EQ(shortValues2.GetValue(0), 0.0);
  EXPECT_STREQ(shortStrings.GetValue(2), "a");
}

} // namespace
} // namespace CCrossoverTestUnit
