// Snapshots written against a base: sharing of unchanged values, the unchanged flag, typed reads, child
// objects and difference objects.

#include "Corvel/Serialization/CIncrementalMemDataObject.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"

namespace Corvel {
namespace Serialization {
namespace {

// An ISerialize that runs a function on the stream.
class CWriter : public virtual ISerialize
{
public:
  // Lets a test state the content of a child object in place, without a class of its own. The
  // function's result becomes the result of Serialize.
  explicit CWriter(std::function<bool(IWriteDataStream&)> write) : mWrite(std::move(write)) {}
  bool Serialize(IWriteDataStream& stream) const override { return mWrite(stream); }

private:
  std::function<bool(IWriteDataStream&)> mWrite;
};

// An IDeSerialize that runs a function on the stream.
class CReader : public virtual IDeSerialize
{
public:
  // The counterpart for reading: the function usually puts what it reads into captured variables
  // of the test, which must still exist when the read runs.
  explicit CReader(std::function<bool(IReadDataStream const&)> read) : mRead(std::move(read)) {}
  bool DeSerialize(IReadDataStream const& stream) override { return mRead(stream); }

private:
  std::function<bool(IReadDataStream const&)> mRead;
};

// Writes gain (double), on (bool), label (text) and io {channels (int), trim (double)}.
void WriteBasic(IWriteDataStream& stream, double gain, bool on, char const* label, int channels, double trim)
{
  stream.WriteDouble("gain", gain);
  stream.WriteBool("on", on);
  stream.WriteString("label", label);
  // Inside io a single changed number makes the whole child differ, while its other item can still
  // be shared. Outside it counts as one item, so this function writes four.
  stream.WriteObject("io", CWriter([channels, trim](IWriteDataStream& io) {
                       io.WriteInt("channels", channels);
                       io.WriteDouble("trim", trim);
                       return true;
                     }));
}

// The flag compares with a base. Without one it stays false, whether or not anything was written.
TEST(CIncrementalMemDataObjectTest, SnapshotWithoutBaseIsNeverUnchanged)
{
  CIncrementalMemDataObject empty(nullptr, false, nullptr);
  EXPECT_FALSE(empty.IsUnchanged());
  CIncrementalMemDataObject written(nullptr, false, nullptr);
  WriteBasic(written, 0.5, true, "a", 2, 0.0);
  EXPECT_FALSE(written.IsUnchanged());
  EXPECT_EQ(4, written.GetItemsCount());
}

TEST(CIncrementalMemDataObjectTest, EqualValuesAreSharedWithTheBase)
{
  CIncrementalMemDataObject base(nullptr, false, nullptr);
  WriteBasic(base, 0.5, true, "a", 2, 0.25);
  CIncrementalMemDataObject next(&base, false, nullptr);
  WriteBasic(next, 0.5, true, "a", 2, 0.25);
  EXPECT_TRUE(next.IsUnchanged());
  // The same pointer from both objects shows that the item is shared, not merely equal. This holds
  // for the child object as well as for plain values.
  for (char const* name : {"gain", "on", "label", "io"})
    EXPECT_EQ(base.FindItem(name), next.FindItem(name)) << name;

  // One changed value inside the child: the child is new, its unchanged item still shared.
  CIncrementalMemDataObject changed(&next, false, nullptr);
  // Only trim changes, from 0.25 to 0.75. That is enough to make the snapshot changed and to give
  // it an io item of its own.
  WriteBasic(changed, 0.5, true, "a", 2, 0.75);
  EXPECT_FALSE(changed.IsUnchanged());
  EXPECT_EQ(next.FindItem("gain"), changed.FindItem("gain"));
  ASSERT_NE(next.FindItem("io"), changed.FindItem("io"));
  CIncrementalMemDataObject const* const child = changed.FindItem("io")->GetChild();
  ASSERT_NE(nullptr, child);
  // The new child was compared with the child of the same name in the base, so sharing works item
  // by item at this level too.
  EXPECT_EQ(next.FindItem("io")->GetChild()->FindItem("channels"), child->FindItem("channels"));
  EXPECT_NE(next.FindItem("io")->GetChild()->FindItem("trim"), child->FindItem("trim"));
}

TEST(CIncrementalMemDataObjectTest, SnapshotsStayReadableWhenTheirBaseGoes)
{
  auto* base = new CIncrementalMemDataObject(nullptr, false, nullptr);
  WriteBasic(*base, 0.5, true, "shared", 2, 0.25);
  CIncrementalMemDataObject next(base, false, nullptr);
  WriteBasic(next, 0.5, false, "shared", 2, 0.25);
  // The link to the base has to be cut before the base is deleted. The shared items must then live
  // on by themselves, as everything except "on" was equal and came from the base.
  next.SetBase(nullptr);
  delete base;

  double gain = 0.0;
  // Starts as the opposite of the stored value, so a read that did nothing would be noticed.
  bool on = true;
  char* label = nullptr;
  EXPECT_TRUE(next.ReadDouble("gain", gain));
  EXPECT_EQ(0.5, gain);
  EXPECT_TRUE(next.ReadBool("on", on));
  EXPECT_FALSE(on);
  ASSERT_TRUE(next.ReadString("label", label));
  EXPECT_STREQ("shared", label);
  delete[] label;
  int channels = 0;
  CReader reader([&channels](IReadDataStream const& io) { return io.ReadInt("channels", channels); });
  EXPECT_TRUE(next.ReadObject("io", reader));
  EXPECT_EQ(2, channels);
  // The io values are equal in both snapshots, so this child is the one written into the base, and
  // that had no base itself.
  EXPECT_EQ(nullptr, next.FindItem("io")->GetChild()->GetBase());
}

// A value can be read only as the type it was written with, even where a conversion would lose
// nothing, such as int to int64 or float to double. The destinations start at -1, which no item
// holds, so any write by a failed read would show.
TEST(CIncrementalMemDataObjectTest, ReadsAreTypedAndLeaveTheDestinationOnFailure)
{
  CIncrementalMemDataObject object(nullptr, false, nullptr);
  object.WriteInt("int", 7);
  // Does not fit into a 32-bit int, so the successful read at the end also shows that the upper
  // half is kept.
  object.WriteInt64("int64", 1LL << 40);
  object.WriteFloat("float", 0.5f);
  object.WriteDouble("double", 0.25);

  std::int64_t wide = -1;
  int narrow = -1;
  double real = -1.0;
  float single = -1.0f;
  EXPECT_FALSE(object.ReadInt64("int", wide));
  EXPECT_FALSE(object.ReadInt("int64", narrow));
  EXPECT_FALSE(object.ReadDouble("float", real));
  EXPECT_FALSE(object.ReadFloat("double", single));
  EXPECT_FALSE(object.ReadInt("missing", narrow));
  EXPECT_EQ(-1, wide);
  EXPECT_EQ(-1, narrow);
  EXPECT_EQ(-1.0, real);
  EXPECT_EQ(-1.0f, single);
  EXPECT_TRUE(object.ReadInt64("int64", wide));
  EXPECT_EQ(1LL << 40, wide);
}

TEST(CIncrementalMemDataObjectTest, TextsAndDataBlocks)
{
  CIncrementalMemDataObject object(nullptr, false, nullptr);
  const unsigned char bytes[] = {0, 1, 2, 255};
  object.WriteString("null", nullptr);
  object.WriteString("text", "value");
  object.WriteData("data", bytes, sizeof(bytes));
  object.WriteData("empty", bytes, 0);

  // A marker that is not null and must never be freed. The read has to replace it with null,
  // because a null text is stored as such and reading it succeeds.
  char* text = reinterpret_cast<char*>(1);
  ASSERT_TRUE(object.ReadString("null", text));
  EXPECT_EQ(nullptr, text);
  ASSERT_TRUE(object.ReadString("text", text));
  EXPECT_STREQ("value", text);
  delete[] text;

  std::uint64_t size = 0;
  // A null destination only asks for the size: the call succeeds and sets size to 4.
  EXPECT_TRUE(object.ReadDataInto("data", nullptr, size));
  EXPECT_EQ(4u, size);
  unsigned char small[3] = {};
  size = sizeof(small);
  // Three bytes are too few for four. The read fails but still reports the size needed, so a
  // caller can try again with a larger buffer.
  EXPECT_FALSE(object.ReadDataInto("data", small, size));
  EXPECT_EQ(4u, size);
  unsigned char exact[4] = {};
  size = sizeof(exact);
  EXPECT_TRUE(object.ReadDataInto("data", exact, size));
  EXPECT_EQ(0, std::memcmp(bytes, exact, sizeof(bytes)));

  unsigned char* data = nullptr;
  // Starts at 9 so that the 0 for the empty block is seen to be written. The read succeeds with a
  // null pointer, which leaves nothing to free.
  std::uint32_t size32 = 9;
  ASSERT_TRUE(object.ReadData("empty", data, size32));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(0u, size32);
}

// Each row writes a value into the base and another into the snapshot; shared says whether the
// snapshot must share the base's item.
struct SShareCase
{
  char const* mName;
  std::function<void(IWriteDataStream&)> mBase;
  std::function<void(IWriteDataStream&)> mNext;
  // Expected both for the item being the same object and for the snapshot counting as unchanged.
  bool mShared;
};

using Write = std::function<void(IWriteDataStream&)>;

// All these helpers write under the one name "v", so the value of the snapshot always meets the
// value of the base.
Write Bool(bool v) { return [v](IWriteDataStream& s) { s.WriteBool("v", v); }; }
Write Int(int v) { return [v](IWriteDataStream& s) { s.WriteInt("v", v); }; }
Write Int64(std::int64_t v) { return [v](IWriteDataStream& s) { s.WriteInt64("v", v); }; }
Write Float(float v) { return [v](IWriteDataStream& s) { s.WriteFloat("v", v); }; }
Write Double(double v) { return [v](IWriteDataStream& s) { s.WriteDouble("v", v); }; }
// Captures the pointer and not the characters, as Data does with its bytes. What it points to must
// last until the row has been run.
Write Text(char const* v) { return [v](IWriteDataStream& s) { s.WriteString("v", v); }; }
Write Data(void const* v, std::uint64_t size) { return [v, size](IWriteDataStream& s) { s.WriteData("v", v, size); }; }

// An item is shared only if its type and its exact content are equal. Floating-point values go by
// their bits: the same NaN is shared, while -0.0 over 0.0 is a change although == calls them
// equal. A null text is not the same as an empty one, but two empty blocks are equal whatever
// pointer came with them.
TEST(CIncrementalMemDataObjectTest, ComparisonPerKind)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const unsigned char abc[] = {'a', 'b', 'c'};
  const unsigned char abd[] = {'a', 'b', 'd'};
  const SShareCase cases[] = {
      {"equal double", Double(1.0), Double(1.0), true},
      {"NaN over 1.0 is a change", Double(1.0), Double(nan), false},
      {"same NaN", Double(nan), Double(nan), true},
      {"-0 over 0 is a change", Double(0.0), Double(-0.0), false},
      {"-0 float over 0", Float(0.0f), Float(-0.0f), false},
      {"float vs double", Float(1.0f), Double(1.0), false},
      {"int replaced by text", Int(1), Text("1"), false},
      {"int vs int64", Int(1), Int64(1), false},
      {"bools", Bool(true), Bool(true), true},
      {"texts", Text("ab"), Text("ab"), true},
      {"text prefix", Text("ab"), Text("a"), false},
      {"null texts", Text(nullptr), Text(nullptr), true},
      {"null vs empty text", Text(nullptr), Text(""), false},
      {"same bytes", Data(abc, 3), Data(abc, 3), true},
      {"other bytes", Data(abc, 3), Data(abd, 3), false},
      {"shorter block", Data(abc, 3), Data(abc, 2), false},
      {"empty blocks", Data(abc, 0), Data(nullptr, 0), true},
  };
  for (SShareCase const& row : cases)
  {
    CIncrementalMemDataObject base(nullptr, false, nullptr);
    row.mBase(base);
    CIncrementalMemDataObject next(&base, false, nullptr);
    row.mNext(next);
    // There is just one item, so sharing it and being unchanged have to go together. New objects
    // for each row keep the rows independent.
    EXPECT_EQ(row.mShared, base.FindItem("v") == next.FindItem("v")) << row.mName;
    EXPECT_EQ(row.mShared, next.IsUnchanged()) << row.mName;
  }
}

// Writing 2 over a base of 1 marks the snapshot as changed. Writing 1 afterwards replaces the
// item, so the count stays 1 and the base's item is shared again, but the mark is not taken back.
TEST(CIncrementalMemDataObjectTest, SecondWriteDecidesSharingButTheChangeStays)
{
  CIncrementalMemDataObject base(nullptr, false, nullptr);
  base.WriteInt("v", 1);
  CIncrementalMemDataObject next(&base, false, nullptr);
  next.WriteInt("v", 2);
  next.WriteInt("v", 1);
  EXPECT_EQ(base.FindItem("v"), next.FindItem("v"));
  EXPECT_EQ(1, next.GetItemsCount());
  EXPECT_FALSE(next.IsUnchanged());
}

// The writer adds nothing, so no write inside the child could report equality. Two empty children
// must still count as equal and share the item.
TEST(CIncrementalMemDataObjectTest, EmptyChildAgainstABaseChildIsShared)
{
  CWriter nothing([](IWriteDataStream&) { return true; });
  CIncrementalMemDataObject base(nullptr, false, nullptr);
  base.WriteObject("child", nothing);
  CIncrementalMemDataObject next(&base, false, nullptr);
  EXPECT_TRUE(next.WriteObject("child", nothing));
  EXPECT_TRUE(next.IsUnchanged());
  EXPECT_EQ(base.FindItem("child"), next.FindItem("child"));
}

// A failed save is reported by the return value only. The child stays in place with what it had
// received up to then, and can be read.
TEST(CIncrementalMemDataObjectTest, ChildWhoseSaveFailsIsKeptAndReported)
{
  CWriter failing([](IWriteDataStream& stream) {
    stream.WriteInt("kept", 5);
    return false;
  });
  CIncrementalMemDataObject object(nullptr, false, nullptr);
  EXPECT_FALSE(object.WriteObject("child", failing));
  ASSERT_TRUE(object.HasItem("child"));
  int kept = 0;
  CReader reader([&kept](IReadDataStream const& child) { return child.ReadInt("kept", kept); });
  EXPECT_TRUE(object.ReadObject("child", reader));
  EXPECT_EQ(5, kept);
}

// The child hands out the very same context pointer, both while it is being written and afterwards
// when reached through its item.
TEST(CIncrementalMemDataObjectTest, ChildrenCarryTheContext)
{
  Containers::CNamedAttributes context;
  context.SetValue("ApplicativeContext", "Undo");
  CIncrementalMemDataObject object(nullptr, false, &context);
  Containers::IConstNamedAttributes const* seen = nullptr;
  object.WriteObject("child", CWriter([&seen](IWriteDataStream& child) {
                       seen = child.GetApplicativeContext();
                       return true;
                     }));
  EXPECT_EQ(&context, seen);
  EXPECT_EQ(&context, object.FindItem("child")->GetChild()->GetApplicativeContext());
}

TEST(CIncrementalMemDataObjectTest, RemoveItemAndClear)
{
  CIncrementalMemDataObject base(nullptr, false, nullptr);
  base.WriteInt("a", 1);
  CIncrementalMemDataObject next(&base, false, nullptr);
  next.WriteInt("a", 1);
  EXPECT_TRUE(next.RemoveItem("a"));
  // Removing an item that does not exist counts as success too.
  EXPECT_TRUE(next.RemoveItem("missing"));
  EXPECT_FALSE(next.HasItem("a"));
  // Both objects shared this item, so the removal must take it out of one object and leave the
  // other alone.
  EXPECT_TRUE(base.HasItem("a"));
  // The value equals the base's again and the snapshot still counts as unchanged: the removal
  // itself was not marked as a change.
  next.WriteInt("a", 1);
  EXPECT_TRUE(next.IsUnchanged());
  // Clear removes the items and also sets the flag to changed. To write the snapshot again and
  // learn whether it differs from its base, ResetUnchanged has to follow, as the next lines show.
  next.Clear();
  EXPECT_FALSE(next.IsUnchanged());
  EXPECT_EQ(0, next.GetItemsCount());
  next.ResetUnchanged();
  EXPECT_TRUE(next.IsUnchanged());
}

class ExtractDifferencesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The older of the two states. Most tests write the newer one with this as its base, which is
    // the relation the extraction needs.
    WriteBasic(mOld, 0.5, true, "a", 2, 0.25);
  }

  CIncrementalMemDataObject mOld{nullptr, false, nullptr};
};

TEST_F(ExtractDifferencesTest, OneChangedValueGivesAnIncrementalObject)
{
  CIncrementalMemDataObject next(&mOld, false, nullptr);
  WriteBasic(next, 0.75, true, "a", 2, 0.25);

  // The result holds the values of the second argument. From next to mOld gives 0.5, the undo, and
  // the other way round gives 0.75, the redo. Both work although only next has the other as its
  // base.
  for (bool undo : {true, false})
  {
    CIncrementalMemDataObject differences(nullptr);
    ASSERT_TRUE(undo ? CIncrementalMemDataObject::ExtractDifferences(next, mOld, differences)
                     : CIncrementalMemDataObject::ExtractDifferences(mOld, next, differences));
    EXPECT_TRUE(differences.IsIncremental());
    EXPECT_EQ(1, differences.GetItemsCount());
    double gain = 0.0;
    EXPECT_TRUE(differences.ReadDouble("gain", gain));
    EXPECT_EQ(undo ? 0.5 : 0.75, gain);
  }
}

// Only trim differs, so the result holds io alone, and in it trim alone with the old value 0.25.
// Both levels must say that they are incremental, or a reader would take channels as missing.
TEST_F(ExtractDifferencesTest, ChangeInsideAChildGivesAnIncrementalChild)
{
  CIncrementalMemDataObject next(&mOld, false, nullptr);
  WriteBasic(next, 0.5, true, "a", 2, 0.5);
  CIncrementalMemDataObject differences(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ExtractDifferences(next, mOld, differences));
  EXPECT_TRUE(differences.IsIncremental());
  ASSERT_EQ(1, differences.GetItemsCount());
  CIncrementalMemDataObject const* const child = differences.FindItem("io")->GetChild();
  ASSERT_NE(nullptr, child);
  EXPECT_TRUE(child->IsIncremental());
  EXPECT_FALSE(child->HasItem("channels"));
  double trim = 0.0;
  EXPECT_TRUE(child->ReadDouble("trim", trim));
  EXPECT_EQ(0.25, trim);
}

// When no item is equal, the result is the whole target state and is not marked as incremental, so
// a reader may expect every item.
TEST_F(ExtractDifferencesTest, EverythingChangedGivesACompleteObject)
{
  CIncrementalMemDataObject next(&mOld, false, nullptr);
  WriteBasic(next, 0.75, false, "b", 3, 0.5);
  CIncrementalMemDataObject differences(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ExtractDifferences(next, mOld, differences));
  EXPECT_FALSE(differences.IsIncremental());
  EXPECT_EQ(4, differences.GetItemsCount());
}

// Neither object has the other as its base, so the extraction returns false. The item written
// beforehand shows that the output is left as it was.
TEST_F(ExtractDifferencesTest, UnrelatedSnapshotsAreRefused)
{
  CIncrementalMemDataObject other(nullptr, false, nullptr);
  WriteBasic(other, 0.75, false, "b", 3, 0.5);
  CIncrementalMemDataObject differences(nullptr);
  differences.WriteInt("untouched", 1);
  EXPECT_FALSE(CIncrementalMemDataObject::ExtractDifferences(other, mOld, differences));
  EXPECT_EQ(1, differences.GetItemsCount());
}

TEST_F(ExtractDifferencesTest, ChildThatWasAValueBeforeComesWhole)
{
  CIncrementalMemDataObject next(&mOld, false, nullptr);
  WriteBasic(next, 0.5, true, "a", 2, 0.25);
  // Replaces the number just written under this name by an object. The old state has no child
  // there to compare with, so the result carries the complete new item, shared with next.
  next.WriteObject("gain", CWriter([](IWriteDataStream& child) { return child.WriteInt("x", 1); }));
  CIncrementalMemDataObject differences(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ExtractDifferences(mOld, next, differences));
  ASSERT_EQ(1, differences.GetItemsCount());
  EXPECT_EQ(next.FindItem("gain"), differences.FindItem("gain"));
}

// A step taken again in place (as the history's UpdateCurrentState does) leaves the children of the step
// after it without a relation to its new children; the differences still restore its values.
TEST_F(ExtractDifferencesTest, RecapturedStepStillRestoresItsChildren)
{
  CIncrementalMemDataObject middle(&mOld, false, nullptr);
  WriteBasic(middle, 0.5, true, "a", 2, 0.25);
  CIncrementalMemDataObject last(&middle, false, nullptr);
  WriteBasic(last, 0.5, true, "a", 4, 0.75);
  // The order matters: Clear marks the object as changed, ResetUnchanged takes that back, and only
  // then are the new values written and compared with mOld.
  middle.Clear();
  middle.ResetUnchanged();
  // The io child of last was written against the child that middle had before. That one is no
  // longer in middle, so the two children can't be matched through their bases.
  WriteBasic(middle, 0.5, true, "a", 3, 0.5);

  CIncrementalMemDataObject differences(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ExtractDifferences(last, middle, differences));
  // Starts with the values of last, as a target would hold them before the undo. An item missing
  // from the differences would leave its 4 or 0.75 in place.
  int channels = 4;
  double trim = 0.75;
  CReader io([&channels, &trim](IReadDataStream const& child) {
    child.ReadInt("channels", channels);
    child.ReadDouble("trim", trim);
    // True even if a read fails, since a difference may leave items out; the values are checked
    // afterwards.
    return true;
  });
  differences.ReadObject("io", io);
  EXPECT_EQ(3, channels);
  EXPECT_EQ(0.5, trim);
}

// Nothing is written into next, so the state to reach is empty. The result must be complete and
// not incremental, because an empty incremental object would tell a reader to keep everything it
// has.
TEST_F(ExtractDifferencesTest, EmptyTargetGivesACompleteEmptyObject)
{
  CIncrementalMemDataObject next(&mOld, false, nullptr);
  CIncrementalMemDataObject differences(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ExtractDifferences(mOld, next, differences));
  EXPECT_FALSE(differences.IsIncremental());
  EXPECT_EQ(0, differences.GetItemsCount());
}

} // namespace
} // namespace Serialization
} // namespace Corvel
