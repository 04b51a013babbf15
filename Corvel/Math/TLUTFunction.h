#pragma once
// Function objects over a lookup table (Corvel/Audio/DSP/TLookupTable.h), so that a sampled curve can
// stand wherever a formula can: evaluated, cloned, saved, loaded and recreated by class identifier.
//
// - TLUTFunction<L>: x -> the table's interpolated value at x. Stored item: "table" (object).
// - TCircularLUTFunction<L>: a ring over the table. The abscissa range maps onto ring positions starting
//   at index offset; a position at or beyond count - 1 wraps back by count - 1. Only the window
//   [currentIndex, limit) (wrapping when limit < currentIndex, the whole ring when they are equal) is
//   interpolated; outside it every position reads value currentIndex. Stored items: "function" (object),
//   ints "offset", "currentIndex", "count", "limit".
// - TDeprecatedCircularLUTFunction<L>: the older ring, which shifts the abscissa by offsetValue and wraps
//   it once into [min, max]; kept so that data stored in that form still loads. Stored items: "table"
//   (object), float "offsetValue".
//
// A float table is read with the argument converted to float and its result widened to double. The ring
// indices read from stored data are checked: a ring whose count differs from its table's or whose offset,
// currentIndex or limit lies outside the ring is reset to the empty ring and the load fails.

#include <limits>

#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Audio/DSP/TLookupTableSerializer.h"
#include "Corvel/Containers/ICount.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Math {

// The tables of the registered function classes.
using CFloatNearestTable = Core::TLookupTable<float, Core::TNearestInterpolator<float, float>>;
using CFloatLinearTable = Core::TLookupTable<float, Core::TLinearInterpolator<float, float>>;
using CFloatSplineTable = Core::TLookupTable<float, Core::TConstrainedSplineInterpolator<float, float>>;
using CDoubleNearestTable = Core::TLookupTable<double, Core::TNearestInterpolator<double, double>>;
using CDoubleLinearTable = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;
using CDoubleSplineTable = Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>>;

namespace Detail {

// x in the table's value type; a double beyond the float range becomes the largest float of its sign.
template <class T>
inline T ToTableArgument(double x)
{
  return static_cast<T>(x);
}
template <>
inline float ToTableArgument<float>(double x)
{
  constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
  if (x > kLargest)
    return std::numeric_limits<float>::max();
  if (x < -kLargest)
    return -std::numeric_limits<float>::max();
  return static_cast<float>(x);
}

} // namespace Detail

template <class L>
class TLUTFunction : public virtual IFunction
{
public:
  using Table = L;
  using T = typename L::ValueType;

  static char const* const kClassID;

  TLUTFunction() {}
  TLUTFunction(int count, typename L::Generator generator, T min, T max) : mTable(count, generator, min, max) {}
  TLUTFunction(TLUTFunction const& other) = default;
  TLUTFunction& operator=(TLUTFunction const& other) = default;

  // Writes the child "table"; the result is that write's.
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteObject("table", Serialization::TLookupTableSerializer<L>(mTable));
  }
  ~TLUTFunction() override {}
  char const* GetClassID() const override { return kClassID; }
  double Evaluate(double x) const override
  {
    return static_cast<double>(mTable.GetValue(Detail::ToTableArgument<T>(x)));
  }
  IFunction* Clone() const override { return new TLUTFunction(*this); }
  // Reads the child "table"; the result is that read's.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    Serialization::TLookupTableDeSerializer<L> reader(mTable);
    return stream.ReadObject("table", reader);
  }

  L& GetTable() { return mTable; }
  L const& GetTable() const { return mTable; }

protected:
  L mTable;
};

template <class L>
class TCircularLUTFunction : public virtual IFunction, public virtual Containers::ICount
{
public:
  using Table = L;
  using T = typename L::ValueType;

  static char const* const kClassID;

  TCircularLUTFunction() : mOffset(0), mCurrentIndex(0), mCount(0), mLimit(0) {}
  TCircularLUTFunction(int count, typename L::Generator generator, T min, T max)
      : mFunction(count, generator, min, max), mOffset(0), mCurrentIndex(0), mCount(mFunction.GetTable().GetCount()),
        mLimit(0)
  {
  }
  TCircularLUTFunction(TCircularLUTFunction const& other) = default;
  TCircularLUTFunction& operator=(TCircularLUTFunction const& other) = default;

  // Writes "function", "offset", "currentIndex", "count" and "limit"; true only when all five succeed.
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    bool result = stream.WriteObject("function", mFunction);
    result = stream.WriteInt("offset", mOffset) && result;
    result = stream.WriteInt("currentIndex", mCurrentIndex) && result;
    result = stream.WriteInt("count", mCount) && result;
    result = stream.WriteInt("limit", mLimit) && result;
    return result;
  }
  ~TCircularLUTFunction() override {}
  char const* GetClassID() const override { return kClassID; }

  double Evaluate(double x) const override
  {
    L const& table = mFunction.GetTable();
    const T p = table.GetPosition(Detail::ToTableArgument<T>(x));
    // A ring needs two values; a shorter one is read as a plain table.
    if (mCount < 2)
      return static_cast<double>(table.Interpolate(p));
    const T wrap = static_cast<T>(mCount - 1);
    T pos = static_cast<T>(mOffset) + p;
    if (pos >= wrap)
      pos -= wrap;
    bool inside;
    if (mLimit == mCurrentIndex)
      inside = true;
    else if (mLimit > mCurrentIndex)
      inside = pos >= static_cast<T>(mCurrentIndex) && pos < static_cast<T>(mLimit);
    else
      inside = pos >= static_cast<T>(mCurrentIndex) || pos < static_cast<T>(mLimit);
    if (!inside)
      return static_cast<double>(table.GetTableValue(mCurrentIndex));
    return static_cast<double>(table.Interpolate(pos));
  }

  IFunction* Clone() const override { return new TCircularLUTFunction(*this); }

  // Reads "function" and the four integers (a missing integer keeps its field). True when all five were
  // read, otherwise the stream's incremental flag. A ring that does not fit its table afterwards is reset
  // to the empty ring and the result is false.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    bool result = stream.ReadObject("function", mFunction);
    result = stream.ReadInt("offset", mOffset) && result;
    result = stream.ReadInt("currentIndex", mCurrentIndex) && result;
    result = stream.ReadInt("count", mCount) && result;
    result = stream.ReadInt("limit", mLimit) && result;
    if (!IsConsistent())
    {
      Reset();
      return false;
    }
    return result || stream.IsIncremental();
  }

  int GetCount() const override { return mCount; }
  // Resizes the ring and its table to n values (the caller refills them); indices that no longer fit the
  // ring go back to 0.
  void SetCount(int n) override
  {
    mFunction.GetTable().SetCount(n);
    mCount = mFunction.GetTable().GetCount();
    if (!IsConsistent())
      mOffset = mCurrentIndex = mLimit = 0;
  }

  int GetOffset() const { return mOffset; }
  int GetCurrentIndex() const { return mCurrentIndex; }
  int GetLimit() const { return mLimit; }
  TLUTFunction<L>& GetFunction() { return mFunction; }
  TLUTFunction<L> const& GetFunction() const { return mFunction; }
  L& GetTable() { return mFunction.GetTable(); }
  L const& GetTable() const { return mFunction.GetTable(); }

private:
  // Whether the indices keep evaluation inside a ring of count values: 0 <= offset < count - 1,
  // 0 <= currentIndex < count and 0 <= limit <= count; offset and currentIndex 0 below two values.
  static bool FitsRing(int count, int offset, int currentIndex, int limit)
  {
    if (count < 2)
      return offset == 0 && currentIndex == 0 && limit >= 0 && limit <= count;
    return offset >= 0 && offset < count - 1 && currentIndex >= 0 && currentIndex < count && limit >= 0 &&
           limit <= count;
  }
  bool IsConsistent() const
  {
    return mCount == mFunction.GetTable().GetCount() && FitsRing(mCount, mOffset, mCurrentIndex, mLimit);
  }
  void Reset()
  {
    mFunction.GetTable() = L();
    mOffset = mCurrentIndex = mCount = mLimit = 0;
  }

  TLUTFunction<L> mFunction;
  int mOffset;
  int mCurrentIndex;
  int mCount;
  int mLimit;
};

template <class L>
class TDeprecatedCircularLUTFunction : public TLUTFunction<L>
{
public:
  using T = typename L::ValueType;

  static char const* const kClassID;

  TDeprecatedCircularLUTFunction() : mOffsetValue(T(0)) {}
  TDeprecatedCircularLUTFunction(int count, typename L::Generator generator, T min, T max)
      : TLUTFunction<L>(count, generator, min, max), mOffsetValue(T(0))
  {
  }
  TDeprecatedCircularLUTFunction(TDeprecatedCircularLUTFunction const& other) = default;
  TDeprecatedCircularLUTFunction& operator=(TDeprecatedCircularLUTFunction const& other) = default;

  // Writes the child "table" and "offsetValue"; true when both succeed.
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    bool result = stream.WriteObject("table", Serialization::TLookupTableSerializer<L>(this->mTable));
    result = stream.WriteFloat("offsetValue", static_cast<float>(mOffsetValue)) && result;
    return result;
  }
  ~TDeprecatedCircularLUTFunction() override {}
  char const* GetClassID() const override { return kClassID; }
  // x + offsetValue, wrapped once by the range when beyond max, read through the table.
  double Evaluate(double x) const override
  {
    T shifted = Detail::ToTableArgument<T>(x) + mOffsetValue;
    if (shifted > this->mTable.GetMax())
      shifted += this->mTable.GetMin() - this->mTable.GetMax();
    return static_cast<double>(this->mTable.GetValue(shifted));
  }
  IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }
  // Reads "table" and "offsetValue" (a missing one keeps its value). True when both were read, otherwise
  // the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    Serialization::TLookupTableDeSerializer<L> reader(this->mTable);
    bool result = stream.ReadObject("table", reader);
    float offsetValue = static_cast<float>(mOffsetValue);
    if (stream.ReadFloat("offsetValue", offsetValue))
      mOffsetValue = static_cast<T>(offsetValue);
    else
      result = false;
    return result || stream.IsIncremental();
  }

  T GetOffsetValue() const { return mOffsetValue; }

private:
  T mOffsetValue;
};

// Class identifiers, defined in TLUTFunction.cpp.
template <> char const* const TLUTFunction<CFloatNearestTable>::kClassID;
template <> char const* const TLUTFunction<CFloatLinearTable>::kClassID;
template <> char const* const TLUTFunction<CFloatSplineTable>::kClassID;
template <> char const* const TCircularLUTFunction<CFloatNearestTable>::kClassID;
template <> char const* const TCircularLUTFunction<CFloatLinearTable>::kClassID;
template <> char const* const TCircularLUTFunction<CFloatSplineTable>::kClassID;
template <> char const* const TDeprecatedCircularLUTFunction<CFloatSplineTable>::kClassID;
template <> char const* const TLUTFunction<CDoubleNearestTable>::kClassID;
template <> char const* const TLUTFunction<CDoubleLinearTable>::kClassID;
template <> char const* const TLUTFunction<CDoubleSplineTable>::kClassID;
template <> char const* const TCircularLUTFunction<CDoubleSplineTable>::kClassID;

extern template class TLUTFunction<CFloatNearestTable>;
extern template class TLUTFunction<CFloatLinearTable>;
extern template class TLUTFunction<CFloatSplineTable>;
extern template class TCircularLUTFunction<CFloatNearestTable>;
extern template class TCircularLUTFunction<CFloatLinearTable>;
extern template class TCircularLUTFunction<CFloatSplineTable>;
extern template class TDeprecatedCircularLUTFunction<CFloatSplineTable>;
extern template class TLUTFunction<CDoubleNearestTable>;
extern template class TLUTFunction<CDoubleLinearTable>;
extern template class TLUTFunction<CDoubleSplineTable>;
extern template class TCircularLUTFunction<CDoubleSplineTable>;

} // namespace Math
} // namespace Corvel
