/*
 * Feeds numbered samples through a CDelayCompensator block by block and checks that they come out
 * the set number of samples later, with zeros before the first one. CBuffers supplies the sample
 * memory, Context wraps it for a Process, Write or ProcessTail call, and Signal gives the value
 * expected at a stream position, so results are checked against a formula and not a stored copy.
 * Setup comes before SetDelay throughout, because a delay is limited to the ring and a new
 * compensator has a ring of one sample. History carries over between calls, so block order and the
 * running index n must stay in step.
 */
#include "Corvel/Audio/DSP/CDelayCompensator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"

namespace {

using namespace Corvel::Audio::DSP;

// Channels of float buffers (optionally interleaved) seen as a stream collection.
class CBuffers
{
public:
  CBuffers(int channels, int frames, bool interleaved = false)
      : mMemory(static_cast<std::size_t>(channels * frames), 0.0f), mChannels(channels), mFrames(frames),
        mInterleaved(interleaved)
  {
    // Each wrapper is given memory, total length, first index and step. Interleaved channel c
    // starts at index c and steps by the channel count; planar channel c has its own run of frames
    // with step 1.
    for (int c = 0; c < channels; ++c)
    {
      if (interleaved)
        mWrappers.emplace_back(mMemory.data(), channels * frames, c, channels, false);
      else
        mWrappers.emplace_back(mMemory.data() + c * frames, frames, 0, 1, false);
    }
    // Built only after the loop, since growing mWrappers could move its elements and leave this
    // pointer dangling.
    mStreams.reset(new CAudioStreams(channels, mWrappers.data(), false));
  }

  CAudioStreams& Streams() { return *mStreams; }
  // Indexes mMemory directly: with 2 channels of 16 frames, channel 1 frame 3 is element 7
  // interleaved and 19 planar. A stream re-wrapped through Stream() is not followed, so its new
  // memory must be accessed by other means.
  float& At(int channel, int frame)
  {
    return mInterleaved ? mMemory[static_cast<std::size_t>(frame * mChannels + channel)]
                        : mMemory[static_cast<std::size_t>(channel * mFrames + frame)];
  }
  CAudioStream& Stream(int channel) { return mWrappers[channel]; }

private:
  // Declared in order of dependence: members are destroyed in reverse, so the collection goes
  // before the wrappers and the wrappers before the samples they point to.
  std::vector<float> mMemory;
  std::vector<CAudioStream> mWrappers;
  std::unique_ptr<CAudioStreams> mStreams;
  int mChannels;
  int mFrames;
  bool mInterleaved;
};

// The context only points at the collections, so both CBuffers must outlive the call. A null
// argument stays null, which is how the tail tests ask for a block without input.
CProcessContext Context(CBuffers* inputs, CBuffers* outputs, int frames)
{
  CProcessContext context;
  context.mInputs = inputs != nullptr ? &inputs->Streams() : nullptr;
  context.mOutputs = outputs != nullptr ? &outputs->Streams() : nullptr;
  context.mSampleCount = frames;
  return context;
}

// Input sample n of channel c: distinct, never 0.
float Signal(int channel, long n)
{
  // Whole numbers and quarters of this size are exact in a float, so the tests can compare with
  // EXPECT_EQ. Sample 3 of channel 1 is 4.25; the fraction exposes swapped channels.
  return static_cast<float>(1 + n) + 0.25f * static_cast<float>(channel);
}

TEST(CDelayCompensatorTest, RingSizesFollowTheMaximumDelay)
{
  struct CCase
  {
    int mMaxDelay;
    int mRing;
    int mStored;
  };
  // A delay of 512 fits a ring of 512, while 513 needs 1024. Negative requests are stored as 0 and
  // huge ones as kMaxDelay.
  const CCase cases[] = {{0, 1, 0}, {1, 2, 1}, {3, 4, 3}, {5, 8, 5}, {512, 512, 512}, {513, 1024, 513},
                         {-7, 1, 0}, {1 << 30, CDelayCompensator::kMaxDelay, CDelayCompensator::kMaxDelay}};
  for (CCase const& c : cases)
  {
    CDelayCompensator compensator(2);
    EXPECT_EQ(compensator.GetBuffer(0).GetCount(), 1);
    // A channel count of -1 keeps the two channels given to the constructor.
    compensator.Setup(c.mMaxDelay, -1);
    EXPECT_EQ(compensator.GetChannelsCount(), 2) << "maxDelay " << c.mMaxDelay;
    EXPECT_EQ(compensator.GetMaxDelay(), c.mStored) << "maxDelay " << c.mMaxDelay;
    for (int ch = 0; ch < 2; ++ch)
    {
      EXPECT_EQ(compensator.GetBuffer(ch).GetCount(), c.mRing) << "maxDelay " << c.mMaxDelay;
      EXPECT_EQ(compensator.GetBuffer(ch).mPosition, 0);
    }
  }
}

struct CDelayCase
{
  char const* mName;
  int mDelay;
  int mBlock;
  bool mInPlace;
  bool mInterleaved;
};

TEST(CDelayCompensatorTest, OutputIsTheInputFromDelaySamplesBefore)
{
  const CDelayCase cases[] = {
      {"delay 1, blocks of 1", 1, 1, false, false},       {"delay 7, blocks of 64", 7, 64, false, false},
      {"delay 100, blocks of 7, in place", 100, 7, true, false},
      {"delay equal to the ring", 512, 64, true, false}, {"delay 3, interleaved", 3, 16, false, true},
      {"no delay", 0, 32, false, false},
  };
  for (CDelayCase const& c : cases)
  {
    CDelayCompensator compensator(2);
    compensator.Setup(512, 2);
    compensator.SetDelay(c.mDelay);
    EXPECT_EQ(compensator.GetDelay(1), c.mDelay) << c.mName;
    CBuffers in(2, c.mBlock, c.mInterleaved);
    CBuffers separateOut(2, c.mBlock, c.mInterleaved);
    CBuffers& out = c.mInPlace ? in : separateOut;
    long n = 0;
    // Gives at least 1200 samples for each block size, for example 20 blocks of 64, so the
    // 512-sample ring wraps more than twice.
    for (int block = 0; block < 1200 / c.mBlock + 2; ++block)
    {
      for (int i = 0; i < c.mBlock; ++i)
        for (int ch = 0; ch < 2; ++ch)
          in.At(ch, i) = Signal(ch, n + i);
      EXPECT_TRUE(compensator.Process(Context(&in, &out, c.mBlock))) << c.mName;
      for (int i = 0; i < c.mBlock; ++i, ++n)
        for (int ch = 0; ch < 2; ++ch)
        {
          // With delay 7, sample 6 is still zero and sample 7 is Signal(ch, 0). The input buffer
          // cannot serve as reference, because the in-place cases have overwritten it.
          const float expected = n >= c.mDelay ? Signal(ch, n - c.mDelay) : 0.0f;
          ASSERT_EQ(out.At(ch, i), expected) << c.mName << ", channel " << ch << ", sample " << n;
        }
    }
  }
}

TEST(CDelayCompensatorTest, ChangedDelayReadsTheRecordedHistoryAtOnce)
{
  CDelayCompensator compensator(1);
  compensator.Setup(512, 1);
  CBuffers in(1, 32), out(1, 32);
  long n = 0;
  for (int block = 0; block < 4; ++block, n += 32)
  {
    for (int i = 0; i < 32; ++i)
      in.At(0, i) = Signal(0, n + i);
    compensator.Process(Context(&in, &out, 32));
    // No delay has been set yet, so the block passes straight through, but it must still be
    // recorded for the longer delay used later.
    EXPECT_EQ(out.At(0, 5), in.At(0, 5));
  }
  // Write keeps recording without producing output.
  for (int i = 0; i < 32; ++i)
  {
    in.At(0, i) = Signal(0, n + i);
    out.At(0, i) = -1.0f;
  }
  compensator.Write(Context(&in, &out, 32));
  EXPECT_EQ(out.At(0, 0), -1.0f);
  n += 32;
  compensator.SetDelay(40);
  for (int i = 0; i < 32; ++i)
    in.At(0, i) = Signal(0, n + i);
  compensator.Process(Context(&in, &out, 32));
  // Here n is 160, so outputs 0 to 7 are samples 120 to 127, recorded by Process at zero delay,
  // and outputs 8 to 31 are samples 128 to 151, recorded by Write.
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(out.At(0, i), Signal(0, n + i - 40)) << "sample " << i;
}

TEST(CDelayCompensatorTest, AnOutputWithoutMemoryStillRecordsTheInput)
{
  CDelayCompensator compensator(1);
  compensator.Setup(512, 1);
  compensator.SetDelay(40);
  CBuffers in(1, 32), out(1, 32), detached(1, 32);
  // Re-wraps the stream inside the collection, so the collection must refer to this same object
  // for the change to reach Process.
  detached.Stream(0).Wrap(nullptr, 32, 0, 1, false);
  long n = 0;
  for (int block = 0; block < 4; ++block, n += 32)
  {
    for (int i = 0; i < 32; ++i)
      in.At(0, i) = Signal(0, n + i);
    // The second block goes to an output that has a length but no samples.
    compensator.Process(Context(&in, block == 1 ? &detached : &out, 32));
    if (block == 1)
      continue;
    // Block 2 covers samples 64 to 95 and so expects 24 to 55; those from 32 on exist only if the
    // block without output memory was recorded.
    for (int i = 0; i < 32; ++i)
      ASSERT_EQ(out.At(0, i), n + i >= 40 ? Signal(0, n + i - 40) : 0.0f) << "block " << block << " sample " << i;
  }
}

TEST(CDelayCompensatorTest, TailEmitsTheBufferedSamplesThenReportsTheEnd)
{
  CDelayCompensator compensator(1);
  compensator.Setup(512, 1);
  compensator.SetDelay(100);
  CBuffers in(1, 64), out(1, 64);
  for (int i = 0; i < 64; ++i)
    in.At(0, i) = Signal(0, i);
  compensator.Process(Context(&in, &out, 64));
  for (int i = 0; i < 64; ++i)
    in.At(0, i) = Signal(0, 64 + i);
  compensator.Process(Context(&in, &out, 64));
  // Samples 28 .. 127 are still inside the line.
  std::vector<float> tail;
  std::vector<bool> results;
  for (int block = 0; block < 4; ++block)
  {
    results.push_back(compensator.Process(Context(nullptr, &out, 64)));
    for (int i = 0; i < 64; ++i)
      tail.push_back(out.At(0, i));
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(tail[i], Signal(0, 28 + i)) << "tail sample " << i;
  for (int i = 100; i < 256; ++i)
    EXPECT_EQ(tail[i], 0.0f) << "tail sample " << i;
  // The 100 remaining samples fill one block of 64 and 36 samples of the next. A partly filled
  // block still returns true; false starts with the first block that has nothing left.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, false}));
  // New input starts the count again.
  compensator.Process(Context(&in, &out, 64));
  EXPECT_TRUE(compensator.ProcessTail(Context(nullptr, &out, 64)));
  // By the same count 36 delayed samples would still be pending, so false here comes from the
  // missing output.
  EXPECT_FALSE(compensator.ProcessTail(Context(nullptr, nullptr, 64)));
}

// A delay beyond what Setup prepared never re-sizes a ring on the audio thread: it is limited to the ring.
TEST(CDelayCompensatorTest, DelayBeyondTheRingIsLimitedWithoutResizing)
{
  CDelayCompensator compensator(2);
  compensator.Setup(512, 2);
  // Comparing the address as well as the size also catches a ring reallocated at the same length.
  float const* ring = compensator.GetBuffer(0).mBuffer;
  compensator.SetDelay(5000);
  EXPECT_EQ(compensator.GetBuffer(0).mBuffer, ring);
  EXPECT_EQ(compensator.GetBuffer(0).GetCount(), 512);
  EXPECT_EQ(compensator.GetDelay(0), 512);
  compensator.SetDelay(-3);
  EXPECT_EQ(compensator.GetDelay(1), 0);
  // Within the ring but above maxDelay: kept as asked, and the ring is neither shrunk nor cleared.
  compensator.Setup(300, 2);
  EXPECT_EQ(compensator.GetBuffer(0).GetCount(), 512);
  CBuffers in(2, 64), out(2, 64);
  long n = 0;
  for (int block = 0; block < 10; ++block)
  {
    for (int i = 0; i < 64; ++i)
      in.At(0, i) = in.At(1, i) = Signal(0, n + i);
    compensator.Process(Context(&in, &out, 64));
    n += 64;
  }
  // The limit is the ring length of 512, not the 300 passed to Setup. With n at 640, the first
  // output is sample 240.
  compensator.SetDelay(400);
  EXPECT_EQ(compensator.GetDelay(0), 400);
  for (int i = 0; i < 64; ++i)
    in.At(0, i) = in.At(1, i) = Signal(0, n + i);
  compensator.Process(Context(&in, &out, 64));
  EXPECT_EQ(out.At(1, 0), Signal(0, n - 400));
}

TEST(CDelayCompensatorTest, OnlyTheCommonChannelsAreProcessed)
{
  CDelayCompensator compensator(3);
  compensator.Setup(16, 3);
  compensator.SetDelay(2);
  CBuffers in(1, 8), out(2, 8);
  for (int i = 0; i < 8; ++i)
  {
    in.At(0, i) = Signal(0, i);
    out.At(1, i) = 9.0f;
  }
  compensator.Process(Context(&in, &out, 8));
  EXPECT_EQ(out.At(0, 2), Signal(0, 0));
  // Channel 1 has an output but no input, so it must be cleared and flagged silent; the 9.0
  // written beforehand shows that the samples really change.
  EXPECT_TRUE(out.Stream(1).IsSilent());
  EXPECT_EQ(out.At(1, 3), 0.0f);
  // More channels than rings: the extra ones are left alone.
  CDelayCompensator narrow(1);
  narrow.Setup(16, 1);
  CBuffers wide(2, 8), wideOut(2, 8);
  for (int i = 0; i < 8; ++i)
    wideOut.At(1, i) = 5.0f;
  narrow.Process(Context(&wide, &wideOut, 8));
  EXPECT_EQ(wideOut.At(1, 4), 5.0f);
}

TEST(CDelayCompensatorTest, SetupClearsAndACopyKeepsTheHistory)
{
  CDelayCompensator compensator(1);
  compensator.Setup(64, 1);
  compensator.SetDelay(10);
  CBuffers in(1, 32), out(1, 32);
  for (int i = 0; i < 32; ++i)
    in.At(0, i) = Signal(0, i);
  compensator.Process(Context(&in, &out, 32));
  // Copied between two blocks, so with delay 10 the next ten outputs are samples 22 to 31 from
  // before the copy. Both objects then get the same input and must agree.
  CDelayCompensator copy(compensator);
  CBuffers outCopy(1, 32);
  compensator.Process(Context(&in, &out, 32));
  copy.Process(Context(&in, &outCopy, 32));
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(out.At(0, i), outCopy.At(0, i));
  compensator.Setup(64, -1);
  compensator.SetDelay(10);
  compensator.Process(Context(&in, &out, 32));
  // Setup with an unchanged size still has to empty the ring; otherwise these ten outputs would be
  // the end of the previous block.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(out.At(0, i), 0.0f);
  compensator.Setup(0, 0);
  EXPECT_EQ(compensator.GetChannelsCount(), 0);
  // With no channels left there is nothing to delay, and Process still returns true.
  EXPECT_TRUE(compensator.Process(Context(&in, &out, 32)));
}

} // namespace

// Recording blocks that wrap the ring (contiguous and strided inputs) keeps every sample for a later delay.
TEST(CDelayCompensatorTest, WritesThatWrapTheRingKeepTheHistory)
{
  for (int stride : {1, 2})
  {
    CDelayCompensator compensator(1);
    compensator.Setup(64, 1);
    std::vector<float> data(static_cast<std::size_t>(48 * stride));
    CBuffers in(1, 48), out(1, 48);
    // A stride of 2 leaves a gap after each sample, and the samples now live in data, so the loops
    // fill that vector and not in.At.
    in.Stream(0).Wrap(data.data(), 48 * stride, 0, stride, false);
    long n = 0;
    // Blocks of 48 in a ring of 64 start at 0, 48, 32, 16 and then 0 again, so some are split at
    // the end of the ring and one ends exactly on it.
    for (int block = 0; block < 7; ++block, n += 48)
    {
      for (int i = 0; i < 48; ++i)
        data[static_cast<std::size_t>(i * stride)] = Signal(0, n + i);
      compensator.Write(Context(&in, &out, 48));
    }
    compensator.SetDelay(60);
    for (int i = 0; i < 48; ++i)
      data[static_cast<std::size_t>(i * stride)] = Signal(0, n + i);
    compensator.Process(Context(&in, &out, 48));
    // Output 0 is sample 276, whose slot is reused by sample 340 of this same block, so recording
    // the whole block before reading would lose it.
    for (int i = 0; i < 48; ++i)
      EXPECT_EQ(out.At(0, i), Signal(0, n + i - 60)) << "stride " << stride << ", sample " << i;
  }
}
