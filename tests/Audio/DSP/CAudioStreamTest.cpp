/*
 * Pins down how the stream classes expose float memory: as views, as owned buffers, as growable
 * buffers and as one value standing for many samples. Several cases wrap a small local array, act
 * through the stream and then read the array directly, so stray writes show up as well as missing
 * ones. The silence flag ties the operations together: turning it on zeroes the samples, and
 * asking for writable data turns it off. Order therefore matters in the tests, and checks that
 * must leave the flag alone read through GetConstData.
 */
#include "Corvel/Audio/DSP/CAudioStream.h"

#include <gtest/gtest.h>

#include "Audio/VirtualSlot.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CEmptyStream.h"

using namespace Corvel::Audio::DSP;

namespace {

// Slots follow the declaration order of the virtual methods, so inserting or reordering one in the
// interface shifts the later numbers and fails here.
TEST(CAudioStreamTest, InterfaceOperationsInOrder)
{
  if (!CorvelTest::kVirtualSlotsKnown)
    GTEST_SKIP() << "virtual slots unknown on this ABI";
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::GetConstData), 0);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::GetData), 1);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::GetLength), 2);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::GetStride), 3);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::IsSilent), 4);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IAudioStream::SetSilent), 5);
}

// Size counts floats, not samples. The division truncates, so 7 floats at stride 2 give 3 samples,
// and stride 0, which cannot divide, reports the size itself.
TEST(CAudioStreamTest, LengthIsSizeOverStride)
{
  struct SCase
  {
    char const* mName;
    int mSize;
    int mStride;
    int mLength;
  };
  static const SCase kCases[] = {
      {"stride 1", 8, 1, 8},
      {"stereo interleaved", 8, 2, 4},
      {"truncated", 7, 2, 3},
      {"stride 0 keeps the size", 5, 0, 5},
  };
  float memory[8] = {};
  for (SCase const& c : kCases)
  {
    CAudioStream stream(memory, c.mSize, 0, c.mStride);
    EXPECT_EQ(stream.GetLength(), c.mLength) << c.mName;
    EXPECT_EQ(stream.GetStride(), c.mStride) << c.mName;
  }
}

TEST(CAudioStreamTest, DataStartsAtTheOffsetAndWriteAccessClearsSilence)
{
  float memory[8] = {};
  // Arguments are memory, size, offset and stride: 4 floats from offset 3 cover memory[3] to
  // memory[6].
  CAudioStream stream(memory, 4, 3, 1);
  EXPECT_EQ(stream.GetConstData(), memory + 3);
  EXPECT_FALSE(stream.IsSilent());
  stream.SetSilent(true);
  EXPECT_TRUE(stream.IsSilent());
  // The call alone drops the flag, even though nothing is written through the pointer, so the
  // silent state has to be checked before it.
  EXPECT_EQ(stream.GetData(), memory + 3);
  EXPECT_FALSE(stream.IsSilent());
}

// Turning silence on clears exactly the stream's samples, whatever the stride.
TEST(CAudioStreamTest, SilenceClearsOnlyTheStreamsSamples)
{
  struct SCase
  {
    char const* mName;
    int mSize;
    int mOffset;
    int mStride;
    // Holds the whole array after the call, so floats outside the stream are checked for being
    // left alone too.
    float mExpected[8];
  };
  // Size over stride gives the number of floats cleared. Size 6 at stride 2 from offset 1 clears
  // indexes 1, 3 and 5 and leaves 7; size -6 at stride -2 walks back from 6 through 4 to 2. Stride
  // 0 has length 4 but touches just index 5.
  static const SCase kCases[] = {
      {"stride 1", 3, 2, 1, {1, 2, 0, 0, 0, 6, 7, 8}},
      {"interleaved channel 1", 6, 1, 2, {1, 0, 3, 0, 5, 0, 7, 8}},
      {"stride 0", 4, 5, 0, {1, 2, 3, 4, 5, 0, 7, 8}},
      {"negative stride", -6, 6, -2, {1, 2, 0, 4, 0, 6, 0, 8}},
  };
  for (SCase const& c : kCases)
  {
    float memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CAudioStream stream(memory, c.mSize, c.mOffset, c.mStride);
    stream.SetSilent(true);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(memory[i], c.mExpected[i]) << c.mName << ", float " << i;
  }
}

TEST(CAudioStreamTest, UnchangedSilenceFlagWritesNothing)
{
  float memory[4] = {1, 2, 3, 4};
  CAudioStream stream(memory, 4);
  stream.SetSilent(false);
  EXPECT_EQ(memory[0], 1.0f);
  // A host buffer flagged silent keeps its memory as the host wrote it.
  stream.Wrap(memory, 4, 0, 1, true);
  // Wrap's last argument has already set the flag without clearing anything, so this call changes
  // nothing and memory[2] stays 3 while the stream reports silence.
  stream.SetSilent(true);
  EXPECT_EQ(memory[2], 3.0f);
  EXPECT_TRUE(stream.IsSilent());
}

TEST(CAudioStreamTest, CopyOfOwningStreamOwnsTheMemoryUpToItsLastSample)
{
  float* memory = new float[6]{10, 11, 12, 13, 14, 15};
  // The fifth constructor argument is ownership, unlike the fifth argument of Wrap, which is the
  // silence flag. The stream takes over the new[] array, so the test must not delete it.
  CAudioStream source(memory, 4, 2, 1, true);
  CAudioStream copy(source);
  EXPECT_TRUE(copy.OwnsMemory());
  ASSERT_NE(copy.GetMemory(), source.GetMemory());
  // Offset 2 plus 4 samples reaches float 5, so 6 floats are copied. The two before the offset
  // come along, which lets the copy use the same offset.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(copy.GetMemory()[i], memory[i]) << "float " << i;
  EXPECT_EQ(copy.GetConstData()[0], 12.0f);
  EXPECT_EQ(copy.GetLength(), 4);
  copy.GetData()[3] = -1.0f;
  EXPECT_EQ(memory[5], 15.0f) << "the copy writes into its own memory";
}

// A stride-0 stream at offset 0 spans no floats by the length-times-stride count: the copy still gets
// memory for its one value.
TEST(CAudioStreamTest, CopyOfOwningSingleValueStreamHasItsValue)
{
  struct SCase
  {
    char const* mName;
    int mOffset;
  };
  static const SCase kCases[] = {{"offset 0", 0}, {"offset 2", 2}};
  for (SCase const& c : kCases)
  {
    float* memory = new float[3]{7, 8, 9};
    CAudioStream source(memory, 4, c.mOffset, 0, true);
    source.SetSilent(false);
    CAudioStream copy(source);
    ASSERT_NE(copy.GetConstData(), nullptr) << c.mName;
    EXPECT_EQ(copy.GetConstData()[0], memory[c.mOffset]) << c.mName;
    copy.GetData()[0] = 1.0f;
    // GetData has just dropped the flag, so this is a real change and zeroes the copy's value.
    copy.SetSilent(true);
    EXPECT_EQ(copy.GetConstData()[0], 0.0f) << c.mName;
    // The array starts at 7 and rises by one, so offset 2 expects 9. The source owns this memory
    // and must still be alive here.
    EXPECT_EQ(memory[c.mOffset], 7.0f + static_cast<float>(c.mOffset)) << c.mName;
  }
}

TEST(CAudioStreamTest, CopyOfViewSharesTheMemory)
{
  float memory[4] = {1, 2, 3, 4};
  CAudioStream source(memory, 4);
  source.SetSilent(true);
  // Without ownership the copy points at the same floats and takes over the flag, so it is valid
  // just as long as the array is.
  CAudioStream copy(source);
  EXPECT_EQ(copy.GetConstData(), memory);
  EXPECT_FALSE(copy.OwnsMemory());
  EXPECT_TRUE(copy.IsSilent());
}

TEST(CAudioStreamTest, AssignmentCopiesLikeTheCopyConstructor)
{
  CAudioStream target(new float[2]{5, 6}, 2, 0, 1, true);
  CAudioStream source(new float[3]{1, 2, 3}, 3, 0, 1, true);
  // The target held 2 floats and the source has 3, so sample 2 is there only if the target got
  // larger memory of its own.
  target = source;
  EXPECT_EQ(target.GetLength(), 3);
  EXPECT_NE(target.GetMemory(), source.GetMemory());
  EXPECT_EQ(target.GetConstData()[2], 3.0f);
  CAudioStream& alias = target;
  // Self-assignment: releasing the target's memory before copying would lose the samples being
  // copied.
  target = alias;
  EXPECT_EQ(target.GetConstData()[1], 2.0f);
}

TEST(CAudioStreamsTest, CollectionOfStreams)
{
  float memory[8] = {};
  CAudioStream* streams = new CAudioStream[2];
  streams[0].Wrap(memory, 8, 0, 2, false);
  // Channel 1 of an interleaved pair starts one float in and steps by 2, giving samples at 1, 3, 5
  // and 7.
  streams[1].Wrap(memory, 8, 1, 2, false);
  CAudioStreams collection(2, streams, true);
  EXPECT_EQ(collection.GetCount(), 2);
  EXPECT_EQ(collection.GetItem(1).GetConstData(), memory + 1);
  EXPECT_EQ(collection.GetItem(1).GetLength(), 4);

  // A null array forces the count to 0 despite the 3 passed in, so a loop over GetCount never
  // reaches a missing stream.
  CAudioStreams none(3, nullptr, false);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(CDynamicAudioStreamTest, NewStreamIsEmptyAndNotSilent)
{
  CDynamicAudioStream stream;
  EXPECT_EQ(stream.GetLength(), 0);
  EXPECT_EQ(stream.GetStride(), 1);
  EXPECT_EQ(stream.GetConstData(), nullptr);
  EXPECT_FALSE(stream.IsSilent());
}

TEST(CDynamicAudioStreamTest, GrowingKeepsSamplesAndZeroesTheNewOnes)
{
  CDynamicAudioStream stream;
  stream.SetLength(3);
  // Fetched after SetLength, since there is no memory before it, and not used after the next
  // SetLength, which may move the samples.
  float* samples = stream.GetData();
  for (int i = 0; i < 3; ++i)
    samples[i] = 1.0f + static_cast<float>(i);
  stream.SetLength(8);
  EXPECT_EQ(stream.GetCapacity(), 8);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(stream.GetConstData()[i], 1.0f + static_cast<float>(i)) << "kept sample " << i;
  for (int i = 3; i < 8; ++i)
    EXPECT_EQ(stream.GetConstData()[i], 0.0f) << "added sample " << i;

  // Shrinking keeps the capacity; growing again within it must not bring stale samples back.
  stream.GetData()[6] = 5.0f;
  stream.SetLength(2);
  EXPECT_EQ(stream.GetCapacity(), 8);
  float const* before = stream.GetConstData();
  stream.SetLength(8);
  EXPECT_EQ(stream.GetConstData(), before) << "no reallocation within the capacity";
  EXPECT_EQ(stream.GetConstData()[6], 0.0f);
}

TEST(CDynamicAudioStreamTest, SilentStreamGrowsWithZeros)
{
  CDynamicAudioStream stream;
  stream.SetLength(2);
  stream.SetSilent(true);
  // Growing keeps the flag on, so the three added samples have to be zero to agree with it.
  stream.SetLength(5);
  EXPECT_TRUE(stream.IsSilent());
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(stream.GetConstData()[i], 0.0f) << "sample " << i;
}

TEST(CDynamicAudioStreamTest, ChangingTheSilenceFlagClearsTheBuffer)
{
  CDynamicAudioStream stream;
  stream.SetLength(4);
  stream.GetData()[1] = 3.0f;
  stream.SetSilent(true);
  EXPECT_EQ(stream.GetConstData()[1], 0.0f);
  stream.GetData()[1] = 3.0f; // clears the flag
  EXPECT_FALSE(stream.IsSilent());
  stream.SetSilent(false); // unchanged: nothing written
  EXPECT_EQ(stream.GetConstData()[1], 3.0f);
}

TEST(CDynamicAudioStreamTest, AssignmentTakesLengthSamplesAndFlag)
{
  CDynamicAudioStream source;
  source.SetLength(3);
  source.GetData()[2] = 4.0f;
  CDynamicAudioStream target;
  // Leaves the target with far more room than the 3 samples need. Assignment gives the excess
  // back, whereas shrinking through SetLength keeps the capacity.
  target.SetLength(10);
  target = source;
  EXPECT_EQ(target.GetLength(), 3);
  EXPECT_EQ(target.GetCapacity(), 3) << "shrinks when more than one step too large";
  EXPECT_EQ(target.GetConstData()[2], 4.0f);
  EXPECT_FALSE(target.IsSilent());

  source.SetSilent(true);
  CDynamicAudioStream copy(source);
  EXPECT_TRUE(copy.IsSilent());
  EXPECT_EQ(copy.GetLength(), 3);
}

TEST(CEmptyStreamTest, OneValueStandsForEverySample)
{
  // With stride 0, sample i sits at i * 0, so a reader can step through all 64 samples without
  // leaving the single float.
  CEmptyStream stream(64);
  EXPECT_EQ(stream.GetLength(), 64);
  EXPECT_EQ(stream.GetStride(), 0);
  EXPECT_TRUE(stream.IsSilent());
  // Has to follow the silence check, because GetData turns the flag off.
  EXPECT_EQ(stream.GetConstData(), stream.GetData());
  stream.GetData()[0] = 0.5f;
  EXPECT_FALSE(stream.IsSilent());
  stream.SetSilent(false);
  EXPECT_FALSE(stream.IsSilent());
  stream.SetSilent(true);
  EXPECT_TRUE(stream.IsSilent());
  EXPECT_EQ(stream.GetConstData()[0], 0.0f);
}

TEST(CEmptyStreamsTest, EveryChannelIsTheSameSilentStream)
{
  CEmptyStreams streams(3, 128);
  EXPECT_EQ(streams.GetCount(), 3);
  // All channels share one object, so a change made through one item shows in the others.
  EXPECT_EQ(&streams.GetItem(0), &streams.GetItem(2));
  EXPECT_EQ(streams.GetItem(1).GetLength(), 128);
  EXPECT_TRUE(streams.GetItem(2).IsSilent());
}

} // namespace
