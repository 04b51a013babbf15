/*
 * Exercises a ring of stamped samples that is read as a function of time relative to the newest
 * stamp: 0 gives the newest sample, negative arguments look back with linear interpolation, and
 * arguments before the oldest kept sample give the default value. A new object has no slots, so
 * SetCapacity comes before the first accepted AddValue. Samples arrive through AddValue or
 * DeSerialize; for the latter, WriteRing builds stored data by hand so that single items can
 * contradict each other. CIncrementalView presents such data as a partial update, in which absent
 * items keep their present values.
 */
#include "Corvel/Math/CSweptValues.h"

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TVectorSerializer.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Math::CSweptValues;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IWriteDataStream;

struct CapacityCase
{
  int requested;
  int capacity;
};

TEST(CSweptValuesTest, CapacityIsAPowerOfTwo)
{
  // Requests are rounded up to the next power of two, 5 to 8 for example, with 1 as the least
  // result (0 and -7) and 1 << 20 as the greatest. Index -1 with no points is the state of an
  // empty ring.
  const CapacityCase cases[] = {{0, 1},  {1, 2},  {2, 2},  {3, 4},        {5, 8},
                                {8, 8},  {9, 16}, {-7, 1}, {1 << 21, 1 << 20}};
  for (auto const& c : cases)
  {
    CSweptValues values;
    values.SetCapacity(c.requested);
    EXPECT_EQ(c.capacity, values.GetCapacity()) << "SetCapacity(" << c.requested << ")";
    EXPECT_EQ(-1, values.GetCurrentIndex());
    EXPECT_EQ(0, values.GetPointsCount());
  }
}

// Capacity 4 fed with stamps 0..5 and values 10..15: the samples 2..5 remain.
class SweptValuesHistoryTest : public ::testing::Test
{
protected:
  SweptValuesHistoryTest()
  {
    mValues.SetCapacity(4);
    // Lies outside the values 10 to 15, so a default result cannot be mistaken for a sample.
    mValues.SetDefaultValue(-1.0);
    // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion returns from its function and
    // cannot be used in a constructor.
    for (int i = 0; i <= 5; ++i)
      EXPECT_TRUE(mValues.AddValue(i, 10.0 + i));
  }

  CSweptValues mValues;
};

struct TimeCase
{
  double t;
  double expected;
};

TEST_F(SweptValuesHistoryTest, InterpolatesBetweenTheSamplesAroundT)
{
  EXPECT_EQ(4, mValues.GetPointsCount());
  // The newest stamp is 5, so t = -0.25 means stamp 4.75, between 14 and 15, and gives 14.75. The
  // oldest kept stamp is 2: t = -3 still gives its sample 12, while -3.5 falls before it and gives
  // the default.
  const TimeCase cases[] = {{0.0, 15.0},  {2.0, 15.0},   {-0.25, 14.75}, {-1.5, 13.5},
                            {-3.0, 12.0}, {-2.9, 12.1},  {-3.5, -1.0},   {-1000.0, -1.0},
                            {-std::numeric_limits<double>::infinity(), -1.0}};
  for (auto const& c : cases)
    EXPECT_NEAR(c.expected, mValues.Evaluate(c.t), 1e-12) << "t = " << c.t;
  EXPECT_EQ(-1.0, mValues.Evaluate(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(SweptValuesHistoryTest, OnlyLaterStampsAreAppended)
{
  // A stamp must be finite and greater than the newest one. Infinity passes a plain "later than"
  // test, so it needs a refusal of its own; once stored, no later stamp could follow it.
  EXPECT_FALSE(mValues.AddValue(5.0, 99.0));
  EXPECT_FALSE(mValues.AddValue(4.0, 99.0));
  EXPECT_FALSE(mValues.AddValue(std::numeric_limits<double>::quiet_NaN(), 99.0));
  EXPECT_FALSE(mValues.AddValue(std::numeric_limits<double>::infinity(), 99.0));
  // Both ends of the history are unchanged, so the refused calls overwrote no slot.
  EXPECT_EQ(15.0, mValues.Evaluate(0.0));
  EXPECT_EQ(12.0, mValues.Evaluate(-3.0));
}

TEST_F(SweptValuesHistoryTest, SaveLoadAndClone)
{
  mValues.SetDuration(3.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &mValues));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  std::unique_ptr<IFunction> clone(mValues.Clone());
  // The arguments cover both ends of the history, points between samples and times before the
  // oldest one. Results are compared exactly, so the stored doubles must come back without
  // rounding.
  for (double t : {0.0, -0.5, -1.5, -2.25, -3.0, -3.5, -10.0})
  {
    EXPECT_EQ(mValues.Evaluate(t), loaded->Evaluate(t)) << t;
    EXPECT_EQ(mValues.Evaluate(t), clone->Evaluate(t)) << t;
  }
  // The cast to a reference throws when the registry made an object of another class.
  CSweptValues const& copy = dynamic_cast<CSweptValues const&>(*loaded);
  EXPECT_EQ(3.0, copy.GetDuration());
  EXPECT_EQ(-1.0, copy.GetDefaultValue());
  EXPECT_EQ(mValues.GetPointsPerSecond(), copy.GetPointsPerSecond());
}

TEST(CSweptValuesTest, PointsPerSecondAndShortHistories)
{
  CSweptValues values;
  values.SetCapacity(8);
  values.SetDefaultValue(7.0);
  EXPECT_EQ(7.0, values.Evaluate(0.0));
  ASSERT_TRUE(values.AddValue(0.0, 3.0));
  // With a single sample there is nothing to interpolate: its value holds from its stamp onwards,
  // and earlier times give the default.
  EXPECT_EQ(3.0, values.Evaluate(0.0));
  EXPECT_EQ(3.0, values.Evaluate(1.0));
  EXPECT_EQ(7.0, values.Evaluate(-0.1));
  ASSERT_TRUE(values.AddValue(0.5, 4.0));
  // One interval of 0.5 between two samples makes a rate of 2 points per second.
  EXPECT_EQ(2.0, values.GetPointsPerSecond());
  EXPECT_DOUBLE_EQ(3.5, values.Evaluate(-0.25));
}

TEST(CSweptValuesTest, UnevenStampsAreFound)
{
  CSweptValues values;
  values.SetCapacity(16);
  const double stamps[] = {0.0, 0.1, 0.15, 2.0, 2.05, 7.0, 7.5, 9.0};
  // Each value is twice its stamp, so interpolation between neighbours must give twice the target
  // however uneven the gaps are. The newest stamp is 9, so target 2 is asked for as -7.
  for (double stamp : stamps)
    ASSERT_TRUE(values.AddValue(stamp, stamp * 2.0));
  for (double target = 0.0; target <= 9.0; target += 0.05)
    EXPECT_NEAR(target * 2.0, values.Evaluate(target - 9.0), 1e-9) << target;
}

TEST(CSweptValuesTest, NoSlotNoSample)
{
  CSweptValues values;
  EXPECT_FALSE(values.AddValue(1.0, 2.0));
  EXPECT_EQ(0, values.GetPointsCount());
  EXPECT_EQ(0.0, values.Evaluate(0.0));

  // Capacity 1: each sample replaces the previous one.
  values.SetCapacity(0);
  EXPECT_TRUE(values.AddValue(1.0, 2.0));
  EXPECT_TRUE(values.AddValue(2.0, 3.0));
  EXPECT_EQ(1, values.GetPointsCount());
  EXPECT_EQ(3.0, values.Evaluate(0.0));
  EXPECT_EQ(0.0, values.Evaluate(-0.5));
}

// Stored values objects written by hand.
struct StoredRing
{
  std::vector<double> values;
  std::vector<double> times;
  // Slot of the newest sample. Older samples lie in the slots before it, wrapping from slot 0 to
  // the last one.
  int currentIndex;
  // The number of slots minus one, so 3 for a ring of four.
  int mask;
  int pointsCount;
  double pointsPerSecond;
};

void WriteRing(IWriteDataStream& stream, StoredRing const& ring)
{
  // Stores a list as a child object holding its length and numbered elements: valueCount, value0,
  // value1 and so on.
  auto writeList = [&](char const* name, char const* element, std::vector<double> const& list) {
    stream.WriteObject(name, CorvelTest::MakeWriter([&](IWriteDataStream& child) {
      child.WriteInt((std::string(element) + "Count").c_str(), static_cast<int>(list.size()));
      for (std::size_t i = 0; i < list.size(); ++i)
        child.WriteDouble((std::string(element) + std::to_string(i)).c_str(), list[i]);
      return true;
    }));
  };
  stream.WriteInt("version", 1);
  writeList("values", "value", ring.values);
  writeList("times", "time", ring.times);
  stream.WriteInt("currentIndex", ring.currentIndex);
  stream.WriteInt("mask", ring.mask);
  stream.WriteInt("pointsCount", ring.pointsCount);
  stream.WriteDouble("duration", 1.0);
  stream.WriteDouble("pointsPerSecond", ring.pointsPerSecond);
  // Not zero, so that a default value taken from the stream differs from that of an emptied
  // object.
  stream.WriteDouble("defaultValue", 5.0);
}

struct BadStoredCase
{
  char const* name;
  StoredRing ring;
};

TEST(CSweptValuesTest, InconsistentStoredRingEmptiesTheObject)
{
  // The numbers after the two lists are the current index, the mask, the points count and the
  // rate. A length of 3 with mask 2 agrees with itself and still fails, as the length must be a
  // power of two. A stored ring with one slot is refused too, although SetCapacity can make one.
  const BadStoredCase cases[] = {
    {"mask disagrees with the times", {{1, 2, 3, 4}, {0, 1}, 1, 3, 2, 1.0}},
    {"capacity 1", {{1}, {0}, 0, 0, 1, 1.0}},
    {"length not a power of two", {{1, 2, 3}, {0, 1, 2}, 2, 2, 3, 1.0}},
    {"more points than slots", {{1, 2, 3, 4}, {0, 1, 2, 3}, 3, 3, 5, 1.0}},
    {"negative points count", {{1, 2, 3, 4}, {0, 1, 2, 3}, 3, 3, -1, 1.0}},
    {"current index outside the ring", {{1, 2, 3, 4}, {0, 1, 2, 3}, 4, 3, 2, 1.0}},
    {"no current index with points", {{1, 2, 3, 4}, {0, 1, 2, 3}, -1, 3, 2, 1.0}},
    {"equal stamps", {{1, 2, 3, 4}, {0, 1, 1, 3}, 3, 3, 4, 1.0}},
    {"decreasing stamps", {{1, 2, 3, 4}, {0, 2, 1, 3}, 3, 3, 4, 1.0}},
    {"not-a-number stamp", {{1, 2, 3, 4}, {0, 1, std::numeric_limits<double>::quiet_NaN(), 3}, 3, 3, 4, 1.0}},
  };
  for (auto const& c : cases)
  {
    CSweptValues values;
    values.SetCapacity(4);
    // Gives the object a sample beforehand, so that the checks below show it being emptied.
    values.AddValue(0.0, 1.0);
    CMemDataObject stream;
    WriteRing(stream, c.ring);
    EXPECT_FALSE(values.DeSerialize(stream)) << c.name;
    EXPECT_EQ(0, values.GetCapacity()) << c.name;
    EXPECT_EQ(0, values.GetPointsCount()) << c.name;
    EXPECT_EQ(0.0, values.GetDefaultValue()) << c.name;
    EXPECT_EQ(0.0, values.Evaluate(0.0)) << c.name;
    EXPECT_EQ(0.0, values.Evaluate(-1.0)) << c.name;
    EXPECT_FALSE(values.AddValue(10.0, 1.0)) << c.name;
  }
}

// An incremental read that leaves the ring inconsistent empties the object and says so: false, as for a
// complete stream.
TEST(CSweptValuesTest, InconsistentRingFromAnIncrementalStreamIsAFailure)
{
  CSweptValues values;
  values.SetCapacity(4);
  values.AddValue(0.0, 1.0);
  values.AddValue(1.0, 2.0);
  CMemDataObject stream;
  // The ring itself is sound; the contradiction arises when the new count of 9 meets the four
  // slots already there.
  stream.WriteInt("pointsCount", 9);
  CorvelTest::CIncrementalView incremental(stream);
  EXPECT_FALSE(values.DeSerialize(incremental));
  EXPECT_EQ(0, values.GetCapacity());
  EXPECT_EQ(0, values.GetPointsCount());
}

TEST(CSweptValuesTest, HugeStoredCountIsRefused)
{
  CSweptValues values;
  values.SetCapacity(4);
  CMemDataObject stream;
  WriteRing(stream, {{1, 2, 3, 4}, {0, 1, 2, 3}, 3, 3, 4, 1.0});
  // Claims 2147483647 elements and carries none. The load fails but does not empty the object: the
  // points count of 4 can only come from the stream, since no sample was added here.
  stream.WriteObject("values", CorvelTest::MakeWriter([](IWriteDataStream& child) {
    return child.WriteInt("valueCount", 0x7fffffff);
  }));
  EXPECT_FALSE(values.DeSerialize(stream));
  EXPECT_EQ(4, values.GetCapacity());
  EXPECT_EQ(4, values.GetPointsCount());
}

TEST(CSweptValuesTest, StoredRingIsSearchedWhateverItsRate)
{
  // The stored rate only seeds the search: a wrong one (negative, huge, not a number) gives the same values.
  for (double rate : {1.0, -3.0, 1.0e300, std::numeric_limits<double>::quiet_NaN(), 0.0})
  {
    CSweptValues values;
    CMemDataObject stream;
    // A wrapped ring: the newest stamp 3 is in slot 1 and the oldest, 0, in slot 2. Argument -0.5
    // means stamp 2.5 and gives 12.5; -2.5 means 0.5 and gives 10.5.
    WriteRing(stream, {{12, 13, 10, 11}, {2, 3, 0, 1}, 1, 3, 4, rate});
    ASSERT_TRUE(values.DeSerialize(stream)) << rate;
    EXPECT_DOUBLE_EQ(12.5, values.Evaluate(-0.5)) << rate;
    EXPECT_DOUBLE_EQ(10.5, values.Evaluate(-2.5)) << rate;
    EXPECT_EQ(5.0, values.Evaluate(-3.5)) << rate;
    EXPECT_EQ(13.0, values.Evaluate(1.0e-300)) << rate;
    // 3 - 1e-300 rounds to 3, so the search must cope with a time that is exactly the newest
    // stamp.
    EXPECT_DOUBLE_EQ(13.0, values.Evaluate(-1.0e-300)) << rate;
  }
}

TEST(CSweptValuesTest, IncrementalStreamChangesOnlyItsItems)
{
  CSweptValues values;
  values.SetCapacity(4);
  values.AddValue(0.0, 1.0);
  values.AddValue(1.0, 2.0);
  values.AddValue(2.0, 3.0);
  CMemDataObject stream;
  // Shortens the history to its two newest samples, stamps 1 and 2. Argument -1.5 means stamp 0.5,
  // which now lies before the oldest sample and gives the default.
  stream.WriteInt("pointsCount", 2);
  CorvelTest::CIncrementalView incremental(stream);
  EXPECT_TRUE(values.DeSerialize(incremental));
  EXPECT_EQ(2, values.GetPointsCount());
  EXPECT_EQ(4, values.GetCapacity());
  EXPECT_EQ(3.0, values.Evaluate(0.0));
  EXPECT_DOUBLE_EQ(2.5, values.Evaluate(-0.5));
  EXPECT_EQ(0.0, values.Evaluate(-1.5));
}

TEST(CSweptValuesTest, RegisteredAndStoredItems)
{
  std::unique_ptr<IFunction> created(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}", IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(0.0, created->Evaluate(0.0));
  CorvelTest::CRecordingWriteStream recorder;
  EXPECT_TRUE(created->Serialize(recorder));
  // These are the names WriteRing has to use, so a change here needs the same change there.
  EXPECT_EQ("version;values;times;currentIndex;mask;pointsCount;duration;pointsPerSecond;defaultValue;",
            recorder.GetNames());
}

} // namespace
