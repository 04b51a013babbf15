/*
 * Filters two channels at once, or one channel with its second pass delayed, by packing four
 * double-precision cascades into one 32-byte vector. The public Process functions check pointers
 * and section counts, return false before touching anything if these do not fit, and otherwise run
 * a shared body built for AVX or the baseline. A body cuts the stream into chunks, widens floats
 * to double, runs the sections in place and writes flushed floats. Filter state belongs to the
 * caller: it is gathered into locals, run, and scattered back flushed, so blocks of one stream
 * must be processed in order.
 */
#include "Corvel/Audio/DSP/Algorithm/CrossoverLanes.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
// Where this stays undefined, the #if tests below read it as 0: the AVX functions are not compiled
// and kAvx is reported as unavailable.
#define CORVEL_CROSSOVER_LANES_AVX 1
#endif

// The kernels are written once and compiled twice, into a baseline function and an AVX one; everything
// they call is inlined so that it is compiled for the path it runs on.
#define CORVEL_LANES_INLINE inline __attribute__((always_inline))

// GCC takes the whole-vector stores into the quads of the state and coefficient arrays for partial ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace CrossoverLanesDetail {

// In the two-channel kernels lanes 0 and 1 belong to the first channel and lanes 2 and 3 to the
// second. Without AVX the compiler splits the vector into smaller ones. How a 32-byte vector is
// passed by value depends on whether AVX is enabled; the helpers take quads by reference and so do
// not depend on it.
typedef double CQuad __attribute__((vector_size(32)));
typedef long long CQuadMask __attribute__((vector_size(32)));

constexpr int kChunk = kSplitBlockChunk;
// Sections run together in one pass over a chunk (as in the block kernels).
constexpr int kGroupSize = 4;

// Every lane flushed like FlushDenormal(double).
CORVEL_LANES_INLINE void Flush(CQuad& value) noexcept
{
  // Clears the sign bit of a lane, so that one comparison covers positive and negative values.
  const CQuadMask absMask = {0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL,
                             0x7FFFFFFFFFFFFFFFLL};
  const CQuad limit = {0x1p-1021, 0x1p-1021, 0x1p-1021, 0x1p-1021};
  const CQuad magnitude = reinterpret_cast<CQuad>(reinterpret_cast<CQuadMask>(value) & absMask);
  // A lane of the mask is all ones where the comparison holds. For -1e-310 the magnitude 1e-310 is
  // below 2^-1021 (about 4.45e-308), so the lane is masked to +0.0; 1e-300 passes unchanged. NaN
  // compares false and is kept.
  const CQuadMask tiny = magnitude < limit;
  value = reinterpret_cast<CQuad>(reinterpret_cast<CQuadMask>(value) & ~tiny);
}

// A pair of coefficients {low-pass, all-pass} for both channels.
CORVEL_LANES_INLINE void Twice(CDoublePair const& pair, CQuad& quad) noexcept
{
  quad = CQuad{pair[0], pair[1], pair[0], pair[1]};
}

// Puts the first pair in lanes 0 and 1 and the second in lanes 2 and 3: {1, 2} and {3, 4} give {1,
// 2, 3, 4}. Part is the exact inverse, so state that goes through both comes back to its owner.
CORVEL_LANES_INLINE void Join(CDoublePair const& first, CDoublePair const& second, CQuad& quad) noexcept
{
  quad = CQuad{first[0], first[1], second[0], second[1]};
}

CORVEL_LANES_INLINE void Part(CQuad const& quad, CDoublePair& first, CDoublePair& second) noexcept
{
  first = CDoublePair{quad[0], quad[1]};
  second = CDoublePair{quad[2], quad[3]};
}

// Carries the state of one group between gather, run and scatter. It is not initialised: a group
// of 2 sections fills entries 0 and 1, and the others must not be read.
struct CQuadGroupState
{
  CQuad mX1[kGroupSize];
  CQuad mX2[kGroupSize];
  CQuad mY1[kGroupSize];
  CQuad mY2[kGroupSize];
};

// One section's sum as the block kernels group it: the previous output enters last.
#define CORVEL_LANES_SECTION(y, v, k, X1, X2, Y1, Y2)                                                          \
  const CQuad y = ((b0[k] * (v) + b1[k] * X1[k]) + (b2[k] * X2[k] + a2[k] * Y2[k])) + a1[k] * Y1[k];           \
  X2[k] = X1[k];                                                                                               \
  X1[k] = (v);                                                                                                 \
  Y2[k] = Y1[k];                                                                                               \
  Y1[k] = y;                                                                                                   \
  (v) = y;

// G sections over a chunk of quads, in place; the state comes in and goes out unflushed.
template <int G>
CORVEL_LANES_INLINE void RunGroup(CPairedSection const* c, CQuadGroupState& state, CQuad* buffer, int frames) noexcept
{
  // CORVEL_LANES_SECTION picks up b0, b1, b2, a1 and a2 by name from the enclosing scope, so these
  // arrays cannot be renamed without changing the macro. The state is copied to locals too, so the
  // sample loop need not go through memory that could alias the buffer.
  CQuad b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  for (int k = 0; k < G; ++k)
  {
    Twice(c[k].mB0, b0[k]);
    Twice(c[k].mB1, b1[k]);
    Twice(c[k].mB2, b2[k]);
    Twice(c[k].mA1, a1[k]);
    Twice(c[k].mA2, a2[k]);
    x1[k] = state.mX1[k];
    x2[k] = state.mX2[k];
    y1[k] = state.mY1[k];
    y2[k] = state.mY2[k];
  }
  // The sample loop is outside and the section loop inside: the output of section k is the input
  // of section k + 1 for the same sample, while the recursions of neighbouring samples can
  // overlap.
  for (int i = 0; i < frames; ++i)
  {
    CQuad v = buffer[i];
    for (int k = 0; k < G; ++k)
    {
      // The feedback products are added, so a1 and a2 must already carry the sign for that. With
      // b0 = b1 = a1 = 0.5, b2 = a2 = 0 and zero state, the input 1, 0 gives 0.5, then 0.5 * 1 +
      // 0.5 * 0.5 = 0.75. The macro declares y, so it needs a scope of its own per use.
      CORVEL_LANES_SECTION(y, v, k, x1, x2, y1, y2)
    }
    buffer[i] = v;
  }
  for (int k = 0; k < G; ++k)
  {
    state.mX1[k] = x1[k];
    state.mX2[k] = x2[k];
    state.mY1[k] = y1[k];
    state.mY2[k] = y2[k];
  }
}

// Pass-1 state (paired sections of both channels) in and out of a group, flushed on the way out.
CORVEL_LANES_INLINE void GatherPaired(CPairedSectionState const* s0, CPairedSectionState const* s1, int count,
                                      CQuadGroupState& state) noexcept
{
  // Both channels are read before either is written back, so s0 and s1 must be different states;
  // with the same one, the second channel's result would overwrite the first's.
  for (int k = 0; k < count; ++k)
  {
    Join(s0[k].mX1, s1[k].mX1, state.mX1[k]);
    Join(s0[k].mX2, s1[k].mX2, state.mX2[k]);
    Join(s0[k].mY1, s1[k].mY1, state.mY1[k]);
    Join(s0[k].mY2, s1[k].mY2, state.mY2[k]);
  }
}

CORVEL_LANES_INLINE void ScatterPaired(CQuadGroupState& state, int count, CPairedSectionState* s0,
                                       CPairedSectionState* s1) noexcept
{
  for (int k = 0; k < count; ++k)
  {
    // Flushing here, once per chunk, makes a decaying tail end in exact zeros instead of lingering
    // in denormals, without a compare and mask in the sample loop.
    Flush(state.mX1[k]);
    Flush(state.mX2[k]);
    Flush(state.mY1[k]);
    Flush(state.mY2[k]);
    Part(state.mX1[k], s0[k].mX1, s1[k].mX1);
    Part(state.mX2[k], s0[k].mX2, s1[k].mX2);
    Part(state.mY1[k], s0[k].mY1, s1[k].mY1);
    Part(state.mY2[k], s0[k].mY2, s1[k].mY2);
  }
}

// Pass-2 state: lanes {t0, u0, t1, u1} of four plain cascades, a null one idling at zero.
struct CPass2Sections
{
  // Points at section 0 of a cascade, or is null for a lane without one. Lanes 0 and 2 meet the
  // low-pass coefficients, lanes 1 and 3 the all-pass ones.
  TBiquadState<double>* mLanes[4];
};

// The member pointer lets one function read any of the four state fields; a lane without a cascade
// reads as 0.0.
CORVEL_LANES_INLINE double Read(TBiquadState<double> const* s, double TBiquadState<double>::*member) noexcept
{
  return s != nullptr ? s->*member : 0.0;
}

// Builds the quads for sections first to first + count - 1, one lane per cascade. In the second
// group of a long cascade first is 4, so k = 1 reads section 5 of the cascades into entry 1 of the
// group.
CORVEL_LANES_INLINE void GatherLanes(CPass2Sections const& lanes, int first, int count, CQuadGroupState& state) noexcept
{
  for (int k = 0; k < count; ++k)
  {
    TBiquadState<double> const* s[4];
    // The null test comes before the pointer arithmetic, so no offset is added to a null pointer.
    for (int lane = 0; lane < 4; ++lane)
      s[lane] = lanes.mLanes[lane] != nullptr ? lanes.mLanes[lane] + first + k : nullptr;
    typedef TBiquadState<double> S;
    state.mX1[k] = CQuad{Read(s[0], &S::mX1), Read(s[1], &S::mX1), Read(s[2], &S::mX1), Read(s[3], &S::mX1)};
    state.mX2[k] = CQuad{Read(s[0], &S::mX2), Read(s[1], &S::mX2), Read(s[2], &S::mX2), Read(s[3], &S::mX2)};
    state.mY1[k] = CQuad{Read(s[0], &S::mY1), Read(s[1], &S::mY1), Read(s[2], &S::mY1), Read(s[3], &S::mY1)};
    state.mY2[k] = CQuad{Read(s[0], &S::mY2), Read(s[1], &S::mY2), Read(s[2], &S::mY2), Read(s[3], &S::mY2)};
  }
}

CORVEL_LANES_INLINE void ScatterLanes(CQuadGroupState& state, CPass2Sections const& lanes, int first,
                                      int count) noexcept
{
  for (int k = 0; k < count; ++k)
  {
    // Whole quads are flushed, idle lanes included, before the lanes are spread to their separate
    // cascades.
    Flush(state.mX1[k]);
    Flush(state.mX2[k]);
    Flush(state.mY1[k]);
    Flush(state.mY2[k]);
    for (int lane = 0; lane < 4; ++lane)
    {
      // An idle lane was calculated along with the others, but has no state to store, so its
      // result is dropped.
      TBiquadState<double>* s = lanes.mLanes[lane];
      if (s == nullptr)
        continue;
      s[first + k].mX1 = state.mX1[k][lane];
      s[first + k].mX2 = state.mX2[k][lane];
      s[first + k].mY1 = state.mY1[k][lane];
      s[first + k].mY2 = state.mY2[k][lane];
    }
  }
}

// The first-order section of both lane kinds over a chunk, in place; x1 and y1 come back flushed.
CORVEL_LANES_INLINE void RunFirstOrder(CButterworthSplitKernel const& kernel, CQuad& x1, CQuad& y1, CQuad* buffer,
                                       int frames) noexcept
{
  CQuad b0, b1, a1;
  Twice(kernel.mFirstB0, b0);
  Twice(kernel.mFirstB1, b1);
  Twice(kernel.mFirstA1, a1);
  // px and py are the previous input and output. They are locals because x1 and y1 have the
  // buffer's element type and could alias it, which would force a load and store per sample.
  CQuad px = x1;
  CQuad py = y1;
  for (int i = 0; i < frames; ++i)
  {
    const CQuad v = buffer[i];
    // The output goes to the buffer unflushed; the flush after the loop covers the state alone,
    // and the callers flush what they write as float.
    const CQuad y = (b0 * v + b1 * px) + a1 * py;
    px = v;
    py = y;
    buffer[i] = y;
  }
  Flush(px);
  Flush(py);
  x1 = px;
  y1 = py;
}

// Runs count sections in groups of up to four, gathering and scattering the state around each group.
template <class Gather, class Scatter>
CORVEL_LANES_INLINE void RunSections(CPairedSection const* c, int count, CQuad* buffer, int frames, Gather gather,
                                     Scatter scatter) noexcept
{
  // One group state serves all groups in turn, so gather has to fill the entries of a group before
  // RunGroup reads them.
  CQuadGroupState state;
  for (int k = 0; k < count; k += kGroupSize)
  {
    // Six sections give a group of 4 and then one of 2. The whole chunk passes through the first
    // group before the second starts, because the buffer then holds the second group's input.
    const int size = count - k < kGroupSize ? count - k : kGroupSize;
    gather(k, size, state);
    // The size becomes a template argument so that the section loops have a fixed length. The
    // default case stands for exactly four sections; a larger kGroupSize would need a case for
    // each size in between.
    switch (size)
    {
    case 1:
      RunGroup<1>(c + k, state, buffer, frames);
      break;
    case 2:
      RunGroup<2>(c + k, state, buffer, frames);
      break;
    case 3:
      RunGroup<3>(c + k, state, buffer, frames);
      break;
    default:
      RunGroup<kGroupSize>(c + k, state, buffer, frames);
      break;
    }
    scatter(k, size, state);
  }
}

// Pass 1 of both channels: {L, A} of channel 0 and of channel 1 on {x0, x0, x1, x1}.
CORVEL_LANES_INLINE void RunPass1(CButterworthSplitKernel const& kernel, CButterworthSplitState& s0,
                                  CButterworthSplitState& s1, int count, CQuad* buffer, int frames) noexcept
{
  // The pointers are taken once and offset by k in the lambdas, so a group starting at section 4
  // works on p0 + 4 and p1 + 4.
  CPairedSectionState* p0 = s0.GetSections();
  CPairedSectionState* p1 = s1.GetSections();
  RunSections(
      kernel.GetSections(), count, buffer, frames,
      [&](int k, int size, CQuadGroupState& state) { GatherPaired(p0 + k, p1 + k, size, state); },
      [&](int k, int size, CQuadGroupState& state) { ScatterPaired(state, size, p0 + k, p1 + k); });
  // The first-order section of an odd order comes after all second-order ones, the same place it
  // has in the per-sample kernels. Its state sits beside the section arrays and is joined and
  // parted here.
  if (kernel.IsOdd())
  {
    CQuad x1, y1;
    Join(s0.mFirstX1, s1.mFirstX1, x1);
    Join(s0.mFirstY1, s1.mFirstY1, y1);
    RunFirstOrder(kernel, x1, y1, buffer, frames);
    Part(x1, s0.mFirstX1, s1.mFirstX1);
    Part(y1, s0.mFirstY1, s1.mFirstY1);
  }
}

// Pass 2: lanes {L, A, L, A} over four plain cascades (t0, u0, t1, u1), each possibly null.
CORVEL_LANES_INLINE void RunPass2(CButterworthSplitKernel const& kernel, TBiquadCascadeState<double>* const cascades[4],
                                  int count, CQuad* buffer, int frames) noexcept
{
  CPass2Sections lanes;
  for (int lane = 0; lane < 4; ++lane)
    lanes.mLanes[lane] = cascades[lane] != nullptr ? cascades[lane]->GetSections() : nullptr;
  RunSections(
      kernel.GetSections(), count, buffer, frames,
      [&](int k, int size, CQuadGroupState& state) { GatherLanes(lanes, k, size, state); },
      [&](int k, int size, CQuadGroupState& state) { ScatterLanes(state, lanes, k, size); });
  if (kernel.IsOdd())
  {
    // Lanes without a cascade keep these zeros as their starting state, matching what Read returns
    // for the second-order sections.
    CQuad x1 = {0.0, 0.0, 0.0, 0.0};
    CQuad y1 = x1;
    for (int lane = 0; lane < 4; ++lane)
      if (cascades[lane] != nullptr)
      {
        x1[lane] = cascades[lane]->mX1;
        y1[lane] = cascades[lane]->mY1;
      }
    RunFirstOrder(kernel, x1, y1, buffer, frames);
    // Written back under the same null test as the read. RunFirstOrder has already flushed both
    // quads, so the lanes are stored as they are.
    for (int lane = 0; lane < 4; ++lane)
      if (cascades[lane] != nullptr)
      {
        cascades[lane]->mX1 = x1[lane];
        cascades[lane]->mY1 = y1[lane];
      }
  }
}

// Both passes in one loop over the chunk for G sections per cascade without a first-order section, so that
// the recursions of all 2 G quad sections overlap. pass1: {x0, x0, x1, x1} in, {L, A, L, A} out; pass2:
// {-, s0, -, s1} in, {L(L(x0)), A(s0), L(L(x1)), A(s1)} out.
template <int G>
CORVEL_LANES_INLINE void RunFused(CButterworthSplitKernel const& kernel, CButterworthSplitState& s0,
                                  CButterworthSplitState& s1, TBiquadCascadeState<double>* const cascades[4],
                                  CQuad* pass1, CQuad* pass2, int frames) noexcept
{
  // Needs G equal to the section count of the kernel, of both splits and of the cascades that are
  // not null, since the arrays are indexed up to G - 1 without a check.
  CPairedSection const* c = kernel.GetSections();
  CPass2Sections lanes;
  for (int lane = 0; lane < 4; ++lane)
    lanes.mLanes[lane] = cascades[lane] != nullptr ? cascades[lane]->GetSections() : nullptr;
  CQuadGroupState first;
  CQuadGroupState second;
  GatherPaired(s0.GetSections(), s1.GetSections(), G, first);
  GatherLanes(lanes, 0, G, second);

  // x and y hold the state of pass 1, p and q that of pass 2. The coefficients are loaded once,
  // because both passes filter with the same {L, A, L, A} quads.
  CQuad b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G], p1[G], p2[G], q1[G], q2[G];
  for (int k = 0; k < G; ++k)
  {
    Twice(c[k].mB0, b0[k]);
    Twice(c[k].mB1, b1[k]);
    Twice(c[k].mB2, b2[k]);
    Twice(c[k].mA1, a1[k]);
    Twice(c[k].mA2, a2[k]);
    x1[k] = first.mX1[k];
    x2[k] = first.mX2[k];
    y1[k] = first.mY1[k];
    y2[k] = first.mY2[k];
    p1[k] = second.mX1[k];
    p2[k] = second.mX2[k];
    q1[k] = second.mY1[k];
    q2[k] = second.mY2[k];
  }
  for (int i = 0; i < frames; ++i)
  {
    CQuad v = pass1[i];
    for (int k = 0; k < G; ++k)
    {
      CORVEL_LANES_SECTION(y, v, k, x1, x2, y1, y2)
    }
    // Joins the passes within one sample: lanes 0 and 2 take the fresh low-pass outputs of pass 1,
    // lanes 1 and 3 the sum samples. With v = {0.2, 0.9, 0.3, 0.8} and sums 5 and 6, w starts as
    // {0.2, 5, 0.3, 6}.
    CQuad w = {v[0], pass2[i][1], v[2], pass2[i][3]};
    for (int k = 0; k < G; ++k)
    {
      CORVEL_LANES_SECTION(y, w, k, p1, p2, q1, q2)
    }
    // pass1 is kept because its lanes 1 and 3 hold A(x), from which the caller subtracts the low
    // band.
    pass1[i] = v;
    pass2[i] = w;
  }
  for (int k = 0; k < G; ++k)
  {
    first.mX1[k] = x1[k];
    first.mX2[k] = x2[k];
    first.mY1[k] = y1[k];
    first.mY2[k] = y2[k];
    second.mX1[k] = p1[k];
    second.mX2[k] = p2[k];
    second.mY1[k] = q1[k];
    second.mY2[k] = q2[k];
  }
  // Both passes are scattered after the sample loop, so the stored states describe the same point
  // in the stream.
  ScatterPaired(first, G, s0.GetSections(), s1.GetSections());
  ScatterLanes(second, lanes, 0, G);
}

// The index is widened before the multiplication, so that a long stream with a large stride does
// not overflow int where ptrdiff_t is wider. With stride 0 all indices read the first float.
CORVEL_LANES_INLINE float Sample(float const* stream, int stride, int index) noexcept
{
  return stream[static_cast<std::ptrdiff_t>(index) * stride];
}

// With stride 0 all writes land on the same float, so a discarded output needs room for one value
// and ends up holding the last sample.
CORVEL_LANES_INLINE float& Sample(float* stream, int stride, int index) noexcept
{
  return stream[static_cast<std::ptrdiff_t>(index) * stride];
}

// Reads a chunk of both channels, filters it, and then writes the outputs, so an output may be the
// input stream of the same channel. Relies on the checks in ProcessSplitPairBlock; a frames value
// of 0 or less does nothing.
CORVEL_LANES_INLINE void SplitPairBody(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& first,
                                       CSplitLaneChannel const& second, int frames) noexcept
{
  const int count = kernel.GetSectionsCount();
  // Testing the first channel is enough, because ProcessSplitPairBlock turns away pairs in which
  // just one channel has a sum state.
  const bool withSum = first.mSumState != nullptr;
  // The order has to match the coefficient lanes {L, A, L, A}: the second low-pass run of a
  // channel, then its all-pass for the sum.
  TBiquadCascadeState<double>* const cascades[4] = {&first.mState->mLowPass2, first.mSumState,
                                                    &second.mState->mLowPass2, second.mSumState};
  CQuad pass1[kChunk];
  CQuad pass2[kChunk];
  for (int start = 0; start < frames; start += kChunk)
  {
    // 150 frames are taken as 64, 64 and 22. In the last chunk the four-sample loops handle 20
    // frames and the scalar loops the remaining 2.
    const int chunk = frames - start < kChunk ? frames - start : kChunk;
    int i = 0;
    // LoadFloats reads four neighbouring floats, so both inputs must have stride 1. Otherwise i
    // stays 0 and the scalar loop below takes the whole chunk.
    if (first.mInStride == 1 && second.mInStride == 1)
      for (; i + 4 <= chunk; i += 4)
      {
        CBlockQuad x0, x1;
        LoadFloats(first.mIn + start + i, x0);
        LoadFloats(second.mIn + start + i, x1);
        // Doubles each sample, since the low-pass and the all-pass of a channel both start from x.
        for (int j = 0; j < 4; ++j)
          pass1[i + j] = CQuad{x0[j], x0[j], x1[j], x1[j]};
      }
    for (; i < chunk; ++i)
    {
      const double x0 = static_cast<double>(Sample(first.mIn, first.mInStride, start + i));
      const double x1 = static_cast<double>(Sample(second.mIn, second.mInStride, start + i));
      pass1[i] = CQuad{x0, x0, x1, x1};
    }
    // Lanes 0 and 2 are placeholders until pass 1 has produced the low-pass outputs. The sums are
    // read here, before any output of this chunk is written.
    for (int i = 0; i < chunk; ++i)
      pass2[i] = withSum ? CQuad{0.0, static_cast<double>(Sample(first.mSum, first.mSumStride, start + i)), 0.0,
                                 static_cast<double>(Sample(second.mSum, second.mSumStride, start + i))}
                         : CQuad{0.0, 0.0, 0.0, 0.0};
    // The fused loop covers one to four sections without a first-order one. Orders outside that,
    // including a kernel without sections, take the two passes one after the other.
    const bool fused = !kernel.IsOdd() && count >= 1 && count <= kGroupSize;
    if (fused)
    {
      switch (count)
      {
      case 1:
        RunFused<1>(kernel, *first.mState, *second.mState, cascades, pass1, pass2, chunk);
        break;
      case 2:
        RunFused<2>(kernel, *first.mState, *second.mState, cascades, pass1, pass2, chunk);
        break;
      case 3:
        RunFused<3>(kernel, *first.mState, *second.mState, cascades, pass1, pass2, chunk);
        break;
      default:
        RunFused<kGroupSize>(kernel, *first.mState, *second.mState, cascades, pass1, pass2, chunk);
        break;
      }
    }
    else
    {
      RunPass1(kernel, *first.mState, *second.mState, count, pass1, chunk);
      // Does for the separate passes what RunFused does per sample: the low-pass outputs move into
      // lanes 0 and 2, and the sums stay in lanes 1 and 3.
      for (int i = 0; i < chunk; ++i)
        pass2[i] = CQuad{pass1[i][0], pass2[i][1], pass1[i][2], pass2[i][3]};
      RunPass2(kernel, cascades, count, pass2, chunk);
    }
    i = 0;
    // All four output strides must be 1. A single discarded output with stride 0 sends both
    // channels through the scalar loop.
    if (first.mLowStride == 1 && first.mHighStride == 1 && second.mLowStride == 1 && second.mHighStride == 1)
      for (; i + 4 <= chunk; i += 4)
      {
        // Turns the layout around: one lane of four successive quads becomes four successive
        // samples of one stream.
        const CBlockQuad l0 = {pass2[i][0], pass2[i + 1][0], pass2[i + 2][0], pass2[i + 3][0]};
        const CBlockQuad l1 = {pass2[i][2], pass2[i + 1][2], pass2[i + 2][2], pass2[i + 3][2]};
        // The high band is A(x) minus the low band in double, taken before l0 is rounded to float.
        // If A(x) is 0.75 and the low band 0.5, the high band is 0.25.
        CBlockQuad d0 = CBlockQuad{pass1[i][1], pass1[i + 1][1], pass1[i + 2][1], pass1[i + 3][1]} - l0;
        CBlockQuad d1 = CBlockQuad{pass1[i][3], pass1[i + 1][3], pass1[i + 2][3], pass1[i + 3][3]} - l1;
        FlushBlockQuad(d0);
        FlushBlockQuad(d1);
        StoreFloats(l0, first.mLow + start + i);
        StoreFloats(d0, first.mHigh + start + i);
        StoreFloats(l1, second.mLow + start + i);
        StoreFloats(d1, second.mHigh + start + i);
      }
    for (; i < chunk; ++i)
    {
      // Same steps and flushes as the four-sample loop, for the rest of the chunk or for strides
      // other than 1.
      const double l0 = pass2[i][0];
      const double l1 = pass2[i][2];
      const double d0 = FlushDenormal(pass1[i][1] - l0);
      const double d1 = FlushDenormal(pass1[i][3] - l1);
      Sample(first.mLow, first.mLowStride, start + i) = FlushDenormal(static_cast<float>(l0));
      Sample(first.mHigh, first.mHighStride, start + i) = FlushDenormal(static_cast<float>(d0));
      Sample(second.mLow, second.mLowStride, start + i) = FlushDenormal(static_cast<float>(l1));
      Sample(second.mHigh, second.mHighStride, start + i) = FlushDenormal(static_cast<float>(d1));
    }
    // The all-passed sums stay in double and are not flushed here. mAhead has no stride, so it
    // needs room for one value per frame.
    if (withSum)
      for (int i = 0; i < chunk; ++i)
      {
        first.mAhead[start + i] = pass2[i][1];
        second.mAhead[start + i] = pass2[i][3];
      }
  }
}

CORVEL_LANES_INLINE void SumPairBody(CButterworthSplitKernel const& kernel, CSumLaneChannel const& first,
                                     CSumLaneChannel const& second, int frames) noexcept
{
  const int count = kernel.GetSectionsCount();
  // The all-pass coefficients sit in lanes 1 and 3, so the two states go there. Lanes 0 and 2 run
  // the low-pass on zeros from a zero state, and their results are ignored.
  TBiquadCascadeState<double>* const cascades[4] = {nullptr, first.mState, nullptr, second.mState};
  CQuad sums[kChunk];
  for (int start = 0; start < frames; start += kChunk)
  {
    const int chunk = frames - start < kChunk ? frames - start : kChunk;
    // The sums of the chunk are read in full before any output is written, so mOut may be the mSum
    // stream of the same channel.
    for (int i = 0; i < chunk; ++i)
      sums[i] = CQuad{0.0, static_cast<double>(Sample(first.mSum, first.mSumStride, start + i)), 0.0,
                      static_cast<double>(Sample(second.mSum, second.mSumStride, start + i))};
    // Handles any section count and the first-order section, so no fused variant is chosen here.
    RunPass2(kernel, cascades, count, sums, chunk);
    int i = 0;
    if (first.mBandStride == 1 && first.mOutStride == 1 && second.mBandStride == 1 && second.mOutStride == 1)
      for (; i + 4 <= chunk; i += 4)
      {
        CBlockQuad v0, v1;
        LoadFloats(first.mBand + start + i, v0);
        LoadFloats(second.mBand + start + i, v1);
        // The band is added in double and flushed before the conversion to float, where
        // StoreFloats flushes again: a value such as 1e-40 is normal as a double but denormal as a
        // float.
        v0 += CBlockQuad{sums[i][1], sums[i + 1][1], sums[i + 2][1], sums[i + 3][1]};
        v1 += CBlockQuad{sums[i][3], sums[i + 1][3], sums[i + 2][3], sums[i + 3][3]};
        FlushBlockQuad(v0);
        FlushBlockQuad(v1);
        StoreFloats(v0, first.mOut + start + i);
        StoreFloats(v1, second.mOut + start + i);
      }
    for (; i < chunk; ++i)
    {
      const double v0 = FlushDenormal(static_cast<double>(Sample(first.mBand, first.mBandStride, start + i)) + sums[i][1]);
      const double v1 =
          FlushDenormal(static_cast<double>(Sample(second.mBand, second.mBandStride, start + i)) + sums[i][3]);
      Sample(first.mOut, first.mOutStride, start + i) = FlushDenormal(static_cast<float>(v0));
      Sample(second.mOut, second.mOutStride, start + i) = FlushDenormal(static_cast<float>(v1));
    }
  }
}

// One channel's split with its second pass run kDelay samples behind the first in the upper lanes of the
// same quad: lanes {L, A} take x[i] while lanes {L, S} take {L(x[i - kDelay]), s[i - kDelay]}, so the
// four cascades share every instruction. The first kDelay samples of a chunk run pass 1 alone and the last
// kDelay pass 2 alone, in pairs. Each lane does the arithmetic of RunSplitFused / RunSplitFusedWithSum.
constexpr int kDelay = 4;

// Takes the names of the coefficient arrays as arguments, unlike the quad macro, so that pair and
// quad coefficients can exist side by side in RunPipelined.
#define CORVEL_LANES_PAIR_SECTION(y, v, k, B0, B1, B2, A1, A2, X1, X2, Y1, Y2)                                 \
  const CDoublePair y = ((B0[k] * (v) + B1[k] * X1[k]) + (B2[k] * X2[k] + A2[k] * Y2[k])) + A1[k] * Y1[k];     \
  X2[k] = X1[k];                                                                                               \
  X1[k] = (v);                                                                                                 \
  Y2[k] = Y1[k];                                                                                               \
  Y1[k] = y;                                                                                                   \
  (v) = y;

// pairs: {x, x} in, {L(x), A(x)} out; lows: L(L(x)) out; sums (or null): s in, A(s) out.
template <int G>
CORVEL_LANES_INLINE void RunPipelined(CPairedSection const* c, CPairedSectionState* s, TBiquadState<double>* t,
                                      TBiquadState<double>* u, CDoublePair* pairs, double* lows, double* sums,
                                      int frames) noexcept
{
  // Named c and d because b0 to a2 are needed for the quads further down. x and y hold the pass 1
  // state, p and q the state of pass 2, with the low-pass in lane 0 and the sum all-pass in lane
  // 1.
  CDoublePair c0[G], c1[G], c2[G], d1[G], d2[G];
  CDoublePair x1[G], x2[G], y1[G], y2[G], p1[G], p2[G], q1[G], q2[G];
  for (int k = 0; k < G; ++k)
  {
    c0[k] = c[k].mB0;
    c1[k] = c[k].mB1;
    c2[k] = c[k].mB2;
    d1[k] = c[k].mA1;
    d2[k] = c[k].mA2;
    x1[k] = s[k].mX1;
    x2[k] = s[k].mX2;
    y1[k] = s[k].mY1;
    y2[k] = s[k].mY2;
    // Without a sum cascade lane 1 starts from zero and gets zero input; its output and state are
    // not stored.
    p1[k] = CDoublePair{t[k].mX1, u != nullptr ? u[k].mX1 : 0.0};
    p2[k] = CDoublePair{t[k].mX2, u != nullptr ? u[k].mX2 : 0.0};
    q1[k] = CDoublePair{t[k].mY1, u != nullptr ? u[k].mY1 : 0.0};
    q2[k] = CDoublePair{t[k].mY2, u != nullptr ? u[k].mY2 : 0.0};
  }
  // With 10 frames, pass 1 runs alone on samples 0 to 3, both passes share the quads for i = 4 to
  // 9 (pass 2 on 0 to 5), and pass 2 finishes 6 to 9 alone. With 4 frames or fewer the shared loop
  // is skipped and the passes simply follow each other.
  const int lead = frames < kDelay ? frames : kDelay;
  for (int i = 0; i < lead; ++i)
  {
    CDoublePair v = pairs[i];
    for (int k = 0; k < G; ++k)
    {
      CORVEL_LANES_PAIR_SECTION(y, v, k, c0, c1, c2, d1, d2, x1, x2, y1, y2)
    }
    pairs[i] = v;
  }
  if (frames > kDelay)
  {
    CQuad b0[G], b1[G], b2[G], a1[G], a2[G], z1[G], z2[G], w1[G], w2[G];
    for (int k = 0; k < G; ++k)
    {
      Twice(c0[k], b0[k]);
      Twice(c1[k], b1[k]);
      Twice(c2[k], b2[k]);
      Twice(d1[k], a1[k]);
      Twice(d2[k], a2[k]);
      // Pass 1 state goes to the lower lanes and pass 2 state to the upper ones, matching the
      // lanes of v in the loop below.
      Join(x1[k], p1[k], z1[k]);
      Join(x2[k], p2[k], z2[k]);
      Join(y1[k], q1[k], w1[k]);
      Join(y2[k], q2[k], w2[k]);
    }
    for (int i = kDelay; i < frames; ++i)
    {
      const int j = i - kDelay;
      // pairs[j][0] was replaced by the pass 1 output four iterations ago, or in the lead loop for
      // the first j. The delay must therefore be at least one sample, or pass 2 would read raw
      // input.
      CQuad v = {pairs[i][0], pairs[i][1], pairs[j][0], sums != nullptr ? sums[j] : 0.0};
      for (int k = 0; k < G; ++k)
      {
        CORVEL_LANES_SECTION(y, v, k, z1, z2, w1, w2)
      }
      // Lane 0 is read again by pass 2 four samples later, and lane 1 is kept as A(x) for the high
      // band.
      pairs[i] = CDoublePair{v[0], v[1]};
      lows[j] = v[2];
      if (sums != nullptr)
        sums[j] = v[3];
    }
    // Hands the state back to the pairs: pass 1 is now complete, while pass 2 still has the last
    // four samples to do and continues from p and q.
    for (int k = 0; k < G; ++k)
    {
      Part(z1[k], x1[k], p1[k]);
      Part(z2[k], x2[k], p2[k]);
      Part(w1[k], y1[k], q1[k]);
      Part(w2[k], y2[k], q2[k]);
    }
  }
  // Starts where the shared loop stopped: j has reached frames - kDelay there, and frames - lead
  // is the same number. For short chunks it is 0.
  for (int j = frames - lead; j < frames; ++j)
  {
    CDoublePair v = {pairs[j][0], sums != nullptr ? sums[j] : 0.0};
    for (int k = 0; k < G; ++k)
    {
      CORVEL_LANES_PAIR_SECTION(y, v, k, c0, c1, c2, d1, d2, p1, p2, q1, q2)
    }
    lows[j] = v[0];
    if (sums != nullptr)
      sums[j] = v[1];
  }
  for (int k = 0; k < G; ++k)
  {
    s[k].mX1 = FlushDenormal(x1[k]);
    s[k].mX2 = FlushDenormal(x2[k]);
    s[k].mY1 = FlushDenormal(y1[k]);
    s[k].mY2 = FlushDenormal(y2[k]);
    // Flushed as a pair first, so that t and u both receive flushed lanes.
    p1[k] = FlushDenormal(p1[k]);
    p2[k] = FlushDenormal(p2[k]);
    q1[k] = FlushDenormal(q1[k]);
    q2[k] = FlushDenormal(q2[k]);
    t[k].mX1 = p1[k][0];
    t[k].mX2 = p2[k][0];
    t[k].mY1 = q1[k][0];
    t[k].mY2 = q2[k][0];
    if (u != nullptr)
    {
      u[k].mX1 = p1[k][1];
      u[k].mX2 = p2[k][1];
      u[k].mY1 = q1[k][1];
      u[k].mY2 = q2[k][1];
    }
  }
}

// Expects one to four sections and no first-order section, which ProcessSplitPipelinedBlock
// checks; the first-order coefficients are not looked at here.
CORVEL_LANES_INLINE void SplitPipelinedBody(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& channel,
                                            int frames) noexcept
{
  const int count = kernel.GetSectionsCount();
  CPairedSection const* c = kernel.GetSections();
  CPairedSectionState* s = channel.mState->GetSections();
  TBiquadState<double>* t = channel.mState->mLowPass2.GetSections();
  TBiquadState<double>* u = channel.mSumState != nullptr ? channel.mSumState->GetSections() : nullptr;
  CDoublePair pairs[kChunk];
  double lows[kChunk];
  for (int start = 0; start < frames; start += kChunk)
  {
    const int chunk = frames - start < kChunk ? frames - start : kChunk;
    int i = 0;
    if (channel.mInStride == 1)
      for (; i + 4 <= chunk; i += 4)
      {
        CBlockQuad x;
        LoadFloats(channel.mIn + start + i, x);
        for (int j = 0; j < 4; ++j)
          pairs[i + j] = CDoublePair{x[j], x[j]};
      }
    for (; i < chunk; ++i)
    {
      const double x = static_cast<double>(Sample(channel.mIn, channel.mInStride, start + i));
      pairs[i] = CDoublePair{x, x};
    }
    // mAhead doubles as the working buffer: the sums are widened into it and RunPipelined replaces
    // them with A(s) in place. It stays null without a sum cascade, which is what RunPipelined
    // tests.
    double* sums = nullptr;
    if (u != nullptr)
    {
      sums = channel.mAhead + start;
      for (int i = 0; i < chunk; ++i)
        sums[i] = static_cast<double>(Sample(channel.mSum, channel.mSumStride, start + i));
    }
    // The default case runs four sections, so a count outside 1 to 4 must not get this far.
    switch (count)
    {
    case 1:
      RunPipelined<1>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    case 2:
      RunPipelined<2>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    case 3:
      RunPipelined<3>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    default:
      RunPipelined<kGroupSize>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    }
    i = 0;
    // lows already holds one channel in sample order, so just the all-pass lane has to be picked
    // out of the pairs before the subtraction.
    if (channel.mLowStride == 1 && channel.mHighStride == 1)
      for (; i + 4 <= chunk; i += 4)
      {
        const CBlockQuad l = {lows[i], lows[i + 1], lows[i + 2], lows[i + 3]};
        CBlockQuad d = CBlockQuad{pairs[i][1], pairs[i + 1][1], pairs[i + 2][1], pairs[i + 3][1]} - l;
        FlushBlockQuad(d);
        StoreFloats(l, channel.mLow + start + i);
        StoreFloats(d, channel.mHigh + start + i);
      }
    for (; i < chunk; ++i)
    {
      const double l = lows[i];
      const double d = FlushDenormal(pairs[i][1] - l);
      Sample(channel.mLow, channel.mLowStride, start + i) = FlushDenormal(static_cast<float>(l));
      Sample(channel.mHigh, channel.mHighStride, start + i) = FlushDenormal(static_cast<float>(d));
    }
  }
}

// The portable functions compile the inlined bodies for the instruction set the build targets, so
// they run wherever the program does.
void SplitPipelinedPortable(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& channel,
                            int frames) noexcept
{
  SplitPipelinedBody(kernel, channel, frames);
}

void SplitPairPortable(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& first,
                       CSplitLaneChannel const& second, int frames) noexcept
{
  SplitPairBody(kernel, first, second, frames);
}

void SumPairPortable(CButterworthSplitKernel const& kernel, CSumLaneChannel const& first,
                     CSumLaneChannel const& second, int frames) noexcept
{
  SumPairBody(kernel, first, second, frames);
}

#if CORVEL_CROSSOVER_LANES_AVX
// The target attribute applies to this function and to the bodies inlined into it. It may be
// called only after IsLanePathAvailable has confirmed AVX, as a processor without it stops at the
// first such instruction.
__attribute__((target("avx"))) void SplitPairAvx(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& first,
                                                 CSplitLaneChannel const& second, int frames) noexcept
{
  SplitPairBody(kernel, first, second, frames);
}

__attribute__((target("avx"))) void SplitPipelinedAvx(CButterworthSplitKernel const& kernel,
                                                      CSplitLaneChannel const& channel, int frames) noexcept
{
  SplitPipelinedBody(kernel, channel, frames);
}

__attribute__((target("avx"))) void SumPairAvx(CButterworthSplitKernel const& kernel, CSumLaneChannel const& first,
                                               CSumLaneChannel const& second, int frames) noexcept
{
  SumPairBody(kernel, first, second, frames);
}
#endif

// The section counts must match exactly, because the loops index the states by the kernel's count.
// Without a sum state mSum and mAhead are not looked at; with one, both are required.
bool HasSplitStructure(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& channel) noexcept
{
  const int count = kernel.GetSectionsCount();
  return channel.mState != nullptr && channel.mIn != nullptr && channel.mLow != nullptr && channel.mHigh != nullptr &&
         channel.mState->GetSectionsCount() == count && channel.mState->mLowPass2.GetSectionsCount() == count &&
         (channel.mSumState == nullptr ||
          (channel.mSumState->GetSectionsCount() == count && channel.mSum != nullptr && channel.mAhead != nullptr));
}

} // namespace CrossoverLanesDetail

bool IsLanePathAvailable(CLanePath path) noexcept
{
  if (path == CLanePath::kPortable)
    return true;
#if CORVEL_CROSSOVER_LANES_AVX
  // The processor is asked once, on the first call, and the static keeps the answer for later
  // ones.
  static const bool avx = __builtin_cpu_supports("avx") != 0;
  return avx;
#else
  return false;
#endif
}

CLanePath GetBestLanePath() noexcept
{
  return IsLanePathAvailable(CLanePath::kAvx) ? CLanePath::kAvx : CLanePath::kPortable;
}

bool ProcessSplitPairBlock(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& first,
                           CSplitLaneChannel const& second, int frames, CLanePath path) noexcept
{
  using namespace CrossoverLanesDetail;
  // Both channels must agree on having a sum cascade, because SplitPairBody decides for the pair
  // from the first one. A false result leaves states and outputs untouched, so the caller can
  // still process the block another way.
  if (!HasSplitStructure(kernel, first) || !HasSplitStructure(kernel, second) ||
      (first.mSumState == nullptr) != (second.mSumState == nullptr))
    return false;
#if CORVEL_CROSSOVER_LANES_AVX
  // A request for kAvx on a processor without it falls through to the portable function and still
  // returns true; path is a preference, not a condition.
  if (path == CLanePath::kAvx && IsLanePathAvailable(CLanePath::kAvx))
  {
    SplitPairAvx(kernel, first, second, frames);
    return true;
  }
#endif
  (void)path;
  SplitPairPortable(kernel, first, second, frames);
  return true;
}

bool ProcessSplitPipelinedBlock(CButterworthSplitKernel const& kernel, CSplitLaneChannel const& channel, int frames,
                                CLanePath path) noexcept
{
  using namespace CrossoverLanesDetail;
  const int count = kernel.GetSectionsCount();
  // RunPipelined has no first-order step and is instantiated for one to four sections, so other
  // kernels are refused before any state changes.
  if (kernel.IsOdd() || count < 1 || count > kGroupSize || !HasSplitStructure(kernel, channel))
    return false;
#if CORVEL_CROSSOVER_LANES_AVX
  if (path == CLanePath::kAvx && IsLanePathAvailable(CLanePath::kAvx))
  {
    SplitPipelinedAvx(kernel, channel, frames);
    return true;
  }
#endif
  (void)path;
  SplitPipelinedPortable(kernel, channel, frames);
  return true;
}

bool ProcessSumPairBlock(CButterworthSplitKernel const& kernel, CSumLaneChannel const& first,
                         CSumLaneChannel const& second, int frames, CLanePath path) noexcept
{
  using namespace CrossoverLanesDetail;
  const int count = kernel.GetSectionsCount();
  // Both channels are checked before either is processed, so a false result means that neither has
  // advanced. The cascade state is required here: there is no plain band + sum case for a null
  // one.
  for (CSumLaneChannel const* channel : {&first, &second})
    if (channel->mState == nullptr || channel->mState->GetSectionsCount() != count || channel->mSum == nullptr ||
        channel->mBand == nullptr || channel->mOut == nullptr)
      return false;
#if CORVEL_CROSSOVER_LANES_AVX
  if (path == CLanePath::kAvx && IsLanePathAvailable(CLanePath::kAvx))
  {
    SumPairAvx(kernel, first, second, frames);
    return true;
  }
#endif
  (void)path;
  SumPairPortable(kernel, first, second, frames);
  return true;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef CORVEL_LANES_SECTION
#undef CORVEL_LANES_PAIR_SECTION
#undef CORVEL_LANES_INLINE
#undef CORVEL_CROSSOVER_LANES_AVX
