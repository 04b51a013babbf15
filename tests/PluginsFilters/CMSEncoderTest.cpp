/*
 * Checks the stereo to mid/side conversion and its inverse. The encoder gives mid = (L + R) / 2
 * and side = (R - L) / 2, and the decoder gets the pair back as L = mid - side and R = mid + side.
 * The tests cover known pairs, an in-place round trip on interleaved data, and an input that has
 * only one channel.
 */
#include <gtest/gtest.h>

#include "Audio/DSP/FilterTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CMSEncoder.h"

using namespace Corvel::Audio::DSP;
using Corvel::Audio::DSP::Filters::CMSDecoder;
using Corvel::Audio::DSP::Filters::CMSEncoder;
using CorvelTest::CChannelBuffers;

TEST(CMSEncoderTest, EncodesMidAndRightMinusLeftSide)
{
  struct Row
  {
    float left;
    float right;
    float mid;
    float side;
  };
  // The second row fixes the sign: left alone gives a side of -0.5. These values are exact in
  // binary, so the results can be compared for equality.
  const Row rows[] = {{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.5f, -0.5f}, {0.0f, 1.0f, 0.5f, 0.5f}};
  CMSEncoder encoder;
  encoder.Initialize(CorvelTest::MakeSetup(16), 44100.0);
  for (Row const& row : rows)
  {
    CChannelBuffers in(2, 4);
    CChannelBuffers out(2, 4);
    in.Fill(0, row.left);
    in.Fill(1, row.right);
    CorvelTest::ProcessBlock(encoder, &in.Streams(), &out.Streams(), 4);
    EXPECT_EQ(out.At(0, 3), row.mid) << row.left << " " << row.right;
    EXPECT_EQ(out.At(1, 3), row.side) << row.left << " " << row.right;
  }
  EXPECT_STREQ(encoder.GetProductInfo().GetName(), "M/S Encoder");
  EXPECT_STREQ(CMSDecoder().GetProductInfo().GetName(), "M/S Decoder");
}

TEST(CMSEncoderTest, DecodingAnEncodedStridedPairGivesItBack)
{
  // Interleaved streams: left and right share one buffer with stride 2, in place.
  const int frames = 33;
  std::vector<float> data(2 * frames);
  for (int n = 0; n < frames; ++n)
  {
    data[2 * n] = 0.01f * n - 0.2f;
    data[2 * n + 1] = 0.5f - 0.03f * n;
  }
  const std::vector<float> original = data;
  CAudioStream streams[2];
  // Each stream spans 65 floats, from its first sample to its 33rd at stride 2. The right one
  // starts one float later and so ends exactly at the end of the 66-float buffer.
  streams[0].Wrap(data.data(), 2 * frames - 1, 0, 2, false);
  streams[1].Wrap(data.data() + 1, 2 * frames - 1, 0, 2, false);
  CAudioStreams collection(2, streams, false);
  CMSEncoder encoder;
  CMSDecoder decoder;
  encoder.Initialize(CorvelTest::MakeSetup(frames), 48000.0);
  decoder.Initialize(CorvelTest::MakeSetup(frames), 48000.0);
  // Input and output are the same memory, so both samples of a frame have to be read before either
  // is overwritten.
  CorvelTest::ProcessBlock(encoder, &collection, &collection, frames);
  // Frame 3 holds left -0.17 and right 0.41, which encode to mid 0.12 and side 0.29.
  EXPECT_FLOAT_EQ(data[2 * 3], 0.5f * (original[6] + original[7]));
  EXPECT_FLOAT_EQ(data[2 * 3 + 1], 0.5f * (original[7] - original[6]));
  CorvelTest::ProcessBlock(decoder, &collection, &collection, frames);
  for (int i = 0; i < 2 * frames; ++i)
    EXPECT_NEAR(data[i], original[i], 1e-6) << i;
}

TEST(CMSEncoderTest, OneChannelLeavesTheOutputsAlone)
{
  CMSEncoder encoder;
  encoder.Initialize(CorvelTest::MakeSetup(4), 44100.0);
  CChannelBuffers in(1, 4);
  CChannelBuffers out(2, 4);
  in.Fill(0, 1.0f);
  // The 7 marks the outputs, so any write, even of zeros, would show.
  out.Fill(0, 7.0f);
  out.Fill(1, 7.0f);
  CorvelTest::ProcessBlock(encoder, &in.Streams(), &out.Streams(), 4);
  EXPECT_EQ(out.At(0, 0), 7.0f);
  EXPECT_EQ(out.At(1, 3), 7.0f);
}
