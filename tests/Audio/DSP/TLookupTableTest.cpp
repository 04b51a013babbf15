/*
 * Checks lookup tables that sample a function, or take given values, at equal steps over a range
 * and interpolate between them. Typed tests run the shared rules over nearest, linear and spline
 * tables in float and double: clamping, empty and single-value tables, count limits, guards and
 * copies. Plain tests then pin down the numbers each interpolator gives. The last group sends
 * tables through the serializer and deserializer, with incomplete or unusable streams as well as
 * good ones.
 */
#include "Corvel/Audio/DSP/TLookupTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/TLookupTableSerializer.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Math/FunctionTestSupport.h"

namespace {

using Corvel::Core::TConstrainedSplineInterpolator;
using Corvel::Core::TLinearInterpolator;
using Corvel::Core::TLookupTable;
using Corvel::Core::TNearestInterpolator;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::TLookupTableDeSerializer;
using Corvel::Serialization::TLookupTableSerializer;

// The three aliases fix the interpolator and leave the number type open, so the typed suite can
// list each combination by a short name.
template <class T>
using TNearest = TLookupTable<T, TNearestInterpolator<T, T>>;
template <class T>
using TLinear = TLookupTable<T, TLinearInterpolator<T, T>>;
template <class T>
using TSpline = TLookupTable<T, TConstrainedSplineInterpolator<T, T>>;

// The test curve gives 1, 0, -1, 4, 21 at -1, 0, 1, 2, 3. Its ends differ, so a lookup that reads
// the wrong end is noticed.
double DoubleCube(double x) { return x * x * x - 2.0 * x; }
float FloatCube(float x) { return x * x * x - 2.0f * x; }

// Lets the typed tests pass &Cube<T> with the exact signature for T. Only the float and double
// specialisations below have a body, so another type would fail to link.
template <class T>
T Cube(T x);
template <>
double Cube<double>(double x)
{
  return DoubleCube(x);
}
template <>
float Cube<float>(float x)
{
  return FloatCube(x);
}
// Fills values 0 .. N-1 of a table with the given numbers over [min, max].
template <class L>
void Fill(L& table, std::vector<double> const& values, double min, double max)
{
  using T = typename L::ValueType;
  // The count has to be set before the values, because SetTableValue needs its entry to exist.
  table.SetMin(static_cast<T>(min));
  table.SetMax(static_cast<T>(max));
  table.SetCount(static_cast<int>(values.size()));
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
    table.SetTableValue(i, static_cast<T>(values[i]));
}

// Every interpolator over float and double.
template <class L>
class LookupTableTest : public ::testing::Test
{
};

using AllTables = ::testing::Types<TNearest<float>, TLinear<float>, TSpline<float>, TNearest<double>, TLinear<double>,
                                   TSpline<double>>;
TYPED_TEST_SUITE(LookupTableTest, AllTables);

TYPED_TEST(LookupTableTest, OutOfRangeAndNaNReadTheEndValues)
{
  using T = typename TypeParam::ValueType;
  // Nine values over -1 to 3 lie 0.5 apart, with 1 at the low end and 21 at the high end.
  // Not-a-number compares false with everything, so it needs a defined result; here it is the
  // first value.
  TypeParam table(9, &Cube<T>, T(-1), T(3));
  const T first = table.GetTableValue(0);
  const T last = table.GetTableValue(8);
  EXPECT_EQ(first, table.GetValue(T(-1)));
  EXPECT_EQ(first, table.GetValue(T(-100)));
  EXPECT_EQ(first, table.GetValue(-std::numeric_limits<T>::infinity()));
  EXPECT_EQ(first, table.GetValue(std::numeric_limits<T>::quiet_NaN()));
  EXPECT_EQ(last, table.GetValue(T(3)));
  EXPECT_EQ(last, table.GetValue(T(1000)));
  EXPECT_EQ(last, table.GetValue(std::numeric_limits<T>::infinity()));
}

TYPED_TEST(LookupTableTest, GeneratedValuesAndGuards)
{
  using T = typename TypeParam::ValueType;
  const int n = 5;
  TypeParam table(n, &Cube<T>, T(-1), T(3));
  EXPECT_EQ(n, table.GetCount());
  EXPECT_EQ(n + TypeParam::kExtraEntries, table.GetStore().GetSize());
  // The scale is steps per unit of x, (count - 1) / (max - min), here 4 / 4 = 1.
  EXPECT_EQ(T(1), table.GetScale());
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(Cube<T>(T(-1) + T(i)), table.GetTableValue(i)) << "value " << i;
  T const* e = table.GetEntries();
  // kFirstValue is the position of value 0 in the store. When it is 1, a guard stands in front,
  // and it must repeat the value at min.
  if (TypeParam::kFirstValue == 1)
  {
    EXPECT_EQ(Cube<T>(T(-1)), e[0]);
  }
  // The entries behind the last value are guards as well. They hold the value at max, so that an
  // interpolator reaching past the end finds a sensible neighbour.
  for (int k = n + TypeParam::kFirstValue; k < n + TypeParam::kExtraEntries; ++k)
    EXPECT_EQ(Cube<T>(T(3)), e[k]) << "guard " << k;
  // Each value is reproduced at its abscissa.
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(Cube<T>(T(-1) + T(i)), table.GetValue(T(-1) + T(i)), 1e-5) << "value " << i;
}

TYPED_TEST(LookupTableTest, EqualBoundsReadValueZero)
{
  using T = typename TypeParam::ValueType;
  TypeParam table;
  // With min equal to max the scale would divide by zero. Arguments below, at and above that point
  // must all give value 0 instead.
  Fill(table, {1, 2, 3, 4}, 2.0, 2.0);
  for (T x : {T(-5), T(2), T(7)})
    EXPECT_EQ(T(1), table.GetValue(x)) << x;
}

TYPED_TEST(LookupTableTest, EmptyTableReadsZeroWithinItsStore)
{
  using T = typename TypeParam::ValueType;
  TypeParam empty;
  EXPECT_EQ(0, empty.GetCount());
  EXPECT_EQ(T(0), empty.GetMin());
  EXPECT_EQ(T(0), empty.GetMax());
  EXPECT_EQ(T(0), empty.GetScale());
  for (T x : {T(-1), T(0), T(1), std::numeric_limits<T>::quiet_NaN()})
    EXPECT_EQ(T(0), empty.GetValue(x));

  // Emptied from a filled table over a real range: still 0, and no read leaves the store (ASan).
  TypeParam table(6, &Cube<T>, T(0), T(5));
  // The range 0 to 5 stays in place, so these lookups go through with real bounds but no values
  // behind them.
  table.SetCount(0);
  for (T x : {T(-1), T(0), T(2.5), T(5), T(9)})
    EXPECT_EQ(T(0), table.GetValue(x)) << x;
  TypeParam copy(table);
  EXPECT_EQ(T(0), copy.GetValue(T(5)));
  // A negative count is treated as 0.
  table.SetCount(-3);
  EXPECT_EQ(0, table.GetCount());
}

TYPED_TEST(LookupTableTest, CountsAboveTheStoredBoundAreRefused)
{
  using T = typename TypeParam::ValueType;
  // The two largest ints matter because adding the extra entries to them would overflow. A refused
  // count leaves a newly made table empty, while an existing table keeps its count, store and
  // values.
  for (int count : {TypeParam::kMaxCount + 1, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()})
  {
    TypeParam made(count, &Cube<T>, T(0), T(1));
    EXPECT_EQ(0, made.GetCount()) << count;
    // An empty table still stores one entry besides the extra ones, which gives a lookup something
    // to read.
    EXPECT_EQ(1 + TypeParam::kExtraEntries, made.GetStore().GetSize()) << count;
    EXPECT_EQ(T(0), made.GetValue(T(0.5))) << count;

    TypeParam table(4, &Cube<T>, T(0), T(3));
    table.SetCount(count);
    EXPECT_EQ(4, table.GetCount()) << count;
    EXPECT_EQ(4 + TypeParam::kExtraEntries, table.GetStore().GetSize()) << count;
    EXPECT_EQ(Cube<T>(T(2)), table.GetValue(T(2))) << count;
  }
  // The limit itself is still allowed; only counts above it are refused.
  TypeParam largest;
  largest.SetCount(TypeParam::kMaxCount);
  EXPECT_EQ(TypeParam::kMaxCount, largest.GetCount());
}

TYPED_TEST(LookupTableTest, SingleValueEverywhere)
{
  using T = typename TypeParam::ValueType;
  // A single value is sampled at min: the curve gives -1 at 1, whereas at the upper bound 4 it
  // would give 56.
  TypeParam table(1, &Cube<T>, T(1), T(4));
  const T value = Cube<T>(T(1));
  for (T x : {T(-3), T(1), T(2.5), T(4), T(8)})
    EXPECT_EQ(value, table.GetValue(x)) << x;

  Fill(table, {7.0}, 0.0, 1.0);
  for (T x : {T(0), T(0.5), T(1)})
    EXPECT_EQ(T(7), table.GetValue(x)) << x;
}

TYPED_TEST(LookupTableTest, SetCountKeepsLeadingEntriesAndZeroesNewOnes)
{
  using T = typename TypeParam::ValueType;
  TypeParam table;
  Fill(table, {1, 2, 3}, 0.0, 2.0);
  EXPECT_EQ(T(1), table.GetScale());
  table.SetCount(6);
  EXPECT_EQ(T(1), table.GetTableValue(0));
  EXPECT_EQ(T(2), table.GetTableValue(1));
  // Growing the table keeps the range, so the steps get narrower: the scale goes from 2 / 2 to 5 /
  // 2.
  EXPECT_EQ(T(5) / T(2), table.GetScale());
  // The last stored entry is a guard in the padded layouts and must follow the new last value,
  // which is 0.
  EXPECT_EQ(T(0), table.GetEntries()[table.GetStore().GetSize() - 1]);
}

TYPED_TEST(LookupTableTest, CopyIsIndependent)
{
  using T = typename TypeParam::ValueType;
  TypeParam table(7, &Cube<T>, T(-2), T(2));
  const T value3 = table.GetTableValue(3);
  TypeParam copy(table);
  TypeParam assigned;
  assigned = table;
  // Changing the original after both copies were made shows whether they share its store; they
  // must keep the old value 3.
  table.SetTableValue(3, T(100));
  for (TypeParam const* other : {&copy, &assigned})
  {
    EXPECT_EQ(7, other->GetCount());
    EXPECT_EQ(T(-2), other->GetMin());
    EXPECT_EQ(T(2), other->GetMax());
    EXPECT_EQ(table.GetScale(), other->GetScale());
    EXPECT_EQ(value3, other->GetTableValue(3));
    EXPECT_NE(table.GetEntries(), other->GetEntries());
  }
}

TEST(LookupTableTest, NearestPicksTheCloserValue)
{
  TNearest<double> table;
  // The values lie at 0, 1 and 2. A point exactly halfway goes to the upper neighbour, so 0.5
  // reads 20 while 0.49 still reads 10.
  Fill(table, {10, 20, 30}, 0.0, 2.0);
  EXPECT_EQ(10.0, table.GetValue(0.49));
  EXPECT_EQ(20.0, table.GetValue(0.5));
  EXPECT_EQ(20.0, table.GetValue(1.49));
  EXPECT_EQ(30.0, table.GetValue(1.6));
}

TEST(LookupTableTest, LinearInterpolatesBetweenNeighbours)
{
  TLinear<double> table;
  // Three values over 0 to 1 give a scale of 2. An x of 0.25 falls at position 0.5, halfway from
  // 10 to 20, and 0.75 at position 1.5, halfway from 20 to 40.
  Fill(table, {10, 20, 40}, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(15.0, table.GetValue(0.25));
  EXPECT_DOUBLE_EQ(30.0, table.GetValue(0.75));
  EXPECT_EQ(40.0, table.GetValue(1.0));
}

TEST(LookupTableTest, SetTableValueRefreshesTheGuards)
{
  TSpline<double> spline;
  Fill(spline, {1, 2, 3}, 0.0, 2.0);
  // Fetched after Fill, since a change of count can replace the store and leave an older pointer
  // dangling.
  double const* e = spline.GetEntries();
  EXPECT_EQ(1.0, e[0]);
  EXPECT_EQ(3.0, e[4]);
  EXPECT_EQ(3.0, e[5]);
  TLinear<double> linear;
  Fill(linear, {1, 2, 3}, 0.0, 2.0);
  EXPECT_EQ(3.0, linear.GetEntries()[3]);
}

// One lookup in a table whose points are spread evenly from 0 to max.
struct SplineCase
{
  char const* name;
  std::vector<double> points;
  double max;
  double x;
  double expected;
};

TEST(ConstrainedSplineTest, KnownValues)
{
  // The slope at an end is 0, and so is the slope at a peak or next to a flat stretch. On the ramp
  // the first segment starts with slope 0 and ends with slope 1, so its middle is 0.5 - 0.125 =
  // 0.375. The last segment mirrors it: 2.5 + 0.125 = 2.625. Between equal slopes the curve is a
  // straight line.
  const SplineCase cases[] = {
    {"flat ends, middle step", {0, 0, 1, 1}, 3.0, 1.5, 0.5},
    {"ramp, first segment flat at its start", {0, 1, 2, 3}, 3.0, 0.5, 0.375},
    {"ramp, interior is linear", {0, 1, 2, 3}, 3.0, 1.25, 1.25},
    {"ramp, interior is linear (2)", {0, 1, 2, 3}, 3.0, 1.75, 1.75},
    {"ramp, last segment flat at its end", {0, 1, 2, 3}, 3.0, 2.5, 2.625},
    {"ramp at max", {0, 1, 2, 3}, 3.0, 3.0, 3.0},
    {"peak value", {0, 2, 1}, 2.0, 1.0, 2.0},
  };
  for (auto const& c : cases)
  {
    TSpline<double> table;
    Fill(table, c.points, 0.0, c.max);
    EXPECT_NEAR(c.expected, table.GetValue(c.x), 1e-12) << c.name;
    TSpline<float> floatTable;
    Fill(floatTable, c.points, 0.0, c.max);
    EXPECT_NEAR(c.expected, floatTable.GetValue(static_cast<float>(c.x)), 1e-6) << c.name << " (float)";
  }
}

TEST(ConstrainedSplineTest, NeverOvershootsAndFollowsMonotonicValues)
{
  TSpline<double> step;
  // An ordinary cubic spline would swing below 0 and above 1 around this step; the constrained one
  // has to stay within its neighbouring values.
  Fill(step, {0, 0, 1, 1}, 0.0, 3.0);
  TSpline<double> peak;
  Fill(peak, {0, 2, 1}, 0.0, 2.0);
  TSpline<double> rising;
  Fill(rising, {0, 0.1, 0.5, 3, 3.2, 9}, 0.0, 5.0);
  double previous = -1.0;
  for (int k = 0; k <= 1000; ++k)
  {
    const double x = 5.0 * k / 1000.0;
    // One loop drives three tables: x runs from 0 to 5, and the factors 0.6 and 0.4 map it onto
    // the ranges 0 to 3 and 0 to 2.
    const double stepValue = step.GetValue(x * 0.6);
    EXPECT_GE(stepValue, 0.0) << x;
    EXPECT_LE(stepValue, 1.0) << x;
    EXPECT_LE(peak.GetValue(x * 0.4), 2.0) << x;
    const double risingValue = rising.GetValue(x);
    EXPECT_GE(risingValue, previous) << x;
    previous = risingValue;
  }
}

// Serialization.

TEST(LookupTableSerializerTest, DoubleSplineRoundTripKeepsValuesAndGuards)
{
  // Five values over -1 to 2 lie 0.75 apart, which is exact in binary, so the last sample falls
  // exactly on max.
  TSpline<double> table(5, &DoubleCube, -1.0, 2.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("table", TLookupTableSerializer<TSpline<double>>(table)));

  TSpline<double> loaded;
  TLookupTableDeSerializer<TSpline<double>> reader(loaded);
  ASSERT_TRUE(document.ReadObject("table", reader));
  EXPECT_EQ(5, loaded.GetCount());
  EXPECT_EQ(-1.0, loaded.GetMin());
  EXPECT_EQ(2.0, loaded.GetMax());
  // Exact equality requires the XML text to carry enough digits to restore every double.
  EXPECT_EQ(table.GetScale(), loaded.GetScale());
  ASSERT_EQ(table.GetStore().GetSize(), loaded.GetStore().GetSize());
  for (int k = 0; k < table.GetStore().GetSize(); ++k)
  {
    // Guards copy the end values (the generator's f(max) is the last value here).
    EXPECT_EQ(table.GetEntries()[k], loaded.GetEntries()[k]) << "entry " << k;
  }
}

TEST(LookupTableSerializerTest, StoredItems)
{
  TLinear<float> table(5, &FloatCube, 0.0f, 1.0f);
  CMemDataObject stream;
  ASSERT_TRUE(TLookupTableSerializer<TLinear<float>>(table).Serialize(stream));
  // Starting from -1, which the table does not contain, shows that each item was really read.
  float min = -1.0f;
  float max = -1.0f;
  int count = -1;
  EXPECT_TRUE(stream.ReadFloat("min", min));
  EXPECT_TRUE(stream.ReadFloat("max", max));
  EXPECT_TRUE(stream.ReadInt("valuesCount", count));
  EXPECT_EQ(0.0f, min);
  EXPECT_EQ(1.0f, max);
  EXPECT_EQ(5, count);
  void* data = nullptr;
  int size = 0;
  ASSERT_TRUE(stream.ReadData("values", data, size));
  // Five floats of four bytes: the block holds the values alone. Guards are not stored and have to
  // be rebuilt on loading.
  EXPECT_EQ(20, size);
  float values[5];
  std::memcpy(values, data, sizeof(values));
  // ReadData hands over a block that the caller has to free, as an array of bytes.
  delete[] static_cast<unsigned char*>(data);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(table.GetTableValue(i), values[i]) << i;

  CorvelTest::CRecordingWriteStream recorder("valuesCount");
  EXPECT_FALSE(TLookupTableSerializer<TLinear<float>>(table).Serialize(recorder));
  // The result is false, yet "values" is still written after "valuesCount": one failed item does
  // not stop the rest.
  EXPECT_EQ("min;max;valuesCount;values;", recorder.GetNames());
}

TEST(LookupTableSerializerTest, BlockOfAnotherSizeKeepsLeadingEntries)
{
  TLinear<double> table;
  Fill(table, {1, 2, 3}, 0.0, 2.0);
  CMemDataObject stream;
  stream.WriteDouble("min", 0.0);
  stream.WriteDouble("max", 4.0);
  stream.WriteInt("valuesCount", 5);
  const double three[3] = {7, 8, 9};
  // Five doubles would need 40 bytes and this block has 24. It is ignored as a whole, so 7, 8, 9
  // never appear, but the new count is applied and the load succeeds.
  stream.WriteData("values", three, sizeof(three));
  TLookupTableDeSerializer<TLinear<double>> reader(table);
  EXPECT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(5, table.GetCount());
  EXPECT_EQ(1.0, table.GetTableValue(0));
  EXPECT_EQ(2.0, table.GetTableValue(1));
  EXPECT_EQ(3.0, table.GetTableValue(2));

  // One point and a block of 7 bytes: no point is loaded.
  TSpline<double> one;
  Fill(one, {5}, 0.0, 1.0);
  CMemDataObject seven;
  seven.WriteDouble("min", 0.0);
  seven.WriteDouble("max", 1.0);
  seven.WriteInt("valuesCount", 1);
  const unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
  seven.WriteData("values", bytes, sizeof(bytes));
  TLookupTableDeSerializer<TSpline<double>> oneReader(one);
  EXPECT_TRUE(oneReader.DeSerialize(seven));
  EXPECT_EQ(5.0, one.GetValue(0.5));
}

TEST(LookupTableSerializerTest, MissingItemsOnIncrementalAndCompleteStreams)
{
  TLinear<double> table;
  Fill(table, {1, 2, 3}, -1.0, 1.0);
  CMemDataObject nothing;
  CorvelTest::CIncrementalView incremental(nothing);
  TLookupTableDeSerializer<TLinear<double>> reader(table);
  // On an incremental stream a missing item means unchanged, so an empty one succeeds and alters
  // nothing.
  EXPECT_TRUE(reader.DeSerialize(incremental));
  EXPECT_EQ(3, table.GetCount());
  EXPECT_EQ(-1.0, table.GetMin());
  EXPECT_EQ(1.0, table.GetMax());
  EXPECT_EQ(2.0, table.GetValue(0.0));

  // The same empty data read as a complete stream puts the missing items at their defaults, which
  // empties the table, and reports failure.
  EXPECT_FALSE(reader.DeSerialize(nothing));
  EXPECT_EQ(0, table.GetCount());
  EXPECT_EQ(0.0, table.GetMin());
  EXPECT_EQ(0.0, table.GetMax());
  EXPECT_EQ(0.0, table.GetValue(0.0));

  // Values without "min": loaded, but the load is not a success on a complete stream.
  TLinear<double> partial;
  CMemDataObject noMin;
  noMin.WriteDouble("max", 2.0);
  noMin.WriteInt("valuesCount", 3);
  const double values[3] = {4, 5, 6};
  noMin.WriteData("values", values, sizeof(values));
  TLookupTableDeSerializer<TLinear<double>> partialReader(partial);
  EXPECT_FALSE(partialReader.DeSerialize(noMin));
  // The missing min counts as 0, so the range is 0 to 2 and x = 1 falls on the middle value.
  EXPECT_EQ(5.0, partial.GetValue(1.0));
}

struct BadTableCase
{
  char const* name;
  double min;
  double max;
  int count;
};

TEST(LookupTableSerializerTest, UnusableCountOrRangeLeavesTheTableAsItWas)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The last two rows have finite bounds but unusable results: 1e308 - (-1e308) exceeds the
  // largest double, and so does the scale 2 / 1e-320. A negative count is refused here, whereas
  // SetCount turns it into 0.
  const BadTableCase cases[] = {
    {"negative count", 0.0, 1.0, -4},
    {"huge count", 0.0, 1.0, 0x7fffffff},
    {"count beyond the stored limit", 0.0, 1.0, (1 << 20) + 1},
    {"not-a-number min", kNaN, 1.0, 2},
    {"infinite max", 0.0, kInf, 2},
    {"range overflows", -1.0e308, 1.0e308, 2},
    {"scale overflows", 0.0, 1.0e-320, 3},
  };
  for (auto const& c : cases)
  {
    TSpline<double> table;
    Fill(table, {1, 2, 3}, 0.0, 2.0);
    CMemDataObject stream;
    stream.WriteDouble("min", c.min);
    stream.WriteDouble("max", c.max);
    stream.WriteInt("valuesCount", c.count);
    const double values[2] = {9, 9};
    stream.WriteData("values", values, sizeof(values));
    TLookupTableDeSerializer<TSpline<double>> reader(table);
    EXPECT_FALSE(reader.DeSerialize(stream)) << c.name;
    // The bounds must be unchanged as well as the count, so the items have to be checked together
    // before any of them is applied.
    EXPECT_EQ(3, table.GetCount()) << c.name;
    EXPECT_EQ(0.0, table.GetMin()) << c.name;
    EXPECT_EQ(2.0, table.GetMax()) << c.name;
    EXPECT_EQ(2.0, table.GetValue(1.0)) << c.name;
  }
}

TEST(LookupTableSerializerTest, EqualBoundsAfterAnEarlierRangeStillReadValueZero)
{
  // min is set first: against the old max 1e-320 the scale overflows for a moment, then min = max keeps it.
  TLinear<double> table;
  Fill(table, {1, 2}, 0.0, 1.0e-320);
  CMemDataObject stream;
  stream.WriteDouble("min", 2.0e-320);
  stream.WriteDouble("max", 2.0e-320);
  stream.WriteInt("valuesCount", 2);
  const double values[2] = {4, 6};
  stream.WriteData("values", values, sizeof(values));
  TLookupTableDeSerializer<TLinear<double>> reader(table);
  EXPECT_TRUE(reader.DeSerialize(stream));
  // Equal bounds are accepted here, unlike a range so narrow that its scale overflows. Every x
  // then reads the first loaded value, 4.
  EXPECT_EQ(4.0, table.GetValue(2.0e-320));
  EXPECT_EQ(4.0, table.GetValue(5.0));
}

} // namespace
