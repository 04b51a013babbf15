/*
 * Sets up and designs the filters of a crossover split, and manages the history they run on.
 * SetSplitOrder comes first, because it fixes the section counts and stores the sines; DesignSplit
 * then combines those sines with a frequency and can be repeated for each new frequency. Filter
 * states are separate objects with their own SetOrder, so a redesign leaves running history alone.
 * Growing storage is kept apart from the noexcept calls, which work within reserved room.
 */
#include "Corvel/Audio/DSP/Algorithm/ButterworthFilterProc.h"

#include <cmath>
#include <limits>

#include "Corvel/Audio/DSP/MathConstants.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
TBiquadCascadeState<T>::TBiquadCascadeState() : mX1(T(0)), mY1(T(0)), mCount(0), mOrder(0)
{
}

template <class T>
void TBiquadCascadeState<T>::Reserve(int maxOrder)
{
  // The odd first-order section needs no room here: order 5 reserves 2 sections.
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  if (static_cast<int>(mSections.size()) < sections)
    mSections.resize(static_cast<std::size_t>(sections));
}

template <class T>
void TBiquadCascadeState<T>::SetOrder(int order) noexcept
{
  const int reserved = static_cast<int>(mSections.size());
  if (order < 0)
    order = 0;
  // SetOrder must not allocate, so an order too large is cut to the highest one that fits: with 2
  // sections reserved, order 8 becomes 5.
  if (order / 2 > reserved)
    order = 2 * reserved + 1;
  const int count = order / 2;
  // Going from order 4 to 8 leaves sections 0 and 1 running and zeroes 2 and 3, which may still
  // hold history from an earlier, higher order.
  for (int k = mCount; k < count; ++k)
    mSections[k] = TBiquadState<T>();
  mCount = count;
  if ((order & 1) != 0 && order > mOrder)
  {
    mX1 = T(0);
    mY1 = T(0);
  }
  mOrder = order;
}

template <class T>
void TBiquadCascadeState<T>::Clear() noexcept
{
  for (int k = 0; k < mCount; ++k)
    mSections[k] = TBiquadState<T>();
  mX1 = T(0);
  mY1 = T(0);
}

template <class T>
void TBiquadCascadeState<T>::Empty() noexcept
{
  // The section states can stay as they are, since the next SetOrder counts up from 0 and zeroes
  // each one it takes into use.
  mCount = 0;
  mOrder = 0;
  mX1 = T(0);
  mY1 = T(0);
}

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc() : mCount(0)
{
}

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(BiquadFiltersCascadeProc const& other)
    : mSections(other.mSections.begin(), other.mSections.begin() + other.mCount), mCount(other.mCount)
{
}

template <class T>
BiquadFiltersCascadeProc<T>& BiquadFiltersCascadeProc<T>::operator=(BiquadFiltersCascadeProc const& other)
{
  if (this != &other)
  {
    // Storage grows but does not shrink, so assigning 2 sections to a cascade with room for 4
    // allocates nothing.
    if (mSections.size() < static_cast<std::size_t>(other.mCount))
      mSections.resize(static_cast<std::size_t>(other.mCount));
    for (int k = 0; k < other.mCount; ++k)
      mSections[k] = other.mSections[k];
    mCount = other.mCount;
  }
  return *this;
}

template <class T>
BiquadFiltersCascadeProc<T>::~BiquadFiltersCascadeProc()
{
}

template <class T>
void BiquadFiltersCascadeProc<T>::Reserve(int count)
{
  if (count > 0 && mSections.size() < static_cast<std::size_t>(count))
    mSections.resize(static_cast<std::size_t>(count));
}

template <class T>
void BiquadFiltersCascadeProc<T>::SetSectionsCount(int count)
{
  if (count < 0)
    count = 0;
  Reserve(count);
  // Zero coefficients make a new section output silence until it is designed.
  for (int k = mCount; k < count; ++k)
    mSections[k] = TBiquadCoefficients<T>();
  mCount = count;
}

template <class T>
ButterworthFilterProc<T>::ButterworthFilterProc()
    : mFirstB0(T(0)), mFirstB1(T(0)), mFirstA1(T(0)), mOdd(false),
      mAngleStep(std::numeric_limits<T>::infinity())
{
}

// Relies on the source holding at least mCount sines, which SetOrder ensures by sizing both
// together.
template <class T>
ButterworthFilterProc<T>::ButterworthFilterProc(ButterworthFilterProc const& other)
    : BiquadFiltersCascadeProc<T>(other), mFirstB0(other.mFirstB0), mFirstB1(other.mFirstB1),
      mFirstA1(other.mFirstA1), mOdd(other.mOdd), mAngleStep(other.mAngleStep),
      mSectionSines(other.mSectionSines.begin(), other.mSectionSines.begin() + other.mCount)
{
}

template <class T>
ButterworthFilterProc<T>& ButterworthFilterProc<T>::operator=(ButterworthFilterProc const& other)
{
  if (this != &other)
  {
    BiquadFiltersCascadeProc<T>::operator=(other);
    mFirstB0 = other.mFirstB0;
    mFirstB1 = other.mFirstB1;
    mFirstA1 = other.mFirstA1;
    mOdd = other.mOdd;
    mAngleStep = other.mAngleStep;
    if (mSectionSines.size() < static_cast<std::size_t>(other.mCount))
      mSectionSines.resize(static_cast<std::size_t>(other.mCount));
    for (int k = 0; k < other.mCount; ++k)
      mSectionSines[k] = other.mSectionSines[k];
  }
  return *this;
}

template <class T>
ButterworthFilterProc<T>::~ButterworthFilterProc()
{
}

template <class T>
void ButterworthFilterProc<T>::ReserveOrder(int maxOrder)
{
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  this->Reserve(sections);
  if (mSectionSines.size() < static_cast<std::size_t>(sections))
    mSectionSines.resize(static_cast<std::size_t>(sections));
}

template <class T>
void ButterworthFilterProc<T>::SetOrder(int order)
{
  if (order < 1)
  {
    this->SetSectionsCount(0);
    mOdd = false;
    mAngleStep = std::numeric_limits<T>::infinity();
    return;
  }
  mAngleStep = T(kPi) / static_cast<T>(order);
  const int count = order / 2;
  this->SetSectionsCount(count);
  mOdd = (order & 1) != 0;
  if (mSectionSines.size() < static_cast<std::size_t>(count))
    mSectionSines.resize(static_cast<std::size_t>(count));
  // For order 4 the step is pi/4, giving sin(pi/8) = 0.383 and sin(3 pi/8) = 0.924.
  for (int k = 0; k < count; ++k)
    mSectionSines[k] = std::sin((static_cast<T>(k) + T(0.5)) * mAngleStep);
}

template <class T>
void SetSplitOrder(TButterworthSplit<T>& split, int order)
{
  split.mLowPass.SetOrder(order);
  split.mAllPass.SetOrder(order);
}

template <class T>
void DesignSplit(TButterworthSplit<T>& split, T w) noexcept
{
  // The limit keeps s above zero. With s = 0, alpha would be 0 and a2 would be -1, which puts the
  // poles on the unit circle.
  w = static_cast<T>(LimitSplitAngle(static_cast<double>(w)));
  const T s = std::sin(w);
  const T c = std::cos(w);
  ButterworthFilterProc<T>& lowPass = split.mLowPass;
  ButterworthFilterProc<T>& allPass = split.mAllPass;
  const int count = lowPass.GetSectionsCount() < allPass.GetSectionsCount() ? lowPass.GetSectionsCount()
                                                                             : allPass.GetSectionsCount();
  for (int k = 0; k < count; ++k)
  {
    // Order 2 at w = pi/2 has s = 1, c = 0 and alpha = 0.7071, so g = 0.5858, b1 = 0.5858, b0 = b2
    // = 0.2929, a1 = 0 and a2 = -0.1716. The gain at zero frequency is 1.1716 / 1.1716 = 1.
    const T alpha = lowPass.GetSectionSine(k) * s;
    const T g = T(1) / (alpha + T(1));
    TBiquadCoefficients<T>& lp = lowPass.GetSection(k);
    lp.mB1 = (T(1) - c) * g;
    lp.mB0 = lp.mB1 * T(0.5);
    lp.mB2 = lp.mB0;
    lp.mA1 = T(2) * c * g;
    lp.mA2 = (alpha - T(1)) * g;
    TBiquadCoefficients<T>& ap = allPass.GetSection(k);
    ap.mB0 = -lp.mA2;
    ap.mB1 = -lp.mA1;
    ap.mB2 = (alpha + T(1)) * g;
    ap.mA1 = lp.mA1;
    ap.mA2 = lp.mA2;
  }
  if (lowPass.IsOdd())
  {
    const T h = T(1) / (s + c + T(1));
    lowPass.SetFirstOrder(s * h, s * h, (c - s + T(1)) * h);
    // At w = pi/2, h is 0.5 and b0 is 0, so this all-pass section becomes a delay of one sample.
    const T b0 = (s - (c + T(1))) * h;
    allPass.SetFirstOrder(b0, T(1), -b0);
  }
}

template class TBiquadCascadeState<double>;
template class BiquadFiltersCascadeProc<double>;
template class ButterworthFilterProc<double>;
template void SetSplitOrder<double>(TButterworthSplit<double>&, int);
template void DesignSplit<double>(TButterworthSplit<double>&, double) noexcept;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
