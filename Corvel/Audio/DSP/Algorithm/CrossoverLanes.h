#pragma once
// Two channels of one crossover split side by side, in four lanes of doubles:
//
//   pass 1:  lanes {L c0, A c0, L c1, A c1}  on {x0, x0, x1, x1}
//   pass 2:  lanes {L c0, S c0, L c1, S c1}  on {L(x0), s0, L(x1), s1}
//
// L is the split's low-pass, A its all-pass and S the same all-pass on the summation input s (the
// summation all-pass run ahead beside the split, or the summation on its own, when the L lanes idle on
// zeros). Every lane does exactly the arithmetic of the block kernels of ButterworthSplitKernel.h: the same
// grouping of the sums, the same chunks of kSplitBlockChunk samples and the same flushes at their ends. The
// results are therefore bit-identical to ProcessSplitBlock, ProcessSplitBlockWithSum, ProcessSumAheadBlock
// and ProcessSumBlock run channel by channel.
//
// Lane paths: kAvx runs a quad in one 256-bit register (x86-64 processors with AVX, checked at run time);
// kPortable runs the same code in the baseline vector width (two SSE2 registers per quad on x86-64, NEON
// or scalar elsewhere). The caller picks the path once per block.

#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

enum class CLanePath
{
  kPortable,
  kAvx
};

bool IsLanePathAvailable(CLanePath path) noexcept;
// The widest available path (checked once).
CLanePath GetBestLanePath() noexcept;

// One channel's streams and states for ProcessSplitPairBlock. Strides are in floats and may be 0.
struct CSplitLaneChannel
{
  CButterworthSplitState* mState = nullptr;
  float const* mIn = nullptr;
  int mInStride = 0;
  float* mLow = nullptr;
  int mLowStride = 0;
  float* mHigh = nullptr;
  int mHighStride = 0;
  // The summation all-pass run ahead (all three set, or mSumState null): ahead[i] = A(sum[i]), in double,
  // for ProcessSumAheadBlock.
  TBiquadCascadeState<double>* mSumState = nullptr;
  float const* mSum = nullptr;
  int mSumStride = 0;
  double* mAhead = nullptr;
};

// Both channels' split: what ProcessSplitBlock (and, with the summation set on both, the ahead values of
// ProcessSplitBlockWithSum) gives per channel, for any order. Returns false and does nothing unless every
// state of both channels has the kernel's section count and the summation is set on both or on neither.
// A channel's outputs may be its input stream.
bool ProcessSplitPairBlock(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& first,
                           CSplitLaneChannel const& second, int frames, CLanePath path) noexcept;

// One channel's split (mSumState set: with the summation all-pass run ahead), its second low-pass run a few
// samples behind the first pass in the upper lanes of the same vector: bit-identical to ProcessSplitBlock
// (ProcessSplitBlockWithSum). Returns false and does nothing unless the kernel has 1 to 4 sections and no
// first-order section and every state has its section count.
bool ProcessSplitPipelinedBlock(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& channel, int frames,
                                CLanePath path) noexcept;

// One channel's streams and summation state for ProcessSumPairBlock.
struct CSumLaneChannel
{
  TBiquadCascadeState<double>* mState = nullptr;
  float const* mSum = nullptr;
  int mSumStride = 0;
  float const* mBand = nullptr;
  int mBandStride = 0;
  float* mOut = nullptr;
  int mOutStride = 0;
};

// Both channels' summation, out = Flush(float(Flush(band + A(sum)))), as ProcessSumBlock per channel.
// Returns false and does nothing unless both states have the kernel's section count.
bool ProcessSumPairBlock(CButterworthSplitKernel const& kernel, CSumLaneChannel const& first,
                         CSumLaneChannel const& second, int frames, CLanePath path) noexcept;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
