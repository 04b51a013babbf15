/*
 * Checks the serializer templates for typed pointers, ownership holders, named values, lists and
 * vectors. A test usually writes a value into a memory or XML data object, or builds a stream by
 * hand that is incomplete or wrong, and then reads it back through the matching reader. Complete
 * and incremental streams are tested separately because a missing item is an error in the first
 * and often just means "unchanged" in the second. The shapes are counted while they live, so the
 * fixture also notices wrong ownership that the checks in a test would miss.
 */
#include <cstring>
#include <list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/Array.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TOwnershipWithCloneTypeDeSerializer.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Serialization/TSerializableNamedPointer.h"
#include "Corvel/Serialization/TSerializableNamedTypedPointer.h"
#include "Corvel/Serialization/TSerializableNamedValue.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"
#include "Corvel/Serialization/TVectorSerializer.h"
#include "Serialization/TestShapes.h"
#include "Serialization/TestStreams.h"

// A typed pointer is stored with its class id, and reading it creates the object through this
// registry. Without these registrations the shapes could be written but not created again.
// ObjectTreeTest.cpp reads the same classes and registers none itself.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Serialization::Testing::CTestCircle, Corvel::Serialization::Testing::ITestShape);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Serialization::Testing::CTestSquare, Corvel::Serialization::Testing::ITestShape);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Serialization::Testing::CTestGroup, Corvel::Serialization::Testing::ITestShape);

namespace Corvel {
namespace Serialization {
namespace {

using Testing::CTestCircle;
using Testing::CTestGroup;
using Testing::CTestSquare;
using Testing::ITestShape;

// A memory data object read as an incremental stream (an undo step), children included.
class CIncrementalMemDataObject : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
  // Wraps the reader so that nested items are read as incremental too; overriding IsIncremental
  // alone would cover only the top level.
  bool ReadObject(char const* name, IDeSerialize& object) const override
  {
    Testing::CIncrementalChild child(object);
    return CMemDataObject::ReadObject(name, child);
  }
};

// Compares the number of living shapes before and after each test. Tests therefore have to delete
// what a reader hands them, and must not delete what a reader or holder has already freed.
class SerializerTemplatesTest : public ::testing::Test
{
protected:
  void SetUp() override { mLiveAtStart = ITestShape::sLiveShapes; }
  void TearDown() override { EXPECT_EQ(ITestShape::sLiveShapes, mLiveAtStart) << "a shape leaked or was deleted twice"; }

  int mLiveAtStart = 0;
};

// ---- typed pointers ----

TEST_F(SerializerTemplatesTest, ContentNameIsBase64OfContentAndClassID)
{
  Core::CCharString name;
  CTypeSerializer::GetContentName(CTestCircle::kClassID, name);
  // The input is "content", 7 characters, plus a class id of 38 with its braces and hyphens. These
  // 45 bytes form 15 groups of three, and four characters for each group make 60, with no padding.
  EXPECT_EQ(name.GetLength(), 60);
  EXPECT_TRUE(name.GetText()[0] >= 'A' && name.GetText()[0] <= 'z');
  // The name is used as an XML element name, where the Base64 characters '+', '/' and '=' are not
  // allowed, so only letters and digits may occur.
  for (int i = 0; i < name.GetLength(); ++i)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(name.GetText()[i]))) << name.GetText();
  Core::CCharString other;
  CTypeSerializer::GetContentName("{EC7456EE-AA8C-421c-B49E-3E5CA6519665}", other);
  // Compares against a fixed text, since a change in the encoding would make stored documents
  // unreadable even though new round trips still worked.
  EXPECT_STREQ(other.GetText(), "Y29udGVudHtFQzc0NTZFRS1BQThDLTQyMWMtQjQ5RS0zRTVDQTY1MTk2NjV9");
}

TEST_F(SerializerTemplatesTest, NullPointerWritesOnlyIsNull)
{
  TSerializableNamedTypedPointer<ITestShape> item("curve", nullptr);
  CXmlDataObject document("Root");
  ASSERT_TRUE(item.Serialize(document));
  char* text = nullptr;
  document.Print(text);
  EXPECT_STREQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root name=\"curve\"><value isNull=\"1\"/></Root>");
  delete[] text;

  CTestCircle* const circle = new CTestCircle(2);
  // The item takes a plain pointer, but when it reads a null it deletes the object it held, so the
  // test must not delete the circle itself.
  TSerializableNamedTypedPointer<ITestShape> read("old", circle);
  EXPECT_TRUE(read.DeSerialize(document));
  EXPECT_STREQ(read.GetName(), "curve");
  EXPECT_EQ(read.GetPointer(), nullptr); // and the circle was deleted by the item
}

TEST_F(SerializerTemplatesTest, SameClassReloadsInPlaceOtherClassReplaces)
{
  CTestCircle stored(5);
  CMemDataObject stream;
  ASSERT_TRUE(CTypeSerializer(&stored).Serialize(stream));

  ITestShape* target = new CTestCircle(1);
  // Remembers the first object because the second read overwrites target; without this copy it
  // could no longer be deleted.
  ITestShape* const before = target;
  TRuntimeDeSerializer<ITestShape> reader(&target);
  // The stored class matches that of the existing object, so the content is loaded into it and the
  // pointer keeps its value.
  ASSERT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(target, before);
  EXPECT_TRUE(target->IsEqual(CTestCircle(5)));

  // Another class: a new object; the deserializer leaves the old one to its owner.
  CTestSquare square(3);
  CMemDataObject squareStream;
  ASSERT_TRUE(CTypeSerializer(&square).Serialize(squareStream));
  ASSERT_TRUE(reader.DeSerialize(squareStream));
  EXPECT_NE(target, before);
  EXPECT_TRUE(target->IsEqual(CTestSquare(3)));
  delete before;
  delete target;

  // Through a named typed pointer the old object is deleted.
  TSerializableNamedTypedPointer<ITestShape> item("c", new CTestCircle(1));
  CMemDataObject named;
  ASSERT_TRUE(TSerializableNamedTypedPointer<ITestShape>("s", &square).Serialize(named));
  ASSERT_TRUE(item.DeSerialize(named));
  EXPECT_TRUE(item.GetPointer()->IsEqual(CTestSquare(3)));
  // The item deletes an object only when a read replaces it, not in its own destructor, so the
  // last one is left for the test to delete.
  delete item.GetPointer();
}

TEST_F(SerializerTemplatesTest, PlainContentNameIsAccepted)
{
  // The content is stored here under the plain name "content" instead of the encoded name that
  // GetContentName builds; the reader has to accept both.
  const std::string xml = std::string("<v isNull=\"0\" type=\"") + CTestCircle::kClassID + "\"><content radius=\"7\"/></v>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(xml.c_str(), xml.size()));
  ITestShape* target = nullptr;
  TRuntimeDeSerializer<ITestShape> reader(&target);
  ASSERT_TRUE(reader.DeSerialize(document));
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsEqual(CTestCircle(7)));
  delete target;
}

TEST_F(SerializerTemplatesTest, FailedTypedReads)
{
  struct CCase
  {
    const char* mName;
    std::string mXml;
    // False means that the failed read sets the caller's pointer to null. The object itself is
    // never deleted, so an owner has to keep another pointer to it.
    bool mTargetKept;
  };
  const std::string circle = CTestCircle::kClassID;
  // The pointer is kept when the stream doesn't say which class is stored, and set to null when a
  // class is named but can't be created or filled. A class id that differs only in letter case
  // counts as unknown. In the rows with missing or unusable content, a newly created object has to
  // be freed by the reader, which the fixture checks.
  const CCase cases[] = {
      {"no isNull", "<v type=\"" + circle + "\"/>", true},
      {"unknown class", "<v isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"><content/></v>", false},
      {"class id letter case", "<v isNull=\"0\" type=\"{a1B2C3D4-0001-4a5b-8C7D-0123456789AB}\"><content/></v>", false},
      {"no content", "<v isNull=\"0\" type=\"{A1B2C3D4-0002-4a5b-8C7D-0123456789AB}\"/>", false},
      {"content of the wrong kind", "<v isNull=\"0\" type=\"{A1B2C3D4-0002-4a5b-8C7D-0123456789AB}\" content=\"x\"/>",
       false},
      {"no type on a complete stream", "<v isNull=\"0\"><content radius=\"3\"/></v>", true},
  };
  for (const CCase& c : cases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.Parse(c.mXml.c_str(), c.mXml.size())) << c.mName;
    // Lives on the stack, so a reader that deleted the old object would break the test at once.
    CTestCircle original(1);
    ITestShape* target = &original;
    TRuntimeDeSerializer<ITestShape> reader(&target);
    EXPECT_FALSE(reader.DeSerialize(document)) << c.mName;
    EXPECT_EQ(target, c.mTargetKept ? &original : nullptr) << c.mName;
    EXPECT_TRUE(original.IsEqual(CTestCircle(1))) << c.mName;
  }
  // A reader without a pointer to fill must fail instead of dereferencing null.
  TRuntimeDeSerializer<ITestShape> withoutTarget(nullptr);
  CMemDataObject empty;
  EXPECT_FALSE(withoutTarget.DeSerialize(empty));
}

TEST_F(SerializerTemplatesTest, IncrementalWithoutTypeReloadsInPlace)
{
  CIncrementalMemDataObject stream;
  Core::CCharString contentName;
  CTypeSerializer::GetContentName(CTestCircle::kClassID, contentName);
  CTestCircle changed(9);
  // Writes only the content, without isNull and type, as an incremental stream may when the class
  // hasn't changed.
  ASSERT_TRUE(stream.WriteObject(contentName.GetText(), changed));
  CTestCircle current(1);
  ITestShape* target = &current;
  TRuntimeDeSerializer<ITestShape> reader(&target);
  EXPECT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(target, &current);
  EXPECT_TRUE(current.IsEqual(CTestCircle(9)));

  // With no current object there is nothing to tell the class from, so the same stream can't be
  // read.
  ITestShape* none = nullptr;
  TRuntimeDeSerializer<ITestShape> emptyReader(&none);
  EXPECT_FALSE(emptyReader.DeSerialize(stream));
}

TEST_F(SerializerTemplatesTest, CreationHookSeesEachNewObject)
{
  // Records the last object passed in and the number of calls, which tells a creation from a
  // reload in place.
  class CHook : public Core::TIArgCommand<ITestShape*>
  {
  public:
    void Execute(ITestShape* shape) override { mSeen = shape; ++mCalls; }
    ITestShape* mSeen = nullptr;
    int mCalls = 0;
  };
  CTestSquare square(2);
  CMemDataObject stream;
  ASSERT_TRUE(CTypeSerializer(&square).Serialize(stream));
  CHook hook;
  ITestShape* target = nullptr;
  TRuntimeDeSerializer<ITestShape> reader(&target, &hook);
  ASSERT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(hook.mCalls, 1);
  EXPECT_EQ(hook.mSeen, target);
  ASSERT_TRUE(reader.DeSerialize(stream)); // same class: in place, no creation
  EXPECT_EQ(hook.mCalls, 1);
  delete target;
}

// A default reader has no outside pointer to fill and uses one of its own. If a copy took over the
// address of that pointer, setting the copy's object to null would clear the original's as well;
// the test checks this for both copying and assignment.
TEST_F(SerializerTemplatesTest, CopiesOfDefaultReadersTargetTheirOwnPointer)
{
  TRuntimeDeSerializer<ITestShape> first;
  CTestCircle circle(1);
  first.SetObject(&circle);
  TRuntimeDeSerializer<ITestShape> copy(first);
  EXPECT_EQ(copy.GetObject(), &circle);
  copy.SetObject(nullptr);
  EXPECT_EQ(first.GetObject(), &circle);
  TRuntimeDeSerializer<ITestShape> assigned;
  assigned = first;
  assigned.SetObject(nullptr);
  EXPECT_EQ(first.GetObject(), &circle);
}

TEST_F(SerializerTemplatesTest, TypeTesterLooksOnlyIntoIncrementalStreams)
{
  CTestCircle circle(1);
  CMemDataObject complete;
  ASSERT_TRUE(CTypeSerializer(&circle).Serialize(complete));
  CTypeDeSerializerTester tester;
  // Reading a complete stream succeeds without a look at its items, so HasType stays false
  // although the type is stored. In the incremental stream below only the type was written, hence
  // the false for HasIsNull.
  EXPECT_TRUE(tester.DeSerialize(complete));
  EXPECT_TRUE(tester.IsTested());
  EXPECT_FALSE(tester.IsIncremental());
  EXPECT_FALSE(tester.HasType());

  CIncrementalMemDataObject incremental;
  ASSERT_TRUE(incremental.WriteString("type", CTestCircle::kClassID));
  CTypeDeSerializerTester incrementalTester;
  EXPECT_TRUE(incrementalTester.DeSerialize(incremental));
  EXPECT_TRUE(incrementalTester.IsIncremental());
  EXPECT_TRUE(incrementalTester.HasType());
  EXPECT_FALSE(incrementalTester.HasIsNull());
}

// ---- ownership holders ----

TEST_F(SerializerTemplatesTest, OwnershipHolderLoadsIntoOwnedObjectInPlace)
{
  CTestCircle stored(4);
  CMemDataObject stream;
  ASSERT_TRUE(CTypeSerializer(&stored).Serialize(stream));
  CTestCircle* const owned = new CTestCircle(1);
  // The second argument is the ownership flag: 1 makes the holder the owner, 0 only lends it the
  // object. As the owner it may load into the object in place, although it exposes it as const.
  Core::TOwnershipWithClone<ITestShape const> holder(owned, 1);
  TOwnershipWithCloneTypeDeSerializer<ITestShape> reader(holder);
  EXPECT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(holder.Get(), owned);
  EXPECT_TRUE(owned->IsEqual(CTestCircle(4)));
  EXPECT_TRUE(holder.IsOwner());
}

TEST_F(SerializerTemplatesTest, OwnershipHolderNeverChangesABorrowedObject)
{
  CTestCircle borrowed(1);
  // Incremental, content only: loaded into a clone.
  CIncrementalMemDataObject incremental;
  Core::CCharString contentName;
  CTypeSerializer::GetContentName(CTestCircle::kClassID, contentName);
  ASSERT_TRUE(incremental.WriteObject(contentName.GetText(), CTestCircle(6)));
  {
    // The holder doesn't own the circle, so the change goes into a clone. Afterwards the holder
    // points to the clone and owns it, and the borrowed circle still has its value 1.
    Core::TOwnershipWithClone<ITestShape const> holder(&borrowed, 0);
    TOwnershipWithCloneTypeDeSerializer<ITestShape> reader(holder);
    EXPECT_TRUE(reader.DeSerialize(incremental));
    EXPECT_NE(holder.Get(), &borrowed);
    EXPECT_TRUE(holder.IsOwner());
    EXPECT_TRUE(holder.Get()->IsEqual(CTestCircle(6)));
    EXPECT_TRUE(borrowed.IsEqual(CTestCircle(1)));
  }
  // Complete stream: a new object from the registry.
  CMemDataObject complete;
  // The stream holds the same value as the borrowed circle, so the address and the ownership flag
  // are what show that a new object was created.
  ASSERT_TRUE(CTypeSerializer(&borrowed).Serialize(complete));
  {
    Core::TOwnershipWithClone<ITestShape const> holder(&borrowed, 0);
    TOwnershipWithCloneTypeDeSerializer<ITestShape> reader(holder);
    EXPECT_TRUE(reader.DeSerialize(complete));
    EXPECT_NE(holder.Get(), &borrowed);
    EXPECT_TRUE(holder.IsOwner());
  }
}

TEST_F(SerializerTemplatesTest, OwnershipHolderUnchangedOnFailure)
{
  CTestCircle borrowed(1);
  CMemDataObject bad;
  // Built by hand, because the serializer could not write a class that isn't registered.
  ASSERT_TRUE(bad.WriteBool("isNull", false));
  ASSERT_TRUE(bad.WriteString("type", "{00000000-0000-0000-0000-000000000000}"));
  Core::TOwnershipWithClone<ITestShape const> holder(&borrowed, 0);
  TOwnershipWithCloneTypeDeSerializer<ITestShape> reader(holder);
  EXPECT_FALSE(reader.DeSerialize(bad));
  EXPECT_EQ(holder.Get(), &borrowed);
  EXPECT_FALSE(holder.IsOwner());

  // Incremental: the clone made for the read is deleted, the result is the incremental flag.
  CIncrementalMemDataObject incremental;
  Core::CCharString contentName;
  CTypeSerializer::GetContentName(CTestCircle::kClassID, contentName);
  ASSERT_TRUE(incremental.WriteInt(contentName.GetText(), 3)); // an item of the wrong kind
  // Returns true although nothing could be loaded: on an incremental stream a failed read isn't
  // reported. The holder must still point to the borrowed circle.
  EXPECT_TRUE(reader.DeSerialize(incremental));
  EXPECT_EQ(holder.Get(), &borrowed);
}

// ---- named values and pointers ----

TEST_F(SerializerTemplatesTest, NamedValues)
{
  CMemDataObject stream;
  ASSERT_TRUE(TSerializableNamedValue<int>("gain", 3).Serialize(stream));
  TSerializableNamedValue<int> intValue;
  EXPECT_TRUE(intValue.DeSerialize(stream));
  EXPECT_STREQ(intValue.GetName(), "gain");
  EXPECT_EQ(intValue.GetValue(), 3);
  TSerializableNamedValue<double> doubleValue("kept", 1.5);
  // A memory data object doesn't convert an int item to double. The name is still taken over while
  // the value stays 1.5, so a failed read may change part of the item.
  EXPECT_FALSE(doubleValue.DeSerialize(stream)); // "value" is an int item
  EXPECT_STREQ(doubleValue.GetName(), "gain");
  EXPECT_EQ(doubleValue.GetValue(), 1.5);

  CMemDataObject textStream;
  ASSERT_TRUE(TSerializableNamedValue<char const*>("n", "v").Serialize(textStream));
  TSerializableNamedValue<char const*> text;
  EXPECT_TRUE(text.DeSerialize(textStream));
  EXPECT_STREQ(text.GetValue(), "v");
  CIncrementalMemDataObject partial;
  // Only the value is present. The incremental stream accepts that and the old name "n" stays, but
  // the complete stream further down must fail because its name is missing.
  ASSERT_TRUE(partial.WriteString("value", "w"));
  EXPECT_TRUE(text.DeSerialize(partial));
  EXPECT_STREQ(text.GetName(), "n");
  EXPECT_STREQ(text.GetValue(), "w");
  CMemDataObject completePartial;
  ASSERT_TRUE(completePartial.WriteString("value", "z"));
  EXPECT_FALSE(text.DeSerialize(completePartial));
}

TEST_F(SerializerTemplatesTest, NamedPointerReadsIntoTheExistingObject)
{
  CTestCircle source(8);
  CMemDataObject stream;
  ASSERT_TRUE(TSerializableNamedPointer<CTestCircle>("c", &source).Serialize(stream));
  CTestCircle target(1);
  // The item refers to the caller's circle and loads into it. No class id is needed, since the
  // class is fixed by the template argument.
  TSerializableNamedPointer<CTestCircle> item("x", &target);
  EXPECT_TRUE(item.DeSerialize(stream));
  EXPECT_STREQ(item.GetName(), "c");
  EXPECT_TRUE(target.IsEqual(CTestCircle(8)));
}

// ---- lists ----

using CDoubleList = std::list<double>;
using CShapeItem = TSerializableNamedTypedPointer<ITestShape>;
using CShapeList = std::list<CShapeItem>;

// Creates circles with the values 0 to count - 1, named s0, s1 and so on. The items don't free
// them when the list goes away, so each list has to end in DeleteShapes.
CShapeList MakeShapes(int count)
{
  CShapeList shapes;
  for (int i = 0; i < count; ++i)
    shapes.emplace_back(("s" + std::to_string(i)).c_str(), new CTestCircle(i));
  return shapes;
}

void DeleteShapes(CShapeList& shapes)
{
  for (CShapeItem& item : shapes)
    delete item.GetPointer();
  shapes.clear();
}

TEST_F(SerializerTemplatesTest, ListCountNames)
{
  // Items are named by prefix and index and the count by prefix and "Count", so "g" gives gCount,
  // g0 and g1, while an empty prefix leaves just Count, 0 and 1.
  const CDoubleList values = {1, 2};
  CMemDataObject stream;
  ASSERT_TRUE(TStdContainerSerializer<CDoubleList>(&values, "g").Serialize(stream));
  EXPECT_TRUE(stream.HasItem("gCount"));
  EXPECT_TRUE(stream.HasItem("g1"));
  CMemDataObject unprefixed;
  ASSERT_TRUE(TStdContainerSerializer<CDoubleList>(&values, "").Serialize(unprefixed));
  EXPECT_TRUE(unprefixed.HasItem("Count"));
  EXPECT_TRUE(unprefixed.HasItem("0"));
}

TEST_F(SerializerTemplatesTest, ListShrinksToTheCount)
{
  CShapeList stored = MakeShapes(3);
  // Changes the stored values to 10, 11 and 12, so that they differ from the 0, 1 and 2 already in
  // the list being read into.
  for (CShapeItem& item : stored)
    dynamic_cast<CTestCircle*>(item.GetPointer())->mValue += 10;
  CMemDataObject stream;
  ASSERT_TRUE(TStdContainerSerializer<CShapeList>(&stored, "p").Serialize(stream));

  CShapeList shapes = MakeShapes(5);
  ITestShape* const first = shapes.front().GetPointer();
  TStdContainerDeSerializer<CShapeItem, CShapeList> reader(&shapes, "p");
  // The first three items are updated in place, and the last two are removed together with their
  // circles. The test deletes only the three that remain, so circles left behind would show up as
  // a leak.
  EXPECT_TRUE(reader.DeSerialize(stream));
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes.front().GetPointer(), first); // updated in place
  EXPECT_TRUE(shapes.back().GetPointer()->IsEqual(CTestCircle(12)));
  DeleteShapes(shapes);
  DeleteShapes(stored);
}

TEST_F(SerializerTemplatesTest, ListAppendsAndStopsAtAnUnreadableElement)
{
  CMemDataObject stream;
  ASSERT_TRUE(stream.WriteInt("pCount", 4));
  ASSERT_TRUE(stream.WriteDouble("p0", 10));
  ASSERT_TRUE(stream.WriteDouble("p1", 11));
  ASSERT_TRUE(stream.WriteDouble("p2", 12));
  ASSERT_TRUE(stream.WriteDouble("p3", 13));
  CDoubleList values = {0, 0};
  TStdContainerDeSerializer<double, CDoubleList> reader(&values, "p");
  EXPECT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(values, (CDoubleList{10, 11, 12, 13}));

  // Leaves a gap at index 2 while the count still says 4. Elements 0 and 1 are read, the gap ends
  // the reading, and p3 is never used although it is there; the list keeps the two good elements
  // and no half-read third.
  ASSERT_TRUE(stream.RemoveItem("p2"));
  CDoubleList shorter = {0, 0};
  TStdContainerDeSerializer<double, CDoubleList> shorterReader(&shorter, "p");
  EXPECT_FALSE(shorterReader.DeSerialize(stream));
  EXPECT_EQ(shorter, (CDoubleList{10, 11}));
}

TEST_F(SerializerTemplatesTest, IncrementalListWithoutCountKeepsItsLength)
{
  CIncrementalMemDataObject stream;
  // Only the element at index 1 is present. Without a count the list keeps its three elements, and
  // those missing from the stream keep their values.
  ASSERT_TRUE(stream.WriteDouble("p1", 5));
  CDoubleList values = {1, 2, 3};
  TStdContainerDeSerializer<double, CDoubleList> reader(&values, "p");
  EXPECT_TRUE(reader.DeSerialize(stream));
  EXPECT_EQ(values, (CDoubleList{1, 5, 3}));
}

TEST_F(SerializerTemplatesTest, ListCountsOutsideTheBoundAreRefused)
{
  // Covers a negative count, the first value above the limit and a very large one. The stored p0
  // would turn the first element into 5, so an unchanged list shows that the count is checked
  // before any element is read.
  const int counts[] = {-1, kMaxStoredCount + 1, 2000000000};
  for (int count : counts)
  {
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteInt("pCount", count));
    ASSERT_TRUE(stream.WriteDouble("p0", 5));
    CDoubleList values = {1, 2, 3};
    TStdContainerDeSerializer<double, CDoubleList> reader(&values, "p");
    EXPECT_FALSE(reader.DeSerialize(stream)) << count;
    EXPECT_EQ(values, (CDoubleList{1, 2, 3})) << count;
  }
}

// ---- vectors ----

using CDoubleVector = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

TEST_F(SerializerTemplatesTest, VectorsRoundTrip)
{
  CDoubleVector values(3);
  values[0] = 0.5;
  values[1] = -1;
  values[2] = 1.0 / 3.0;
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("values", TVectorSerializer<CDoubleVector>(&values, "value")));
  int count = 0;
  // The count belongs to the nested "values" object, so it can't be found at the top level of the
  // document.
  EXPECT_FALSE(document.ReadInt("valueCount", count));

  CDoubleVector read;
  TDynamicVectorDeSerializer<CDoubleVector> reader(&read, "value");
  EXPECT_TRUE(document.ReadObject("values", reader));
  ASSERT_EQ(read.GetSize(), 3);
  EXPECT_EQ(read[2], 1.0 / 3.0);

  // A fixed array takes its length from its type. It reads its two elements and leaves the third
  // stored one alone.
  double fixed[2] = {0, 0};
  TVectorDeSerializer<double[2]> fixedReader(&fixed, "value");
  EXPECT_TRUE(document.ReadObject("values", fixedReader));
  EXPECT_EQ(fixed[1], -1);

  Core::Array<int> ints;
  ints.SetSize(2);
  ints[0] = 4;
  ints[1] = 5;
  CMemDataObject stream;
  ASSERT_TRUE(TVectorSerializer<Core::Array<int>>(&ints, "i").Serialize(stream));
  Core::Array<int> intsRead;
  EXPECT_TRUE(TDynamicVectorDeSerializer<Core::Array<int>>(&intsRead, "i").DeSerialize(stream));
  ASSERT_EQ(intsRead.GetSize(), 2);
  EXPECT_EQ(intsRead[1], 5);
}

TEST_F(SerializerTemplatesTest, ResizableVectorWithoutCount)
{
  CIncrementalMemDataObject incremental;
  ASSERT_TRUE(incremental.WriteDouble("v1", 7));
  CDoubleVector values(3);
  values[0] = values[1] = values[2] = 1;
  TDynamicVectorDeSerializer<CDoubleVector> reader(&values, "v");
  // The present element is applied and the size kept, yet the result is false: unlike the list
  // reader above, this one reports a missing count even for an incremental stream.
  EXPECT_FALSE(reader.DeSerialize(incremental));
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(values[1], 7);

  CMemDataObject complete;
  ASSERT_TRUE(complete.WriteDouble("v0", 9));
  EXPECT_FALSE(reader.DeSerialize(complete));
  EXPECT_EQ(values[0], 1); // no element read without the count
}

TEST_F(SerializerTemplatesTest, ResizableVectorRefusesCountsOutsideTheBound)
{
  // The same three kinds of bad count as for lists; here the largest int is included as well.
  // Neither the size nor the first element may change.
  const int counts[] = {-5, kMaxStoredCount + 1, 2147483647};
  for (int count : counts)
  {
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteInt("vCount", count));
    CDoubleVector values(2);
    values[0] = 3;
    TDynamicVectorDeSerializer<CDoubleVector> reader(&values, "v");
    EXPECT_FALSE(reader.DeSerialize(stream)) << count;
    EXPECT_EQ(values.GetSize(), 2) << count;
    EXPECT_EQ(values[0], 3) << count;
  }
}

// A short complete document claiming a huge count: reading stops at the first missing element, so the
// reads made are bounded by the document, not by the count.
TEST_F(SerializerTemplatesTest, ShortDocumentClaimingAHugeCountReadsOnlyWhatIsThere)
{
  CXmlDataObject document("Root");
  // The limit itself is still an allowed count, so the reader can't simply refuse it and has to
  // stop at the missing v2.
  ASSERT_TRUE(document.WriteInt("vCount", kMaxStoredCount));
  ASSERT_TRUE(document.WriteDouble("v0", 1.5));
  ASSERT_TRUE(document.WriteDouble("v1", 2.5));

  long reads = 0;
  // Passes reads on to the document and counts them in "reads", which the test resets between the
  // two readers.
  const Testing::CCountingView counted(document, reads);
  CDoubleVector values;
  TDynamicVectorDeSerializer<CDoubleVector> vectorReader(&values, "v");
  EXPECT_FALSE(vectorReader.DeSerialize(counted));
  EXPECT_EQ(1.5, values[0]);
  EXPECT_EQ(2.5, values[1]);
  // Only a few reads are needed: the count, the two elements and the missing one. A loop up to the
  // claimed count would go far beyond ten.
  EXPECT_LT(reads, 10) << "resizable vector";

  reads = 0;
  std::list<double> list;
  TStdContainerDeSerializer<double, std::list<double>> listReader(&list, "v");
  EXPECT_FALSE(listReader.DeSerialize(counted));
  EXPECT_EQ(2u, list.size());
  EXPECT_LT(reads, 10) << "list";
}

TEST_F(SerializerTemplatesTest, GroupOfTypedPointersThroughTheRegistry)
{
  // A null child and a group inside a group make the typed reader call itself through the
  // registry. The fixture's count then checks that both trees, the written and the read one, free
  // all of their children.
  CTestGroup group;
  group.mChildren = {new CTestCircle(1), nullptr, new CTestSquare(2)};
  CTestGroup* const inner = new CTestGroup;
  inner->mChildren = {new CTestCircle(3)};
  group.mChildren.push_back(inner);

  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("shape", CTypeSerializer(&group)));
  ITestShape* read = nullptr;
  TRuntimeDeSerializer<ITestShape> reader(&read);
  ASSERT_TRUE(document.ReadObject("shape", reader));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->IsEqual(group));
  delete read;
}

} // namespace
} // namespace Serialization
} // namespace Corvel
