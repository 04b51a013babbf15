/*
 * Checks functions that read their values from a lookup table: plain ones, rings that shift and
 * wrap the table position, and the deprecated ring that shifts the abscissa. Typed tests put each
 * registered class through creation, saving, loading and cloning. The ring tests then write chosen
 * integers next to a known table and load them, so that Evaluate, the getters and the return value
 * show how they were taken. As with other stored objects, a complete stream must hold each item,
 * while an incremental one may leave some out.
 */
#include "Corvel/Math/TLUTFunction.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Math::CDoubleLinearTable;
using Corvel::Math::CDoubleNearestTable;
using Corvel::Math::CDoubleSplineTable;
using Corvel::Math::CFloatLinearTable;
using Corvel::Math::CFloatNearestTable;
using Corvel::Math::CFloatSplineTable;
using Corvel::Math::IFunction;
using Corvel::Math::TCircularLUTFunction;
using Corvel::Math::TDeprecatedCircularLUTFunction;
using Corvel::Math::TLUTFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::TLookupTableSerializer;

double DoubleShape(double x) { return x * x - 0.5 * x + 1.0; }
float FloatShape(float x) { return x * x - 0.5f * x + 1.0f; }
// Value i of a table over [0, 8] with 9 values is 10 i + 1.
float FloatRamp(float x) { return 10.0f * x + 1.0f; }
float FloatIdentity(float x) { return x; }

// Declared without a body, so that only the two specialisations exist. The typed test picks one by
// the table's value type, and another type would fail to link.
template <class T>
T Shape(T x);
template <>
double Shape<double>(double x)
{
  return DoubleShape(x);
}
template <>
float Shape<float>(float x)
{
  return FloatShape(x);
}

// Returns the stored form as XML text, so that two functions can be compared by all they save. It
// uses EXPECT because the ASSERT macros only work in functions returning void.
std::string Print(IFunction const& function)
{
  CXmlDataObject document("Root");
  EXPECT_TRUE(CorvelTest::WriteTyped(document, "f", &function));
  // Print hands over an array that is freed here once the text is copied. The null check matters
  // because a std::string cannot be built from a null pointer.
  char* text = nullptr;
  EXPECT_TRUE(document.Print(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// The eleven registered classes.
template <class F>
class LUTFunctionClassTest : public ::testing::Test
{
};

using AllClasses =
    ::testing::Types<TLUTFunction<CFloatNearestTable>, TLUTFunction<CFloatLinearTable>, TLUTFunction<CFloatSplineTable>,
                     TCircularLUTFunction<CFloatNearestTable>, TCircularLUTFunction<CFloatLinearTable>,
                     TCircularLUTFunction<CFloatSplineTable>, TDeprecatedCircularLUTFunction<CFloatSplineTable>,
                     TLUTFunction<CDoubleNearestTable>, TLUTFunction<CDoubleLinearTable>,
                     TLUTFunction<CDoubleSplineTable>, TCircularLUTFunction<CDoubleSplineTable>>;
TYPED_TEST_SUITE(LUTFunctionClassTest, AllClasses);

// A table without values gives 0 for any argument, NaN included, instead of reading a value that
// is not there.
TYPED_TEST(LUTFunctionClassTest, RegisteredDefaultObjectIsEmpty)
{
  std::unique_ptr<IFunction> created(
      static_cast<IFunction*>(Corvel::Runtime::CreateObject(TypeParam::kClassID, IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_STREQ(TypeParam::kClassID, created->GetClassID());
  for (double x : {-1.0, 0.0, 0.5, 3.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(0.0, created->Evaluate(x)) << x;
}

// Loading goes through the registry, so the class is recovered from the stored identifier alone.
TYPED_TEST(LUTFunctionClassTest, SaveLoadAndCloneEvaluateAlike)
{
  using T = typename TypeParam::Table::ValueType;
  // Nine values over [-1, 2] are 0.375 apart, which puts value 4 exactly at -1 + 4 * 0.375 = 0.5.
  // That is why even the nearest-value tables meet the check at 0.5 below.
  TypeParam function(9, &Shape<T>, T(-1), T(2));
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &function));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  CorvelTest::ExpectSameOnGrid(function, *loaded, "loaded");
  std::unique_ptr<IFunction> clone(function.Clone());
  CorvelTest::ExpectSameOnGrid(function, *clone, "clone");
  // Comparing the text also catches a stored item that the clone lost but that does not affect the
  // evaluated points.
  EXPECT_EQ(Print(function), Print(*clone));
  EXPECT_NEAR(Shape<T>(T(0.5)), function.Evaluate(0.5), 0.03);
}

struct ClassIDCase
{
  char const* classID;
  char const* name;
};

// Written as literals and not through kClassID, so that changing a constant in the class fails
// here. Stored documents name their class by these strings.
TEST(LUTFunctionRegistryTest, ClassIdentifiers)
{
  const ClassIDCase cases[] = {
    {"{231C870E-FE12-41c6-8C0D-922CA68AD4F4}", "float nearest"},
    {"{1AB22102-22F5-45b9-BDAF-54B85C61968F}", "float linear"},
    {"{CBE364D9-829B-4dd4-91B0-69DE39D28923}", "float spline"},
    {"{C33C6CF6-09E7-47A3-BDEA-D6859969022E}", "circular float nearest"},
    {"{1591F27D-516A-4D26-806D-BCAF5444EE31}", "circular float linear"},
    {"{AAC13163-0B6E-4a60-A1BE-257878A0B336}", "circular float spline"},
    {"{C2D27847-1FD3-461e-9E92-922EAE3D07E2}", "deprecated circular float spline"},
    {"{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}", "double nearest"},
    {"{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}", "double linear"},
    {"{629B2D7F-DC01-4b8f-807A-404F3C396155}", "double spline"},
    {"{F659F5AF-E3E2-455d-82B7-F07A47473B31}", "circular double spline"},
  };
  for (auto const& c : cases)
  {
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Corvel::Runtime::CreateObject(c.classID, IFunction::kInterfaceID)));
    ASSERT_NE(nullptr, created) << c.name;
    EXPECT_STREQ(c.classID, created->GetClassID()) << c.name;
  }
}

// The argument is a double but the table works in float, where 1e300 does not fit. It must end up
// at the nearer end of the range: 1.5 at the top, 2.5 at the bottom. NaN reads the lower end.
TEST(LUTFunctionTest, FloatTableTakesAnyDoubleArgument)
{
  TLUTFunction<CFloatLinearTable> function(5, &FloatShape, -1.0f, 1.0f);
  EXPECT_EQ(static_cast<double>(FloatShape(1.0f)), function.Evaluate(1.0e300));
  EXPECT_EQ(static_cast<double>(FloatShape(-1.0f)), function.Evaluate(-1.0e300));
  EXPECT_EQ(static_cast<double>(FloatShape(-1.0f)), function.Evaluate(std::numeric_limits<double>::quiet_NaN()));
}

// Reads the "table" child by hand, so a renamed item is noticed even if saving and loading still
// agree with each other.
TEST(LUTFunctionTest, StoredLayoutIsTheTableChild)
{
  TLUTFunction<CDoubleSplineTable> function(4, &DoubleShape, 0.0, 3.0);
  CMemDataObject stream;
  ASSERT_TRUE(function.Serialize(stream));
  int count = 0;
  auto reader = CorvelTest::MakeReader([&](Corvel::Serialization::IReadDataStream const& table) {
    return table.ReadInt("valuesCount", count);
  });
  EXPECT_TRUE(stream.ReadObject("table", reader));
  EXPECT_EQ(4, count);

  TLUTFunction<CDoubleSplineTable> empty;
  CMemDataObject nothing;
  // A complete stream without the table is an error, not an empty table.
  EXPECT_FALSE(empty.DeSerialize(nothing));
}

// Rings: a float linear table over [0, 8] with 9 values, value i = 10 i + 1, so the abscissa x is the
// table position p and a result 10 q + 1 tells the ring position q that was read.
class CircularLUTFunctionTest : public ::testing::Test
{
protected:
  using CRing = TCircularLUTFunction<CFloatLinearTable>;

  // Nine values over [0, 8] are one unit apart, which is what makes abscissa and position equal.
  CircularLUTFunctionTest() : mRing(9, &FloatRamp, 0.0f, 8.0f) {}

  // Stores the ring's table with the given integers and loads it back.
  bool Load(int offset, int currentIndex, int count, int limit)
  {
    // Writing the items by hand lets a test store combinations that do not fit the table. The
    // table itself comes from mRing, so it must be intact before each call.
    CMemDataObject stream;
    stream.WriteObject("function", mRing.GetFunction());
    stream.WriteInt("offset", offset);
    stream.WriteInt("currentIndex", currentIndex);
    stream.WriteInt("count", count);
    stream.WriteInt("limit", limit);
    return mRing.DeSerialize(stream);
  }

  CRing mRing;
};

// The period is count - 1 = 8 steps, not 9, since the last position falls on the first. Position 4
// + 3 = 7 is read as it is, while 7 + 3 = 10 becomes 2. Clamping comes before the shift, so -4
// reads the same value as 0.
TEST_F(CircularLUTFunctionTest, OffsetWrapsAroundTheRing)
{
  ASSERT_TRUE(Load(3, 0, 9, 0));
  EXPECT_EQ(31.0, mRing.Evaluate(0.0));  // min maps to position 3
  EXPECT_EQ(31.0, mRing.Evaluate(8.0));  // max maps to position 11, wrapped to 3
  EXPECT_EQ(71.0, mRing.Evaluate(4.0));  // position 7
  EXPECT_EQ(76.0, mRing.Evaluate(4.5));  // position 7.5
  EXPECT_EQ(1.0, mRing.Evaluate(5.0));   // position 8 wraps to 0
  EXPECT_EQ(21.0, mRing.Evaluate(7.0));  // position 10 wraps to 2
  EXPECT_EQ(31.0, mRing.Evaluate(-4.0)); // clamped to min
  EXPECT_EQ(31.0, mRing.Evaluate(std::numeric_limits<double>::quiet_NaN()));
}

struct WindowCase
{
  double x;
  double expected;
};

// Only positions from currentIndex up to, but not including, limit are valid. Any other position
// reads the value at currentIndex.
TEST_F(CircularLUTFunctionTest, ValidWindow)
{
  // Window 2..5: 3.5 lies inside and gives 36. Position 5.0 is already outside and falls back to
  // position 2, giving 21.
  ASSERT_TRUE(Load(0, 2, 9, 5));
  const WindowCase inside[] = {{0.0, 21.0}, {1.0, 21.0}, {1.99, 21.0}, {2.0, 21.0}, {3.5, 36.0},
                               {4.5, 46.0}, {5.0, 21.0}, {6.0, 21.0}, {7.75, 21.0}};
  for (auto const& c : inside)
    EXPECT_NEAR(c.expected, mRing.Evaluate(c.x), 1e-5) << "window 2..5 at " << c.x;

  // With currentIndex above limit the window runs through the end of the ring: 5 to 8, then 0 to
  // 2. So 1.5 gives 16 and 6.5 gives 66, while 2.0 to 4.9 fall back to position 5, giving 51.
  ASSERT_TRUE(Load(0, 5, 9, 2));
  const WindowCase wrapped[] = {{0.0, 1.0},  {1.5, 16.0}, {2.0, 51.0}, {3.0, 51.0},
                                {4.9, 51.0}, {5.0, 51.0}, {6.5, 66.0}, {7.75, 78.5}};
  for (auto const& c : wrapped)
    EXPECT_NEAR(c.expected, mRing.Evaluate(c.x), 1e-5) << "window 5..2 at " << c.x;

  // Equal indices mean that the whole ring is valid, not that the window is empty.
  ASSERT_TRUE(Load(0, 4, 9, 4));
  for (double x : {0.0, 2.5, 4.0, 7.25})
    EXPECT_NEAR(10.0 * x + 1.0, mRing.Evaluate(x), 1e-5) << "whole ring at " << x;
}

// A missing limit keeps its old value in both forms of loading, and only the result differs. The
// two loads start from different limits, 5 and 6, so neither check can pass on a leftover.
TEST_F(CircularLUTFunctionTest, MissingLimit)
{
  ASSERT_TRUE(Load(0, 2, 9, 5));
  CMemDataObject stream;
  stream.WriteObject("function", mRing.GetFunction());
  stream.WriteInt("offset", 1);
  stream.WriteInt("currentIndex", 3);
  stream.WriteInt("count", 9);
  CorvelTest::CIncrementalView incremental(stream);
  EXPECT_TRUE(mRing.DeSerialize(incremental));
  EXPECT_EQ(5, mRing.GetLimit());
  EXPECT_EQ(1, mRing.GetOffset());
  EXPECT_EQ(3, mRing.GetCurrentIndex());

  ASSERT_TRUE(Load(0, 2, 9, 6));
  // The failure does not undo what was read before it: offset is 1 afterwards, not the 0 loaded
  // above.
  EXPECT_FALSE(mRing.DeSerialize(stream));
  EXPECT_EQ(6, mRing.GetLimit());
  EXPECT_EQ(1, mRing.GetOffset());
}

struct BadRingCase
{
  char const* name;
  int offset;
  int currentIndex;
  int count;
  int limit;
};

// For 9 values, count must be 9 too, offset must stay below 8 and currentIndex below 9, and none
// may be negative. One bad integer is enough to clear the table and all the indices, so that
// Evaluate returns 0.
TEST_F(CircularLUTFunctionTest, RingThatDoesNotFitItsTableIsReset)
{
  const BadRingCase cases[] = {
    {"count differs from the table's", 0, 0, 8, 0},
    {"count beyond the table", 0, 0, 100, 0},
    {"offset at count - 1", 8, 0, 9, 0},
    {"negative offset", -1, 0, 9, 0},
    {"current index at count", 0, 9, 9, 0},
    {"negative current index", 0, -1, 9, 0},
    {"limit beyond count", 0, 2, 9, 10},
    {"negative limit", 0, 2, 9, -1},
  };
  for (auto const& c : cases)
  {
    // The previous case left the ring empty. Without a new one, Load would store an empty table
    // and fail for the wrong reason.
    mRing = CRing(9, &FloatRamp, 0.0f, 8.0f);
    EXPECT_FALSE(Load(c.offset, c.currentIndex, c.count, c.limit)) << c.name;
    EXPECT_EQ(0, mRing.GetCount()) << c.name;
    EXPECT_EQ(0, mRing.GetTable().GetCount()) << c.name;
    EXPECT_EQ(0, mRing.GetOffset()) << c.name;
    EXPECT_EQ(0, mRing.GetCurrentIndex()) << c.name;
    EXPECT_EQ(0, mRing.GetLimit()) << c.name;
    for (double x : {0.0, 4.0, 8.0})
      EXPECT_EQ(0.0, mRing.Evaluate(x)) << c.name;
  }
}

// With one value the period count - 1 would be 0, so there is nothing to wrap by and the single
// value is returned for any argument.
TEST_F(CircularLUTFunctionTest, ShortRingsReadAsPlainTables)
{
  CRing empty;
  for (double x : {-1.0, 0.0, 1.0})
    EXPECT_EQ(0.0, empty.Evaluate(x));
  CRing one(1, &FloatRamp, 0.0f, 8.0f);
  EXPECT_EQ(1.0, one.Evaluate(5.0));
}

// Offset 6, currentIndex 7 and limit 8 all lie outside a ring of 4 values, so each goes back to 0
// when the table shrinks.
TEST_F(CircularLUTFunctionTest, SetCountResizesTheTableAndKeepsTheRingInside)
{
  ASSERT_TRUE(Load(6, 7, 9, 8));
  mRing.SetCount(4);
  EXPECT_EQ(4, mRing.GetCount());
  EXPECT_EQ(4, mRing.GetTable().GetCount());
  EXPECT_EQ(0, mRing.GetOffset());
  EXPECT_EQ(0, mRing.GetCurrentIndex());
  EXPECT_EQ(0, mRing.GetLimit());
  // Resizing through the ICount base must work as well, for callers that know only that interface.
  Corvel::Containers::ICount& count = mRing;
  count.SetCount(9);
  EXPECT_EQ(9, count.GetCount());
}

// Pins the names and their order. A failed "count" makes the result false, yet "limit" is still
// written after it.
TEST_F(CircularLUTFunctionTest, StoredItems)
{
  ASSERT_TRUE(Load(2, 3, 9, 5));
  CorvelTest::CRecordingWriteStream recorder;
  EXPECT_TRUE(mRing.Serialize(recorder));
  EXPECT_EQ("function;offset;currentIndex;count;limit;", recorder.GetNames());
  CorvelTest::CRecordingWriteStream failing("count");
  EXPECT_FALSE(mRing.Serialize(failing));
  EXPECT_EQ("function;offset;currentIndex;count;limit;", failing.GetNames());
}

// The deprecated ring over [0, 1] (eleven values of the identity).
class DeprecatedCircularLUTFunctionTest : public ::testing::Test
{
protected:
  using CRing = TDeprecatedCircularLUTFunction<CFloatSplineTable>;

  DeprecatedCircularLUTFunctionTest() : mSource(11, &FloatIdentity, 0.0f, 1.0f) {}

  void WriteTable(CMemDataObject& stream) const
  {
    // Writes the table alone, so that each test decides whether "offsetValue" is present.
    stream.WriteObject("table", TLookupTableSerializer<CFloatSplineTable>(mSource.GetTable()));
  }

  CRing mSource;
};

// The offset is added to the abscissa, and a sum above the upper end is brought back by the length
// of the range: 0.9 + 0.25 = 1.15 reads 0.15. A sum of exactly 1.0 is not wrapped and reads 1.0,
// not 0.
TEST_F(DeprecatedCircularLUTFunctionTest, ShiftsAndWrapsTheAbscissa)
{
  CMemDataObject stream;
  WriteTable(stream);
  stream.WriteFloat("offsetValue", 0.25f);
  CRing ring;
  ASSERT_TRUE(ring.DeSerialize(stream));
  EXPECT_NEAR(0.15, ring.Evaluate(0.9), 1e-6);
  EXPECT_NEAR(0.75, ring.Evaluate(0.5), 1e-6);
  EXPECT_NEAR(1.0, ring.Evaluate(0.75), 1e-6);
  EXPECT_EQ(0.25f, ring.GetOffsetValue());

  CorvelTest::CRecordingWriteStream recorder;
  EXPECT_TRUE(ring.Serialize(recorder));
  EXPECT_EQ("table;offsetValue;", recorder.GetNames());
}

// The offset of 0.5 survives a load that lacks it in both forms. Only the complete stream reports
// the gap as a failure.
TEST_F(DeprecatedCircularLUTFunctionTest, MissingOffsetValue)
{
  CMemDataObject withOffset;
  WriteTable(withOffset);
  withOffset.WriteFloat("offsetValue", 0.5f);
  CRing ring;
  ASSERT_TRUE(ring.DeSerialize(withOffset));

  // An undo step that did not change offsetValue loads and keeps it.
  CMemDataObject tableOnly;
  WriteTable(tableOnly);
  CorvelTest::CIncrementalView incremental(tableOnly);
  EXPECT_TRUE(ring.DeSerialize(incremental));
  EXPECT_EQ(0.5f, ring.GetOffsetValue());

  // A complete stream without it fails and still keeps it.
  EXPECT_FALSE(ring.DeSerialize(tableOnly));
  EXPECT_EQ(0.5f, ring.GetOffsetValue());
}

} // namespace
