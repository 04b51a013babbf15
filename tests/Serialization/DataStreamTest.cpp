// The rules every data object follows, checked on each kind.

#include "Corvel/Serialization/IDataStream.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"

namespace Corvel {
namespace Serialization {
namespace DataStreamTestUnit {
namespace {

// A data object of each kind, with access to its class operations.
template <class T>
struct TStreamFactory;

// CXmlDataObject needs a root element name and CMemDataObject takes no argument, so the fixture
// cannot build both in the same way; each specialisation hides that difference behind Make(). The
// primary template is only declared, so a kind added to DataObjectTypes without a specialisation
// here does not compile.
template <>
struct TStreamFactory<CXmlDataObject>
{
  static std::unique_ptr<CXmlDataObject> Make() { return std::make_unique<CXmlDataObject>("Root"); }
};

template <>
struct TStreamFactory<CMemDataObject>
{
  static std::unique_ptr<CMemDataObject> Make() { return std::make_unique<CMemDataObject>(); }
};

// GoogleTest builds a new fixture for each test and each type, so every test starts with an empty
// data object and none depends on what another wrote. The base class is dependent in a typed test,
// which is why the tests reach the member through this->mStream.
template <class T>
class DataStreamTest : public ::testing::Test
{
protected:
  std::unique_ptr<T> mStream = TStreamFactory<T>::Make();
};

using DataObjectTypes = ::testing::Types<CXmlDataObject, CMemDataObject>;
TYPED_TEST_SUITE(DataStreamTest, DataObjectTypes);

// Writes three ints; the second under a name given by the test.
class CThreeItems : public virtual ISerialize
{
public:
  // Keeps the pointer, not a copy of the text, so the string must outlive the object. Null is
  // accepted here and handed on to WriteInt.
  explicit CThreeItems(const char* secondName) : mSecondName(secondName) {}
  bool Serialize(IWriteDataStream& stream) const override
  {
    bool result = stream.WriteInt("first", 1);
    // The write stands left of && so that it runs even when an earlier one failed. Written as
    // "result && stream.WriteInt(...)", a refused second name would also skip "third".
    result = stream.WriteInt(mSecondName, 2) && result;
    result = stream.WriteInt("third", 3) && result;
    return result;
  }

private:
  const char* mSecondName;
};

// Reads "value" as an int and records the context it saw.
class CIntReader : public virtual IDeSerialize
{
public:
  bool DeSerialize(IReadDataStream const& stream) override
  {
    mContext = stream.GetApplicativeContext();
    return stream.ReadInt("value", mValue);
  }
  // No test writes -1, so finding it after a read shows that nothing was stored here.
  int mValue = -1;
  Containers::IConstNamedAttributes const* mContext = nullptr;
};

// Writes under the same name, "value", that CIntReader reads, so the two form a pair for child
// objects.
class CIntWriter : public virtual ISerialize
{
public:
  explicit CIntWriter(int value) : mValue(value) {}
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("value", mValue); }
  int mValue;
};

TYPED_TEST(DataStreamTest, WriteReplacesAnItemOfAnyKind)
{
  auto& stream = *this->mStream;
  ASSERT_TRUE(stream.WriteInt("x", 3));
  ASSERT_TRUE(stream.WriteString("x", "text"));
  EXPECT_TRUE(stream.HasItem("x"));
  char* text = nullptr;
  ASSERT_TRUE(stream.ReadString("x", text));
  EXPECT_STREQ(text, "text");
  // The caller owns the array that ReadString hands out and must free it with delete[].
  delete[] text;

  // A child object and an int under one name: the later write wins.
  ASSERT_TRUE(stream.WriteObject("child", CIntWriter(5)));
  ASSERT_TRUE(stream.WriteInt("child", 7));
  CIntReader reader;
  EXPECT_FALSE(stream.ReadObject("child", reader));
  EXPECT_EQ(reader.mValue, -1);
  int value = 0;
  EXPECT_TRUE(stream.ReadInt("child", value));
  EXPECT_EQ(value, 7);

  ASSERT_TRUE(stream.WriteObject("child", CIntWriter(9)));
  // The name now holds an object, so the int read fails and value keeps the 7 from the read
  // before.
  EXPECT_FALSE(stream.ReadInt("child", value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(stream.ReadObject("child", reader));
  EXPECT_EQ(reader.mValue, 9);
}

// Each destination starts with a value that differs from zero or false where it can, so a read
// that cleared its destination before failing would be noticed, such as size falling from 77 to 0.
TYPED_TEST(DataStreamTest, MissingItemsLeaveDestinationsUntouched)
{
  auto& stream = *this->mStream;
  bool b = true;
  int i = 4;
  std::int64_t i64 = 5;
  float f = 1.5f;
  double d = 2.5;
  char* text = nullptr;
  unsigned char* data = nullptr;
  std::uint32_t size = 77;
  EXPECT_FALSE(stream.ReadBool("missing", b));
  EXPECT_FALSE(stream.ReadInt("missing", i));
  EXPECT_FALSE(stream.ReadInt64("missing", i64));
  EXPECT_FALSE(stream.ReadFloat("missing", f));
  EXPECT_FALSE(stream.ReadDouble("missing", d));
  EXPECT_FALSE(stream.ReadString("missing", text));
  EXPECT_FALSE(stream.ReadData("missing", data, size));
  EXPECT_TRUE(b);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(i64, 5);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 77u);
  CIntReader reader;
  EXPECT_FALSE(stream.ReadObject("missing", reader));
  EXPECT_EQ(reader.mContext, nullptr);
  EXPECT_FALSE(stream.IsIncremental());
}

TYPED_TEST(DataStreamTest, EveryKindRoundTrips)
{
  auto& stream = *this->mStream;
  // The zeros would cut the block to one byte if it were handled as a C string, and 255 does not
  // fit a signed char.
  const unsigned char bytes[] = {1, 0, 0, 0, 255};
  ASSERT_TRUE(stream.WriteBool("b", true));
  ASSERT_TRUE(stream.WriteInt("i", -5));
  ASSERT_TRUE(stream.WriteInt64("i64", -1234567890123LL));
  // Neither 0.1f nor 1.0 / 3.0 has an exact binary value that a few decimals can give back. The
  // exact comparisons below therefore require the XML text to carry enough digits for both types.
  ASSERT_TRUE(stream.WriteFloat("f", 0.1f));
  ASSERT_TRUE(stream.WriteDouble("d", 1.0 / 3.0));
  // Holds a two-byte UTF-8 character as well as & and <, which XML text must escape.
  ASSERT_TRUE(stream.WriteString("s", "caf\xc3\xa9 & <x>"));
  ASSERT_TRUE(stream.WriteData("data", bytes, sizeof(bytes)));
  ASSERT_TRUE(stream.WriteData("empty", nullptr, 0));

  bool b = false;
  int i = 0;
  std::int64_t i64 = 0;
  float f = 0;
  double d = 0;
  EXPECT_TRUE(stream.ReadBool("b", b));
  EXPECT_TRUE(stream.ReadInt("i", i));
  EXPECT_TRUE(stream.ReadInt64("i64", i64));
  EXPECT_TRUE(stream.ReadFloat("f", f));
  EXPECT_TRUE(stream.ReadDouble("d", d));
  EXPECT_TRUE(b);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(i64, -1234567890123LL);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(d, 1.0 / 3.0);

  char* text = nullptr;
  ASSERT_TRUE(stream.ReadString("s", text));
  EXPECT_STREQ(text, "caf\xc3\xa9 & <x>");
  delete[] text;

  unsigned char* data = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(stream.ReadData64("data", data, size));
  ASSERT_EQ(size, sizeof(bytes));
  EXPECT_EQ(std::memcmp(data, bytes, sizeof(bytes)), 0);
  delete[] data;

  // The function library's form of ReadData.
  void* block = nullptr;
  int blockSize = 0;
  const IReadDataStream& readStream = stream;
  // The void* and int arguments select this overload. The block is cast back before it is freed,
  // because delete[] on a void* is not valid.
  ASSERT_TRUE(readStream.ReadData("data", block, blockSize));
  EXPECT_EQ(blockSize, 5);
  delete[] static_cast<unsigned char*>(block);

  // Gives data a non-null address and size a non-zero value first, so the checks show that reading
  // an empty item sets both. The address belongs to a local variable and must not be freed.
  data = reinterpret_cast<unsigned char*>(&size);
  size = 9;
  ASSERT_TRUE(stream.ReadData64("empty", data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

TYPED_TEST(DataStreamTest, ReadDataIntoReportsSizes)
{
  auto& stream = *this->mStream;
  const unsigned char bytes[] = {10, 20, 30, 40};
  ASSERT_TRUE(stream.WriteData("data", bytes, sizeof(bytes)));
  ASSERT_TRUE(stream.WriteData("empty", nullptr, 0));

  std::uint64_t size = 0;
  // A null buffer turns the call into a size query: it succeeds and stores 4, whatever size held
  // before.
  EXPECT_TRUE(stream.ReadDataInto("data", nullptr, size));
  EXPECT_EQ(size, 4u);

  unsigned char buffer[8] = {0};
  // The last argument carries the capacity in and the stored size out. With room for 3 of 4 bytes
  // the call fails, reports 4 so the caller can retry, and copies nothing.
  size = 3;
  EXPECT_FALSE(stream.ReadDataInto("data", buffer, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[0], 0);

  size = sizeof(buffer);
  EXPECT_TRUE(stream.ReadDataInto("data", buffer, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(buffer, bytes, 4), 0);

  // A buffer of exactly the stored size is large enough.
  unsigned char exact[4] = {0};
  size = sizeof(exact);
  EXPECT_TRUE(stream.ReadDataInto("data", exact, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(exact, bytes, 4), 0);

  size = sizeof(buffer);
  // An empty item is present and reads successfully with size 0, while a missing one fails; the
  // result tells the two apart, not the size.
  EXPECT_TRUE(stream.ReadDataInto("empty", buffer, size));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(stream.ReadDataInto("missing", buffer, size));
}

TYPED_TEST(DataStreamTest, SerializeGoesOnAfterAFailedWrite)
{
  auto& stream = *this->mStream;
  // The XML data object refuses a name that is no XML name; a null name fails everywhere.
  const char* const failingName = std::is_same<TypeParam, CXmlDataObject>::value ? "2nd" : nullptr;
  EXPECT_FALSE(CThreeItems(failingName).Serialize(stream));
  int value = 0;
  EXPECT_TRUE(stream.ReadInt("first", value));
  EXPECT_TRUE(stream.ReadInt("third", value));
  EXPECT_EQ(value, 3);
}

TYPED_TEST(DataStreamTest, RemoveAndClear)
{
  auto& stream = *this->mStream;
  ASSERT_TRUE(stream.WriteInt("a", 1));
  ASSERT_TRUE(stream.WriteObject("b", CIntWriter(2)));
  EXPECT_TRUE(stream.RemoveItem("a"));
  // Removing a name that is already gone still counts as success, so callers need not ask HasItem
  // first.
  EXPECT_TRUE(stream.RemoveItem("a"));
  EXPECT_FALSE(stream.HasItem("a"));
  EXPECT_TRUE(stream.HasItem("b"));
  stream.Clear();
  EXPECT_FALSE(stream.HasItem("b"));
}

} // namespace
} // namespace DataStreamTestUnit
} // namespace Serialization
} // namespace Corvel
