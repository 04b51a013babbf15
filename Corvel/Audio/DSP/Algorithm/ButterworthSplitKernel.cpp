/*
 * Runs crossover splits over blocks of float samples in double precision, with the low-pass L in
 * lane 0 and the all-pass A in lane 1 of each pair. A block is cut into chunks; each is widened to
 * pairs {x, x}, run through the paired cascade and then through L again, and written as low =
 * L(L(x)) and high = A(x) - low. A lower band sum can go through the same A, within the split or
 * on its own, before a band is added. Reserve must precede Load and SetOrder, which do not
 * allocate. History lives in the state objects and carries over between chunks and calls.
 */
#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"

#include <cstddef>
#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const CDoublePair kZeroPair = {0.0, 0.0};

// Fills new room in Reserve. A section of zeros outputs silence until Load replaces it.
CPairedSection ZeroSection()
{
  CPairedSection section;
  section.mB0 = kZeroPair;
  section.mB1 = kZeroPair;
  section.mB2 = kZeroPair;
  section.mA1 = kZeroPair;
  section.mA2 = kZeroPair;
  return section;
}

CPairedSectionState ZeroState()
{
  CPairedSectionState state;
  state.mX1 = kZeroPair;
  state.mX2 = kZeroPair;
  state.mY1 = kZeroPair;
  state.mY2 = kZeroPair;
  return state;
}

// Sections run together in one pass over a chunk.
constexpr int kGroup = 4;

// G paired sections over a chunk, in place.
template <int G>
void RunPairedGroup(CPairedSection const* __restrict c, CPairedSectionState* __restrict s,
                    CDoublePair* __restrict buffer, int frames) noexcept
{
  // Coefficients and history are worked on in local arrays, and the history goes back to s after
  // the last frame. Until then s holds the values from before the chunk.
  CDoublePair b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  for (int k = 0; k < G; ++k)
  {
    b0[k] = c[k].mB0;
    b1[k] = c[k].mB1;
    b2[k] = c[k].mB2;
    a1[k] = c[k].mA1;
    a2[k] = c[k].mA2;
    x1[k] = s[k].mX1;
    x2[k] = s[k].mX2;
    y1[k] = s[k].mY1;
    y2[k] = s[k].mY2;
  }
  for (int i = 0; i < frames; ++i)
  {
    CDoublePair v = buffer[i];
    // Each sample passes through all G sections before the next one is read, the output of section
    // k being the input of section k + 1.
    for (int k = 0; k < G; ++k)
    {
      // The previous output enters last: one product and one sum per sample on the recursion.
      const CDoublePair y = ((b0[k] * v + b1[k] * x1[k]) + (b2[k] * x2[k] + a2[k] * y2[k])) + a1[k] * y1[k];
      // The older value has to move before the newer one is overwritten. After inputs 3 and then
      // 5, x1 is 5 and x2 is 3; in the reverse order both would be 5.
      x2[k] = x1[k];
      x1[k] = v;
      y2[k] = y1[k];
      y1[k] = y;
      v = y;
    }
    buffer[i] = v;
  }
  for (int k = 0; k < G; ++k)
  {
    // History is flushed once per chunk, while ProcessSample flushes after each section. A
    // decaying tail can therefore hold tiny values inside a chunk, but they are not carried into
    // the next one.
    s[k].mX1 = FlushDenormal(x1[k]);
    s[k].mX2 = FlushDenormal(x2[k]);
    s[k].mY1 = FlushDenormal(y1[k]);
    s[k].mY2 = FlushDenormal(y2[k]);
  }
}

// G sections of one lane over a chunk, in place.
template <int Lane, int G>
void RunLaneGroup(CPairedSection const* __restrict c, TBiquadState<double>* __restrict s, double* __restrict buffer,
                  int frames) noexcept
{
  double b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  for (int k = 0; k < G; ++k)
  {
    // Lane selects the filter at compile time, 0 for the low-pass and 1 for the all-pass. The
    // history is scalar because a single lane is running.
    b0[k] = c[k].mB0[Lane];
    b1[k] = c[k].mB1[Lane];
    b2[k] = c[k].mB2[Lane];
    a1[k] = c[k].mA1[Lane];
    a2[k] = c[k].mA2[Lane];
    x1[k] = s[k].mX1;
    x2[k] = s[k].mX2;
    y1[k] = s[k].mY1;
    y2[k] = s[k].mY2;
  }
  for (int i = 0; i < frames; ++i)
  {
    double v = buffer[i];
    for (int k = 0; k < G; ++k)
    {
      // The previous output enters last: one product and one sum per sample on the recursion.
      const double y = ((b0[k] * v + b1[k] * x1[k]) + (b2[k] * x2[k] + a2[k] * y2[k])) + a1[k] * y1[k];
      x2[k] = x1[k];
      x1[k] = v;
      y2[k] = y1[k];
      y1[k] = y;
      v = y;
    }
    buffer[i] = v;
  }
  for (int k = 0; k < G; ++k)
  {
    s[k].mX1 = FlushDenormal(x1[k]);
    s[k].mX2 = FlushDenormal(x2[k]);
    s[k].mY1 = FlushDenormal(y1[k]);
    s[k].mY2 = FlushDenormal(y2[k]);
  }
}

// A whole split of G sections per cascade (no first-order section) in one pass over a chunk: the pairs
// {L, A} and then L again on lane 0, so that the recursions of all 2 G sections overlap. In: {x, x} in
// pairs; out: A(x) in lane 1 of pairs, L(L(x)) in lows.
template <int G>
void RunSplitFused(CPairedSection const* __restrict c, CPairedSectionState* __restrict s,
                   TBiquadState<double>* __restrict t, CDoublePair* __restrict pairs, double* __restrict lows,
                   int frames) noexcept
{
  CDoublePair b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
  double u1[G], u2[G], w1[G], w2[G];
  for (int k = 0; k < G; ++k)
  {
    b0[k] = c[k].mB0;
    b1[k] = c[k].mB1;
    b2[k] = c[k].mB2;
    a1[k] = c[k].mA1;
    a2[k] = c[k].mA2;
    x1[k] = s[k].mX1;
    x2[k] = s[k].mX2;
    y1[k] = s[k].mY1;
    y2[k] = s[k].mY2;
    // The second low-pass needs its own history in t: its input is L(x), whereas s remembers x
    // passing through the first cascade.
    u1[k] = t[k].mX1;
    u2[k] = t[k].mX2;
    w1[k] = t[k].mY1;
    w2[k] = t[k].mY2;
  }
  for (int i = 0; i < frames; ++i)
  {
    CDoublePair v = pairs[i];
    for (int k = 0; k < G; ++k)
    {
      const CDoublePair y = ((b0[k] * v + b1[k] * x1[k]) + (b2[k] * x2[k] + a2[k] * y2[k])) + a1[k] * y1[k];
      x2[k] = x1[k];
      x1[k] = v;
      y2[k] = y1[k];
      y1[k] = y;
      v = y;
    }
    // Lane 0 now holds L(x) and goes through the low-pass once more, using lane 0 of the
    // coefficients. Lane 1 already holds the finished A(x).
    double l = v[0];
    for (int k = 0; k < G; ++k)
    {
      const double y = ((b0[k][0] * l + b1[k][0] * u1[k]) + (b2[k][0] * u2[k] + a2[k][0] * w2[k])) + a1[k][0] * w1[k];
      u2[k] = u1[k];
      u1[k] = l;
      w2[k] = w1[k];
      w1[k] = y;
      l = y;
    }
    // For order 2 at w = pi/2, a first sample of 1 on cleared history gives L = 0.2929 and A =
    // 0.1716. The second pass gives 0.2929 * 0.2929 = 0.0858 for lows, so the high output becomes
    // 0.1716 - 0.0858 = 0.0858.
    pairs[i] = v;
    lows[i] = l;
  }
  for (int k = 0; k < G; ++k)
  {
    s[k].mX1 = FlushDenormal(x1[k]);
    s[k].mX2 = FlushDenormal(x2[k]);
    s[k].mY1 = FlushDenormal(y1[k]);
    s[k].mY2 = FlushDenormal(y2[k]);
    t[k].mX1 = FlushDenormal(u1[k]);
    t[k].mX2 = FlushDenormal(u2[k]);
    t[k].mY1 = FlushDenormal(w1[k]);
    t[k].mY2 = FlushDenormal(w2[k]);
  }
}

// RunSplitFused with a summation all-pass of the same design beside the second low-pass: the second pass
// runs pairs {L, A} on {L(x), s}. In: {x, x} in pairs, s in sums; out: as RunSplitFused, A(s) in sums.
template <int G>
void RunSplitFusedWithSum(CPairedSection const* __restrict c, CPairedSectionState* __restrict s,
                          TBiquadState<double>* __restrict t, TBiquadState<double>* __restrict u,
                          CDoublePair* __restrict pairs, double* __restrict lows, double* __restrict sums,
                          int frames) noexcept
{
  CDoublePair b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G], p1[G], p2[G], q1[G], q2[G];
  for (int k = 0; k < G; ++k)
  {
    b0[k] = c[k].mB0;
    b1[k] = c[k].mB1;
    b2[k] = c[k].mB2;
    a1[k] = c[k].mA1;
    a2[k] = c[k].mA2;
    x1[k] = s[k].mX1;
    x2[k] = s[k].mX2;
    y1[k] = s[k].mY1;
    y2[k] = s[k].mY2;
    // Two scalar histories are packed side by side, the second low-pass from t in lane 0 and the
    // sum's all-pass from u in lane 1. One pair recursion with the unchanged {L, A} coefficients
    // then advances both.
    p1[k] = CDoublePair{t[k].mX1, u[k].mX1};
    p2[k] = CDoublePair{t[k].mX2, u[k].mX2};
    q1[k] = CDoublePair{t[k].mY1, u[k].mY1};
    q2[k] = CDoublePair{t[k].mY2, u[k].mY2};
  }
  for (int i = 0; i < frames; ++i)
  {
    CDoublePair v = pairs[i];
    for (int k = 0; k < G; ++k)
    {
      const CDoublePair y = ((b0[k] * v + b1[k] * x1[k]) + (b2[k] * x2[k] + a2[k] * y2[k])) + a1[k] * y1[k];
      x2[k] = x1[k];
      x1[k] = v;
      y2[k] = y1[k];
      y1[k] = y;
      v = y;
    }
    // The sum enters as it was read, next to the once-filtered low signal, so it passes through A
    // a single time.
    CDoublePair w = {v[0], sums[i]};
    for (int k = 0; k < G; ++k)
    {
      const CDoublePair y = ((b0[k] * w + b1[k] * p1[k]) + (b2[k] * p2[k] + a2[k] * q2[k])) + a1[k] * q1[k];
      p2[k] = p1[k];
      p1[k] = w;
      q2[k] = q1[k];
      q1[k] = y;
      w = y;
    }
    pairs[i] = v;
    lows[i] = w[0];
    sums[i] = w[1];
  }
  for (int k = 0; k < G; ++k)
  {
    s[k].mX1 = FlushDenormal(x1[k]);
    s[k].mX2 = FlushDenormal(x2[k]);
    s[k].mY1 = FlushDenormal(y1[k]);
    s[k].mY2 = FlushDenormal(y2[k]);
    p1[k] = FlushDenormal(p1[k]);
    p2[k] = FlushDenormal(p2[k]);
    q1[k] = FlushDenormal(q1[k]);
    q2[k] = FlushDenormal(q2[k]);
    // The lanes are unpacked into the layout that RunSplitFused and RunLane use, so a later block
    // can take either path and continue from the same history.
    t[k].mX1 = p1[k][0];
    t[k].mX2 = p2[k][0];
    t[k].mY1 = q1[k][0];
    t[k].mY2 = q2[k][0];
    u[k].mX1 = p1[k][1];
    u[k].mX2 = p2[k][1];
    u[k].mY1 = q1[k][1];
    u[k].mY2 = q2[k][1];
  }
}

// The split in one pass when its cascades fit one group; returns false otherwise.
bool RunSplitFused(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, int count,
                   CDoublePair* pairs, double* lows, int frames) noexcept
{
  // The fused loop has no first-order section and assumes equal counts throughout, so odd orders
  // and mismatched states are refused before anything is changed. Order 8 has 4 sections and fits;
  // order 10 has 5 and ends in the default case.
  if (kernel.IsOdd() || count != kernel.GetSectionsCount() || count != state.mLowPass2.GetSectionsCount())
    return false;
  CPairedSection const* c = kernel.GetSections();
  CPairedSectionState* s = state.GetSections();
  TBiquadState<double>* t = state.mLowPass2.GetSections();
  // The switch turns the run-time count into a template argument, which gives the inner loops a
  // fixed length.
  switch (count)
  {
  case 1:
    RunSplitFused<1>(c, s, t, pairs, lows, frames);
    return true;
  case 2:
    RunSplitFused<2>(c, s, t, pairs, lows, frames);
    return true;
  case 3:
    RunSplitFused<3>(c, s, t, pairs, lows, frames);
    return true;
  case 4:
    RunSplitFused<4>(c, s, t, pairs, lows, frames);
    return true;
  default:
    return false;
  }
}

// The paired cascade (sections, then the first-order section) over a chunk.
void RunPaired(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, int count, CDoublePair* buffer,
               int frames) noexcept
{
  CPairedSection const* c = kernel.GetSections();
  CPairedSectionState* s = state.GetSections();
  // Six sections run as a group of 4 and then a group of 2. Each group finishes the whole chunk
  // before the next starts, which gives the cascade's result because a section depends on nothing
  // but its input and its own history.
  for (int k = 0; k < count; k += kGroup)
  {
    switch (count - k < kGroup ? count - k : kGroup)
    {
    case 1:
      RunPairedGroup<1>(c + k, s + k, buffer, frames);
      break;
    case 2:
      RunPairedGroup<2>(c + k, s + k, buffer, frames);
      break;
    case 3:
      RunPairedGroup<3>(c + k, s + k, buffer, frames);
      break;
    default:
      RunPairedGroup<kGroup>(c + k, s + k, buffer, frames);
      break;
    }
  }
  // This section takes the output of the last biquad, so it has to follow the groups. Both lanes
  // advance together here as well.
  if (kernel.IsOdd())
  {
    const CDoublePair b0 = kernel.mFirstB0;
    const CDoublePair b1 = kernel.mFirstB1;
    const CDoublePair a1 = kernel.mFirstA1;
    CDoublePair x1 = state.mFirstX1;
    CDoublePair y1 = state.mFirstY1;
    for (int i = 0; i < frames; ++i)
    {
      const CDoublePair v = buffer[i];
      const CDoublePair y = (b0 * v + b1 * x1) + a1 * y1;
      x1 = v;
      y1 = y;
      buffer[i] = y;
    }
    state.mFirstX1 = FlushDenormal(x1);
    state.mFirstY1 = FlushDenormal(y1);
  }
}

// One lane of the kernel as a plain cascade over a chunk.
template <int Lane>
void RunLane(CButterworthSplitKernel const& kernel, TBiquadCascadeState<double>& state, double* buffer,
             int frames) noexcept
{
  // Taking the smaller count keeps the loop inside both arrays when kernel and state were sized
  // for different orders; the extra sections are skipped.
  const int count = kernel.GetSectionsCount() < state.GetSectionsCount() ? kernel.GetSectionsCount()
                                                                          : state.GetSectionsCount();
  CPairedSection const* c = kernel.GetSections();
  TBiquadState<double>* s = state.GetSections();
  for (int k = 0; k < count; k += kGroup)
  {
    switch (count - k < kGroup ? count - k : kGroup)
    {
    case 1:
      RunLaneGroup<Lane, 1>(c + k, s + k, buffer, frames);
      break;
    case 2:
      RunLaneGroup<Lane, 2>(c + k, s + k, buffer, frames);
      break;
    case 3:
      RunLaneGroup<Lane, 3>(c + k, s + k, buffer, frames);
      break;
    default:
      RunLaneGroup<Lane, kGroup>(c + k, s + k, buffer, frames);
      break;
    }
  }
  // The first-order coefficients come from the chosen lane, while the history is the scalar pair
  // that TBiquadCascadeState keeps beside its sections.
  if (kernel.IsOdd())
  {
    const double b0 = kernel.mFirstB0[Lane];
    const double b1 = kernel.mFirstB1[Lane];
    const double a1 = kernel.mFirstA1[Lane];
    double x1 = state.mX1;
    double y1 = state.mY1;
    for (int i = 0; i < frames; ++i)
    {
      const double v = buffer[i];
      const double y = (b0 * v + b1 * x1) + a1 * y1;
      x1 = v;
      y1 = y;
      buffer[i] = y;
    }
    state.mX1 = FlushDenormal(x1);
    state.mY1 = FlushDenormal(y1);
  }
}

// The conversion loops between the float streams and the double chunks: four samples at a time on
// contiguous streams (no branch, no dependency between samples), sample by sample otherwise; both forms
// give the same values.
// pairs[i] = {x, x} for x = in[i].
void ReadInputs(float const* in, int stride, CDoublePair* pairs, int frames) noexcept
{
  int i = 0;
  // With 10 contiguous frames, two rounds handle samples 0 to 7 and the loop below picks up at i =
  // 8. With any other stride i is still 0 there, so that loop does all the work.
  if (stride == 1)
    for (; i + 4 <= frames; i += 4)
    {
      CBlockQuad x;
      LoadFloats(in + i, x);
      pairs[i] = CDoublePair{x[0], x[0]};
      pairs[i + 1] = CDoublePair{x[1], x[1]};
      pairs[i + 2] = CDoublePair{x[2], x[2]};
      pairs[i + 3] = CDoublePair{x[3], x[3]};
    }
  for (; i < frames; ++i)
  {
    // The index is widened before the multiplication, so a long stream with a large stride does
    // not overflow int.
    const double x = static_cast<double>(in[static_cast<std::ptrdiff_t>(i) * stride]);
    pairs[i] = CDoublePair{x, x};
  }
}

// values[i] = in[i] as double.
void ReadValues(float const* in, int stride, double* values, int frames) noexcept
{
  int i = 0;
  if (stride == 1)
    for (; i + 4 <= frames; i += 4)
    {
      CBlockQuad x;
      LoadFloats(in + i, x);
      // Copying bytes avoids any alignment demand on values. It relies on a quad being exactly
      // four doubles in sample order.
      std::memcpy(values + i, &x, sizeof(x));
    }
  for (; i < frames; ++i)
    values[i] = static_cast<double>(in[static_cast<std::ptrdiff_t>(i) * stride]);
}

// The outputs of a split chunk: low = Flush(float(l)), high = Flush(float(Flush(a - l))).
void WriteSplitOutputs(CDoublePair const* pairs, double const* lows, float* low, int lowStride, float* high,
                       int highStride, int frames) noexcept
{
  int i = 0;
  // Both outputs must be contiguous for the quad path; one interleaved output sends the whole
  // chunk through the scalar loop.
  if (lowStride == 1 && highStride == 1)
    for (; i + 4 <= frames; i += 4)
    {
      CBlockQuad l;
      std::memcpy(&l, lows + i, sizeof(l));
      // The difference is taken in double from the unrounded low signal, so the float rounding of
      // low does not enter high. With A(x) = 0.75 and l = 0.5 the outputs are 0.5 and 0.25, which
      // add up to A(x) again.
      CBlockQuad d = CBlockQuad{pairs[i][1], pairs[i + 1][1], pairs[i + 2][1], pairs[i + 3][1]} - l;
      FlushBlockQuad(d);
      StoreFloats(l, low + i);
      StoreFloats(d, high + i);
    }
  for (; i < frames; ++i)
  {
    const double l = lows[i];
    const double d = FlushDenormal(pairs[i][1] - l);
    low[static_cast<std::ptrdiff_t>(i) * lowStride] = FlushDenormal(static_cast<float>(l));
    high[static_cast<std::ptrdiff_t>(i) * highStride] = FlushDenormal(static_cast<float>(d));
  }
}

// out = Flush(float(Flush(band + sum))) over a run (band and out may be the same stream).
void WriteSums(double const* sums, float const* band, int bandStride, float* out, int outStride, int frames) noexcept
{
  int i = 0;
  if (bandStride == 1 && outStride == 1)
    for (; i + 4 <= frames; i += 4)
    {
      CBlockQuad v;
      LoadFloats(band + i, v);
      CBlockQuad s;
      std::memcpy(&s, sums + i, sizeof(s));
      // Band and sum are added in double and rounded to float once. Each group is loaded before it
      // is stored, which is what lets out be the same stream as band.
      v += s;
      FlushBlockQuad(v);
      StoreFloats(v, out + i);
    }
  for (; i < frames; ++i)
  {
    const double v = FlushDenormal(static_cast<double>(band[static_cast<std::ptrdiff_t>(i) * bandStride]) + sums[i]);
    out[static_cast<std::ptrdiff_t>(i) * outStride] = FlushDenormal(static_cast<float>(v));
  }
}

} // namespace

// Splits one stream into its low and high part. Filter history stays in state from chunk to chunk,
// so a long block continues without a seam, and a frame count of 0 or less changes nothing. At
// order 0 no filter runs: low receives x and high receives x - x = 0.
void ProcessSplitBlock(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, float const* in,
                       int inStride, float* low, int lowStride, float* high, int highStride, int frames) noexcept
{
  const int count = kernel.GetSectionsCount() < state.GetSectionsCount() ? kernel.GetSectionsCount()
                                                                          : state.GetSectionsCount();
  CDoublePair pairs[kSplitBlockChunk];
  double lows[kSplitBlockChunk];
  for (int start = 0; start < frames; start += kSplitBlockChunk)
  {
    const int chunk = frames - start < kSplitBlockChunk ? frames - start : kSplitBlockChunk;
    // The chunk is read completely before its outputs are written, so low or high may be the same
    // stream as in if the strides match.
    ReadInputs(in + static_cast<std::ptrdiff_t>(start) * inStride, inStride, pairs, chunk);
    if (!RunSplitFused(kernel, state, count, pairs, lows, chunk))
    {
      // The general route does the fused work in steps: the paired cascade leaves L(x) and A(x) in
      // the lanes, lane 0 is copied out, and a second low-pass run with its own history turns it
      // into L(L(x)).
      RunPaired(kernel, state, count, pairs, chunk);
      for (int i = 0; i < chunk; ++i)
        lows[i] = pairs[i][0];
      RunLane<0>(kernel, state.mLowPass2, lows, chunk);
    }
    WriteSplitOutputs(pairs, lows, low + static_cast<std::ptrdiff_t>(start) * lowStride, lowStride,
                      high + static_cast<std::ptrdiff_t>(start) * highStride, highStride, chunk);
  }
}

// Does the split and also filters a lower band sum with the same all-pass, leaving the result in
// ahead for ProcessSumAheadBlock to add to a band. The sum therefore has to be one that needs this
// kernel's all-pass, with sumState as its history. ahead needs room for frames doubles, not just
// for one chunk.
bool ProcessSplitBlockWithSum(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, float const* in,
                              int inStride, float* low, int lowStride, float* high, int highStride,
                              TBiquadCascadeState<double>& sumState, float const* sum, int sumStride, double* ahead,
                              int frames) noexcept
{
  const int count = kernel.GetSectionsCount();
  // All the checks come before any stream or history is touched. After false the caller can run
  // ProcessSplitBlock and ProcessSumBlock on the same data with the states intact. Counts must
  // match exactly here, since a fused group cannot skip sections.
  if (kernel.IsOdd() || count < 1 || count > kGroup || state.GetSectionsCount() != count ||
      state.mLowPass2.GetSectionsCount() != count || sumState.GetSectionsCount() != count)
    return false;
  CPairedSection const* c = kernel.GetSections();
  CPairedSectionState* s = state.GetSections();
  TBiquadState<double>* t = state.mLowPass2.GetSections();
  TBiquadState<double>* u = sumState.GetSections();
  CDoublePair pairs[kSplitBlockChunk];
  double lows[kSplitBlockChunk];
  for (int start = 0; start < frames; start += kSplitBlockChunk)
  {
    const int chunk = frames - start < kSplitBlockChunk ? frames - start : kSplitBlockChunk;
    // The sum is read into ahead and filtered in place there, so each chunk's result already sits
    // at its final position.
    double* sums = ahead + start;
    ReadInputs(in + static_cast<std::ptrdiff_t>(start) * inStride, inStride, pairs, chunk);
    ReadValues(sum + static_cast<std::ptrdiff_t>(start) * sumStride, sumStride, sums, chunk);
    switch (count)
    {
    case 1:
      RunSplitFusedWithSum<1>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    case 2:
      RunSplitFusedWithSum<2>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    case 3:
      RunSplitFusedWithSum<3>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    // The check above limits count to 1 through 4, so 4 is what remains for this case.
    default:
      RunSplitFusedWithSum<kGroup>(c, s, t, u, pairs, lows, sums, chunk);
      break;
    }
    WriteSplitOutputs(pairs, lows, low + static_cast<std::ptrdiff_t>(start) * lowStride, lowStride,
                      high + static_cast<std::ptrdiff_t>(start) * highStride, highStride, chunk);
  }
  return true;
}

// Completes a sum prepared by ProcessSplitBlockWithSum. The all-pass has already run, so no kernel
// or history is involved; ahead is contiguous, and its first frames values must be filled.
void ProcessSumAheadBlock(double const* ahead, float const* band, int bandStride, float* out, int outStride,
                          int frames) noexcept
{
  WriteSums(ahead, band, bandStride, out, outStride, frames);
}

void ProcessSumBlock(CButterworthSplitKernel const* kernel, TBiquadCascadeState<double>* state, float const* sum,
                     int sumStride, float const* band, int bandStride, float* out, int outStride, int frames) noexcept
{
  double sums[kSplitBlockChunk];
  for (int start = 0; start < frames; start += kSplitBlockChunk)
  {
    const int chunk = frames - start < kSplitBlockChunk ? frames - start : kSplitBlockChunk;
    ReadValues(sum + static_cast<std::ptrdiff_t>(start) * sumStride, sumStride, sums, chunk);
    // Without a kernel or a state the sum stays unfiltered, and out is simply band + sum.
    // Otherwise lane 1 applies the all-pass, which gives the sum the same phase shift as a split
    // at that frequency.
    if (kernel != nullptr && state != nullptr)
      RunLane<1>(*kernel, *state, sums, chunk);
    WriteSums(sums, band + static_cast<std::ptrdiff_t>(start) * bandStride, bandStride,
              out + static_cast<std::ptrdiff_t>(start) * outStride, outStride, chunk);
  }
}

CButterworthSplitKernel::CButterworthSplitKernel()
    : mFirstB0(kZeroPair), mFirstB1(kZeroPair), mFirstA1(kZeroPair), mCount(0), mOdd(false)
{
}

void CButterworthSplitKernel::Reserve(int maxOrder)
{
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  // Room grows but does not shrink, and mCount stays, so the sections in use are unaffected.
  if (static_cast<int>(mSections.size()) < sections)
    mSections.resize(static_cast<std::size_t>(sections), ZeroSection());
}

void CButterworthSplitKernel::Load(TButterworthSplit<double> const& split) noexcept
{
  ButterworthFilterProc<double> const& lowPass = split.mLowPass;
  ButterworthFilterProc<double> const& allPass = split.mAllPass;
  int count = lowPass.GetSectionsCount();
  if (allPass.GetSectionsCount() < count)
    count = allPass.GetSectionsCount();
  // Load must not allocate, so it keeps as many sections as were reserved: a kernel reserved for
  // order 4 takes 2 sections from a split of order 8.
  if (static_cast<int>(mSections.size()) < count)
    count = static_cast<int>(mSections.size());
  for (int k = 0; k < count; ++k)
  {
    TBiquadCoefficients<double> const& l = lowPass.GetSection(k);
    TBiquadCoefficients<double> const& a = allPass.GetSection(k);
    CPairedSection& section = mSections[k];
    // The low-pass goes to lane 0 and the all-pass to lane 1. The fixed indices in the run loops
    // and in WriteSplitOutputs depend on this order.
    section.mB0 = CDoublePair{l.mB0, a.mB0};
    section.mB1 = CDoublePair{l.mB1, a.mB1};
    section.mB2 = CDoublePair{l.mB2, a.mB2};
    section.mA1 = CDoublePair{l.mA1, a.mA1};
    section.mA2 = CDoublePair{l.mA2, a.mA2};
  }
  mCount = count;
  // For an even order the first-order values are copied too, but the run loops read them only when
  // mOdd is set.
  mOdd = lowPass.IsOdd();
  mFirstB0 = CDoublePair{lowPass.GetFirstB0(), allPass.GetFirstB0()};
  mFirstB1 = CDoublePair{lowPass.GetFirstB1(), allPass.GetFirstB1()};
  mFirstA1 = CDoublePair{lowPass.GetFirstA1(), allPass.GetFirstA1()};
}

CButterworthSplitState::CButterworthSplitState() : mFirstX1(kZeroPair), mFirstY1(kZeroPair), mCount(0), mOrder(0)
{
}

void CButterworthSplitState::Reserve(int maxOrder)
{
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  if (static_cast<int>(mPaired.size()) < sections)
    mPaired.resize(static_cast<std::size_t>(sections), ZeroState());
  // Both histories get room for the same order, so that SetOrder later cuts them to the same size.
  mLowPass2.Reserve(maxOrder);
}

void CButterworthSplitState::SetOrder(int order) noexcept
{
  const int reserved = static_cast<int>(mPaired.size());
  if (order < 0)
    order = 0;
  if (order / 2 > reserved)
    order = 2 * reserved + 1;
  const int count = order / 2;
  // Sections already in use keep their history, so an order change does not restart them. Those
  // added start from silence in both lanes.
  for (int k = mCount; k < count; ++k)
    mPaired[k] = ZeroState();
  mCount = count;
  if ((order & 1) != 0 && order > mOrder)
  {
    mFirstX1 = kZeroPair;
    mFirstY1 = kZeroPair;
  }
  mOrder = order;
  // The order passed on has already been cut, which keeps the second low-pass at the same section
  // count as the paired cascade. The fused paths refuse to run when the two differ.
  mLowPass2.SetOrder(order);
}

void CButterworthSplitState::Clear() noexcept
{
  for (int k = 0; k < mCount; ++k)
    mPaired[k] = ZeroState();
  mFirstX1 = kZeroPair;
  mFirstY1 = kZeroPair;
  mLowPass2.Clear();
}

void CButterworthSplitState::Empty() noexcept
{
  // The paired sections keep their old values, which SetOrder zeroes when it takes them into use
  // again, since it then starts from a count of 0.
  mCount = 0;
  mOrder = 0;
  mFirstX1 = kZeroPair;
  mFirstY1 = kZeroPair;
  mLowPass2.Empty();
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
