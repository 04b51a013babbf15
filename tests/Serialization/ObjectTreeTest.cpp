// A document of nested objects, lists, named attributes, a data block and typed pointers, saved to an XML
// file and to memory and read back; and refused, without harm, when its stored form is damaged.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CNamedAttributesSerializer.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Serialization/TSerializableNamedValue.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"
#include "Serialization/TestShapes.h"

namespace Corvel {
namespace Serialization {
namespace {

using Testing::CTestCircle;
using Testing::CTestGroup;
using Testing::CTestSquare;
using Testing::ITestShape;

using CParam = TSerializableNamedValue<double>;
using CParamList = std::list<CParam>;

// A preset-like document. Its DeSerialize follows the conventions (every item attempted, partial load);
// Load reads into a fresh document and takes it over only when the whole document was read.
class CTestDocument : public virtual ISerializable
{
public:
  CTestDocument() = default;
  // The document owns mShape and deletes it, so a member-wise copy would lead to the same shape
  // being deleted twice.
  CTestDocument(CTestDocument const&) = delete;
  CTestDocument& operator=(CTestDocument const&) = delete;
  ~CTestDocument() override { delete mShape; }

  bool Serialize(IWriteDataStream& stream) const override
  {
    bool result = stream.WriteInt("version", 2);
    // From here on the stream call stands to the left of &&, so it runs even after an earlier
    // failure; with the operands the other way round, the first failure would skip the remaining
    // items.
    result = stream.WriteString("name", mName.c_str()) && result;
    result = stream.WriteDouble("gain", mGain) && result;
    result = stream.WriteFloat("mix", mMix) && result;
    result = stream.WriteBool("bypass", mBypass) && result;
    result = stream.WriteData("chunk", mChunk.data(), mChunk.size()) && result;
    result = stream.WriteObject("defines", CNamedAttributesSerializer(mDefines)) && result;
    result = stream.WriteObject("params", TStdContainerSerializer<CParamList>(&mParams, "p")) && result;
    result = stream.WriteObject("shape", CTypeSerializer(mShape)) && result;
    return result;
  }

  // Reads straight into the members, so a failure can leave some of them new and others old.
  // Callers that need all or nothing use Load.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    int version = 0;
    bool result = stream.ReadInt("version", version) && version == 2;
    // ReadString hands over an array that must be released here with delete[]. Starting from null
    // keeps the delete harmless if the read fails without setting it; the chunk below follows the
    // same pattern.
    char* name = nullptr;
    if (stream.ReadString("name", name))
      mName = name;
    else
      result = false;
    delete[] name;
    result = stream.ReadDouble("gain", mGain) && result;
    result = stream.ReadFloat("mix", mMix) && result;
    result = stream.ReadBool("bypass", mBypass) && result;
    unsigned char* chunk = nullptr;
    std::uint64_t size = 0;
    if (stream.ReadData64("chunk", chunk, size))
      mChunk.assign(chunk, chunk + size);
    else
      result = false;
    delete[] chunk;
    CNamedAttributesDeSerializer defines(mDefines);
    result = stream.ReadObject("defines", defines) && result;
    TStdContainerDeSerializer<CParam, CParamList> params(&mParams, "p");
    result = stream.ReadObject("params", params) && result;
    // The reader works on a copy of the pointer. It may reload the object in place, put a new one
    // in the copy or, on some failures, set the copy to null; mShape changes only after success,
    // so a failed read can't lose the owned object.
    ITestShape* shape = mShape;
    TRuntimeDeSerializer<ITestShape> shapeReader(&shape);
    if (stream.ReadObject("shape", shapeReader))
    {
      // A different pointer means that a new object was created. The reader leaves the old one to
      // its owner, so it is deleted here; after a reload in place both pointers are equal and
      // nothing may be deleted.
      if (shape != mShape)
        delete mShape;
      mShape = shape;
    }
    else
    {
      result = false;
    }
    // Missing items are normal in an incremental stream, so failed reads don't count as an error
    // there.
    return result || stream.IsIncremental();
  }

  bool Load(IReadDataStream const& stream)
  {
    CTestDocument loaded;
    if (!loaded.DeSerialize(stream))
      return false;
    // After the swap the local document holds the former content and frees the former shape when
    // it goes out of scope. If the read failed, its destructor frees whatever had been loaded so
    // far.
    Swap(loaded);
    return true;
  }

  bool LoadFile(std::string const& path)
  {
    CXmlDataObject document("Document");
    if (!document.LoadFile(path.c_str()) || std::strcmp(document.GetRootName(), "Document") != 0)
      return false;
    return Load(document);
  }

  // Compares floating point values exactly, because a round trip has to bring back the same number
  // and not a close one. For the attributes it compares the count and the three keys that Fill
  // uses; another key added to Fill would have to be added to this list to be compared by value.
  bool IsEqual(CTestDocument const& other) const
  {
    if (mName != other.mName || mGain != other.mGain || mMix != other.mMix || mBypass != other.mBypass ||
        mChunk != other.mChunk || mDefines.GetCount() != other.mDefines.GetCount() ||
        mParams.size() != other.mParams.size())
      return false;
    for (const char* key : {"skin", "size", "empty"})
    {
      const char* a = mDefines.GetValue(key);
      const char* b = other.mDefines.GetValue(key);
      if ((a == nullptr) != (b == nullptr) || (a != nullptr && std::strcmp(a, b) != 0))
        return false;
    }
    // The two lists can be walked in step because their sizes were found equal above.
    auto it = other.mParams.begin();
    for (CParam const& param : mParams)
    {
      if (std::strcmp(param.GetName(), it->GetName()) != 0 || param.GetValue() != it->GetValue())
        return false;
      ++it;
    }
    // After this test the pointers are either both null or both set, so the last line may
    // dereference the other one.
    if ((mShape == nullptr) != (other.mShape == nullptr))
      return false;
    return mShape == nullptr || mShape->IsEqual(*other.mShape);
  }

  // Exchanges the complete contents, the owned shape included, so that each document still deletes
  // exactly one shape. A new member has to be added here, or Load would drop it.
  void Swap(CTestDocument& other)
  {
    std::swap(mName, other.mName);
    std::swap(mGain, other.mGain);
    std::swap(mMix, other.mMix);
    std::swap(mBypass, other.mBypass);
    std::swap(mChunk, other.mChunk);
    Containers::CNamedAttributes defines(mDefines);
    mDefines = other.mDefines;
    other.mDefines = defines;
    std::swap(mParams, other.mParams);
    std::swap(mShape, other.mShape);
  }

  std::string mName;
  double mGain = 0;
  float mMix = 0;
  bool mBypass = false;
  std::vector<unsigned char> mChunk;
  Containers::CNamedAttributes mDefines;
  CParamList mParams;
  ITestShape* mShape = nullptr;
};

// Chooses values that are easy to damage: markup characters and a multi-byte character in the
// name, fractions without a finite binary form, a very small exponent, zero and high bytes in the
// chunk, and a null child inside a nested group. The damaged-file cases search for the counts that
// result, 2 params, 3 defines and 4 children, so they must change together with this function.
void Fill(CTestDocument& document)
{
  document.mName = "Warm \"lows\" & <crisp> highs \xe2\x82\xac";
  document.mGain = -6.0 / 7.0;
  document.mMix = 0.1f;
  document.mBypass = true;
  document.mChunk = {1, 0, 0, 0, 255, 128, 7};
  document.mDefines.SetValue("skin", "dark.xml");
  document.mDefines.SetValue("size", "12");
  document.mDefines.SetValue("empty", "");
  document.mParams.emplace_back("low", 0.25);
  document.mParams.emplace_back("high", 1e-300);
  CTestGroup* const group = new CTestGroup;
  CTestGroup* const inner = new CTestGroup;
  inner->mChildren = {new CTestSquare(0.5)};
  group->mChildren = {new CTestCircle(2), nullptr, inner, new CTestSquare(1.0 / 3.0)};
  document.mShape = group;
}

// A different document, the destination the damaged inputs must leave alone.
void FillOther(CTestDocument& document)
{
  document.mName = "current";
  document.mGain = 3;
  document.mChunk = {9};
  document.mDefines.SetValue("skin", "light.xml");
  document.mParams.emplace_back("mid", 0.5);
  document.mShape = new CTestCircle(4);
}

// Gives each test a filled source document and a file path, and checks at the end that no shape
// leaked or was deleted twice.
class ObjectTreeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Has to be taken before Fill, which creates shapes of its own.
    mLiveAtStart = ITestShape::sLiveShapes;
    // Process id and test name keep tests that run at the same time from sharing a file.
    mPath = ::testing::TempDir() + "corvel_tree_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
    Fill(mSource);
  }
  void TearDown() override
  {
    std::remove(mPath.c_str());
    // Members are destroyed only after TearDown, too late for the count below. So the source's
    // shapes move into mEmpty, and from there into a temporary document that deletes them at the
    // end of its statement.
    mSource.Swap(mEmpty);
    CTestDocument().Swap(mEmpty);
    EXPECT_EQ(ITestShape::sLiveShapes, mLiveAtStart);
  }

  // Saves the source to mPath and returns the text of the file, which the damage test edits before
  // writing it back.
  std::string SaveSource()
  {
    CXmlDataObject document("Document");
    EXPECT_TRUE(mSource.Serialize(document));
    EXPECT_TRUE(document.SaveFile(mPath.c_str()));
    std::ifstream file(mPath);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
  }

  void WriteFile(std::string const& content)
  {
    // Binary mode writes the text unchanged, without any newline conversion.
    std::ofstream file(mPath, std::ios::binary | std::ios::trunc);
    file << content;
  }

  int mLiveAtStart = 0;
  std::string mPath;
  CTestDocument mSource;
  CTestDocument mEmpty;
};

TEST_F(ObjectTreeTest, XmlFileReadsBackEqual)
{
  SaveSource();
  CTestDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(mPath));
  EXPECT_TRUE(loaded.IsEqual(mSource));
  // The shapes were recreated from their class identifiers.
  ASSERT_NE(loaded.mShape, nullptr);
  // Equal content could also come from a shared pointer; a different address shows that the loaded
  // document has its own object.
  EXPECT_NE(loaded.mShape, mSource.mShape);
  EXPECT_NE(dynamic_cast<CTestGroup*>(loaded.mShape), nullptr);
}

TEST_F(ObjectTreeTest, MemoryDataObjectReadsBackEqual)
{
  CMemDataObject memory;
  ASSERT_TRUE(mSource.Serialize(memory));
  CTestDocument loaded;
  ASSERT_TRUE(loaded.Load(memory));
  EXPECT_TRUE(loaded.IsEqual(mSource));

  // A memory snapshot replayed into an XML document, and the memory data object's own form in XML.
  CXmlDataObject replayed("Document");
  // Replaying writes the same items that Serialize would have written, so the XML document can be
  // loaded directly. The snapshot below is instead stored as a nested object and must first be
  // read back into a memory data object.
  ASSERT_TRUE(memory.WriteTo(replayed));
  CTestDocument fromReplay;
  ASSERT_TRUE(fromReplay.Load(replayed));
  EXPECT_TRUE(fromReplay.IsEqual(mSource));

  CXmlDataObject ownForm("Document");
  ASSERT_TRUE(ownForm.WriteObject("snapshot", memory));
  CMemDataObject restored;
  ASSERT_TRUE(ownForm.ReadObject("snapshot", restored));
  CTestDocument fromOwnForm;
  ASSERT_TRUE(fromOwnForm.Load(restored));
  EXPECT_TRUE(fromOwnForm.IsEqual(mSource));
}

TEST_F(ObjectTreeTest, SameClassesReloadInPlace)
{
  SaveSource();
  CTestDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(mPath));
  CXmlDataObject document("Document");
  ASSERT_TRUE(document.LoadFile(mPath.c_str()));
  ITestShape* const shape = loaded.mShape;
  // Calls DeSerialize and not Load: Load reads into a fresh document, so the shape's address would
  // change in any case.
  ASSERT_TRUE(loaded.DeSerialize(document));
  EXPECT_EQ(loaded.mShape, shape);
  EXPECT_TRUE(loaded.IsEqual(mSource));
}

TEST_F(ObjectTreeTest, DamagedFilesAreRefusedWithoutHarm)
{
  const std::string valid = SaveSource();
  struct CCase
  {
    const char* mName;
    std::string mFrom;
    std::string mTo;
  };
  const std::string circle = CTestCircle::kClassID;
  // Each row replaces the text in its second column with that in its third; the first two rows are
  // built separately below. The counts come in two kinds: those far beyond the stored items, such
  // as 200000 for 2, and those that are absurd or negative by themselves.
  const CCase cases[] = {
      {"truncated", "", ""},
      {"not xml", "", ""},
      {"wrong root", "Document", "GlobalSettings"},
      {"number that is no number", "gain=\"", "gain=\"abc"},
      {"object stored as an attribute", "<defines>", "<defines/><x>"},
      {"unknown class", CTestSquare::kClassID, "{00000000-0000-0000-0000-000000000000}"},
      {"data that is no Base64", "chunk=\"", "chunk=\"*"},
      {"version of the wrong kind", "version=\"2\"", "version=\"two\""},
      {"list count far beyond its items", "pCount=\"2\"", "pCount=\"200000\""},
      {"list count beyond any bound", "pCount=\"2\"", "pCount=\"2000000000\""},
      {"negative list count", "pCount=\"2\"", "pCount=\"-2\""},
      {"typed list count far beyond its items", "itemCount=\"4\"", "itemCount=\"200000\""},
      {"named attributes count beyond any bound", "itemCount=\"3\"", "itemCount=\"99999999\""},
  };
  for (const CCase& c : cases)
  {
    std::string content = valid;
    if (std::string(c.mName) == "truncated")
      content = valid.substr(0, valid.size() / 2);
    else if (std::string(c.mName) == "not xml")
      content = "PK\x03\x04 not a document";
    else
    {
      const std::size_t at = content.find(c.mFrom);
      // Guards the table: if the stored format changes and the search text no longer occurs, the
      // test stops here instead of loading an undamaged file. Only the first match is replaced.
      ASSERT_NE(at, std::string::npos) << c.mName;
      content.replace(at, c.mFrom.size(), c.mTo);
    }
    WriteFile(content);

    CTestDocument current;
    FillOther(current);
    // Documents can't be copied, so the expected state is built by filling a second one in the
    // same way.
    CTestDocument expected;
    FillOther(expected);
    ITestShape* const shape = current.mShape;
    EXPECT_FALSE(current.LoadFile(mPath)) << c.mName;
    EXPECT_TRUE(current.IsEqual(expected)) << c.mName;
    // IsEqual would also accept an equal replacement; comparing the address proves that the
    // original object is still in place.
    EXPECT_EQ(current.mShape, shape) << c.mName;
  }
}

TEST_F(ObjectTreeTest, ItemOfTheWrongKindInMemoryIsRefused)
{
  CMemDataObject memory;
  ASSERT_TRUE(mSource.Serialize(memory));
  // Writing under a name already in use replaces the item, so the double written by Serialize is
  // gone.
  ASSERT_TRUE(memory.WriteInt("gain", 3)); // an int where a double belongs
  CTestDocument current;
  FillOther(current);
  CTestDocument expected;
  FillOther(expected);
  EXPECT_FALSE(current.Load(memory));
  EXPECT_TRUE(current.IsEqual(expected));

  CMemDataObject counted;
  ASSERT_TRUE(mSource.Serialize(counted));
  class CHugeList : public virtual ISerialize
  {
  public:
    // Claims 1 << 30, that is 1,073,741,824, elements and stores none; the object replaces the
    // valid params list written before.
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("pCount", 1 << 30); }
  };
  ASSERT_TRUE(counted.WriteObject("params", CHugeList()));
  EXPECT_FALSE(current.Load(counted));
  EXPECT_TRUE(current.IsEqual(expected));
}

} // namespace
} // namespace Serialization
} // namespace Corvel
