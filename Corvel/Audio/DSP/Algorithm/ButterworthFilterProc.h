#pragma once
// Butterworth cascades of the crossover: chains of second-order sections (biquads) with an optional
// first-order section, their state, and the design of one crossover split.
//
// A section computes y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2; the feedback coefficients carry the sign that
// makes them added. Coefficients are stored in the order b0, b1, b2, a1, a2.
//
// Split design (bilinear transform with frequency warping) for an order N and an angular frequency w in
// radians per sample, s = sin w, c = cos w, with section k = 0 .. N/2 - 1 and q = sin((k + 0.5) pi / N)
// (each section's damping 1/(2Q)), alpha = q s, g = 1 / (alpha + 1):
//
//   low-pass  b1 = (1 - c) g,  b0 = b2 = b1 / 2,  a1 = 2 c g,  a2 = (alpha - 1) g
//   all-pass  b0 = -a2,  b1 = -a1,  b2 = (alpha + 1) g,  same a1, a2   (numerator = mirrored denominator)
//
// and for odd N a first-order section with h = 1 / (s + c + 1):
//
//   low-pass  b0 = b1 = s h,  a1 = (c - s + 1) h
//   all-pass  b0 = (s - (c + 1)) h,  b1 = 1,  a1 = -b0
//
// The all-pass shares the low-pass's poles, so the low-pass applied twice (L^2) and A - L^2 add up to the
// all-pass A: a split passes its input through A as a whole. At w the two sides stand at amplitude 0.5.
//
// All arithmetic is double precision; results below 2^-1021 are flushed to zero after every section.
// Templates are instantiated for double in the .cpp.

#include <vector>

#include "Corvel/Audio/DSP/Algorithm/Denormals.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

// The range of design angles. Above, 0.49 of the sample rate: sin w stays clearly positive, so every
// section is stable whatever frequency the parameters ask for (their range does not depend on the sample
// rate). Below, a small positive angle (under 1 Hz at every common rate), so a zero or negative frequency
// (sample rate 0, a bad value) never puts poles on or outside the unit circle.
constexpr double kMaxSplitAngle = 0.98 * 3.14159265358979323846;
constexpr double kMinSplitAngle = 1.0e-4;

// Returns w limited to [kMinSplitAngle, kMaxSplitAngle]; NaN gives kMinSplitAngle.
inline double LimitSplitAngle(double w) noexcept
{
  if (!(w > kMinSplitAngle))
    return kMinSplitAngle;
  return w < kMaxSplitAngle ? w : kMaxSplitAngle;
}

template <class T>
struct TBiquadCoefficients
{
  T mB0 = T(0);
  T mB1 = T(0);
  T mB2 = T(0);
  T mA1 = T(0);
  T mA2 = T(0);
};

// Previous inputs and outputs of one section.
template <class T>
struct TBiquadState
{
  T mX1 = T(0);
  T mX2 = T(0);
  T mY1 = T(0);
  T mY2 = T(0);
};

// The state of one run of a cascade on one channel: one state per section, the first-order state and the
// order it was sized for. Storage is reserved once (Reserve); later orders up to the reserved one only
// change the count.
template <class T>
class TBiquadCascadeState
{
public:
  TBiquadCascadeState();

  // Makes room for the sections of maxOrder; the order stays.
  void Reserve(int maxOrder);
  // Sizes for order N: N/2 sections, those that existed keep their state, new ones start at 0; the
  // first-order state is zeroed when N is odd and higher than the previous order. Requires: N within the
  // reserved order (larger orders are cut to it).
  void SetOrder(int order) noexcept;
  // Zeroes every section and the first-order state; order and count stay.
  void Clear() noexcept;
  // Back to order 0 with no section (storage kept).
  void Empty() noexcept;

  int GetOrder() const { return mOrder; }
  int GetSectionsCount() const { return mCount; }
  TBiquadState<T>* GetSections() { return mSections.data(); }
  TBiquadState<T> const* GetSections() const { return mSections.data(); }

  T mX1;
  T mY1;

private:
  std::vector<TBiquadState<T>> mSections;  // the reserved room; the first mCount are in use
  int mCount;
  int mOrder;
};

// A cascade of second-order sections.
template <class T>
class BiquadFiltersCascadeProc
{
public:
  BiquadFiltersCascadeProc();
  // The copy holds exactly the sections in use.
  BiquadFiltersCascadeProc(BiquadFiltersCascadeProc const& other);
  BiquadFiltersCascadeProc& operator=(BiquadFiltersCascadeProc const& other);
  virtual ~BiquadFiltersCascadeProc();

  // Makes room for count sections without changing the count.
  void Reserve(int count);
  // New sections hold zero coefficients. Within the reserved room nothing is allocated.
  void SetSectionsCount(int count);
  int GetSectionsCount() const { return mCount; }
  TBiquadCoefficients<T>& GetSection(int index) { return mSections[index]; }
  TBiquadCoefficients<T> const& GetSection(int index) const { return mSections[index]; }

protected:
  std::vector<TBiquadCoefficients<T>> mSections;
  int mCount;
};

// A Butterworth cascade: N/2 sections and, for odd N, a first-order section run after them.
template <class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
  ButterworthFilterProc();
  ButterworthFilterProc(ButterworthFilterProc const& other);
  ButterworthFilterProc& operator=(ButterworthFilterProc const& other);
  ~ButterworthFilterProc() override;

  // Makes room for the sections of maxOrder.
  void ReserveOrder(int maxOrder);
  // Angle step pi / N, N/2 sections (new ones zero), odd flag; also the per-section sines the design
  // reads. N below 1 gives an empty cascade (no section, angle step +infinity).
  void SetOrder(int order);
  int GetOrder() const { return 2 * this->mCount + (mOdd ? 1 : 0); }
  bool IsOdd() const { return mOdd; }
  T GetAngleStep() const { return mAngleStep; }
  // sin((k + 0.5) * angle step) of section k.
  T GetSectionSine(int section) const { return mSectionSines[section]; }

  T GetFirstB0() const { return mFirstB0; }
  T GetFirstB1() const { return mFirstB1; }
  T GetFirstA1() const { return mFirstA1; }
  void SetFirstOrder(T b0, T b1, T a1)
  {
    mFirstB0 = b0;
    mFirstB1 = b1;
    mFirstA1 = a1;
  }

  // Runs one sample through the sections in order, then the first-order section when the order is odd,
  // flushing every result below 2^-1021 to zero. The reference kernel. Requires: the state sized for this
  // cascade's order (sections beyond the state's count are skipped).
  void ProcessSample(TBiquadCascadeState<T>& state, T& sample) const noexcept;

private:
  T mFirstB0;
  T mFirstB1;
  T mFirstA1;
  bool mOdd;
  T mAngleStep;
  std::vector<T> mSectionSines;
};

// One crossover split: a low-pass and an all-pass of the same order designed for the same frequency.
template <class T>
struct TButterworthSplit
{
  ButterworthFilterProc<T> mLowPass;
  ButterworthFilterProc<T> mAllPass;
};

// Sets both filters of the split to order N.
template <class T>
void SetSplitOrder(TButterworthSplit<T>& split, int order);

// Computes both coefficient sets of the split for the angular frequency w (radians per sample), limited to
// [kMinSplitAngle, kMaxSplitAngle]. Section count and odd flag are the low-pass's.
template <class T>
void DesignSplit(TButterworthSplit<T>& split, T w) noexcept;

template <class T>
inline void ButterworthFilterProc<T>::ProcessSample(TBiquadCascadeState<T>& state, T& sample) const noexcept
{
  T x = sample;
  const int count = this->mCount < state.GetSectionsCount() ? this->mCount : state.GetSectionsCount();
  TBiquadCoefficients<T> const* c = this->mSections.data();
  TBiquadState<T>* s = state.GetSections();
  for (int k = 0; k < count; ++k)
  {
    T y = c[k].mB0 * x + c[k].mB1 * s[k].mX1 + c[k].mB2 * s[k].mX2 + c[k].mA1 * s[k].mY1 + c[k].mA2 * s[k].mY2;
    y = FlushDenormal(y);
    s[k].mX2 = s[k].mX1;
    s[k].mX1 = x;
    s[k].mY2 = s[k].mY1;
    s[k].mY1 = y;
    x = y;
  }
  if (mOdd)
  {
    T y = mFirstB0 * x + mFirstB1 * state.mX1 + mFirstA1 * state.mY1;
    y = FlushDenormal(y);
    state.mX1 = x;
    state.mY1 = y;
    x = y;
  }
  sample = x;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
