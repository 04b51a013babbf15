/*
 * Checks the functions that copy, clear, compare and cross-fade audio streams, largely through
 * tables of cases run over several memory layouts. A CStreamBench supplies a stream with known
 * samples, the function under test runs on its Stream(), and the result is read back through
 * Samples() and IsSilent(), while GuardsIntact() catches writes beside or between the samples.
 * CStreamList keeps only pointers, so a stream put in it has to outlive its use there. Tests that
 * need control over offset, length or flag wrap a local array in a CAudioStream instead.
 */
#include "Corvel/Audio/DSP/StreamFunctions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/DSP/StreamBench.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CStreamBench;
using CorvelTest::CStreamList;
using CorvelTest::EStreamKind;
using CorvelTest::StreamKindName;
using CorvelTest::kDynamic;
using CorvelTest::kEmpty;
using CorvelTest::kInterleaved;
using CorvelTest::kPlain;
using CorvelTest::kSingle;

namespace {

// Builds the label printed with a failure, for example "plain -> empty (silent)", so that a
// failing row can be found in the table.
std::string RowName(EStreamKind source, EStreamKind destination, bool silent)
{
  return std::string(StreamKindName(source)) + " -> " + StreamKindName(destination) + (silent ? " (silent)" : "");
}

// Copying between every pair of stream layouts. Sources hold 1, 2, 3, 4 (stride 0: 1); destinations start
// at -10, -9, ... A stride-0 destination keeps one value, so it shows that value for all four samples.
TEST(CopyStreamTest, EveryLayoutPair)
{
  // One copy to run and the state the destination must show afterwards. mExpected is read through
  // the destination's stride, so a stride-0 destination lists the same number four times.
  struct SCase
  {
    EStreamKind mSource;
    EStreamKind mDestination;
    bool mSourceSilent;
    float mExpected[4];
    bool mDestinationSilent;
  };
  // The first 25 rows pair every layout with every layout. A stride-0 source spreads its one
  // value, so single -> plain gives 1, 1, 1, 1. A stride-0 destination takes the first sample, so
  // plain -> single shows 1 four times.
  static const SCase kCases[] = {
      {kPlain, kPlain, false, {1, 2, 3, 4}, false},
      {kPlain, kInterleaved, false, {1, 2, 3, 4}, false},
      {kPlain, kSingle, false, {1, 1, 1, 1}, false},
      {kPlain, kDynamic, false, {1, 2, 3, 4}, false},
      {kPlain, kEmpty, false, {1, 1, 1, 1}, false},
      {kInterleaved, kPlain, false, {1, 2, 3, 4}, false},
      {kInterleaved, kInterleaved, false, {1, 2, 3, 4}, false},
      {kInterleaved, kSingle, false, {1, 1, 1, 1}, false},
      {kInterleaved, kDynamic, false, {1, 2, 3, 4}, false},
      {kInterleaved, kEmpty, false, {1, 1, 1, 1}, false},
      {kSingle, kPlain, false, {1, 1, 1, 1}, false},
      {kSingle, kInterleaved, false, {1, 1, 1, 1}, false},
      {kSingle, kSingle, false, {1, 1, 1, 1}, false},
      {kSingle, kDynamic, false, {1, 1, 1, 1}, false},
      {kSingle, kEmpty, false, {1, 1, 1, 1}, false},
      {kDynamic, kPlain, false, {1, 2, 3, 4}, false},
      {kDynamic, kInterleaved, false, {1, 2, 3, 4}, false},
      {kDynamic, kSingle, false, {1, 1, 1, 1}, false},
      {kDynamic, kDynamic, false, {1, 2, 3, 4}, false},
      {kDynamic, kEmpty, false, {1, 1, 1, 1}, false},
      {kEmpty, kPlain, false, {1, 1, 1, 1}, false},
      {kEmpty, kInterleaved, false, {1, 1, 1, 1}, false},
      {kEmpty, kSingle, false, {1, 1, 1, 1}, false},
      {kEmpty, kDynamic, false, {1, 1, 1, 1}, false},
      {kEmpty, kEmpty, false, {1, 1, 1, 1}, false},
      // A silent source covering the count only marks the destination silent.
      {kPlain, kPlain, true, {0, 0, 0, 0}, true},
      {kPlain, kInterleaved, true, {0, 0, 0, 0}, true},
      {kInterleaved, kDynamic, true, {0, 0, 0, 0}, true},
      {kSingle, kPlain, true, {0, 0, 0, 0}, true},
      {kDynamic, kSingle, true, {0, 0, 0, 0}, true},
      {kEmpty, kInterleaved, true, {0, 0, 0, 0}, true},
      {kDynamic, kEmpty, true, {0, 0, 0, 0}, true},
  };
  for (SCase const& c : kCases)
  {
    const std::string row = RowName(c.mSource, c.mDestination, c.mSourceSilent);
    // The two benches start with different numbers, 1 to 4 against -10 to -7, so a sample the copy
    // skips stays negative and fails its row.
    CStreamBench source(c.mSource, 1.0f);
    CStreamBench destination(c.mDestination, -10.0f);
    // The flag is set after the bench has written its samples, so the copy meets a stream that is
    // already marked. The destination must then read as zeros although it held -10 to -7.
    if (c.mSourceSilent)
      source.Stream().SetSilent(true);
    CopyStream(source.Stream(), destination.Stream(), CStreamBench::kLength);
    const std::vector<float> samples = destination.Samples();
    for (int i = 0; i < CStreamBench::kLength; ++i)
      EXPECT_EQ(samples[i], c.mExpected[i]) << row << ", sample " << i;
    EXPECT_EQ(destination.Stream().IsSilent(), c.mDestinationSilent) << row;
    EXPECT_TRUE(destination.GuardsIntact()) << row;
    // The source's surroundings are checked too, because a copy may only read on that side.
    EXPECT_TRUE(source.GuardsIntact()) << row;
  }
}

TEST(CopyStreamTest, ShorterCountLeavesTheRestAsItWas)
{
  // The stride-0 layouts are left out: with one value for all samples they have no remainder that
  // could stay as it was.
  const EStreamKind kinds[] = {kPlain, kInterleaved, kDynamic};
  for (EStreamKind kind : kinds)
  {
    CStreamBench source(kPlain, 1.0f);
    CStreamBench destination(kind, -10.0f);
    CopyStream(source.Stream(), destination.Stream(), 3);
    // The destination began as -10, -9, -8, -7. Three samples are replaced and the fourth, -10 + 3
    // = -7, must survive.
    EXPECT_EQ(destination.Samples(), (std::vector<float>{1, 2, 3, -7})) << StreamKindName(kind);
    EXPECT_TRUE(destination.GuardsIntact()) << StreamKindName(kind);
  }
}

TEST(CopyStreamTest, SameStreamOrSameMemoryChangesNothing)
{
  CStreamBench bench(kPlain, 1.0f);
  bench.Stream().SetSilent(true);
  bench.Fill(5.0f);
  float memory[4] = {1, 2, 3, 4};
  CAudioStream stream(memory, 4);
  stream.SetSilent(true);
  // Written straight into the array, behind the stream's back, so the flag stays on while the
  // memory holds a sound. Either one changing would show that the copy did some work.
  memory[0] = 8.0f;
  // Same object: nothing, not even the flag.
  CopyStream(stream, stream, 4);
  EXPECT_TRUE(stream.IsSilent());
  EXPECT_EQ(memory[0], 8.0f);
  // Another view on the same memory and stride: nothing either.
  CAudioStream view(memory, 4);
  CopyStream(view, stream, 4);
  EXPECT_TRUE(stream.IsSilent());
  EXPECT_EQ(memory[0], 8.0f);
}

TEST(CopyStreamTest, SilentSourceMarksWithoutCopying)
{
  // The host's destination buffer is already flagged silent: it is left untouched, flag included.
  float sourceMemory[4] = {};
  CAudioStream source(sourceMemory, 4);
  source.SetSilent(true);
  float destinationMemory[4] = {5, 6, 7, 8};
  CAudioStream destination;
  // The last argument flags the stream silent without zeroing the array, which still holds 5 to 8.
  // That makes the 6 checked below proof that no zeros were written.
  destination.Wrap(destinationMemory, 4, 0, 1, true);
  CopyStream(source, destination, 4);
  EXPECT_TRUE(destination.IsSilent());
  EXPECT_EQ(destinationMemory[1], 6.0f) << "no sample copied";

  // A destination longer than count is written instead.
  float longMemory[6] = {5, 6, 7, 8, 9, 10};
  // Flagging this stream would also silence samples 4 and 5, which lie beyond the count of 4. The
  // copy therefore has to write four zeros and leave 9 and 10 audible.
  CAudioStream longer(longMemory, 6);
  CopyStream(source, longer, 4);
  EXPECT_FALSE(longer.IsSilent());
  EXPECT_EQ(longMemory[3], 0.0f);
  EXPECT_EQ(longMemory[4], 9.0f);
}

TEST(CopyStreamTest, SingleValueDestinationIsSilentOnlyForAZeroFirstSample)
{
  // A stride-0 destination sees only sample 0. The 1, 2, 3 that follow are lost, so this source
  // ends up silent, while the next one leaves 0.5 and sound.
  float zeroFirst[4] = {0, 1, 2, 3};
  float nonZero[4] = {0.5f, 0, 0, 0};
  CEmptyStream destination(4);
  CopyStream(CAudioStream(zeroFirst, 4), destination, 4);
  EXPECT_TRUE(destination.IsSilent());
  // The same destination is used again on purpose: the earlier copy left it flagged, and this one
  // has to take the flag off.
  CopyStream(CAudioStream(nonZero, 4), destination, 4);
  EXPECT_FALSE(destination.IsSilent());
  EXPECT_EQ(destination.GetConstData()[0], 0.5f);
}

TEST(CopyStreamTest, NullSourceGivesZeros)
{
  // Default-constructed and never wrapped, so it has no samples to read. The copy writes zeros in
  // their place, but unlike a source flagged silent it does not flag the destination, even though
  // the count covers its whole length.
  CAudioStream source;
  float memory[3] = {4, 5, 6};
  CAudioStream destination(memory, 3);
  CopyStream(source, destination, 3);
  EXPECT_EQ(memory[0], 0.0f);
  EXPECT_EQ(memory[2], 0.0f);
  EXPECT_FALSE(destination.IsSilent());
}

TEST(CopyStreamsTest, ExtraDestinationChannelsRepeatTheLastSource)
{
  CStreamBench source0(kPlain, 1.0f);
  CStreamBench source1(kInterleaved, 11.0f);
  // A bench must stay where it was built, because its stream looks into its own mMemory. Moving
  // one would leave the stream on the old object's memory.
  CStreamBench destinations[] = {CStreamBench(kPlain, 0.0f), CStreamBench(kDynamic, 0.0f),
                                 CStreamBench(kInterleaved, 0.0f), CStreamBench(kPlain, 0.0f)};
  CStreamList sources;
  sources.Add(source0.Stream());
  sources.Add(source1.Stream());
  CStreamList outputs;
  for (CStreamBench& d : destinations)
    outputs.Add(d.Stream());
  // Destination channel i reads source min(i, 1): channel 0 gets 1 to 4 from source0, and channels
  // 1, 2 and 3 all get 11 to 14 from source1.
  CopyStreams(sources, outputs, CStreamBench::kLength);
  EXPECT_EQ(destinations[0].Samples(), (std::vector<float>{1, 2, 3, 4}));
  for (int i = 1; i < 4; ++i)
  {
    EXPECT_EQ(destinations[i].Samples(), (std::vector<float>{11, 12, 13, 14})) << "channel " << i;
    EXPECT_TRUE(destinations[i].GuardsIntact()) << "channel " << i;
  }

  // Extra source channels are dropped.
  CStreamList one;
  one.Add(destinations[0].Stream());
  CopyStreams(sources, one, CStreamBench::kLength);
  EXPECT_EQ(destinations[0].Samples(), (std::vector<float>{1, 2, 3, 4}));
}

TEST(CopyStreamsTest, EmptySourceLeavesTheDestinationUntouched)
{
  // With no source channel there is no last one to repeat, so neither the samples nor the flag may
  // change.
  CStreamBench destination(kPlain, 7.0f);
  CStreamList none;
  CStreamList outputs;
  outputs.Add(destination.Stream());
  CopyStreams(none, outputs, CStreamBench::kLength);
  EXPECT_EQ(destination.Samples(), (std::vector<float>{7, 8, 9, 10}));
  EXPECT_FALSE(destination.Stream().IsSilent());
}

TEST(ClearStreamTest, EveryLayoutEndsZeroAndSilent)
{
  const EStreamKind kinds[] = {kPlain, kInterleaved, kSingle, kDynamic, kEmpty};
  for (EStreamKind kind : kinds)
  {
    CStreamBench bench(kind, 3.0f);
    ClearStream(bench.Stream());
    // The stride-0 layouts pass with a single zero written, since all four samples read that one
    // value.
    EXPECT_EQ(bench.Samples(), (std::vector<float>{0, 0, 0, 0})) << StreamKindName(kind);
    EXPECT_TRUE(bench.Stream().IsSilent()) << StreamKindName(kind);
    EXPECT_TRUE(bench.GuardsIntact()) << StreamKindName(kind);
  }
}

TEST(ClearStreamTest, ClearStreamsClearsTheCollection)
{
  CStreamBench a(kInterleaved, 1.0f);
  CStreamBench b(kDynamic, 1.0f);
  CStreamList list;
  list.Add(a.Stream());
  list.Add(b.Stream());
  ClearStreams(list);
  EXPECT_TRUE(a.Stream().IsSilent());
  EXPECT_TRUE(b.Stream().IsSilent());
  EXPECT_EQ(b.Samples(), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_TRUE(a.GuardsIntact());
}

TEST(ClearStreamSamplesTest, WholeLengthMarksSilentPartialCountZeroes)
{
  // A clear of the first mCount samples of a stream holding 1, 2, 3, 4, or 1 throughout for stride
  // 0.
  struct SCase
  {
    EStreamKind mKind;
    int mCount;
    float mExpected[4];
    bool mSilent;
  };
  // The flag depends on the count, not on what the stream then holds. The single row shows this: a
  // count of 2 zeroes its only value, so all four samples read 0, yet the stream is not flagged
  // because 2 is less than its length of 4.
  static const SCase kCases[] = {
      {kPlain, 4, {0, 0, 0, 0}, true},       {kPlain, 2, {0, 0, 3, 4}, false},
      {kInterleaved, 4, {0, 0, 0, 0}, true}, {kInterleaved, 3, {0, 0, 0, 4}, false},
      {kDynamic, 4, {0, 0, 0, 0}, true},     {kDynamic, 1, {0, 2, 3, 4}, false},
      {kSingle, 2, {0, 0, 0, 0}, false},     {kEmpty, 4, {0, 0, 0, 0}, true},
  };
  for (SCase const& c : kCases)
  {
    CStreamBench bench(c.mKind, 1.0f);
    ClearStreamSamples(bench.Stream(), c.mCount);
    const std::vector<float> samples = bench.Samples();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(samples[i], c.mExpected[i]) << StreamKindName(c.mKind) << " count " << c.mCount << ", sample " << i;
    EXPECT_EQ(bench.Stream().IsSilent(), c.mSilent) << StreamKindName(c.mKind) << " count " << c.mCount;
    EXPECT_TRUE(bench.GuardsIntact()) << StreamKindName(c.mKind) << " count " << c.mCount;
  }
}

TEST(StreamsAreSilentTest, ThresholdFlagsAndStrides)
{
  // The rows at the threshold use the same float literal, so they meet it exactly and no rounding
  // decides the result.
  const float kThreshold = 1.0e-10f;
  struct SCase
  {
    char const* mName;
    EStreamKind mKind;
    float mValue; // written at sample 0 after the stream was filled with zeros
    bool mFlagged;
    bool mSilent;
  };
  // The comparison uses the magnitude, so -0.25 counts as sound. A value equal to the threshold is
  // silent in a strided stream but not in a stride-0 stream, where it has to be below.
  static const SCase kCases[] = {
      {"zeros", kPlain, 0.0f, false, true},
      {"flagged silent", kInterleaved, 0.0f, true, true},
      {"below threshold", kDynamic, 0.5e-10f, false, true},
      {"at threshold, stride 1", kPlain, 1.0e-10f, false, true},
      {"at threshold, stride 2", kInterleaved, -1.0e-10f, false, true},
      {"at threshold, stride 0", kSingle, 1.0e-10f, false, false},
      {"below threshold, stride 0", kEmpty, 0.5e-10f, false, true},
      {"negative sound", kDynamic, -0.25f, false, false},
      {"sound, stride 0", kEmpty, 0.25f, false, false},
  };
  for (SCase const& c : kCases)
  {
    CStreamBench bench(c.mKind, 0.0f);
    float* samples = bench.Stream().GetData();
    // The bench filled the stream with 0, 1, 2, 3, so samples 1 to 3 must be zeroed or they would
    // be loud in every strided row. A stride-0 stream has one float to write.
    for (int i = 0; i < (bench.Stream().GetStride() == 0 ? 1 : 4); ++i)
      samples[i * bench.Stream().GetStride()] = 0.0f;
    samples[0] = c.mValue;
    if (c.mFlagged)
      bench.Stream().SetSilent(true);
    CStreamList list;
    list.Add(bench.Stream());
    EXPECT_EQ(StreamsAreSilent(list, kThreshold), c.mSilent) << c.mName;
  }
}

TEST(StreamsAreSilentTest, OneLoudStreamMakesTheCollectionLoud)
{
  CStreamBench quiet(kPlain, 0.0f);
  ClearStream(quiet.Stream());
  CStreamBench loud(kInterleaved, 1.0f);
  CStreamList list;
  EXPECT_TRUE(StreamsAreSilent(list, 1.0e-10f)) << "an empty collection is silent";
  list.Add(quiet.Stream());
  EXPECT_TRUE(StreamsAreSilent(list, 1.0e-10f));
  list.Add(loud.Stream());
  EXPECT_FALSE(StreamsAreSilent(list, 1.0e-10f));
  // Length 0 means there is no sample to hear, so the stored value of 1 must not count, although a
  // stride-0 stream has a float to write even at this length.
  CEmptyStream none(0);
  none.GetData()[0] = 1.0f;
  CStreamList zeroLength;
  zeroLength.Add(none);
  EXPECT_TRUE(StreamsAreSilent(zeroLength, 1.0e-10f)) << "a stride-0 stream of length 0";
}

TEST(StreamsOverlapTest, InPlaceDetection)
{
  float buffer[16] = {};
  float other[16] = {};
  // The length counts floats of the buffer, not samples: 8 floats at stride 2 give four samples,
  // here at 0, 2, 4, 6, and for the next stream at 1, 3, 5, 7.
  CAudioStream left(buffer, 8, 0, 2);
  CAudioStream right(buffer, 8, 1, 2);
  CAudioStream firstHalf(buffer, 4, 0, 1);
  CAudioStream secondHalf(buffer, 4, 4, 1);
  CAudioStream touching(buffer, 4, 3, 1);
  CAudioStream separate(other, 8, 0, 1);
  CAudioStream backwards(buffer, -4, 7, -1); // samples 7, 6, 5, 4
  CAudioStream empty(buffer, 0, 0, 1);
  struct SCase
  {
    char const* mName;
    IAudioStream const* mA;
    IAudioStream const* mB;
    bool mOverlap;
  };
  // What is compared is the stretch of memory from first to last sample, not the single floats.
  // Left spans 0 to 6 and right 1 to 7, so they overlap without sharing a float. A stream of
  // length 0 covers nothing and does not even overlap itself.
  const SCase cases[] = {
      {"interleaved channels of one buffer", &left, &right, true},
      {"same stream", &left, &left, true},
      {"adjacent halves", &firstHalf, &secondHalf, false},
      {"last sample shared", &firstHalf, &touching, true},
      {"separate buffers", &left, &separate, false},
      {"negative stride", &backwards, &secondHalf, true},
      {"negative stride apart", &backwards, &firstHalf, false},
      {"length 0", &empty, &firstHalf, false},
      {"length 0 with itself", &empty, &empty, false},
  };
  for (SCase const& c : cases)
  {
    EXPECT_EQ(StreamsOverlap(*c.mA, *c.mB), c.mOverlap) << c.mName;
    // The answer must not depend on the argument order, so each pair is asked both ways.
    EXPECT_EQ(StreamsOverlap(*c.mB, *c.mA), c.mOverlap) << c.mName << " (swapped)";
  }
}

// One source channel of zeros and one of ones. With these ends a faded sample equals the fade
// position at which it was computed, so the expected outputs can be read as positions.
class CrossFadeStreamsTest : public ::testing::Test
{
protected:
  CrossFadeStreamsTest()
  {
    for (int i = 0; i < 4; ++i)
    {
      mFromMemory[i] = 0.0f;
      mToMemory[i] = 1.0f;
    }
    mFromStream.Wrap(mFromMemory, 4, 0, 1, false);
    mToStream.Wrap(mToMemory, 4, 0, 1, false);
    mFrom.Add(mFromStream);
    mTo.Add(mToStream);
  }

  float mFromMemory[4];
  float mToMemory[4];
  CAudioStream mFromStream;
  CAudioStream mToStream;
  CStreamList mFrom;
  CStreamList mTo;
};

TEST_F(CrossFadeStreamsTest, FadeFromZeroReachesTheEnd)
{
  CDynamicAudioStream out;
  out.SetLength(4);
  CStreamList output;
  output.Add(out);
  float position = 0.0f;
  // The -1 sets no channel limit and 0.25 is added to the position after each sample. The result
  // says whether the fade is still under way: four steps from 0 arrive at 1, hence false.
  EXPECT_FALSE(CrossFadeStreams(mFrom, mTo, output, 4, position, -1, 0.25f));
  const float expected[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(out.GetConstData()[i], expected[i]) << "sample " << i;
  EXPECT_EQ(position, 1.0f);
}

TEST_F(CrossFadeStreamsTest, FadeBackStaysBetweenTheEnds)
{
  mFromMemory[0] = mFromMemory[1] = 2.0f;
  mToMemory[0] = mToMemory[1] = 4.0f;
  CDynamicAudioStream out;
  out.SetLength(2);
  CStreamList output;
  output.Add(out);
  float position = 0.5f;
  // Sample 0 is halfway from 2 to 4, which is 3.0. The position then drops to 0.4, giving 2.8, and
  // ends near 0.3, between the ends, so the fade goes on. A step of 0.1 has no exact float, hence
  // the tolerant comparisons.
  EXPECT_TRUE(CrossFadeStreams(mFrom, mTo, output, 2, position, -1, -0.1f));
  EXPECT_NEAR(position, 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(out.GetConstData()[0], 3.0f);
  EXPECT_FLOAT_EQ(out.GetConstData()[1], 2.8f);
}

TEST_F(CrossFadeStreamsTest, NarrowInputRepeatsItsLastChannelIntoStridedOutputs)
{
  float interleaved[10];
  for (float& value : interleaved)
    value = 99.0f;
  // The two outputs interleave over floats 1 to 8, so floats 0 and 9 stay at 99 unless a write
  // goes too far.
  CAudioStream left(interleaved, 8, 1, 2);
  CAudioStream right(interleaved, 8, 2, 2);
  CStreamList output;
  output.Add(left);
  output.Add(right);
  float position = 0.0f;
  EXPECT_FALSE(CrossFadeStreams(mFrom, mTo, output, 4, position, -1, 0.5f));
  // The positions used are 0, 0.5, 1 and 1, each written to both channels. The position is held at
  // 1 once it gets there; otherwise the last pair would be 1.5.
  const float expected[10] = {99, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1, 99};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(interleaved[i], expected[i]) << "float " << i;
  EXPECT_EQ(position, 1.0f);
}

TEST_F(CrossFadeStreamsTest, ChannelLimitAndEmptyOutput)
{
  CDynamicAudioStream a;
  CDynamicAudioStream b;
  a.SetLength(4);
  b.SetLength(4);
  b.GetData()[0] = 7.0f;
  CStreamList output;
  output.Add(a);
  output.Add(b);
  float position = 0.25f;
  // Two steps from 0.25 end at 0.75. The limit of 1 lets only the first channel through.
  EXPECT_TRUE(CrossFadeStreams(mFrom, mTo, output, 2, position, 1, 0.25f));
  EXPECT_EQ(a.GetConstData()[0], 0.25f);
  EXPECT_EQ(b.GetConstData()[0], 7.0f) << "channel beyond the limit untouched";
  EXPECT_EQ(position, 0.75f);

  CStreamList none;
  position = 0.5f;
  EXPECT_TRUE(CrossFadeStreams(mFrom, mTo, none, 4, position, -1, 0.25f));
  EXPECT_EQ(position, 0.5f) << "no channel: position unchanged";
  position = 0.0f;
  // A limit of 0 also means no channel, so the position stays at 0. That is one of the ends, so
  // the result is false although the step points away from it.
  EXPECT_FALSE(CrossFadeStreams(mFrom, mTo, output, 4, position, 0, 0.25f));
  EXPECT_EQ(position, 0.0f);
}

TEST_F(CrossFadeStreamsTest, InPlaceOverTheFromSide)
{
  mFromMemory[0] = 0.0f;
  mFromMemory[1] = 0.0f;
  float position = 0.5f;
  // The output is the from side itself, so each sample has to be read before it is overwritten.
  // Positions 0.5 and 1 give 0.5 and 1.
  EXPECT_FALSE(CrossFadeStreams(mFrom, mTo, mFrom, 2, position, -1, 0.5f));
  EXPECT_EQ(mFromMemory[0], 0.5f);
  EXPECT_EQ(mFromMemory[1], 1.0f);
  EXPECT_EQ(position, 1.0f);
}

} // namespace
