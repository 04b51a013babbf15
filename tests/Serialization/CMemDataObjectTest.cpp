/*
 * Checks an in-memory data object that keeps named items, each in a buffer that remembers the kind
 * of its value. Most tests write items, pass them through another stream and read them back. An
 * object can be stored in its own form, a count plus numbered names and items that rebuilds it
 * with its kinds, or be replayed with WriteTo as plain typed items. An XML document and a second
 * memory object act as targets, so both forms are tried with and without text in between. The last
 * group exercises the buffer alone.
 */
#include "Corvel/Serialization/CMemDataObject.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CXmlDataObject.h"

namespace Corvel {
namespace Serialization {
namespace {

// Print allocates the text and the caller frees it, so it is copied before delete[]. A failed
// print is recorded as a test failure and the helper carries on, returning "" if no text was set.
std::string PrintDocument(CXmlDataObject const& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.Print(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// Smallest useful child: one int under a chosen name. It keeps only the name's pointer, so the
// name must outlive the writer; the tests pass literals.
class CIntWriter : public virtual ISerialize
{
public:
  CIntWriter(const char* name, int value) : mName(name), mValue(value) {}
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt(mName, mValue); }
  const char* mName;
  int mValue;
};

// Records what a child read view offers.
class CViewProbe : public virtual IDeSerialize
{
public:
  bool DeSerialize(IReadDataStream const& stream) override
  {
    // Taken before the read, so the context is recorded even if "a" is missing. The test compares
    // it by address.
    mContext = stream.GetApplicativeContext();
    return stream.ReadInt("a", mValue);
  }
  Containers::IConstNamedAttributes const* mContext = nullptr;
  int mValue = 0;
};

TEST(CMemDataObjectTest, ReadsAreTyped)
{
  CMemDataObject object;
  ASSERT_TRUE(object.WriteInt("n", 1));
  int i = 0;
  // The starting values differ from the stored 1, so a failed read that touched its destination
  // would show up below.
  float f = 2.5f;
  std::int64_t i64 = 3;
  double d = 4;
  EXPECT_TRUE(object.ReadInt("n", i));
  EXPECT_EQ(i, 1);
  // A read must ask for the kind that was written: an int is not widened to float, int64 or
  // double.
  EXPECT_FALSE(object.ReadFloat("n", f));
  EXPECT_FALSE(object.ReadInt64("n", i64));
  EXPECT_FALSE(object.ReadDouble("n", d));
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(i64, 3);
  EXPECT_EQ(d, 4);
}

TEST(CMemDataObjectTest, NullTextReadsBackAsNull)
{
  CMemDataObject object;
  ASSERT_TRUE(object.WriteString("t", nullptr));
  // An arbitrary non-null marker that is never dereferenced. A stored null text reads successfully
  // and must overwrite it with null, so null is a value here and not an absent item.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(object.ReadString("t", text));
  EXPECT_EQ(text, nullptr);
}

TEST(CMemDataObjectTest, ChildViewsCarryTheContext)
{
  Containers::CNamedAttributes context;
  context.SetValue("ApplicativeContext", "Undo");
  CMemDataObject object(&context);
  ASSERT_TRUE(object.WriteObject("child", CIntWriter("a", 6)));
  CViewProbe probe;
  ASSERT_TRUE(object.ReadObject("child", probe));
  // Compares addresses: the child view must offer the very context given to the constructor, not a
  // copy of it.
  EXPECT_EQ(probe.mContext, &context);
  EXPECT_EQ(probe.mValue, 6);
  EXPECT_EQ(object.GetApplicativeContext(), &context);

  // A copied object shares the context pointer and passes it on to its own child views.
  CMemDataObject copy(object);
  CViewProbe copyProbe;
  ASSERT_TRUE(copy.ReadObject("child", copyProbe));
  EXPECT_EQ(copyProbe.mContext, &context);
}

TEST(CMemDataObjectTest, WriteObjectKeepsItemsOfAFailedSerialize)
{
  // Writes one item and then reports failure, to separate what was stored from what was returned.
  class CFailing : public virtual ISerialize
  {
  public:
    bool Serialize(IWriteDataStream& stream) const override
    {
      stream.WriteInt("a", 1);
      return false;
    }
  };
  CMemDataObject object;
  // WriteObject returns true although Serialize returned false, and the item written before the
  // failure stays readable. A caller cannot learn of the child's failure from this result.
  EXPECT_TRUE(object.WriteObject("child", CFailing()));
  CViewProbe probe;
  EXPECT_TRUE(object.ReadObject("child", probe));
  EXPECT_EQ(probe.mValue, 1);
}

TEST(CMemDataObjectTest, OwnFormLayout)
{
  CMemDataObject object;
  ASSERT_TRUE(object.WriteInt("a", 1));
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("state", object));
  // Pins the stored layout that existing documents rely on. The int is kept as its four bytes,
  // lowest first: 1 is 01 00 00 00, in Base64 "AQAAAA==".
  EXPECT_EQ(PrintDocument(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><state ItemsCount=\"1\" "
                                     "ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></state></Root>");
}

TEST(CMemDataObjectTest, OwnFormRoundTripsThroughXmlAndMemory)
{
  CMemDataObject inner;
  ASSERT_TRUE(inner.WriteDouble("x", 0.25));
  CMemDataObject object;
  ASSERT_TRUE(object.WriteBool("b", true));
  // Needs more than 32 bits, so a path that narrows to int would change it.
  ASSERT_TRUE(object.WriteInt64("big", -7000000000LL));
  ASSERT_TRUE(object.WriteFloat("f", 0.1f));
  ASSERT_TRUE(object.WriteString("s", "text"));
  ASSERT_TRUE(object.WriteString("null", nullptr));
  const unsigned char bytes[] = {9, 8, 7};
  ASSERT_TRUE(object.WriteData("data", bytes, 3));
  // The wrapper writes the items of inner directly as the child. Passing inner itself would write
  // its own form, and the child would then hold ItemsCount and not x.
  ASSERT_TRUE(object.WriteObject("inner", CMemDataObjectWriter(&inner)));

  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("state", object));
  CMemDataObject viaXml;
  ASSERT_TRUE(document.ReadObject("state", viaXml));

  CMemDataObject viaMemory;
  CMemDataObject holder;
  // The same form through a memory object, without any text, must give the same result as the XML
  // path.
  ASSERT_TRUE(holder.WriteObject("state", object));
  ASSERT_TRUE(holder.ReadObject("state", viaMemory));

  for (const CMemDataObject* read : {&viaXml, &viaMemory})
  {
    // Seven top-level items; x belongs to the child and is not counted.
    EXPECT_EQ(read->GetItemsCount(), 7);
    bool b = false;
    std::int64_t big = 0;
    float f = 0;
    EXPECT_TRUE(read->ReadBool("b", b) && b);
    EXPECT_TRUE(read->ReadInt64("big", big));
    EXPECT_EQ(big, -7000000000LL);
    EXPECT_TRUE(read->ReadFloat("f", f));
    EXPECT_EQ(f, 0.1f);
    ASSERT_NE(read->FindItem("s"), nullptr);
    EXPECT_TRUE(read->FindItem("s")->IsEqualString("text"));
    // The null text must come back as null and not as "", even after passing through XML.
    EXPECT_TRUE(read->FindItem("null")->IsEqualString(nullptr));
    EXPECT_TRUE(read->FindItem("data")->IsEqualData(bytes, 3));
    const CDataBuffer* const child = read->FindItem("inner");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetChild(), nullptr);
    EXPECT_TRUE(child->GetChild()->FindItem("x")->IsEqualDouble(0.25));
  }
}

TEST(CMemDataObjectTest, WriteToGivesTypedItems)
{
  CMemDataObject object;
  ASSERT_TRUE(object.WriteInt("n", 3));
  ASSERT_TRUE(object.WriteString("t", "x"));
  ASSERT_TRUE(object.WriteObject("c", CIntWriter("a", 1)));
  CXmlDataObject document("Root");
  // WriteTo repeats each item on the target under its own name and kind, so the document can be
  // read with plain ReadInt calls.
  ASSERT_TRUE(object.WriteTo(document));
  int n = 0;
  EXPECT_TRUE(document.ReadInt("n", n));
  EXPECT_EQ(n, 3);
  const std::string printed = PrintDocument(document);
  EXPECT_NE(printed.find("n=\"3\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("t=\"x\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("<c a=\"1\"/>"), std::string::npos) << printed;
  // The absence of ItemsCount tells this output from the object's own form.
  EXPECT_EQ(printed.find("ItemsCount"), std::string::npos) << printed;
}

TEST(CMemDataObjectTest, CopiesAreIndependent)
{
  CMemDataObject source;
  ASSERT_TRUE(source.WriteObject("child", CIntWriter("a", 1)));
  // The copy must be deep: it needs its own child object, or removing "a" below would empty the
  // child of the source too.
  CMemDataObject copy(source);
  CDataBuffer const* copyChild = copy.FindItem("child");
  ASSERT_NE(copyChild, nullptr);
  // FindItem and GetChild are used through const pointers here, so the cast is needed to change
  // the nested object.
  const_cast<CMemDataObject*>(copyChild->GetChild())->RemoveItem("a");
  CViewProbe probe;
  EXPECT_TRUE(source.ReadObject("child", probe));
  EXPECT_EQ(probe.mValue, 1);
}

TEST(CMemDataObjectTest, MalformedOwnFormIsBounded)
{
  struct CCase
  {
    const char* mName;
    const char* mXml;
    int mItems;
  };
  // Every row must fail to load, and mItems tells how much is kept. With a count of 2 but one
  // item, the first is read and stays. The huge count exceeds 32 bits and yields nothing, not even
  // the valid Item0. The last row lacks the Base64 padding.
  const CCase cases[] = {
      {"count larger than items",
       "<s ItemsCount=\"2\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></s>", 1},
      {"huge count", "<s ItemsCount=\"9000000000000\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></s>", 0},
      {"negative count", "<s ItemsCount=\"-1\"/>", 0},
      {"no count", "<s ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></s>", 0},
      {"item without type", "<s ItemsCount=\"1\" ItemName0=\"a\"><Item0 value=\"AQAAAA==\"/></s>", 0},
      {"item without name", "<s ItemsCount=\"1\"><Item0 type=\"2\" value=\"AQAAAA==\"/></s>", 0},
      {"bad Base64", "<s ItemsCount=\"1\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQ\"/></s>", 0},
  };
  for (const CCase& c : cases)
  {
    CXmlDataObject document("Root");
    // Parse makes s the root element, so the object reads its form straight from the document.
    ASSERT_TRUE(document.Parse(c.mXml, std::strlen(c.mXml))) << c.mName;
    CMemDataObject object;
    EXPECT_FALSE(object.DeSerialize(document)) << c.mName;
    EXPECT_EQ(object.GetItemsCount(), c.mItems) << c.mName;
  }
}

TEST(CMemDataObjectTest, DuplicateStoredNamesKeepTheFirst)
{
  // Item0 holds 1 and Item1 holds 2 under the same name. The second is dropped without making the
  // load fail, which leaves one item with the value 1.
  const char* const xml = "<s ItemsCount=\"2\" ItemName0=\"a\" ItemName1=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/>"
                          "<Item1 type=\"2\" value=\"AgAAAA==\"/></s>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(xml, std::strlen(xml)));
  CMemDataObject object;
  EXPECT_TRUE(object.DeSerialize(document));
  EXPECT_EQ(object.GetItemsCount(), 1);
  int value = 0;
  EXPECT_TRUE(object.ReadInt("a", value));
  EXPECT_EQ(value, 1);
}

// ---- CDataBuffer ----

TEST(CDataBufferTest, GettersFollowTheKind)
{
  CDataBuffer buffer;
  EXPECT_EQ(buffer.GetKind(), CDataBuffer::kEmptyKind);
  int i = 5;
  // An empty buffer has no value of any kind; the getter fails and leaves i at 5.
  EXPECT_FALSE(buffer.GetInt(i));
  ASSERT_TRUE(buffer.SetDouble(2.5));
  EXPECT_EQ(buffer.GetKind(), CDataBuffer::kDoubleKind);
  EXPECT_FALSE(buffer.GetInt(i));
  EXPECT_EQ(i, 5);
  double d = 0;
  EXPECT_TRUE(buffer.GetDouble(d));
  EXPECT_EQ(d, 2.5);

  // Values longer than the inline storage.
  const std::string longText(100, 'x');
  ASSERT_TRUE(buffer.SetString(longText.c_str()));
  // GetString returns a new array that the caller must release with delete[].
  char* text = nullptr;
  ASSERT_TRUE(buffer.GetString(text));
  EXPECT_EQ(std::string(text), longText);
  delete[] text;
  // Going from a long text back to a small value must leave no trace of the earlier storage.
  ASSERT_TRUE(buffer.SetInt(7));
  EXPECT_TRUE(buffer.GetInt(i));
  EXPECT_EQ(i, 7);

  std::uint64_t size = 0;
  // At this point the buffer holds an int, so asking for data fails. Data of length zero, set
  // next, is a real value and answers with size 0.
  EXPECT_FALSE(buffer.GetDataInto(nullptr, size));
  ASSERT_TRUE(buffer.SetData(nullptr, 0));
  EXPECT_TRUE(buffer.GetDataInto(nullptr, size));
  EXPECT_EQ(size, 0u);
}

TEST(CDataBufferTest, EqualityComparesBitPatterns)
{
  // NaN never equals itself under ==, so a comparison by value could not recognise an unchanged
  // NaN. Comparing bits does.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float nanf = std::numeric_limits<float>::quiet_NaN();
  CDataBuffer buffer;
  ASSERT_TRUE(buffer.SetDouble(nan));
  EXPECT_FALSE(buffer.IsEqualDouble(1.0));
  EXPECT_FALSE(buffer.IsEqualDouble(0.0));
  EXPECT_TRUE(buffer.IsEqualDouble(nan));
  ASSERT_TRUE(buffer.SetDouble(1.0));
  EXPECT_FALSE(buffer.IsEqualDouble(nan));
  EXPECT_TRUE(buffer.IsEqualDouble(1.0));
  // The kind must match as well as the value: a stored double 1.0 is not equal to the float 1.0f.
  // The int64 5 and int 5 below follow the same rule.
  EXPECT_FALSE(buffer.IsEqualFloat(1.0f));
  ASSERT_TRUE(buffer.SetFloat(nanf));
  EXPECT_FALSE(buffer.IsEqualFloat(2.0f));
  EXPECT_TRUE(buffer.IsEqualFloat(nanf));
  ASSERT_TRUE(buffer.SetFloat(0.0f));
  // Equal under == but different in the sign bit, so the two zeros count as different values.
  EXPECT_FALSE(buffer.IsEqualFloat(-0.0f));

  ASSERT_TRUE(buffer.SetString(nullptr));
  EXPECT_TRUE(buffer.IsEqualString(nullptr));
  // Null text and empty text are distinct values in both directions.
  EXPECT_FALSE(buffer.IsEqualString(""));
  ASSERT_TRUE(buffer.SetString("ab"));
  EXPECT_TRUE(buffer.IsEqualString("ab"));
  EXPECT_FALSE(buffer.IsEqualString("abc"));
  EXPECT_FALSE(buffer.IsEqualString(nullptr));

  const unsigned char bytes[] = {1, 2, 3};
  ASSERT_TRUE(buffer.SetData(bytes, 3));
  EXPECT_TRUE(buffer.IsEqualData(bytes, 3));
  EXPECT_FALSE(buffer.IsEqualData(bytes, 2));
  ASSERT_TRUE(buffer.SetInt64(5));
  EXPECT_TRUE(buffer.IsEqualInt64(5));
  EXPECT_FALSE(buffer.IsEqualInt(5));
  ASSERT_TRUE(buffer.SetBool(true));
  EXPECT_TRUE(buffer.IsEqualBool(true));
}

TEST(CDataBufferTest, OwnFormWithKindObject)
{
  CDataBuffer buffer;
  ASSERT_TRUE(buffer.SetObject(CIntWriter("a", 3)));
  CMemDataObject holder;
  // Stores the buffer's own form, its kind along with the content, so an empty buffer can take on
  // the object kind when read.
  ASSERT_TRUE(holder.WriteObject("buffer", buffer));
  CDataBuffer read;
  ASSERT_TRUE(holder.ReadObject("buffer", read));
  EXPECT_EQ(read.GetKind(), CDataBuffer::kObjectKind);
  CViewProbe probe;
  EXPECT_TRUE(read.GetObject(probe));
  EXPECT_EQ(probe.mValue, 3);
}

TEST(CDataBufferTest, WriteToRefusesWhatDoesNotFitTheKind)
{
  CMemDataObject target;
  CDataBuffer empty;
  // A buffer without a kind has nothing to write, so WriteTo fails.
  EXPECT_FALSE(empty.WriteTo(target, "x"));
  // A stored form with an int of three bytes.
  CXmlDataObject document("Root");
  // "AQAA" decodes to the three bytes 01 00 00. The 26 is the length of the text and must follow
  // any change to it.
  ASSERT_TRUE(document.Parse("<b type=\"2\" value=\"AQAA\"/>", 26));
  CDataBuffer odd;
  // Loading does not compare the length with the kind. The mismatch surfaces on use, where GetInt
  // and WriteTo both refuse.
  EXPECT_TRUE(odd.DeSerialize(document));
  int value = 9;
  EXPECT_FALSE(odd.GetInt(value));
  EXPECT_EQ(value, 9);
  EXPECT_FALSE(odd.WriteTo(target, "x"));
  // The refused write must not leave a partial or empty item behind.
  EXPECT_FALSE(target.HasItem("x"));
}

TEST(CDataBufferTest, CreatedThroughTheTypeRegistry)
{
  EXPECT_STREQ(CDataBuffer().GetClassID(), "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
  void* const created = Runtime::CreateObject(CDataBuffer::kClassID, CDataBuffer::kClassID);
  ASSERT_NE(created, nullptr);
  // The registry returns an untyped pointer that the caller owns; the cast relies on having asked
  // for exactly this class.
  std::unique_ptr<CDataBuffer> buffer(static_cast<CDataBuffer*>(created));
  EXPECT_EQ(buffer->GetKind(), CDataBuffer::kEmptyKind);
  // Only the last letter differs, "e" for "E": ids are matched with regard to case, and an unknown
  // one gives null.
  EXPECT_EQ(Runtime::CreateObject(CDataBuffer::kClassID, "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCe}"), nullptr);
}

} // namespace
} // namespace Serialization
} // namespace Corvel
