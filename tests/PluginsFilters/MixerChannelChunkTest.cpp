// The dual and stereo channels process a block in chunks (the mix, then per channel the output and the
// meters over the chunk). Blocks of one sample take the per-sample path of the meters; longer blocks, across
// chunk boundaries, must give the same audio bit for bit and the same meters up to rounding.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "MixerChannelTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"

namespace MixerChannelChunkTestUnit {
namespace {

using PluginsFilters::CDualMixerChannel;
using PluginsFilters::CPeakFollower;
using PluginsFilters::CStereoMixerChannel;

// A low rate keeps the hold (1.5 s) short enough to run out and rise again within the signal.
const double kRate = 8000.0;
// A whole number of 700-sample blocks, about 4 s.
const int kLength = 46 * 700;

struct CResult
{
  std::vector<float> mOut[2];
  CPeakFollower mPeak[2];
  CPeakFollower mHold[2];
  double mMax[2] = {0.0, 0.0};
};

// Noise on both inputs, loud for the first second and the last, quiet in between.
float Input(int channel, int n)
{
  std::uint32_t state = static_cast<std::uint32_t>(n * 2 + channel) * 2654435761u;
  state ^= state >> 13;
  state *= 1274126177u;
  const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
  const double level = n < 8000 || n >= 3 * 8000 ? 1.0 : 0.01;
  return static_cast<float>(noise * level);
}

template <class T>
CResult RunChannel(int block, std::function<void(CorvelTest::CChannelInputs&)> const& configure)
{
  T channel;
  CorvelTest::SetUp(channel, kRate, block, 1);
  CorvelTest::CChannelInputs inputs(channel);
  configure(inputs);
  inputs.Apply();
  CorvelTest::CChannelBuffers in(2, block);
  CorvelTest::CChannelBuffers out(2, block);
  CResult result;
  for (int start = 0; start < kLength; start += block)
  {
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < block; ++n)
        in.At(c, n) = Input(c, start + n);
    CorvelTest::ProcessBlock(channel, &in.Streams(), &out.Streams(), block);
    for (int c = 0; c < 2; ++c)
      result.mOut[c].insert(result.mOut[c].end(), out.Channel(c).begin(), out.Channel(c).end());
  }
  for (int c = 0; c < 2; ++c)
  {
    result.mPeak[c] = channel.GetPeakFollower(c);
    result.mHold[c] = channel.GetHoldFollower(c);
    result.mMax[c] = channel.GetMaxPeak(c);
  }
  return result;
}

bool Close(double a, double b)
{
  return std::fabs(a - b) <= 1e-9 * std::fabs(b);
}

void ExpectSame(CResult const& chunks, CResult const& samples, char const* name)
{
  for (int c = 0; c < 2; ++c)
  {
    ASSERT_EQ(chunks.mOut[c].size(), samples.mOut[c].size());
    for (std::size_t n = 0; n < samples.mOut[c].size(); ++n)
      ASSERT_EQ(chunks.mOut[c][n], samples.mOut[c][n]) << name << " channel " << c << " sample " << n;
    EXPECT_TRUE(Close(chunks.mPeak[c].mValue, samples.mPeak[c].mValue)) << name << " channel " << c;
    EXPECT_TRUE(Close(chunks.mHold[c].mValue, samples.mHold[c].mValue)) << name << " channel " << c;
    EXPECT_EQ(chunks.mHold[c].mHoldCounter, samples.mHold[c].mHoldCounter) << name << " channel " << c;
    EXPECT_TRUE(Close(chunks.mMax[c], samples.mMax[c])) << name << " channel " << c;
  }
}

} // namespace

TEST(MixerChannelChunkTest, DualChunksMatchSingleSamples)
{
  using PluginsFilters::CDualMixerChannel;
  auto configure = [](CorvelTest::CChannelInputs& inputs) {
    inputs.Set(CDualMixerChannel::kParamGain1, 4.0).Set(CDualMixerChannel::kParamGain2, -7.0);
    inputs.Set(CDualMixerChannel::kParamPan1, -30.0).Set(CDualMixerChannel::kParamPan2, 55.0);
  };
  using MixerChannelChunkTestUnit::RunChannel;
  MixerChannelChunkTestUnit::ExpectSame(RunChannel<CDualMixerChannel>(700, configure),
                                        RunChannel<CDualMixerChannel>(1, configure), "dual");
}

TEST(MixerChannelChunkTest, StereoChunksMatchSingleSamples)
{
  using PluginsFilters::CStereoMixerChannel;
  auto configure = [](CorvelTest::CChannelInputs& inputs) {
    inputs.Set(CStereoMixerChannel::kParamGain, 3.0).Set(CStereoMixerChannel::kParamSpread, -40.0);
    inputs.Set(CStereoMixerChannel::kParamPan, 20.0);
  };
  using MixerChannelChunkTestUnit::RunChannel;
  MixerChannelChunkTestUnit::ExpectSame(RunChannel<CStereoMixerChannel>(700, configure),
                                        RunChannel<CStereoMixerChannel>(1, configure), "stereo");
}

} // namespace MixerChannelChunkTestUnit
