#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace ButterworthSplitBlockTestUnit {
namespace {

using namespace Corvel::Audio::DSP::Algorithm;

const double kPi = 3.14159265358979323846;
// Guard samples on each side of every output buffer; they must stay untouched.
const int kGuard = 8;
const float kGuardValue = 12345.0f;

// One split with a channel's states for the block kernels and for the reference, set to the same order.
struct CSplitRun
{
  CSplitRun(int order, double hz)
  {
    SetSplitOrder(mSplit, order);
    DesignSplit(mSplit, 2.0 * kPi * hz / 48000.0);
    mKernel.Reserve(16);
    mKernel.Load(mSplit);
    mState.Reserve(16);
    mState.SetOrder(order);
    for (TBiquadCascadeState<double>* state : {&mLow1, &mLow2, &mAll, &mSum, &mSumReference})
    {
      state->Reserve(16);
      state->SetOrder(order);
    }
  }

  TButterworthSplit<double> mSplit;
  CButterworthSplitKernel mKernel;
  CButterworthSplitState mState;
  TBiquadCascadeState<double> mLow1, mLow2, mAll, mSum, mSumReference;
};

std::vector<float> Noise(int frames, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
  std::vector<float> signal(static_cast<std::size_t>(frames));
  for (float& v : signal)
    v = distribution(generator);
  return signal;
}

// A strided output buffer with guards before the first and after the last sample.
struct CStrided
{
  CStrided(int frames, int stride)
      : mStride(stride), mData(static_cast<std::size_t>(2 * kGuard + (frames > 0 ? (frames - 1) * stride + 1 : 0)),
                               kGuardValue)
  {
  }
  float* Start() { return mData.data() + kGuard; }
  float At(int i) const { return mData[static_cast<std::size_t>(kGuard + i * mStride)]; }
  bool GuardsIntact() const
  {
    for (int i = 0; i < kGuard; ++i)
      if (mData[static_cast<std::size_t>(i)] != kGuardValue || mData[mData.size() - 1 - i] != kGuardValue)
        return false;
    return true;
  }
  int mStride;
  std::vector<float> mData;
};

// The block kernels against the scalar reference, with the crossover's conversions, over the orders that
// take every path (one pass per split up to order 8, groups of four sections above, first-order sections)
// and the block sizes around the chunk length.
TEST(ButterworthSplitBlockTest, BlockKernelsAgreeWithTheReference)
{
  const int sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 31, 64, 65, 511};
  for (int order : {1, 2, 3, 4, 5, 8, 9, 10, 15, 16})
    for (double hz : {20.0, 3000.0, 19000.0})
      for (int stride : {1, 2})
      {
        CSplitRun run(order, hz);
        unsigned seed = 7u;
        for (int frames : sizes)
        {
          const std::vector<float> in = Noise(frames, seed++);
          const std::vector<float> band = Noise(frames, seed++);
          CStrided low(frames, stride), high(frames, stride), sum(frames, stride), plain(frames, stride);
          ProcessSplitBlock(run.mKernel, run.mState, in.data(), 1, low.Start(), stride, high.Start(), stride, frames);
          ProcessSumBlock(&run.mKernel, &run.mSum, in.data(), 1, band.data(), 1, sum.Start(), stride, frames);
          ProcessSumBlock(nullptr, nullptr, in.data(), 1, band.data(), 1, plain.Start(), stride, frames);
          for (int i = 0; i < frames; ++i)
          {
            double l = 0.0, h = 0.0;
            ProcessSplitSampleReference(run.mSplit, run.mLow1, run.mLow2, run.mAll, in[i], l, h);
            double a = in[i];
            run.mSplit.mAllPass.ProcessSample(run.mSumReference, a);
            const float expectedSum = static_cast<float>(FlushDenormal(band[i] + a));
            ASSERT_NEAR(low.At(i), static_cast<float>(l), 1e-6f) << "order " << order << ", " << hz << " Hz, " << i;
            ASSERT_NEAR(high.At(i), static_cast<float>(h), 1e-6f) << "order " << order << ", " << hz << " Hz, " << i;
            ASSERT_NEAR(sum.At(i), expectedSum, 1e-6f) << "order " << order << ", " << hz << " Hz, " << i;
            ASSERT_EQ(plain.At(i), static_cast<float>(static_cast<double>(band[i]) + in[i])) << i;
          }
          for (CStrided const* buffer : {&low, &high, &sum, &plain})
            ASSERT_TRUE(buffer->GuardsIntact()) << "order " << order << ", frames " << frames;
        }
      }
}

// One block and the same signal in blocks of 1, 7 and 16 give the same outputs and states; the outputs may
// be the input buffer.
TEST(ButterworthSplitBlockTest, BlockBoundariesAndInPlaceChangeNothing)
{
  const int frames = 300;
  const std::vector<float> in = Noise(frames, 3u);
  for (int order : {2, 4, 7, 16})
  {
    CSplitRun whole(order, 250.0);
    std::vector<float> low(frames), high(frames), sum(frames);
    ProcessSplitBlock(whole.mKernel, whole.mState, in.data(), 1, low.data(), 1, high.data(), 1, frames);
    ProcessSumBlock(&whole.mKernel, &whole.mSum, in.data(), 1, low.data(), 1, sum.data(), 1, frames);
    for (int block : {1, 7, 16})
    {
      CSplitRun parts(order, 250.0);
      std::vector<float> partLow(frames), rest(in), partSum(in);
      for (int start = 0; start < frames; start += block)
      {
        const int count = frames - start < block ? frames - start : block;
        // In place: the high side over the input, the sum over its own input.
        ProcessSplitBlock(parts.mKernel, parts.mState, rest.data() + start, 1, partLow.data() + start, 1,
                          rest.data() + start, 1, count);
        ProcessSumBlock(&parts.mKernel, &parts.mSum, partSum.data() + start, 1, partLow.data() + start, 1,
                        partSum.data() + start, 1, count);
      }
      EXPECT_EQ(partLow, low) << "order " << order << ", blocks of " << block;
      EXPECT_EQ(rest, high) << "order " << order << ", blocks of " << block;
      EXPECT_EQ(partSum, sum) << "order " << order << ", blocks of " << block;
      for (int k = 0; k < order / 2; ++k)
      {
        EXPECT_EQ(parts.mState.GetSections()[k].mY1[0], whole.mState.GetSections()[k].mY1[0]) << order;
        EXPECT_EQ(parts.mState.GetSections()[k].mY1[1], whole.mState.GetSections()[k].mY1[1]) << order;
        EXPECT_EQ(parts.mState.mLowPass2.GetSections()[k].mY2, whole.mState.mLowPass2.GetSections()[k].mY2) << order;
        EXPECT_EQ(parts.mSum.GetSections()[k].mY1, whole.mSum.GetSections()[k].mY1) << order;
      }
    }
  }
}

// After an impulse the block kernels decay to exact zeros in every state, with no flush per sample.
TEST(ButterworthSplitBlockTest, DecayEndsInExactZeros)
{
  for (int order : {1, 4, 16})
  {
    CSplitRun run(order, 1000.0);
    std::vector<float> in(512, 0.0f), low(512), high(512), sum(512);
    in[0] = 1.0f;
    for (int block = 0; block < 200; ++block)
    {
      ProcessSplitBlock(run.mKernel, run.mState, in.data(), 1, low.data(), 1, high.data(), 1, 512);
      ProcessSumBlock(&run.mKernel, &run.mSum, in.data(), 1, low.data(), 1, sum.data(), 1, 512);
      in[0] = 0.0f;
    }
    for (float v : low)
      EXPECT_EQ(v, 0.0f) << "order " << order;
    for (float v : sum)
      EXPECT_EQ(v, 0.0f) << "order " << order;
    for (int k = 0; k < order / 2; ++k)
    {
      for (int lane = 0; lane < 2; ++lane)
      {
        EXPECT_EQ(run.mState.GetSections()[k].mX1[lane], 0.0) << "order " << order;
        EXPECT_EQ(run.mState.GetSections()[k].mY1[lane], 0.0) << "order " << order;
        EXPECT_EQ(run.mState.GetSections()[k].mY2[lane], 0.0) << "order " << order;
      }
      EXPECT_EQ(run.mState.mLowPass2.GetSections()[k].mY1, 0.0) << "order " << order;
      EXPECT_EQ(run.mSum.GetSections()[k].mY1, 0.0) << "order " << order;
    }
    EXPECT_EQ(run.mState.mFirstY1[0], 0.0) << "order " << order;
    EXPECT_EQ(run.mState.mLowPass2.mY1, 0.0) << "order " << order;
  }
}

} // namespace
} // namespace ButterworthSplitBlockTestUnit
