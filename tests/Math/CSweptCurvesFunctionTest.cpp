/*
 * Checks a function of time and x that keeps a ring of timestamped curves and blends between
 * neighbouring ones. The time passed to Evaluate counts from the newest stamp, so 0 means the
 * newest curve and negative values reach back; before the oldest kept stamp the default curve
 * answers. SetCapacity has to come before AddCurve, because without slots a curve is refused. The
 * object holds its own copies of the curves, and the live count of CCountedFunction shows when
 * they are deleted. The loading tests cover empty slots, null entries, a changed ring size and
 * data that contradicts itself.
 */
#include "Corvel/Math/CSweptCurvesFunction.h"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Math::CConstantFunction;
using Corvel::Math::CSweptCurvesFunction;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CCountedFunction;

// A history of the curves x -> factor * x, stamps 0..5 with factors 1..6 in a ring of 4.
class SweptCurvesTest : public ::testing::Test
{
protected:
  // Six curves go into four slots, so stamps 4 and 5 overwrite stamps 0 and 1, and stamps 2 to 5
  // with factors 3 to 6 remain. EXPECT_TRUE is used because the ASSERT macros return from the
  // function, which a constructor does not allow.
  SweptCurvesTest()
  {
    mCurves.SetCapacity(4);
    // No kept curve gives -1 for the positive x used here, so this result marks a time outside the
    // history.
    mCurves.SetDefaultCurve(CConstantFunction(-1.0));
    for (int i = 0; i <= 5; ++i)
      EXPECT_TRUE(mCurves.AddCurve(i, CCountedFunction(1.0 + i)));
  }
  ~SweptCurvesTest() override {}

  CSweptCurvesFunction mCurves;
};

struct CurveCase
{
  // Time relative to the newest stamp: with the newest at 5, t = -1.5 means stamp 3.5.
  double t;
  double x;
  double expected;
};

TEST_F(SweptCurvesTest, InterpolatesBetweenTheCurvesAroundT)
{
  // The fixture does not reset this counter, so the number holds only if no instance from an
  // earlier test is still alive.
  EXPECT_EQ(4, CCountedFunction::sLive); // the overwritten curves were deleted
  // At t = -1.5 the stamp 3.5 lies midway between factors 4 and 5, so 4.5 * 2 = 9. At t = -0.25
  // the factor is 5.75, and 5.75 * 4 = 23. A time after the newest stamp, such as t = 1, uses the
  // newest curve unchanged. At t = -3.5 the stamp 1.5 is older than the oldest kept one, and the
  // default answers.
  const CurveCase cases[] = {
    {0.0, 2.0, 12.0},   {1.0, 1.0, 6.0},   {-1.5, 2.0, 9.0},  {-3.0, 1.0, 3.0},
    {-0.25, 4.0, 23.0}, {-3.5, 2.0, -1.0}, {-9.0, 5.0, -1.0},
  };
  for (auto const& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, mCurves.Evaluate(c.t, c.x)) << "t = " << c.t << ", x = " << c.x;
}

TEST_F(SweptCurvesTest, RefusedCurveChangesNothing)
{
  // The newest stamp is already 5. Stamps must increase, as an equal one would leave no time span
  // to blend over.
  EXPECT_FALSE(mCurves.AddCurve(5.0, CCountedFunction(100.0)));
  // NaN has no order relative to other numbers, so it cannot be placed after the newest stamp
  // either.
  EXPECT_FALSE(mCurves.AddCurve(std::numeric_limits<double>::quiet_NaN(), CCountedFunction(100.0)));
  EXPECT_EQ(4, CCountedFunction::sLive);
  EXPECT_EQ(12.0, mCurves.Evaluate(0.0, 2.0));
}

TEST_F(SweptCurvesTest, CloneIsDeep)
{
  std::unique_ptr<IBinaryFunction> clone(mCurves.Clone());
  // Four curves in the original and four copies in the clone.
  EXPECT_EQ(8, CCountedFunction::sLive);
  // Changing the capacity empties the history: all four curves of the original are deleted and
  // only those of the clone are left.
  mCurves.SetCapacity(2);
  EXPECT_EQ(4, CCountedFunction::sLive);
  EXPECT_DOUBLE_EQ(9.0, clone->Evaluate(-1.5, 2.0));
  EXPECT_EQ(-1.0, clone->Evaluate(-3.5, 2.0));
  // With no curve left, even t = 0 falls back to the default curve.
  EXPECT_EQ(-1.0, mCurves.Evaluate(0.0, 2.0));
}

TEST(CSweptCurvesFunctionTest, SaveLoadKeepsEmptySlotsEmpty)
{
  CSweptCurvesFunction curves;
  // Four slots but only two curves, so slots 2 and 3 stay null and have to come back as null.
  curves.SetCapacity(4);
  curves.SetDuration(2.0);
  curves.SetDefaultCurve(CConstantFunction(0.5));
  ASSERT_TRUE(curves.AddCurve(0.0, CConstantFunction(1.0)));
  ASSERT_TRUE(curves.AddCurve(1.0, CConstantFunction(3.0)));

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &curves));
  std::unique_ptr<IBinaryFunction> loaded(CorvelTest::ReadTyped<IBinaryFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  CSweptCurvesFunction const& copy = dynamic_cast<CSweptCurvesFunction const&>(*loaded);
  EXPECT_EQ(4, copy.GetCapacity());
  EXPECT_NE(nullptr, copy.GetCurve(0));
  EXPECT_NE(nullptr, copy.GetCurve(1));
  EXPECT_EQ(nullptr, copy.GetCurve(2));
  EXPECT_EQ(nullptr, copy.GetCurve(3));
  EXPECT_EQ(2.0, copy.GetDuration());
  // These times cover the newest curve (3), the midpoint (2), the oldest curve (1) and a time
  // before the history, where the default gives 0.5.
  for (double t : {0.0, -0.5, -1.0, -2.0})
    EXPECT_EQ(curves.Evaluate(t, 0.0), loaded->Evaluate(t, 0.0)) << t;
  EXPECT_EQ(0.5, loaded->Evaluate(-2.0, 0.0));
}

TEST(CSweptCurvesFunctionTest, StoredNullEntryKeepsTheSlotsCurve)
{
  CSweptCurvesFunction curves;
  curves.SetCapacity(2);
  ASSERT_TRUE(curves.AddCurve(0.0, CConstantFunction(1.0)));
  ASSERT_TRUE(curves.AddCurve(1.0, CConstantFunction(3.0)));
  // Kept as a bare pointer, to show later that the slot still holds the very same object and not
  // an equal copy.
  IFunction const* kept = curves.GetCurve(1);

  CMemDataObject stream;
  // Only the curve list is in the stream; stamps and ring position are missing and keep their
  // values under the incremental view.
  stream.WriteObject("values", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    bool ok = list.WriteInt("valueCount", 2);
    ok = CorvelTest::WriteTypedByHand(list, "value0", CConstantFunction::kClassID, true,
                                      [](IWriteDataStream& content) { return content.WriteDouble("value", 2.0); }) &&
         ok;
    // The call stands before && so that the null entry is written even if an earlier write failed.
    return CorvelTest::WriteNullTyped(list, "value1") && ok;
  }));
  CorvelTest::CIncrementalView incremental(stream);
  EXPECT_TRUE(curves.DeSerialize(incremental));
  EXPECT_EQ(kept, curves.GetCurve(1));
  EXPECT_EQ(3.0, curves.Evaluate(0.0, 0.0));
  // The stamp 0.5 lies midway between the reloaded 2 in slot 0 and the kept 3 in slot 1.
  EXPECT_EQ(2.5, curves.Evaluate(-0.5, 0.0)); // slot 0 reloaded in place with 2
}

TEST(CSweptCurvesFunctionTest, ShrinkingStoredListDeletesTheLostCurves)
{
  CSweptCurvesFunction curves;
  curves.SetCapacity(4);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(curves.AddCurve(i, CCountedFunction(1.0)));
  EXPECT_EQ(4, CCountedFunction::sLive);

  CSweptCurvesFunction small;
  small.SetCapacity(2);
  ASSERT_TRUE(small.AddCurve(0.0, CConstantFunction(1.0)));
  ASSERT_TRUE(small.AddCurve(1.0, CConstantFunction(2.0)));
  CMemDataObject stream;
  ASSERT_TRUE(small.Serialize(stream));
  // This is a complete load, so the ring takes the size of the stored one, two slots instead of
  // four.
  ASSERT_TRUE(curves.DeSerialize(stream));
  // Neither the two replaced curves nor the two in the dropped slots may stay alive.
  EXPECT_EQ(0, CCountedFunction::sLive);
  EXPECT_EQ(2, curves.GetCapacity());
  // Midway between the loaded constants 1 and 2.
  EXPECT_DOUBLE_EQ(1.5, curves.Evaluate(-0.5, 0.0));
}

TEST(CSweptCurvesFunctionTest, NoSlotNoCurve)
{
  CSweptCurvesFunction curves;
  // Capacity was never set, so there is no slot to put the curve in; any copy made on the way must
  // be gone by the next check.
  EXPECT_FALSE(curves.AddCurve(0.0, CCountedFunction(2.0)));
  EXPECT_EQ(0, CCountedFunction::sLive);
  EXPECT_EQ(0.0, curves.Evaluate(0.0, 3.0));
}

TEST(CSweptCurvesFunctionTest, ValidSampleWithoutCurveEmptiesTheObject)
{
  // Two samples claimed, but slot 0 of a new ring holds a null entry.
  CMemDataObject stream;
  stream.WriteInt("version", 1);
  stream.WriteObject("values", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    CConstantFunction one(1.0);
    // Each later write comes before && ok, so one failure does not skip the remaining entries.
    bool ok = list.WriteInt("valueCount", 2);
    ok = CorvelTest::WriteNullTyped(list, "value0") && ok;
    return CorvelTest::WriteTyped(list, "value1", &one) && ok;
  }));
  // Stamps 0 and 1 make both slots count as samples, including the one without a curve.
  stream.WriteObject("times", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    return list.WriteInt("timeCount", 2) && list.WriteDouble("time0", 0.0) && list.WriteDouble("time1", 1.0);
  }));
  stream.WriteInt("currentIndex", 1);
  stream.WriteInt("mask", 1);
  stream.WriteInt("pointsCount", 2);
  stream.WriteDouble("duration", 1.0);
  stream.WriteDouble("pointsPerSecond", 1.0);
  CConstantFunction four(4.0);
  CorvelTest::WriteTyped(stream, "defaultValue", &four);

  CSweptCurvesFunction curves;
  EXPECT_FALSE(curves.DeSerialize(stream));
  // The load does not keep the half that was readable: the ring and the points are dropped, so
  // Evaluate cannot meet a sample without a curve.
  EXPECT_EQ(0, curves.GetCapacity());
  EXPECT_EQ(0, curves.GetPointsCount());
  EXPECT_EQ(0.0, curves.Evaluate(-0.5, 0.0));
  EXPECT_EQ(0.0, curves.Evaluate(0.0, 0.0));
  // With no slots left, a new curve is refused until the capacity is set again or a valid stream
  // is loaded.
  EXPECT_FALSE(curves.AddCurve(5.0, CConstantFunction(1.0)));

  // The same ring with both curves loads.
  stream.WriteObject("values", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    CConstantFunction zero(0.0);
    CConstantFunction one(1.0);
    return list.WriteInt("valueCount", 2) && CorvelTest::WriteTyped(list, "value0", &zero) &&
           CorvelTest::WriteTyped(list, "value1", &one);
  }));
  // Loading works again on the emptied object. Only the curve list was rewritten; the other items
  // are still the ones written above.
  EXPECT_TRUE(curves.DeSerialize(stream));
  EXPECT_EQ(0.5, curves.Evaluate(-0.5, 0.0));
  // Two seconds before the newest stamp 1 is earlier than stamp 0, so the stored default 4
  // answers.
  EXPECT_EQ(4.0, curves.Evaluate(-2.0, 0.0));
}

TEST(CSweptCurvesFunctionTest, DefaultCurveMissingFromACompleteStream)
{
  CSweptCurvesFunction curves;
  curves.SetCapacity(2);
  curves.SetDefaultCurve(CConstantFunction(9.0));
  CMemDataObject stream;
  ASSERT_TRUE(curves.Serialize(stream));
  // The rest of the stream stays complete, so both results below depend on the default curve
  // alone.
  stream.RemoveItem("defaultValue");
  // The incremental load has to come first, because the complete one that follows replaces the
  // default 9 with 0.
  CorvelTest::CIncrementalView incremental(stream);
  EXPECT_TRUE(curves.DeSerialize(incremental));
  EXPECT_EQ(9.0, curves.Evaluate(0.0, 0.0));
  EXPECT_FALSE(curves.DeSerialize(stream));
  EXPECT_EQ(0.0, curves.Evaluate(0.0, 0.0));
}

TEST(CSweptCurvesFunctionTest, RegisteredAndStoredItems)
{
  std::unique_ptr<IBinaryFunction> created(static_cast<IBinaryFunction*>(
      Corvel::Runtime::CreateObject("{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}", IBinaryFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(0.0, created->Evaluate(0.0, 1.0));
  CorvelTest::CRecordingWriteStream recorder;
  EXPECT_TRUE(created->Serialize(recorder));
  // The item names and their order are compared as one string, so renaming, adding or moving an
  // item in Serialize breaks this check.
  EXPECT_EQ("version;values;times;currentIndex;mask;pointsCount;duration;pointsPerSecond;defaultValue;",
            recorder.GetNames());
}

} // namespace
