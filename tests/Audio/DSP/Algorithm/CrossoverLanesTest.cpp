/*
 * Compares the crossover kernels that work in vector lanes with the per-channel block kernels and
 * the scalar reference. A CSplitDesign supplies the coefficients and a CChannel the states; each
 * comparison runs the lane kernel on one set of channels and the block kernel on a second set that
 * starts out equal. Outputs and states must then agree bit for bit, and the reference, with its
 * own states, must agree within 1e-6. The states carry over from block to block, so the calls on
 * both sides have to stay in step. Further tests cover tiny results and calls that must be
 * refused.
 */
#include "Corvel/Audio/DSP/Algorithm/CrossoverLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace CrossoverLanesTestUnit {
namespace {

using namespace Corvel::Audio::DSP::Algorithm;

const double kPi = 3.14159265358979323846;
// Reserved for all states and kernels here, so changing an order never runs out of room.
const int kMaxOrder = 16;

// The lane paths this machine can run. The portable one is always in the list; AVX joins if the
// run-time query allows it, so without AVX the tests still pass through the portable code.
std::vector<CLanePath> AvailablePaths()
{
  std::vector<CLanePath> paths = {CLanePath::kPortable};
  if (IsLanePathAvailable(CLanePath::kAvx))
    paths.push_back(CLanePath::kAvx);
  return paths;
}

char const* Name(CLanePath path)
{
  return path == CLanePath::kAvx ? "avx" : "portable";
}

// One channel of one split: the paired split state, a summation state and their reference twins.
struct CChannel
{
  // Brings all states to the same order, with the room reserved before SetOrder so that the order
  // is not cut. The kernels refuse a state whose order differs from theirs.
  explicit CChannel(int order)
  {
    mState.Reserve(kMaxOrder);
    mState.SetOrder(order);
    for (TBiquadCascadeState<double>* state : {&mSum, &mLow1, &mLow2, &mAll, &mSumReference})
    {
      state->Reserve(kMaxOrder);
      state->SetOrder(order);
    }
  }
  CButterworthSplitState mState;
  TBiquadCascadeState<double> mSum;
  // These belong to the scalar reference alone. It needs its own history, since sharing a state
  // with a kernel would advance the filter twice per sample.
  TBiquadCascadeState<double> mLow1, mLow2, mAll, mSumReference;
};

// A designed split together with the kernel loaded from it. The order of the steps matters: order,
// then design, then Load, because the kernel takes its coefficients from the finished split.
// Frequencies are in Hz at a rate of 48000.
struct CSplitDesign
{
  CSplitDesign(int order, double hz)
  {
    SetSplitOrder(mSplit, order);
    DesignSplit(mSplit, 2.0 * kPi * hz / 48000.0);
    mKernel.Reserve(kMaxOrder);
    mKernel.Load(mSplit);
  }
  TButterworthSplit<double> mSplit;
  CButterworthSplitKernel mKernel;
};

// Noise, with an impulse at the start and, for the hostile kind, NaN, infinities and huge values inside.
std::vector<float> Signal(int frames, unsigned seed, bool hostile)
{
  // The same seed gives the same samples, so the lane kernel and the block kernel can be compared
  // over several paths with identical input.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
  std::vector<float> signal(static_cast<std::size_t>(frames));
  for (float& v : signal)
    v = distribution(generator);
  if (frames > 0)
    signal[0] = 1.0f;
  // Index 40 is the last one written, so shorter signals stay plain noise even when the hostile
  // kind is asked for.
  if (hostile && frames > 40)
  {
    signal[10] = std::numeric_limits<float>::quiet_NaN();
    signal[20] = std::numeric_limits<float>::infinity();
    signal[30] = -std::numeric_limits<float>::infinity();
    // Close to the largest float, about 3.4e38, so it is finite as input but can overflow when a
    // filtered result is turned back into float.
    signal[40] = 3e38f;
  }
  return signal;
}

// Equality by bits, stricter than ==: +0.0 and -0.0 differ. Two NaNs count as equal whatever their
// payload, because the payload may depend on operand order and instruction choice.
bool Same(float a, float b)
{
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  std::uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

bool Same(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  std::uint64_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The states of two channels agree bit for bit.
::testing::AssertionResult SameStates(CChannel const& a, CChannel const& b)
{
  // The section count comes from the first channel, so both channels must have been built with the
  // same order.
  const int count = a.mState.GetSectionsCount();
  for (int k = 0; k < count; ++k)
  {
    CPairedSectionState const& p = a.mState.GetSections()[k];
    CPairedSectionState const& q = b.mState.GetSections()[k];
    for (int lane = 0; lane < 2; ++lane)
      if (!Same(p.mX1[lane], q.mX1[lane]) || !Same(p.mX2[lane], q.mX2[lane]) || !Same(p.mY1[lane], q.mY1[lane]) ||
          !Same(p.mY2[lane], q.mY2[lane]))
        return ::testing::AssertionFailure() << "pass 1 section " << k;
    // The second low-pass pass and the summation keep their states in the same cascade type, so
    // one loop body compares both.
    for (auto pair : {std::make_pair(&a.mState.mLowPass2, &b.mState.mLowPass2), std::make_pair(&a.mSum, &b.mSum)})
    {
      TBiquadState<double> const& s = pair.first->GetSections()[k];
      TBiquadState<double> const& t = pair.second->GetSections()[k];
      if (!Same(s.mX1, t.mX1) || !Same(s.mX2, t.mX2) || !Same(s.mY1, t.mY1) || !Same(s.mY2, t.mY2))
        return ::testing::AssertionFailure() << "pass 2 or summation section " << k;
    }
  }
  if (!Same(a.mState.mFirstX1[0], b.mState.mFirstX1[0]) || !Same(a.mState.mFirstY1[1], b.mState.mFirstY1[1]) ||
      !Same(a.mState.mLowPass2.mY1, b.mState.mLowPass2.mY1) || !Same(a.mSum.mY1, b.mSum.mY1))
    return ::testing::AssertionFailure() << "first-order state";
  return ::testing::AssertionSuccess();
}

// mStride applies to the outputs, while the inputs are contiguous. mHz is the split frequency and
// mHostile puts NaN, infinities and huge values into the input.
struct CLaneCase
{
  char const* mName;
  int mFrames;
  int mStride;
  double mHz;
  bool mHostile;
};

// Both channels side by side against the per-channel block kernels (bit for bit, outputs and states) and
// against the scalar reference (within the block kernels' tolerance), for every order up to 16, with and
// without the summation run ahead, in blocks around the chunk length.
TEST(CrossoverLanesTest, PairsMatchTheBlockKernelsAndTheReference)
{
  const CLaneCase cases[] = {
      {"one sample", 1, 1, 1000.0, false},         {"under a chunk", 63, 1, 20.0, false},
      {"one chunk", 64, 2, 3000.0, false},         {"a chunk and one", 65, 1, 19000.0, false},
      {"a host block", 512, 1, 250.0, false},      {"NaN, inf and huge input", 300, 1, 800.0, true},
  };
  for (CLanePath path : AvailablePaths())
    for (CLaneCase const& c : cases)
      for (int order = 1; order <= kMaxOrder; ++order)
        for (bool withSum : {false, true})
        {
          const std::string where = std::string(c.mName) + ", " + Name(path) + ", order " + std::to_string(order) +
                                    (withSum ? ", summation ahead" : "");
          CSplitDesign design(order, c.mHz);
          CChannel lanes[2] = {CChannel(order), CChannel(order)};
          // These channels go through the block kernels one at a time and hold the states that the
          // lanes must reproduce.
          CChannel alone[2] = {CChannel(order), CChannel(order)};
          // The seed depends on the order alone, so all paths and cases of one order draw from the
          // same sequence. Each channel takes three signals per block: order 2 uses seeds 62 to 67
          // in the first block and 68 to 73 in the second.
          unsigned seed = static_cast<unsigned>(order * 31);
          // Two blocks: the second starts from the state the first left.
          for (int block = 0; block < 2; ++block)
          {
            const int frames = c.mFrames;
            const std::size_t size = static_cast<std::size_t>(frames) * c.mStride;
            std::vector<float> in[2], sum[2], band[2];
            std::vector<float> low[2], high[2], lowAlone[2], highAlone[2], out[2], outAlone[2];
            std::vector<double> ahead[2];
            CSplitLaneChannel streams[2];
            for (int ch = 0; ch < 2; ++ch)
            {
              // One channel alone gets the hostile values. The other shares the vectors with it
              // and must still match its block kernel, which shows that a NaN does not cross
              // lanes.
              in[ch] = Signal(frames, seed++, c.mHostile && ch == 1);
              sum[ch] = Signal(frames, seed++, false);
              band[ch] = Signal(frames, seed++, false);
              for (std::vector<float>* buffer : {&low[ch], &high[ch], &lowAlone[ch], &highAlone[ch], &out[ch],
                                                 &outAlone[ch]})
                buffer->assign(size, -7.0f);
              ahead[ch].assign(static_cast<std::size_t>(frames), 0.0);
              streams[ch].mState = &lanes[ch].mState;
              streams[ch].mIn = in[ch].data();
              streams[ch].mInStride = 1;
              streams[ch].mLow = low[ch].data();
              streams[ch].mLowStride = c.mStride;
              streams[ch].mHigh = high[ch].data();
              streams[ch].mHighStride = c.mStride;
              // Without the summation these fields keep their default values, and the pair kernel
              // runs the split alone.
              if (withSum)
              {
                streams[ch].mSumState = &lanes[ch].mSum;
                streams[ch].mSum = sum[ch].data();
                streams[ch].mSumStride = 1;
                streams[ch].mAhead = ahead[ch].data();
              }
            }
            ASSERT_TRUE(ProcessSplitPairBlock(design.mKernel, streams[0], streams[1], frames, path)) << where;
            for (int ch = 0; ch < 2; ++ch)
            {
              // The lane kernel leaves the summation's all-pass output in ahead, and this call
              // adds the band to it. ProcessSumBlock below does both steps at once, so the two
              // results must be the same bits.
              if (withSum)
                ProcessSumAheadBlock(ahead[ch].data(), band[ch].data(), 1, out[ch].data(), c.mStride, frames);
              ProcessSplitBlock(design.mKernel, alone[ch].mState, in[ch].data(), 1, lowAlone[ch].data(), c.mStride,
                                highAlone[ch].data(), c.mStride, frames);
              if (withSum)
                ProcessSumBlock(&design.mKernel, &alone[ch].mSum, sum[ch].data(), 1, band[ch].data(), 1,
                                outAlone[ch].data(), c.mStride, frames);
              // Runs over the full buffer, gaps included. When there is no summation both sum
              // buffers still hold the fill value and compare equal.
              for (std::size_t i = 0; i < size; ++i)
              {
                ASSERT_TRUE(Same(low[ch][i], lowAlone[ch][i])) << where << ", channel " << ch << ", low " << i;
                ASSERT_TRUE(Same(high[ch][i], highAlone[ch][i])) << where << ", channel " << ch << ", high " << i;
                ASSERT_TRUE(Same(out[ch][i], outAlone[ch][i])) << where << ", channel " << ch << ", sum " << i;
              }
              ASSERT_TRUE(SameStates(lanes[ch], alone[ch])) << where << ", channel " << ch;
              // NaN is not near anything, so the reference comparison would fail by definition;
              // the bitwise checks above already cover this case.
              if (c.mHostile)
                continue;
              for (int i = 0; i < frames; ++i)
              {
                double l = 0.0, h = 0.0;
                // The reference states live in the channel and continue into the second block, so
                // the reference sees one unbroken signal as the kernels do.
                ProcessSplitSampleReference(design.mSplit, alone[ch].mLow1, alone[ch].mLow2, alone[ch].mAll, in[ch][i],
                                            l, h);
                ASSERT_NEAR(low[ch][static_cast<std::size_t>(i) * c.mStride], l, 1e-6) << where << ", " << i;
                ASSERT_NEAR(high[ch][static_cast<std::size_t>(i) * c.mStride], h, 1e-6) << where << ", " << i;
                if (withSum)
                {
                  double a = sum[ch][i];
                  design.mSplit.mAllPass.ProcessSample(alone[ch].mSumReference, a);
                  // The all-pass output is compared here in double precision, before the band is
                  // added and the sum is rounded to float.
                  ASSERT_NEAR(ahead[ch][i], a, 1e-6) << where << ", ahead " << i;
                }
              }
            }
          }
        }
}

// One channel with its second pass run behind the first in the same vector, against ProcessSplitBlock and
// ProcessSplitBlockWithSum (bit for bit, outputs, ahead values and states) and the scalar reference, over
// two blocks each: blocks shorter than, equal to and just over the pass lag, around the chunk length, a
// host block, strided and in place. Odd orders and more than four sections per pass are refused untouched.
TEST(CrossoverLanesTest, PipelinedSplitMatchesTheBlockKernelsAndTheReference)
{
  // The second pass runs four samples behind the first, so blocks of 3, 4 and 5 samples end
  // before, exactly at and just after the point where it catches up with real samples.
  const CLaneCase cases[] = {
      {"one sample", 1, 1, 1000.0, false},  {"under the lag", 3, 1, 5000.0, false},
      {"the lag", 4, 1, 200.0, false},      {"the lag and one", 5, 2, 12000.0, false},
      {"one chunk", 64, 1, 3000.0, false},  {"a chunk and one", 65, 2, 19000.0, false},
      {"a host block", 512, 1, 25.0, false}, {"NaN, inf and huge input", 300, 1, 800.0, true},
  };
  for (CLanePath path : AvailablePaths())
    for (CLaneCase const& c : cases)
      for (int order = 1; order <= 10; ++order)
        for (bool withSum : {false, true})
          for (bool inPlace : {false, true})
          {
            // In place means that the low output takes the layout of the contiguous input, which
            // works for stride 1 only.
            if (inPlace && c.mStride != 1)
              continue;
            const std::string where = std::string(c.mName) + ", " + Name(path) + ", order " +
                                      std::to_string(order) + (withSum ? ", summation ahead" : "") +
                                      (inPlace ? ", in place" : "");
            // Order 8 is four sections and is taken. Order 10 is even but has five, and order 9
            // has a first-order section, so both are refused.
            const bool taken = order % 2 == 0 && order <= 8;
            CSplitDesign design(order, c.mHz);
            CChannel piped(order), alone(order);
            for (int block = 0; block < 2; ++block)
            {
              const int frames = c.mFrames;
              const std::size_t size = static_cast<std::size_t>(frames) * c.mStride;
              const std::vector<float> in = Signal(frames, static_cast<unsigned>(order * 7 + block), c.mHostile);
              const std::vector<float> sum = Signal(frames, static_cast<unsigned>(order * 7 + block + 100), false);
              std::vector<float> low(size, -7.0f), high(size, -7.0f), lowAlone(size, -7.0f), highAlone(size, -7.0f);
              // Both buffers begin with the same value, so the comparison further down also holds
              // when no summation is run and neither is written.
              std::vector<double> ahead(static_cast<std::size_t>(frames), -7.0), aheadAlone = ahead;
              // The low buffer now holds the input and becomes the input stream as well. The
              // separate copy in stays intact for the block kernel and the reference.
              if (inPlace)
                low = in;
              CSplitLaneChannel stream;
              stream.mState = &piped.mState;
              stream.mIn = inPlace ? low.data() : in.data();
              stream.mInStride = 1;
              stream.mLow = low.data();
              stream.mLowStride = c.mStride;
              stream.mHigh = high.data();
              stream.mHighStride = c.mStride;
              if (withSum)
              {
                stream.mSumState = &piped.mSum;
                stream.mSum = sum.data();
                stream.mSumStride = 1;
                stream.mAhead = ahead.data();
              }
              ASSERT_EQ(ProcessSplitPipelinedBlock(design.mKernel, stream, frames, path), taken) << where;
              if (!taken)
              {
                // A refusal must come before any output or state is written, so that the caller
                // can still hand the same block to another kernel.
                for (std::size_t i = 0; i < size; ++i)
                  ASSERT_EQ(high[i], -7.0f) << where << ", " << i;
                // Section 0 exists even for order 1, because the room for 16 orders was reserved.
                ASSERT_EQ(piped.mState.GetSections()[0].mY1[0], 0.0) << where;
                // Leaves the block loop, as a second refused block would show nothing new, and
                // goes on with the next combination.
                break;
              }
              // Reads from in and not from the stream's input, which has been overwritten by the
              // low output when the run is in place.
              if (withSum)
                ASSERT_TRUE(ProcessSplitBlockWithSum(design.mKernel, alone.mState, in.data(), 1, lowAlone.data(),
                                                     c.mStride, highAlone.data(), c.mStride, alone.mSum, sum.data(), 1,
                                                     aheadAlone.data(), frames))
                    << where;
              else
                ProcessSplitBlock(design.mKernel, alone.mState, in.data(), 1, lowAlone.data(), c.mStride,
                                  highAlone.data(), c.mStride, frames);
              for (std::size_t i = 0; i < size; ++i)
              {
                ASSERT_TRUE(Same(low[i], lowAlone[i])) << where << ", block " << block << ", low " << i;
                ASSERT_TRUE(Same(high[i], highAlone[i])) << where << ", block " << block << ", high " << i;
              }
              for (int i = 0; i < frames; ++i)
                ASSERT_TRUE(Same(ahead[i], aheadAlone[i])) << where << ", block " << block << ", ahead " << i;
              // Checked after each block: the lagging pass has to be finished by the end of the
              // call, or the states would be four samples short and the next block would start
              // wrong.
              ASSERT_TRUE(SameStates(piped, alone)) << where << ", block " << block;
              if (c.mHostile)
                continue;
              for (int i = 0; i < frames; ++i)
              {
                double l = 0.0, h = 0.0;
                ProcessSplitSampleReference(design.mSplit, alone.mLow1, alone.mLow2, alone.mAll, in[i], l, h);
                ASSERT_NEAR(low[static_cast<std::size_t>(i) * c.mStride], l, 1e-6) << where << ", " << i;
                ASSERT_NEAR(high[static_cast<std::size_t>(i) * c.mStride], h, 1e-6) << where << ", " << i;
                if (withSum)
                {
                  double a = sum[i];
                  design.mSplit.mAllPass.ProcessSample(alone.mSumReference, a);
                  ASSERT_NEAR(ahead[i], a, 1e-6) << where << ", ahead " << i;
                }
              }
            }
          }
}

// The summation of two channels against ProcessSumBlock per channel, bit for bit, for every order.
TEST(CrossoverLanesTest, SumPairsMatchTheBlockKernel)
{
  // Three chunks of 64 samples and 8 more, so full chunks and a shorter last one are both taken.
  const int frames = 200;
  for (CLanePath path : AvailablePaths())
    for (int order = 1; order <= kMaxOrder; ++order)
    {
      CSplitDesign design(order, 1500.0);
      CChannel lanes[2] = {CChannel(order), CChannel(order)};
      CChannel alone[2] = {CChannel(order), CChannel(order)};
      std::vector<float> sum[2], band[2], out[2], outAlone[2];
      CSumLaneChannel streams[2];
      for (int ch = 0; ch < 2; ++ch)
      {
        // Order 7 also carries hostile values in channel 0. It has three sections and a
        // first-order section, so NaN and infinities go through both kinds.
        sum[ch] = Signal(frames, 5u + ch, order == 7 && ch == 0);
        band[ch] = Signal(frames, 9u + ch, false);
        out[ch].assign(frames, 0.0f);
        outAlone[ch].assign(frames, 0.0f);
        streams[ch].mState = &lanes[ch].mSum;
        streams[ch].mSum = sum[ch].data();
        streams[ch].mSumStride = 1;
        streams[ch].mBand = band[ch].data();
        streams[ch].mBandStride = 1;
        streams[ch].mOut = out[ch].data();
        streams[ch].mOutStride = 1;
      }
      ASSERT_TRUE(ProcessSumPairBlock(design.mKernel, streams[0], streams[1], frames, path));
      for (int ch = 0; ch < 2; ++ch)
      {
        ProcessSumBlock(&design.mKernel, &alone[ch].mSum, sum[ch].data(), 1, band[ch].data(), 1, outAlone[ch].data(),
                        1, frames);
        for (int i = 0; i < frames; ++i)
          ASSERT_TRUE(Same(out[ch][i], outAlone[ch][i])) << Name(path) << ", order " << order << ", " << i;
        // Neither side ran a split here, so the comparison turns on the summation states.
        ASSERT_TRUE(SameStates(lanes[ch], alone[ch])) << Name(path) << ", order " << order;
      }
    }
}

// Results in the float denormal range (and negative zeros) leave every kernel as +0.0, on contiguous
// streams (four samples at a time) and strided ones.
TEST(CrossoverLanesTest, TinyResultsLeaveEveryKernelAsPositiveZero)
{
  // 70 is not a multiple of four, so the contiguous streams end with two samples outside the
  // groups of four.
  const int frames = 70;
  std::vector<float> in(frames), band(frames);
  for (int i = 0; i < frames; ++i)
  {
    // The magnitudes run from 1e-39 to 5e-39, all below the smallest normal float of about
    // 1.18e-38. Every third sample is negative, so results of both signs arise.
    in[i] = (i % 3 == 0 ? -1.0f : 1.0f) * 1e-39f * static_cast<float>(1 + i % 5);
    // Negative zeros alternate with a tiny value, so the summation meets both kinds of input that
    // must not come out unchanged.
    band[i] = i % 2 == 0 ? -0.0f : 2e-39f;
  }
  auto clean = [](std::vector<float> const& samples, int stride, char const* what) {
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(stride))
    {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &samples[i], sizeof bits);
      // A zero exponent field means zero or denormal. Only all bits clear is +0.0, so -0.0, with
      // its sign bit set, is reported just like a denormal. Normal values pass.
      if ((bits & 0x7F800000u) == 0 && bits != 0)
        return ::testing::AssertionFailure() << what << " sample " << i / stride << " is " << samples[i];
    }
    return ::testing::AssertionSuccess();
  };
  // One section, two sections, and two sections with a first-order section.
  for (int order : {2, 4, 5})
    for (int stride : {1, 2})
    {
      CSplitDesign design(order, 12000.0);
      const std::size_t size = static_cast<std::size_t>(frames) * stride;
      // Separate states keep the calls independent at first: one serves the block kernels and two
      // the split with summation. The pair kernels then use three and two.
      CChannel one(order), two(order), three(order);
      std::vector<float> low(size), high(size), sum(size);
      std::vector<double> ahead(frames);
      ProcessSplitBlock(design.mKernel, one.mState, in.data(), 1, low.data(), stride, high.data(), stride, frames);
      EXPECT_TRUE(clean(low, stride, "split low")) << order << ", stride " << stride;
      EXPECT_TRUE(clean(high, stride, "split high")) << order << ", stride " << stride;
      ProcessSumBlock(&design.mKernel, &one.mSum, in.data(), 1, band.data(), 1, sum.data(), stride, frames);
      EXPECT_TRUE(clean(sum, stride, "sum")) << order << ", stride " << stride;
      // The combined kernel can refuse an order, in which case it returns false and the checks on
      // its output are left out.
      if (ProcessSplitBlockWithSum(design.mKernel, two.mState, in.data(), 1, low.data(), stride, high.data(), stride,
                                   two.mSum, in.data(), 1, ahead.data(), frames))
      {
        ProcessSumAheadBlock(ahead.data(), band.data(), 1, sum.data(), stride, frames);
        EXPECT_TRUE(clean(low, stride, "split low with sum")) << order << ", stride " << stride;
        EXPECT_TRUE(clean(sum, stride, "sum ahead")) << order << ", stride " << stride;
      }
      for (CLanePath path : AvailablePaths())
      {
        CSplitLaneChannel lanes[2];
        std::vector<float> lows[2] = {std::vector<float>(size), std::vector<float>(size)};
        std::vector<float> highs[2] = {std::vector<float>(size), std::vector<float>(size)};
        // The two states have different histories but the same order, which is all the pair kernel
        // asks for. They are not reset between paths.
        CChannel* states[2] = {&three, &two};
        for (int ch = 0; ch < 2; ++ch)
        {
          lanes[ch].mState = &states[ch]->mState;
          lanes[ch].mIn = in.data();
          lanes[ch].mInStride = 1;
          lanes[ch].mLow = lows[ch].data();
          lanes[ch].mLowStride = stride;
          lanes[ch].mHigh = highs[ch].data();
          lanes[ch].mHighStride = stride;
        }
        ASSERT_TRUE(ProcessSplitPairBlock(design.mKernel, lanes[0], lanes[1], frames, path));
        for (int ch = 0; ch < 2; ++ch)
        {
          EXPECT_TRUE(clean(lows[ch], stride, "pair low")) << Name(path) << ", " << order << ", stride " << stride;
          EXPECT_TRUE(clean(highs[ch], stride, "pair high")) << Name(path) << ", " << order << ", stride " << stride;
        }
        CSumLaneChannel sums[2];
        for (int ch = 0; ch < 2; ++ch)
        {
          sums[ch].mState = &states[ch]->mSum;
          sums[ch].mSum = in.data();
          sums[ch].mSumStride = 1;
          sums[ch].mBand = band.data();
          sums[ch].mBandStride = 1;
          // The split results in these buffers have been checked already, so they are reused for
          // the sums. The checks after the call therefore look at new values.
          sums[ch].mOut = ch == 0 ? lows[0].data() : highs[0].data();
          sums[ch].mOutStride = stride;
        }
        ASSERT_TRUE(ProcessSumPairBlock(design.mKernel, sums[0], sums[1], frames, path));
        EXPECT_TRUE(clean(lows[0], stride, "pair sum")) << Name(path) << ", " << order << ", stride " << stride;
        EXPECT_TRUE(clean(highs[0], stride, "pair sum")) << Name(path) << ", " << order << ", stride " << stride;
      }
    }
}

// States that do not match the kernel (another order on one channel, a summation on one channel only) are
// refused and nothing is written.
TEST(CrossoverLanesTest, MismatchedStatesAreRefused)
{
  CSplitDesign design(4, 1000.0);
  // four and other match the kernel's order 4. six has three sections where the kernel has two.
  CChannel four(4), six(6), other(4);
  std::vector<float> in(64, 0.5f), low(64, -1.0f), high(64, -1.0f), sum(64, 0.25f);
  std::vector<double> ahead(64, 0.0);
  CSplitLaneChannel first;
  first.mState = &four.mState;
  first.mIn = in.data();
  first.mInStride = 1;
  first.mLow = low.data();
  first.mLowStride = 1;
  first.mHigh = high.data();
  first.mHighStride = 1;
  // Copies all pointers, so both channels share their buffers. That does no harm, since the calls
  // are expected to write nothing.
  CSplitLaneChannel second = first;
  second.mState = &six.mState;
  EXPECT_FALSE(ProcessSplitPairBlock(design.mKernel, first, second, 64, GetBestLanePath()));
  // The order fits again, so the one remaining mismatch is that the second channel asks for a
  // summation and the first does not.
  second.mState = &other.mState;
  second.mSumState = &other.mSum;
  second.mSum = sum.data();
  second.mSumStride = 1;
  second.mAhead = ahead.data();
  EXPECT_FALSE(ProcessSplitPairBlock(design.mKernel, first, second, 64, GetBestLanePath()));
  CSumLaneChannel a, b;
  a.mState = &four.mSum;
  a.mSum = sum.data();
  a.mBand = in.data();
  a.mOut = low.data();
  b = a;
  // The copy differs from the first channel in its state alone, so the refusal can come from
  // nothing but the order of that state.
  b.mState = &six.mSum;
  EXPECT_FALSE(ProcessSumPairBlock(design.mKernel, a, b, 64, GetBestLanePath()));
  // Checked once after all three calls. low is also the output of the two summation channels, so
  // this covers the refused sum as well.
  for (int i = 0; i < 64; ++i)
  {
    ASSERT_EQ(low[i], -1.0f) << i;
    ASSERT_EQ(high[i], -1.0f) << i;
  }
  // The state of the matching channel must be untouched too: still zero, although the input of 0.5
  // would have moved it.
  EXPECT_EQ(four.mState.GetSections()[0].mY1[0], 0.0);
}

} // namespace
} // namespace CrossoverLanesTestUnit
