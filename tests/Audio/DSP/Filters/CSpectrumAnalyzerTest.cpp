/*
 * Checks the spectrum analyser from its static sizing rules up to the published curves. Most tests
 * drive it through CAnalyzerRig, which changes one parameter at a time, plays a generated signal
 * in blocks of 256 samples and then publishes, because the level tables are read after the powers
 * have been turned into curves. The usual signal is a sine that fits a 2048-point frame exactly,
 * so expected levels can be worked out by hand. With a start phase of 0 and a single frame, frame
 * edges fall on multiples of 2048 samples, and many play lengths rely on that.
 */
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"

namespace CSpectrumAnalyzerTestUnit {

namespace {

using namespace Corvel::Audio::DSP;
using Corvel::Audio::DSP::Filters::CSpectrumAnalyzer;

const double kPi = 3.14159265358979323846;

// Parameter indices in the filter's own order, the same order as the table in
// DescribesItselfAsSpecified. Inserting a parameter in the filter shifts the ones after it here
// too.
enum EParam
{
  kPrecision = 0,
  kSpeed,
  kAttack,
  kRelease,
  kPeakReset,
  kAbsThreshold,
  kRelThreshold
};

CSpectrumAnalyzer::CSettings Settings(int channels = 1, bool sum = false)
{
  CSpectrumAnalyzer::CSettings settings;
  settings.mChannels = channels;
  settings.mSumChannels = sum;
  settings.mPhase = 0.0;  // deterministic frames
  return settings;
}

// An analyser set up at a sample rate with its defaults, fed block by block.
class CAnalyzerRig
{
public:
  // The filter is initialised before mValues is read from it, so mValues starts from the applied
  // defaults. The flags are cleared so that the first Set reports one changed parameter and not
  // all of them.
  CAnalyzerRig(CSpectrumAnalyzer::CSettings const& settings, double sampleRate)
      : mFilter(settings), mSampleRate(sampleRate), mChannels(settings.mChannels), mNoOutputs(0, nullptr, false)
  {
    CFilterSetup setup;
    setup.mApplyDefaults = true;
    setup.mMaxBlockSize = kBlock;
    mFilter.Initialize(setup, sampleRate);
    mValues.InitFromFilter(mFilter);
    mValues.ClearDirtyFlags();
  }

  static constexpr int kBlock = 256;

  // Changes one parameter: its flag is raised for ApplyChanges and cleared afterwards, so the next
  // call does not report it again.
  void Set(int param, double value)
  {
    mValues.GetParamsValues().SetValue(param, value);
    mValues.GetDirtyFlags(kPropertyParams).GetItem(param).SetDirty();
    mFilter.ApplyChanges(mValues);
    mValues.ClearDirtyFlags();
  }

  // Plays count samples of signal(channel, n) from sample mTime on.
  template <class F>
  void Play(long count, F signal)
  {
    // One buffer per channel is reused for every block, and the stream wrappers point into these
    // buffers. The vectors must not be resized once the wrappers exist.
    std::vector<std::vector<float>> data(static_cast<std::size_t>(mChannels), std::vector<float>(kBlock));
    std::vector<CAudioStream> wrappers;
    for (int c = 0; c < mChannels; ++c)
      wrappers.emplace_back(data[c].data(), kBlock, 0, 1, false);
    // Takes a pointer to the wrappers, so it is made only after the last emplace_back, which could
    // still move them.
    CAudioStreams inputs(mChannels, wrappers.data(), false);
    for (long done = 0; done < count; done += kBlock)
    {
      // The last block may be shorter. The streams keep their 256-sample length and mSampleCount
      // tells the filter how much of it to use.
      const int frames = static_cast<int>(count - done < kBlock ? count - done : kBlock);
      for (int c = 0; c < mChannels; ++c)
        for (int n = 0; n < frames; ++n)
          data[c][n] = static_cast<float>(signal(c, mTime + n));
      CProcessContext context;
      context.mInputs = &inputs;
      context.mOutputs = &mNoOutputs;
      context.mSampleCount = frames;
      mFilter.Process(context);
      // Time runs on across calls, silence included, so consecutive Play calls join without a jump
      // in phase.
      mTime += frames;
    }
  }

  void Silence(long count)
  {
    Play(count, [](int, long) { return 0.0; });
  }

  // Tests call this before reading Level or Held. The max-hold also falls by one step for the time
  // since the last update, so how often it is called matters to the Peak Reset test.
  void Publish()
  {
    mFilter.UpdateOutputValues();
    mFilter.UpdateOutputCurves();
  }

  double Level(int bin, int analyzer = 0) const
  {
    return mFilter.GetAnalyzer(analyzer).GetInstantTable().GetTableValue(bin);
  }
  double Held(int bin) const { return mFilter.GetAnalyzer(0).GetMaxTable().GetTableValue(bin); }

  CSpectrumAnalyzer mFilter;
  double mSampleRate;
  int mChannels;
  CAudioStreams mNoOutputs;
  CFilterProperties mValues;
  long mTime = 0;
};

// A full-scale sine at the centre of bin 46 of a 2048-point frame at 44.1 kHz (990.53 Hz).
double BinSine(int, long n)
{
  // Exactly 46 cycles fit in 2048 samples, so every frame aligned to 2048 sees the same waveform
  // and the tone is centred on its bin.
  return std::sin(2.0 * kPi * 46.0 * static_cast<double>(n) / 2048.0);
}

TEST(CSpectrumAnalyzerTest, FrameLengthRule)
{
  struct CCase
  {
    double mPrecision;
    double mRate;
    int mLength;
  };
  // At 44.1 kHz each step of precision doubles the frame: 1 gives 32, 3 gives 128, 7 gives 2048
  // and 10 gives 16384. Doubling the rate doubles it again, while 48 kHz still counts as 44.1 kHz.
  // Precisions outside 1 to 10 are limited first, so 99 acts as 10 and -3 as 1.
  const CCase cases[] = {
      {7, 44100, 2048},  {1, 44100, 32},   {10, 44100, 16384}, {7, 48000, 2048}, {7, 96000, 4096},
      {7, 88200, 4096},  {1, 22050, 16},   {3, 44100, 128},    {99, 44100, 16384}, {-3, 44100, 32},
      // Rates where the rule would give fewer than two points keep the smallest size.
      {1, 2000, 16},     {1, 1000, 16},    {1, 1, 16},         {5, 0, 16},
      // And absurd rates stay within the largest.
      {10, 1.0e9, CSpectrumAnalyzer::kMaxFrameLength},
  };
  for (CCase const& c : cases)
    EXPECT_EQ(CSpectrumAnalyzer::GetFrameLength(c.mPrecision, c.mRate), c.mLength)
        << "precision " << c.mPrecision << " at " << c.mRate << " Hz";
  // NaN is treated as the lowest precision, giving the same 32 points as 1.
  EXPECT_EQ(CSpectrumAnalyzer::GetFrameLength(std::nan(""), 44100), 32);
  // Longer frames and higher speeds ask for more overlapping frames. There is at least one, even
  // at a speed of 0.
  EXPECT_EQ(CSpectrumAnalyzer::GetFramesCount(2048, 100, 44100), 1);
  EXPECT_EQ(CSpectrumAnalyzer::GetFramesCount(16384, 100, 44100), 4);
  EXPECT_EQ(CSpectrumAnalyzer::GetFramesCount(16384, 200, 44100), 7);
  EXPECT_EQ(CSpectrumAnalyzer::GetFramesCount(16384, 0, 44100), 1);
}

TEST(CSpectrumAnalyzerTest, DescribesItselfAsSpecified)
{
  CSpectrumAnalyzer filter(Settings());
  EXPECT_STREQ(filter.GetProductInfo().GetName(), "Spectrum Analyzer");
  EXPECT_STREQ(filter.GetProductInfo().GetManufacturer(), "Quorvane Audio");
  EXPECT_STREQ(filter.GetProductInfo().GetVersion(), "1.0");
  EXPECT_EQ(filter.GetProductInfo().GetCategory(), 13);
  EXPECT_EQ(filter.GetProcessInfo().GetInputInfos().GetCount(), 1);
  EXPECT_EQ(filter.GetProcessInfo().GetOutputInfos().GetCount(), 0);
  EXPECT_STREQ(filter.GetProcessInfo().GetName(), "Main");
  struct CParam
  {
    char const* mName;
    char const* mUnit;
    double mMin, mMax, mDefault;
  };
  // Name, unit, minimum, maximum and default, listed by parameter index.
  const CParam params[] = {{"Precision", "", 1, 10, 7},        {"Speed", "%", 0, 200, 100},
                           {"Attack", "ms", 0, 5000, 0},       {"Release", "ms", 0, 5000, 300},
                           {"Peak Reset", "dB/s", 0, 60, 0},   {"Abs Threshold", "dB", -120, 0, -120},
                           {"Rel Threshold", "%", 0, 100, 0}};
  auto const& infos = filter.GetInputParamInfos();
  ASSERT_EQ(infos.GetCount(), 7);
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_STREQ(infos.GetItem(i).GetName(), params[i].mName);
    EXPECT_STREQ(infos.GetItem(i).GetUnit(), params[i].mUnit) << params[i].mName;
    EXPECT_EQ(infos.GetItem(i).GetMin(), params[i].mMin) << params[i].mName;
    EXPECT_EQ(infos.GetItem(i).GetMax(), params[i].mMax) << params[i].mName;
    EXPECT_EQ(infos.GetItem(i).GetDefault(), params[i].mDefault) << params[i].mName;
  }
  EXPECT_STREQ(infos.GetItem(0).GetComment(), "Precision of the audio to frequencies transform.");
  ASSERT_EQ(filter.GetOutputCurveInfos().GetCount(), 2);
  EXPECT_STREQ(filter.GetOutputCurveInfos().GetItem(0).GetName(), "Instant Spectrum");
  EXPECT_STREQ(filter.GetOutputCurveInfos().GetItem(1).GetName(), "Max Spectrum");
}

// Each channel contributes an instant and a max curve, in that order, so channel c starts at curve
// 2c. The last check makes sure the two channels do not share a curve object.
TEST(CSpectrumAnalyzerTest, TwoChannelsNumberTheirCurves)
{
  CSpectrumAnalyzer filter(Settings(2));
  auto const& infos = filter.GetOutputCurveInfos();
  ASSERT_EQ(infos.GetCount(), 4);
  EXPECT_STREQ(infos.GetItem(0).GetName(), "Instant Spectrum(1)");
  EXPECT_STREQ(infos.GetItem(1).GetName(), "Max Spectrum(1)");
  EXPECT_STREQ(infos.GetItem(2).GetName(), "Instant Spectrum(2)");
  EXPECT_STREQ(infos.GetItem(3).GetName(), "Max Spectrum(2)");
  EXPECT_EQ(filter.GetOutputCurves().GetCount(), 4);
  EXPECT_NE(&filter.GetOutputCurves().GetValue(0), &filter.GetOutputCurves().GetValue(2));
}

TEST(CSpectrumAnalyzerTest, DefaultsAt44100)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  auto const& analyzer = rig.mFilter.GetAnalyzer(0);
  EXPECT_EQ(analyzer.GetFrameLength(), 2048);
  EXPECT_EQ(analyzer.GetFramesCount(), 1);
  EXPECT_EQ(analyzer.GetBinsCount(), 1023);
  // The floor is the level shown for a bin with no power or one cut by a threshold. Later tests
  // compare with -200 exactly.
  EXPECT_DOUBLE_EQ(analyzer.GetFloor(), -200.0);
  // Release 300 ms, Peak Reset 0: ten release times plus two frames.
  EXPECT_EQ(rig.mFilter.GetTailLength(), 10 * 13230 + 2 * 2048);
}

// The level of a full-scale sine at a bin centre, and where the instant curve puts that bin: the axis spans
// 0 Hz to bins x fs / (N - 1) over bins points.
TEST(CSpectrumAnalyzerTest, FullScaleSineAtABinCentre)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Play(2048 * 3, BinSine);
  rig.Publish();
  // Full scale reads -6 dB, not 0. The threshold test uses twice this amplitude to bring the same
  // bin to 0 dB.
  EXPECT_NEAR(rig.Level(46), -6.0, 0.1);
  EXPECT_LT(rig.Level(40), -40.0);
  auto const& table = rig.mFilter.GetAnalyzer(0).GetInstantTable();
  EXPECT_DOUBLE_EQ(table.GetMax(), 1023.0 * 44100.0 / 2047.0);
  // Bin 46 lies at 990.53 Hz; the axis formula places its point at 46 x (1023 x 44100 / 2047) / 1022.
  const double axisPoint = 46.0 * (1023.0 * 44100.0 / 2047.0) / 1022.0;
  EXPECT_NEAR(axisPoint, 991.98, 0.005);
  EXPECT_NEAR(46.0 * 44100.0 / 2048.0, 990.53, 0.005);
  Corvel::Math::IFunction const& instant = rig.mFilter.GetOutputCurves().GetValue(0);
  // Evaluating exactly on a curve point avoids interpolating between neighbouring bins, which
  // allows the tight tolerance. At the bin's true frequency the result would be a mix of two
  // points.
  EXPECT_NEAR(instant.Evaluate(axisPoint), rig.Level(46), 1e-9);
  EXPECT_TRUE(rig.mFilter.GetOutputCurvesDirty().GetItem(0).IsDirty());
  EXPECT_TRUE(rig.mFilter.GetOutputCurvesDirty().GetItem(1).IsDirty());
}

TEST(CSpectrumAnalyzerTest, ReleaseZeroDropsToTheFloorAtTheNextFrame)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Set(kRelease, 0.0);
  rig.Play(2048 * 2, BinSine);
  rig.Publish();
  ASSERT_GT(rig.Level(46), -10.0);
  // One frame's length is enough because the tone ended on a frame edge: the next frame holds
  // nothing but zeros, and with a release of 0 nothing of the old power remains.
  rig.Silence(2048);
  rig.Publish();
  for (int k = 0; k < 1023; ++k)
    ASSERT_EQ(rig.Level(k), -200.0) << "bin " << k;
  for (int k = 0; k < 1023; ++k)
    ASSERT_EQ(rig.mFilter.GetAnalyzer(0).GetPower(k), 0.0f) << "bin " << k;
  // The max-hold stays where it was while Peak Reset is 0.
  EXPECT_GT(rig.Held(46), -10.0);
}

// A NaN, an infinity or a burst that overflows the power leaves no NaN or infinity in the smoothed powers:
// the spectrum reads the sine again once the frames holding the damage have passed.
TEST(CSpectrumAnalyzerTest, DamagedSamplesDoNotStickInThePowers)
{
  // 3e38 still fits in a float, whose largest value is about 3.4e38, but its square does not. The
  // input is finite and the damage appears only when the power is computed.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 3e38};
  for (double value : bad)
  {
    // An undamaged run of the same length is the reference, so both spectra are compared at the
    // same point in time.
    CAnalyzerRig clean(Settings(), 44100.0);
    clean.Play(2048 * 12, BinSine);
    clean.Publish();
    CAnalyzerRig rig(Settings(), 44100.0);
    // Samples 3000 to 3015 lie inside the second frame, 2048 to 4095, which leaves ten whole
    // frames for the spectrum to recover.
    rig.Play(2048 * 12, [value](int c, long n) { return n >= 3000 && n < 3016 ? value : BinSine(c, n); });
    rig.Publish();
    for (int k = 0; k < 1023; ++k)
      ASSERT_TRUE(std::isfinite(rig.mFilter.GetAnalyzer(0).GetPower(k))) << value << " bin " << k;
    EXPECT_NEAR(rig.Level(46), clean.Level(46), 0.5) << value;
  }
}

TEST(CSpectrumAnalyzerTest, ReleaseFallsTwentyDecibelsPerReleaseTime)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Play(2048 * 3, BinSine);
  rig.Publish();
  const double start = rig.Level(46);
  // Silence for 13 frames: the power falls by 20 dB per 13230 samples, one step per frame.
  rig.Silence(2048 * 13);
  rig.Publish();
  // 13 frames are 26624 samples, or about 40.2 dB at 20 dB per 13230 samples. Each frame takes off
  // about 3.1 dB, and the level ends near -46 dB.
  const double expected = start - 20.0 * 13.0 * 2048.0 / 13230.0;
  EXPECT_NEAR(rig.Level(46), expected, 0.1);
}

TEST(CSpectrumAnalyzerTest, Thresholds)
{
  // Absolute: every bin below -60 dB reads the floor.
  {
    CAnalyzerRig rig(Settings(), 44100.0);
    rig.Set(kAbsThreshold, -60.0);
    rig.Play(2048 * 3, BinSine);
    rig.Publish();
    int above = 0;
    for (int k = 0; k < 1023; ++k)
    {
      const double power = rig.mFilter.GetAnalyzer(0).GetPower(k);
      const double level = rig.Level(k);
      // Bins within 1e-6 dB of the threshold are left unchecked, since rounding could put them on
      // either side. A power of 0 has a level of minus infinity and lands in this first branch.
      if (10.0 * std::log10(power) < -60.0 - 1e-6)
        ASSERT_EQ(level, -200.0) << "bin " << k;
      else if (power > 0.0 && 10.0 * std::log10(power) > -60.0 + 1e-6)
      {
        ASSERT_NEAR(level, 10.0 * std::log10(power), 1e-9) << "bin " << k;
        ++above;
      }
    }
    // Without this count the loop could pass with every bin at the floor.
    EXPECT_GT(above, 0);
  }
  // Relative 50 % with the loudest bin at 0 dB: every bin below -100 dB reads the floor.
  {
    CAnalyzerRig rig(Settings(), 44100.0);
    rig.Set(kRelThreshold, 50.0);
    // The absolute threshold stays below the relative one of about -100 dB, so the relative one
    // decides.
    rig.Set(kAbsThreshold, -120.0);
    rig.Play(2048 * 3, [](int c, long n) { return 2.0 * BinSine(c, n); });
    rig.Publish();
    EXPECT_NEAR(rig.Level(46), 0.0, 0.1);
    double loudest = 0.0;
    for (int k = 0; k < 1023; ++k)
      loudest = std::max(loudest, static_cast<double>(rig.mFilter.GetAnalyzer(0).GetPower(k)));
    // The percentage is taken of the span from the floor to the loudest bin, in decibels: -200 +
    // 0.5 x (0 + 200) = -100. The loudest bin is measured, as the tone reaches 0 dB only
    // approximately.
    const double threshold = -200.0 + 0.5 * (10.0 * std::log10(loudest) + 200.0);
    int below = 0;
    for (int k = 0; k < 1023; ++k)
    {
      const double level = 10.0 * std::log10(rig.mFilter.GetAnalyzer(0).GetPower(k));
      if (level < threshold - 1e-6)
      {
        ASSERT_EQ(rig.Level(k), -200.0) << "bin " << k;
        ++below;
      }
    }
    EXPECT_GT(below, 0);
    EXPECT_NEAR(threshold, -100.0, 0.2);
  }
}

TEST(CSpectrumAnalyzerTest, PeakResetLowersTheMaxHold)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Set(kPeakReset, 60.0);
  // With a release of 0 the instant level drops to the quiet tone at once, so any slow fall seen
  // in the max-hold comes from Peak Reset alone.
  rig.Set(kRelease, 0.0);
  rig.Play(2048 * 3, BinSine);
  rig.Publish();
  const double held = rig.Held(46);
  ASSERT_NEAR(held, -6.0, 0.1);
  // A quieter tone, 60 dB down: the max-hold falls to it within about a second of updates.
  auto quiet = [](int c, long n) { return 0.001 * BinSine(c, n); };
  double afterHalf = 0.0;
  // Each round is one frame and one publish. After round 10, eleven frames or 0.51 s have passed,
  // a fall of about 30.7 dB. All 22 rounds allow about 61.3 dB, just more than the 60 dB between
  // the tones.
  for (int i = 0; i < 22; ++i)
  {
    rig.Play(2048, quiet);
    rig.Publish();
    if (i == 10)
      afterHalf = rig.Held(46);
  }
  EXPECT_NEAR(afterHalf, held - 60.0 * 11.0 * 2048.0 / 44100.0, 1.0);
  // The max-hold stops at the instant level and does not fall past it.
  EXPECT_NEAR(rig.Held(46), rig.Level(46), 0.1);
  EXPECT_NEAR(rig.Level(46), -66.0, 0.2);
}

TEST(CSpectrumAnalyzerTest, ANewFrameLengthRestartsAndCopiesTheLevelsIntoTheMaxHold)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Set(kPeakReset, 0.0);
  rig.Play(2048 * 3, BinSine);
  rig.Publish();
  // Taken before the change of precision, to compare with the buffer address afterwards.
  double const* framesBefore = rig.mFilter.GetAnalyzer(0).GetFrame(0).mBuffer.data();
  rig.Set(kPrecision, 10.0);
  auto const& analyzer = rig.mFilter.GetAnalyzer(0);
  EXPECT_EQ(analyzer.GetFrameLength(), 16384);
  EXPECT_EQ(analyzer.GetFramesCount(), 4);
  // Room for the largest frames was made at set-up: no new memory.
  EXPECT_EQ(analyzer.GetFrame(0).mBuffer.data(), framesBefore);
  // Fewer than the 8191 that half the frame minus one would give, although that formula fits the
  // 1023 bins of a 2048-point frame. Loops over bins should ask GetBinsCount.
  EXPECT_EQ(analyzer.GetBinsCount(), 8174);
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(analyzer.GetPower(k), 0.0f);
  // The bins changed, so both tables start at the floor; the frames restart 16384 / 4 apart.
  EXPECT_EQ(analyzer.GetMaxTable().GetTableValue(10), analyzer.GetInstantTable().GetTableValue(10));
  // Frame i restarts at -i x 4096, so the last of the four stands at -12288. This spacing keeps
  // their completions evenly apart.
  EXPECT_EQ(analyzer.GetFrame(0).mPosition, 0);
  EXPECT_EQ(analyzer.GetFrame(1).mPosition, -4096);
  EXPECT_EQ(analyzer.GetFrame(3).mPosition, -12288);
}

// Summing leaves one analyser but still describes two curves for each of the three channels. The
// six entries are two curve objects repeated, so a caller can read any channel's index.
TEST(CSpectrumAnalyzerTest, SummedChannelsShareOneAnalyzer)
{
  CAnalyzerRig rig(Settings(3, true), 44100.0);
  ASSERT_EQ(rig.mFilter.GetAnalyzersCount(), 1);
  auto const& curves = rig.mFilter.GetOutputCurves();
  ASSERT_EQ(curves.GetCount(), 6);
  EXPECT_EQ(&curves.GetValue(0), &curves.GetValue(2));
  EXPECT_EQ(&curves.GetValue(0), &curves.GetValue(4));
  EXPECT_EQ(&curves.GetValue(1), &curves.GetValue(5));
  // Channel 0 carries the tone three times over, the others cancel: the average is the plain tone.
  rig.Play(2048 * 3, [](int c, long n) { return c == 0 ? 3.0 * BinSine(c, n) : (c == 1 ? 0.5 : -0.5); });
  rig.Publish();
  EXPECT_NEAR(rig.Level(46), -6.0, 0.1);
  // The dirty flags are kept per index, so one publish has to raise all six even though only two
  // curves lie behind them.
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(rig.mFilter.GetOutputCurvesDirty().GetItem(i).IsDirty()) << "curve " << i;
}

// One stream for two analysers drops the whole block: even the first analyser, whose input is
// present, counts no samples.
TEST(CSpectrumAnalyzerTest, FewerInputsThanAnalyzersSkipTheBlock)
{
  CAnalyzerRig rig(Settings(2), 44100.0);
  CAudioStreams none(0, nullptr, false);
  CAudioStreams noOutputs(0, nullptr, false);
  std::vector<float> data(256, 1.0f);
  CAudioStream one(data.data(), 256, 0, 1, false);
  CAudioStreams single(1, &one, false);
  CProcessContext context;
  context.mInputs = &single;
  context.mOutputs = &noOutputs;
  context.mSampleCount = 256;
  rig.mFilter.Process(context);
  EXPECT_EQ(rig.mFilter.GetAnalyzer(0).GetElapsed(), 0);
}

// At very low rates the size rule would ask for frames of fewer than two points.
TEST(CSpectrumAnalyzerTest, VeryLowSampleRatesKeepASaneFrame)
{
  for (double rate : {1000.0, 2000.0, 100.0})
  {
    CAnalyzerRig rig(Settings(), rate);
    rig.Set(kPrecision, 1.0);
    EXPECT_EQ(rig.mFilter.GetAnalyzer(0).GetFrameLength(), CSpectrumAnalyzer::kMinFrameLength) << rate << " Hz";
    // At a rate of 100 Hz this tone makes one full cycle per sample, so the samples are almost
    // zero. Levels must stay finite there as well, not become the logarithm of 0.
    rig.Play(1000, [rate](int, long n) { return std::sin(2.0 * kPi * 100.0 * n / rate); });
    rig.Publish();
    for (int k = 0; k < rig.mFilter.GetAnalyzer(0).GetBinsCount(); ++k)
      ASSERT_TRUE(std::isfinite(rig.Level(k))) << rate << " Hz, bin " << k;
  }
}

// Out-of-range values are limited when applied: a negative release and a NaN attack both count as
// 0 ms, which gives a coefficient of 0, and a precision of 1000 acts as 10.
TEST(CSpectrumAnalyzerTest, StoredValuesOutsideTheRangesAreLimited)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Set(kRelease, -500.0);
  rig.Set(kAttack, std::nan(""));
  rig.Set(kPrecision, 1000.0);
  auto const& analyzer = rig.mFilter.GetAnalyzer(0);
  EXPECT_EQ(analyzer.GetFrameLength(), 16384);
  EXPECT_EQ(analyzer.GetReleaseCoefficient(), 0.0f);
  EXPECT_EQ(analyzer.GetAttackCoefficient(), 0.0f);
  rig.Play(16384 * 2, BinSine);
  rig.Publish();
  for (int k = 0; k < analyzer.GetBinsCount(); ++k)
    ASSERT_TRUE(std::isfinite(rig.Level(k))) << "bin " << k;
}

TEST(CSpectrumAnalyzerTest, SilentBlocksAfterTheTailAreSkipped)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Set(kRelease, 0.0);
  rig.Play(2048 * 2, BinSine);
  const int tail = rig.mFilter.GetTailLength();
  CAudioStreams noOutputs(0, nullptr, false);
  CProcessContext context;
  // No inputs are set, as ProcessSilentInput stands for a block of silence. It returns true while
  // the tail is still being worked off.
  context.mOutputs = &noOutputs;
  context.mSampleCount = 256;
  int processed = 0;
  for (int i = 0; i < 100; ++i)
    processed += rig.mFilter.ProcessSilentInput(context) ? 1 : 0;
  // Rounds up to whole blocks. With a release of 0 the tail is two frames, 4096 samples, so (4096
  // + 255) / 256 = 16 blocks are processed and the other 84 are skipped.
  EXPECT_EQ(processed, (tail + 255) / 256);
  rig.Publish();
  // The blocks that did run were enough to push the tone out, so skipping the rest leaves no stale
  // level behind.
  EXPECT_EQ(rig.Level(46), -200.0);
}

TEST(CSpectrumAnalyzerTest, ACloneAnalysesOnItsOwn)
{
  CAnalyzerRig rig(Settings(), 44100.0);
  rig.Play(2048 * 3, BinSine);
  std::unique_ptr<IFilter> clone(rig.mFilter.Clone());
  // A cast to a reference throws if the clone is of another type, which fails the test at this
  // point.
  CSpectrumAnalyzer& copy = dynamic_cast<CSpectrumAnalyzer&>(*clone);
  EXPECT_EQ(copy.GetAnalyzer(0).GetFrameLength(), 2048);
  EXPECT_NE(&copy.GetOutputCurves().GetValue(0), &rig.mFilter.GetOutputCurves().GetValue(0));
  copy.UpdateOutputValues();
  copy.UpdateOutputCurves();
  // The clone was given no audio and the original was never published, so this level comes from
  // copied powers turned into tables by the clone itself.
  EXPECT_NEAR(copy.GetAnalyzer(0).GetInstantTable().GetTableValue(46), -6.0, 0.1);
}

} // namespace

} // namespace CSpectrumAnalyzerTestUnit
