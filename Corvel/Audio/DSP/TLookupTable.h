#pragma once
// TLookupTable<T, I>: N samples of a function of one variable taken at evenly spaced abscissas over
// [min, max], read back at any abscissa through the interpolator I. Used wherever a costly function is
// evaluated often (spectrum curves, meter decibels) and as the storage of the look-up-table functions.
//
// Reading is a clamp, one multiplication and a few reads: no division, no allocation, no index test.
// Interpolators that look past the ends read guard entries kept in the store:
//
//   interpolator         extra E   store layout (e[k] = store entry k, v[i] = value i)
//   nearest              0         e[i] = v[i]
//   linear               1         e[i] = v[i],      e[N] = v[N-1]
//   constrained spline   3         e[0] = v[0],      e[i+1] = v[i],   e[N+1] = e[N+2] = v[N-1]
//
// A table of no values keeps one zero entry in place of its values (the store then holds 1 + E zeros),
// so that reading it gives 0 and never leaves the store. scale = (N - 1) / (max - min) is recomputed when
// N, min or max changes while min != max (0 while the table has no value); with min = max every abscissa
// maps to position 0.
//
// The value type T is float or double; each interpolator is instantiated with T for both parameters (the
// value type and the position type). A table has no lock: one thread at a time.

#include <cstring>

#include "Corvel/Containers/ICount.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Serialization/CItemName.h"

namespace Corvel {
namespace Serialization {
template <class L>
class TLookupTableDeSerializer;
} // namespace Serialization

namespace Core {

// The value nearest to the position.
template <class T, class P>
struct TNearestInterpolator
{
  static constexpr int kExtraEntries = 0;
  static constexpr int kFirstValue = 0;

  // p within [0, N - 1].
  static T Read(T const* e, P p) { return e[static_cast<int>(p + P(0.5))]; }
  static void SetGuards(T*, int) {}
};

// The straight line between the two values around the position.
template <class T, class P>
struct TLinearInterpolator
{
  static constexpr int kExtraEntries = 1;
  static constexpr int kFirstValue = 0;

  // p within [0, N - 1]; at N - 1 the guard e[N] is read with weight 0.
  static T Read(T const* e, P p)
  {
    const int k = static_cast<int>(p);
    const T t = static_cast<T>(p - static_cast<P>(k));
    return e[k] + (e[k + 1] - e[k]) * t;
  }
  static void SetGuards(T* e, int count)
  {
    if (count > 0)
      e[count] = e[count - 1];
  }
};

// Kruger's constrained cubic spline with unit spacing: a cubic Hermite segment between two values whose
// end slopes are the harmonic means of the neighbouring differences (zero where they differ in sign or
// one of them is zero), so the curve never overshoots a value and is flat at local extremes.
template <class T, class P>
struct TConstrainedSplineInterpolator
{
  static constexpr int kExtraEntries = 3;
  static constexpr int kFirstValue = 1;

  // p within [0, N - 1]. Segment from value k - 1 to value k, read from e[k - 1] to e[k + 2].
  static T Read(T const* e, P p)
  {
    const P q = p + P(1);
    const int k = static_cast<int>(q);
    const T t = static_cast<T>(q - static_cast<P>(k));
    const T y0 = e[k - 1];
    const T y1 = e[k];
    const T y2 = e[k + 1];
    const T y3 = e[k + 2];
    const T twoThirds = static_cast<T>(2.0 / 3.0);
    const T d = y2 - y1;
    T b = T(0);
    if ((y3 - y2) * d > T(0))
      b = (y3 - y2) * d * twoThirds / (y3 - y1);
    T a = T(0);
    if ((y1 - y0) * d > T(0))
      a = (y1 - y0) * d * twoThirds / (y2 - y0);
    const T c = T(-2) * a - b + d;
    const T g = T(2) * b + a - d - c;
    return y1 + ((d - T(3) * c - g) * t + t * t * (g * t + T(3) * c));
  }
  static void SetGuards(T* e, int count)
  {
    if (count > 0)
    {
      e[0] = e[1];
      e[count + 1] = e[count];
      e[count + 2] = e[count];
    }
  }
};

template <class T, class I>
class TLookupTable : public virtual Containers::ICount
{
public:
  using ValueType = T;
  using Interpolator = I;
  using Store = TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier>;
  using Generator = T (*)(T);

  static constexpr int kExtraEntries = I::kExtraEntries;
  // Store index of value 0.
  static constexpr int kFirstValue = I::kFirstValue;
  // The largest count of values, the bound of counts read from stored data; larger counts are refused.
  static constexpr int kMaxCount = Serialization::kMaxStoredCount;

  // count values of generator over [min, max]; without generator every entry is 0. The default is the
  // empty table: no value, min = max = scale = 0. A count above kMaxCount gives the empty table.
  explicit TLookupTable(int count = 0, Generator generator = nullptr, T min = T(0), T max = T(0))
      : mCount(count > 0 && count <= kMaxCount ? count : 0), mValues(StoreSize(mCount)),
        mEntries(mValues.GetData()), mMin(min), mMax(max), mScale(T(0))
  {
    UpdateScale();
    if (generator != nullptr && mCount > 0)
      Generate(generator);
  }

  TLookupTable(TLookupTable const& other)
      : mCount(other.mCount), mValues(other.mValues), mEntries(mValues.GetData()), mMin(other.mMin),
        mMax(other.mMax), mScale(other.mScale)
  {
  }

  TLookupTable& operator=(TLookupTable const& other)
  {
    if (this != &other)
    {
      mCount = other.mCount;
      mValues = other.mValues;
      mEntries = mValues.GetData();
      mMin = other.mMin;
      mMax = other.mMax;
      mScale = other.mScale;
    }
    return *this;
  }

  int GetCount() const override { return mCount; }
  ~TLookupTable() override {}

  // Resizes to n values, keeping the leading entries; entries the store did not have before are 0. The
  // caller refills the values (and the guards, RefreshGuards). A table of no values reads 0. A negative
  // n counts as 0; an n above kMaxCount is refused and leaves the table as it was.
  void SetCount(int n) override
  {
    if (n > kMaxCount)
      return;
    const int oldSize = mValues.GetSize();
    mCount = n > 0 ? n : 0;
    const int newSize = StoreSize(mCount);
    mValues.SetSize(newSize, false);
    mEntries = mValues.GetData();
    if (mCount == 0)
    {
      for (int k = 0; k < newSize; ++k)
        mEntries[k] = T(0);
    }
    else
    {
      for (int k = oldSize; k < newSize; ++k)
        mEntries[k] = T(0);
    }
    UpdateScale();
  }

  T GetMin() const { return mMin; }
  T GetMax() const { return mMax; }
  T GetScale() const { return mScale; }
  void SetMin(T value)
  {
    mMin = value;
    UpdateScale();
  }
  void SetMax(T value)
  {
    mMax = value;
    UpdateScale();
  }

  // The position of abscissa x in [0, N - 1]: NaN reads as min, x is clamped to [min, max].
  T GetPosition(T x) const
  {
    if (x != x)
      x = mMin;
    else if (x > mMax)
      x = mMax;
    else if (!(x >= mMin))
      x = mMin;
    return (x - mMin) * mScale;
  }

  // The interpolated value at a position within [0, N - 1].
  T Interpolate(T position) const { return I::Read(mEntries, position); }

  // The interpolated value at abscissa x.
  T GetValue(T x) const { return I::Read(mEntries, GetPosition(x)); }

  // Value index (0 <= index < N), without interpolation.
  T GetTableValue(int index) const { return mEntries[index + kFirstValue]; }
  // Writes value index (0 <= index < N) and the guards that copy it.
  void SetTableValue(int index, T value)
  {
    mEntries[index + kFirstValue] = value;
    if (index == 0 || index == mCount - 1)
      I::SetGuards(mEntries, mCount);
  }
  // Sets the guards from the end values, after the owner wrote values into the store directly.
  void RefreshGuards() { I::SetGuards(mEntries, mCount); }

  // The store (N + E entries, 1 + E while the table is empty) and its first entry.
  Store const& GetStore() const { return mValues; }
  T* GetEntries() { return mEntries; }
  T const* GetEntries() const { return mEntries; }

private:
  friend class Serialization::TLookupTableDeSerializer<TLookupTable>;

  static int StoreSize(int count) { return (count > 0 ? count : 1) + kExtraEntries; }

  void UpdateScale()
  {
    if (mMin != mMax)
      mScale = mCount > 0 ? static_cast<T>(mCount - 1) / (mMax - mMin) : T(0);
  }

  // Value i = generator(abscissa i); the guards are generator(min) and generator(max). A single value is
  // generator(min), copied into the guards.
  void Generate(Generator generator)
  {
    if (mCount == 1)
    {
      mEntries[kFirstValue] = generator(mMin);
      I::SetGuards(mEntries, mCount);
      return;
    }
    const T step = T(1) / static_cast<T>(mCount - 1);
    const T range = mMax - mMin;
    for (int i = 0; i < mCount; ++i)
      mEntries[i + kFirstValue] = generator(range * (static_cast<T>(i) * step) + mMin);
    if (kFirstValue > 0)
      mEntries[0] = generator(mMin);
    const T last = generator(mMax);
    for (int k = mCount + kFirstValue; k < mCount + kExtraEntries; ++k)
      mEntries[k] = last;
  }

  int mCount;
  Store mValues;
  T* mEntries;
  T mMin;
  T mMax;
  T mScale;
};

} // namespace Core
} // namespace Corvel
