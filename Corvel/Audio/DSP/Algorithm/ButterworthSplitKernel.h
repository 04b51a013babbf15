#pragma once
// The per-sample kernels of a crossover split, in two versions that compute the same thing:
//
//   x --+--> low-pass (pass 1) --> low-pass (pass 2) --> low  = L(L(x))
//       +--> all-pass ------------------------------ (-) high = A(x) - low
//
// - Reference: ProcessSplitSampleReference runs the three cascades one after the other with
//   ButterworthFilterProc::ProcessSample and its state sets (the formulas as written, evaluated left to
//   right).
// - Fast: ProcessSplitSample runs pass 1 of the low-pass and the all-pass side by side in the two lanes of
//   a vector of doubles (both take x and have the same number of sections), then pass 2 on its own; the
//   sums of a section are grouped as (b0 x + (b1 x1 + b2 x2)) + (a1 y1 + a2 y2) so that the feedback part
//   does not wait for the section's input. Results agree with the reference to rounding.
//
// Paired layout of a split (coefficients and, per channel, state):
//
//   section k:  b0 = {L.b0, A.b0}  b1 = {..}  b2  a1  a2        state k:  x1 = {L1.x1, A.x1}  x2  y1  y2
//   first-order (odd orders): b0, b1, a1 as pairs                first-order state: x1, y1 as pairs
//   pass 2 of the low-pass: lane 0 of the coefficients with its own TBiquadCascadeState
//
// The vector type is the GCC/Clang vector extension (SSE2 on x86-64, NEON on arm64). Every section result
// below 2^-1021 is flushed to zero, as in the reference.

#include <cstring>
#include <vector>

#include "Corvel/Audio/DSP/Algorithm/ButterworthFilterProc.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

typedef double CDoublePair __attribute__((vector_size(16)));
typedef long long CDoublePairMask __attribute__((vector_size(16)));

// Both lanes flushed like FlushDenormal(double): magnitudes below 2^-1021 become +0.0 (NaN stays).
inline CDoublePair FlushDenormal(CDoublePair value) noexcept
{
  const CDoublePairMask absMask = {0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL};
  const CDoublePair limit = {0x1p-1021, 0x1p-1021};
  const CDoublePair magnitude = reinterpret_cast<CDoublePair>(reinterpret_cast<CDoublePairMask>(value) & absMask);
  const CDoublePairMask tiny = magnitude < limit;
  return reinterpret_cast<CDoublePair>(reinterpret_cast<CDoublePairMask>(value) & ~tiny);
}

// Four samples of the conversions between float streams and double values at once: vector conversions
// and selects that give what the scalar FlushDenormal and casts give.
typedef double CBlockQuad __attribute__((vector_size(32)));
typedef float CBlockFloats __attribute__((vector_size(16)));
typedef int CBlockFloatsMask __attribute__((vector_size(16)));

// In halves: the baseline instruction set compares two doubles at a time.
inline void FlushBlockQuad(CBlockQuad& value) noexcept
{
  const CDoublePair low = FlushDenormal(CDoublePair{value[0], value[1]});
  const CDoublePair high = FlushDenormal(CDoublePair{value[2], value[3]});
  value = CBlockQuad{low[0], low[1], high[0], high[1]};
}

// Like FlushDenormal(float): zero and denormal floats become +0.0.
inline void FlushBlockFloats(CBlockFloats& value) noexcept
{
  const CBlockFloatsMask absMask = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  const CBlockFloats limit = {0x1p-126f, 0x1p-126f, 0x1p-126f, 0x1p-126f};
  const CBlockFloats magnitude = reinterpret_cast<CBlockFloats>(reinterpret_cast<CBlockFloatsMask>(value) & absMask);
  const CBlockFloatsMask tiny = magnitude < limit;
  value = reinterpret_cast<CBlockFloats>(reinterpret_cast<CBlockFloatsMask>(value) & ~tiny);
}

inline void LoadFloats(float const* from, CBlockQuad& to) noexcept
{
  CBlockFloats floats;
  std::memcpy(&floats, from, sizeof(floats));
  to = __builtin_convertvector(floats, CBlockQuad);
}

inline void StoreFloats(CBlockQuad const& from, float* to) noexcept
{
  CBlockFloats floats = __builtin_convertvector(from, CBlockFloats);
  FlushBlockFloats(floats);
  std::memcpy(to, &floats, sizeof(floats));
}

struct CPairedSection
{
  CDoublePair mB0;
  CDoublePair mB1;
  CDoublePair mB2;
  CDoublePair mA1;
  CDoublePair mA2;
};

struct CPairedSectionState
{
  CDoublePair mX1;
  CDoublePair mX2;
  CDoublePair mY1;
  CDoublePair mY2;
};

// The coefficients of one split in the paired layout, refreshed from the split after every design.
class CButterworthSplitKernel
{
public:
  CButterworthSplitKernel();

  // Makes room for maxOrder; Load within it allocates nothing.
  void Reserve(int maxOrder);
  // Copies the split's sections, first-order coefficients and odd flag (the low-pass's count and flag).
  // Requires: the split's order within the reserved one.
  void Load(TButterworthSplit<double> const& split) noexcept;

  int GetSectionsCount() const { return mCount; }
  bool IsOdd() const { return mOdd; }
  CPairedSection const* GetSections() const { return mSections.data(); }

  CDoublePair mFirstB0;
  CDoublePair mFirstB1;
  CDoublePair mFirstA1;

private:
  std::vector<CPairedSection> mSections;
  int mCount;
  bool mOdd;
};

// One channel's state of one split in the paired layout: pass 1 of the low-pass and the all-pass side by
// side, and pass 2 of the low-pass. Orders follow the rules of TBiquadCascadeState for all three runs.
class CButterworthSplitState
{
public:
  CButterworthSplitState();

  void Reserve(int maxOrder);
  // N/2 sections; existing ones keep their state, new ones start at 0; the first-order states are zeroed
  // when N is odd and higher than the previous order.
  void SetOrder(int order) noexcept;
  void Clear() noexcept;
  // Back to order 0 without sections (storage kept), as a split that was just added.
  void Empty() noexcept;

  int GetOrder() const { return mOrder; }
  int GetSectionsCount() const { return mCount; }
  CPairedSectionState* GetSections() { return mPaired.data(); }
  CPairedSectionState const* GetSections() const { return mPaired.data(); }

  CDoublePair mFirstX1;
  CDoublePair mFirstY1;
  TBiquadCascadeState<double> mLowPass2;

private:
  std::vector<CPairedSectionState> mPaired;
  int mCount;
  int mOrder;
};

// The reference split: low = L(L(x)) with the two low-pass states, high = A(x) - low (flushed).
inline void ProcessSplitSampleReference(TButterworthSplit<double> const& split, TBiquadCascadeState<double>& lowPass1,
                                        TBiquadCascadeState<double>& lowPass2, TBiquadCascadeState<double>& allPass,
                                        double x, double& low, double& high) noexcept
{
  double l = x;
  split.mLowPass.ProcessSample(lowPass1, l);
  split.mLowPass.ProcessSample(lowPass2, l);
  double a = x;
  split.mAllPass.ProcessSample(allPass, a);
  low = l;
  high = FlushDenormal(a - l);
}

// One lane of the paired coefficients (0: low-pass, 1: all-pass) run as a plain cascade with grouped sums.
template <int Lane>
inline double ProcessLaneSample(CButterworthSplitKernel const& kernel, TBiquadCascadeState<double>& state,
                                double x) noexcept
{
  const int count = kernel.GetSectionsCount() < state.GetSectionsCount() ? kernel.GetSectionsCount()
                                                                          : state.GetSectionsCount();
  CPairedSection const* c = kernel.GetSections();
  TBiquadState<double>* s = state.GetSections();
  for (int k = 0; k < count; ++k)
  {
    double y = (c[k].mB0[Lane] * x + (c[k].mB1[Lane] * s[k].mX1 + c[k].mB2[Lane] * s[k].mX2)) +
               (c[k].mA1[Lane] * s[k].mY1 + c[k].mA2[Lane] * s[k].mY2);
    y = FlushDenormal(y);
    s[k].mX2 = s[k].mX1;
    s[k].mX1 = x;
    s[k].mY2 = s[k].mY1;
    s[k].mY1 = y;
    x = y;
  }
  if (kernel.IsOdd())
  {
    double y = (kernel.mFirstB0[Lane] * x + kernel.mFirstB1[Lane] * state.mX1) + kernel.mFirstA1[Lane] * state.mY1;
    y = FlushDenormal(y);
    state.mX1 = x;
    state.mY1 = y;
    x = y;
  }
  return x;
}

// The fast split.
inline void ProcessSplitSample(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, double x,
                               double& low, double& high) noexcept
{
  const int count = kernel.GetSectionsCount() < state.GetSectionsCount() ? kernel.GetSectionsCount()
                                                                          : state.GetSectionsCount();
  CPairedSection const* c = kernel.GetSections();
  CPairedSectionState* s = state.GetSections();
  CDoublePair v = {x, x};
  for (int k = 0; k < count; ++k)
  {
    CDoublePair y = (c[k].mB0 * v + (c[k].mB1 * s[k].mX1 + c[k].mB2 * s[k].mX2)) +
                    (c[k].mA1 * s[k].mY1 + c[k].mA2 * s[k].mY2);
    y = FlushDenormal(y);
    s[k].mX2 = s[k].mX1;
    s[k].mX1 = v;
    s[k].mY2 = s[k].mY1;
    s[k].mY1 = y;
    v = y;
  }
  if (kernel.IsOdd())
  {
    CDoublePair y = (kernel.mFirstB0 * v + kernel.mFirstB1 * state.mFirstX1) + kernel.mFirstA1 * state.mFirstY1;
    y = FlushDenormal(y);
    state.mFirstX1 = v;
    state.mFirstY1 = y;
    v = y;
  }
  const double l = ProcessLaneSample<0>(kernel, state.mLowPass2, v[0]);
  low = l;
  high = FlushDenormal(v[1] - l);
}

// The fast all-pass of a split on one sample (the summation path).
inline double ProcessAllPassSample(CButterworthSplitKernel const& kernel, TBiquadCascadeState<double>& state,
                                   double x) noexcept
{
  return ProcessLaneSample<1>(kernel, state, x);
}

// Block kernels: the fast kernels over a run of float samples, with the crossover's conversions:
//
//   ProcessSplitBlock:  low[i]  = Flush(float(l)),  high[i] = Flush(float(Flush(a - l)))  for x = in[i]
//   ProcessSumBlock:    out[i]  = Flush(float(Flush(band[i] + A(sum[i]))))  (A skipped without a kernel)
//
// The block is taken in chunks of kSplitBlockChunk samples. Each pass runs up to four sections of one
// cascade over the whole chunk with their coefficients and state in locals (registers), so the recursions
// of the sections overlap and nothing is loaded or stored per section and sample:
//
//   chunk of x --pass 1: pairs {L, A}, sections 0..3, 4..7, ...--> {L(x), A(x)} --pass 2: lane 0, L again-->
//   --> low, high = A(x) - low
//
// They agree with the per-sample kernels to rounding: a section's sum is grouped as
// ((b0 x + b1 x1) + (b2 x2 + a2 y2)) + a1 y1, so only one product and one sum lie on the recursion, and the
// state is flushed (below 2^-1021 to zero) once per chunk instead of after every section; a decay still ends
// in exact zeros. Strides are in floats and may be 0 (a stream without memory: a constant input, a discarded
// output). The outputs may be the input streams: a chunk is read whole before it is written.
constexpr int kSplitBlockChunk = 64;

void ProcessSplitBlock(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, float const* in,
                       int inStride, float* low, int lowStride, float* high, int highStride, int frames) noexcept;
// kernel and state null: out = band + sum.
void ProcessSumBlock(CButterworthSplitKernel const* kernel, TBiquadCascadeState<double>* state, float const* sum,
                     int sumStride, float const* band, int bandStride, float* out, int outStride,
                     int frames) noexcept;

// The summation all-pass run ahead, beside the split of the same design (mono has no second cascade for the
// second lane of the low-pass's second pass):
//
//   ProcessSplitBlockWithSum:  ProcessSplitBlock, and ahead[i] = A(sum[i]) in double with sumState
//   ProcessSumAheadBlock:      out[i] = Flush(float(Flush(band[i] + ahead[i])))
//
// together give what ProcessSplitBlock and ProcessSumBlock give (the same sums, chunks and flushes). Only
// for a split of one to four sections per cascade without a first-order section, all states of that order:
// otherwise ProcessSplitBlockWithSum returns false and does nothing.
bool ProcessSplitBlockWithSum(CButterworthSplitKernel const& kernel, CButterworthSplitState& state, float const* in,
                              int inStride, float* low, int lowStride, float* high, int highStride,
                              TBiquadCascadeState<double>& sumState, float const* sum, int sumStride, double* ahead,
                              int frames) noexcept;
void ProcessSumAheadBlock(double const* ahead, float const* band, int bandStride, float* out, int outStride,
                          int frames) noexcept;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
