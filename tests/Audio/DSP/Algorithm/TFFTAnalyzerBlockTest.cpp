// The analyser's block form (ProcessBlock) against its per-sample form (ProcessSample): the same frames, the
// same powers and, at every output update, the same instant and max spectra, bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/Algorithm/TFFTAnalyzer.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"

namespace TFFTAnalyzerBlockTestUnit {
namespace {

typedef Corvel::Audio::DSP::Filters::CSpectrumAnalyzer::CAnalyzer CAnalyzer;

// Compares representations, not values: two NaNs with the same bits match, whereas 0.0 and -0.0 do
// not.
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Noise with a tone, a stretch of silence and one NaN sample.
std::vector<float> Signal(int length, int nanAt)
{
  std::vector<float> x(static_cast<std::size_t>(length));
  std::uint32_t state = 99u;
  for (int n = 0; n < length; ++n)
  {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The upper
    // 24 bits divided by 2^24 give a value in [0, 1), which is then centred on zero.
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    // For 40000 samples the silence covers indices 20000 to 22999.
    const bool quiet = n >= length / 2 && n < length / 2 + 3000;
    x[static_cast<std::size_t>(n)] = quiet ? 0.0f : static_cast<float>(0.3 * noise + 0.5 * std::sin(0.05 * n));
  }
  // A negative index means that no NaN is inserted.
  if (nanAt >= 0)
    x[static_cast<std::size_t>(nanAt)] = std::nanf("");
  return x;
}

} // namespace

TEST(TFFTAnalyzerBlockTest, BlocksGiveThePerSampleSpectraAtEveryUpdate)
{
  struct Case
  {
    char const* name;
    int frameLength;
    int frames;
    double phase;
    double attack; // samples
    double release;
    int nanAt;
    int zerosEvery; // every that many blocks the block arrives as zeros (no stream data); 0: never
  };
  const Case cases[] = {
      {"one frame", 2048, 1, 0.0, 0.0, 14400.0, -1, 0},
      {"staggered frames with a phase", 1024, 3, 0.37, 0.0, 14400.0, -1, 0},
      {"seven frames, attack and release", 512, 7, 0.9, 300.0, 2000.0, -1, 0},
      {"a NaN sample", 1024, 2, 0.0, 0.0, 14400.0, 5000, 0},
      {"blocks of silence without data", 256, 4, 0.5, 0.0, 1000.0, -1, 3},
  };
  // The length is no multiple of 511 or 4096, so those runs end with a short block: 142 samples
  // for 511 and 3136 for 4096.
  const int length = 40000;
  const int update = 1500;
  for (Case const& c : cases)
  {
    const std::vector<float> signal = TFFTAnalyzerBlockTestUnit::Signal(length, c.nanAt);
    for (int block : {1, 100, 511, 4096})
    {
      TFFTAnalyzerBlockTestUnit::CAnalyzer perSample;
      perSample.SetFreeOnShrink(false);
      perSample.SetFloor(-200.0);
      perSample.SetPhase(c.phase);
      perSample.SetPeakDecay(0.001);
      perSample.Setup(c.frameLength, c.frames, 48000.0, c.attack, c.release, 22000.0);
      perSample.SetAbsoluteThreshold(1e-12);
      // The copy is taken after the set-up and before the first sample, so both analysers start
      // from the same settings and state.
      TFFTAnalyzerBlockTestUnit::CAnalyzer blocks = perSample;
      int blockIndex = 0;
      int nextUpdate = update;
      for (int start = 0; start < length; start += block, ++blockIndex)
      {
        const int count = start + block <= length ? block : length - start;
        const bool zeros = c.zerosEvery > 0 && blockIndex % c.zerosEvery == 0;
        // A null pointer stands for a block of zeros. The per-sample analyser has no such form and
        // is fed count explicit zeros to stay in step.
        blocks.ProcessBlock(zeros ? nullptr : signal.data() + start, 1, count);
        for (int n = start; n < start + count; ++n)
          perSample.ProcessSample(zeros ? 0.0f : signal[static_cast<std::size_t>(n)]);
        // Outputs are compared at the first block end at or after nextUpdate: with blocks of 100
        // at 1500 and 3000, with blocks of 511 at 1533 and 3066. Blocks of 4096 outrun the 1500
        // step, so they are compared after every block.
        if (start + count < nextUpdate)
          continue;
        nextUpdate += update;
        // UpdateOutput must run on both analysers at the same sample position, since the tables
        // read below are those of this update. The returned values must agree as well.
        ASSERT_EQ(blocks.UpdateOutput(), perSample.UpdateOutput()) << c.name << " block " << block;
        ASSERT_EQ(blocks.GetElapsed(), perSample.GetElapsed());
        for (int f = 0; f < c.frames; ++f)
          ASSERT_EQ(blocks.GetFrame(f).mPosition, perSample.GetFrame(f).mPosition) << c.name << " frame " << f;
        for (int k = 0; k < perSample.GetBinsCount(); ++k)
        {
          ASSERT_TRUE(TFFTAnalyzerBlockTestUnit::SameBits(blocks.GetInstantTable().GetTableValue(k), perSample.GetInstantTable().GetTableValue(k)))
              << c.name << " block " << block << " bin " << k << " at " << start + count;
          ASSERT_TRUE(TFFTAnalyzerBlockTestUnit::SameBits(blocks.GetMaxTable().GetTableValue(k), perSample.GetMaxTable().GetTableValue(k)))
              << c.name << " block " << block << " bin " << k;
          // This compares by value, so a NaN power would fail even if both analysers held it; the
          // case with a NaN sample therefore also requires powers that are not NaN.
          ASSERT_EQ(blocks.GetPower(k), perSample.GetPower(k)) << c.name << " block " << block << " bin " << k;
        }
      }
    }
  }
}

} // namespace TFFTAnalyzerBlockTestUnit
