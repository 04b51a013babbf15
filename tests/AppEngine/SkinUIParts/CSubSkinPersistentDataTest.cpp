/*
 * Checks the record that keeps a sub-skin's source type, source and saved state, and the function
 * that decides which record a sub-skin gets to apply. Records are filled by parsing small XML
 * documents, then cloned, written to XML or memory objects and read back. The last test passes
 * records together with a declared file and text to SubSkinRecordToApply and looks at the type,
 * source and state that come out.
 */
#include "Corvel/AppEngine/CSubSkinPersistentData.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"

namespace CSubSkinPersistentDataTestUnit {
namespace {

using namespace Corvel;
using AppEngine::CSubSkinPersistentData;
using DataModel::Objects::IDynamicPropertyValue;

char const* const kInterfaceID = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

// Print hands back a buffer that the caller must release with delete[]. A null result is turned
// into an empty string.
std::string Printed(Serialization::CXmlDataObject const& xml)
{
  char* text = nullptr;
  xml.Print(text);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// A record read from an XML document with the given attributes (the text items) and child elements.
bool ReadRecord(CSubSkinPersistentData& record, std::string const& attributes, std::string const& children)
{
  // The attributes go into the document as they are, so markup inside a source must already be
  // escaped, as in "&lt;SKIN/&gt;". A parse error is reported with the text but does not stop the
  // read.
  std::string const text = "<R " + attributes + ">" + children + "</R>";
  Serialization::CXmlDataObject xml("R");
  EXPECT_TRUE(xml.Parse(text.c_str(), text.size())) << text;
  return record.DeSerialize(xml);
}

// A complete stored state holding one parameter value.
std::string const kState = "<state version=\"4\"><params pCount=\"1\"><p0 name=\"gain\" value=\"0.25\"/></params>"
                           "<curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
                           "<collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></state>";

TEST(CSubSkinPersistentDataTest, RegistryCreatesADefaultRecordForExactlyItsIdentifiers)
{
  std::unique_ptr<IDynamicPropertyValue> value(
      static_cast<IDynamicPropertyValue*>(Runtime::CreateObject(CSubSkinPersistentData::kClassID, kInterfaceID)));
  ASSERT_NE(nullptr, value);
  EXPECT_STREQ(CSubSkinPersistentData::kClassID, value->GetClassID());
  // The two identifiers play different parts: both are needed to create the object, but GetMember
  // answers to the class identifier alone and gives the object itself.
  EXPECT_EQ(value.get(), value->GetMember(CSubSkinPersistentData::kClassID));
  EXPECT_EQ(nullptr, value->GetMember(kInterfaceID));
  EXPECT_EQ(nullptr, Runtime::CreateObject(CSubSkinPersistentData::kClassID, "{00000000-0000-0000-0000-000000000000}"));

  Serialization::CXmlDataObject xml("R");
  EXPECT_TRUE(value->Serialize(xml));
  std::string const printed = Printed(xml);
  EXPECT_NE(std::string::npos, printed.find("srcType=\"file\"")) << printed;
  EXPECT_NE(std::string::npos, printed.find("src=\"\"")) << printed;
  CSubSkinPersistentData reread;
  // Set to the opposite of what was written. A new record could already be of the file type, so
  // without this the check below would pass even if srcType were never read.
  reread.SetSourceType(CSubSkinPersistentData::kTextSource);
  EXPECT_TRUE(reread.DeSerialize(xml));
  EXPECT_EQ(CSubSkinPersistentData::kFileSource, reread.GetSourceType());
  EXPECT_STREQ("", reread.GetSource());
  EXPECT_TRUE(reread.GetState().GetParams().empty());
}

TEST(CSubSkinPersistentDataTest, CopiesAreDeepAndNeverEqual)
{
  CSubSkinPersistentData record;
  ASSERT_TRUE(ReadRecord(record, "srcType=\"string\" src=\"&lt;SKIN/&gt;\"", kState));
  std::unique_ptr<IDynamicPropertyValue> clone(record.Clone());
  // The original is changed after cloning. The clone must still have the text source, "<SKIN/>"
  // and its one parameter, which fails if the two share their state or source.
  record.GetState().Clear();
  record.SetSource("other");
  CSubSkinPersistentData const* const copy =
      dynamic_cast<CSubSkinPersistentData const*>(clone->GetMember(CSubSkinPersistentData::kClassID));
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(CSubSkinPersistentData::kTextSource, copy->GetSourceType());
  EXPECT_STREQ("<SKIN/>", copy->GetSource());
  ASSERT_EQ(1u, copy->GetState().GetParams().size());
  EXPECT_EQ(0.25, copy->GetState().GetParams().front().GetValue());
  // A record is never filled in place from another value: every assignment counts as a change.
  EXPECT_FALSE(record.IsEqual(*clone));
  // Even a record compared with itself is reported as different, so IsEqual cannot be used to
  // detect that nothing changed.
  EXPECT_FALSE(record.IsEqual(record));
}

TEST(CSubSkinPersistentDataTest, MemoryRoundTripKeepsAllThreeFields)
{
  CSubSkinPersistentData record;
  ASSERT_TRUE(ReadRecord(record, "srcType=\"string\" src=\"&lt;SKIN/&gt;\"", kState));
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(record.Serialize(stored));
  CSubSkinPersistentData reread;
  ASSERT_TRUE(reread.DeSerialize(stored));
  EXPECT_EQ(CSubSkinPersistentData::kTextSource, reread.GetSourceType());
  EXPECT_STREQ("<SKIN/>", reread.GetSource());
  ASSERT_EQ(1u, reread.GetState().GetParams().size());
  EXPECT_EQ(0.25, reread.GetState().GetParams().front().GetValue());
}

TEST(CSubSkinPersistentDataTest, StoredTypeAndMissingItems)
{
  struct SCase
  {
    char const* mName;
    std::string mAttributes;
    std::string mChildren;
    int mTypeBefore;
    int mType;
    char const* mSource;
    bool mResult;
  };
  // srcType is case-sensitive: "String" is unknown and keeps the earlier type without failing. A
  // missing source or state makes the read fail, but what was read before it stays: without a
  // source the type is already 0 while the source is still "old", and without a state both type
  // and source are the new ones.
  SCase const cases[] = {
      {"file", "srcType=\"file\" src=\"a.xml\"", kState, 1, 0, "a.xml", true},
      {"string", "srcType=\"string\" src=\"t\"", kState, 0, 1, "t", true},
      {"unknown type keeps it", "srcType=\"String\" src=\"a\"", kState, 1, 1, "a", true},
      {"no type keeps it", "src=\"a\"", kState, 1, 1, "a", true},
      {"no source", "srcType=\"file\"", kState, 1, 0, "old", false},
      {"no state", "srcType=\"file\" src=\"a\"", "", 1, 0, "a", false},
  };
  for (SCase const& c : cases)
  {
    CSubSkinPersistentData record;
    // Both fields get values that differ from what a successful read brings, or that show they
    // were kept.
    record.SetSourceType(c.mTypeBefore);
    record.SetSource("old");
    EXPECT_EQ(c.mResult, ReadRecord(record, c.mAttributes, c.mChildren)) << c.mName;
    EXPECT_EQ(c.mType, record.GetSourceType()) << c.mName;
    EXPECT_STREQ(c.mSource, record.GetSource()) << c.mName;
  }
}

TEST(CSubSkinPersistentDataTest, IncrementalStreamMayOmitItems)
{
  Serialization::CIncrementalMemDataObject stream(nullptr, true, nullptr);
  // The stream holds the type and nothing else. Here the missing source and state are no failure
  // and the source stays as it was, whereas an XML record without them is refused in the test
  // above.
  stream.WriteString("srcType", "string");
  CSubSkinPersistentData record;
  record.SetSource("kept");
  EXPECT_TRUE(record.DeSerialize(stream));
  EXPECT_EQ(CSubSkinPersistentData::kTextSource, record.GetSourceType());
  EXPECT_STREQ("kept", record.GetSource());
}

// What a stored record may make a sub-skin load.
TEST(SubSkinRecordToApplyTest, InlineTextOnlyWhenItIsTheDeclaredOne)
{
  // A record of the type and source, carrying saved values.
  auto const make = [](int type, char const* source) {
    // Reading kState is the way to get a saved value into the record. The type and source are then
    // set directly, so source text needs no escaping.
    CSubSkinPersistentData record;
    EXPECT_TRUE(ReadRecord(record, "src=\"\"", kState));
    record.SetSourceType(type);
    record.SetSource(source);
    return record;
  };
  CSubSkinPersistentData const declaredText = make(1, "<SKIN/>");
  CSubSkinPersistentData const otherText = make(1, "<SKIN><SCRIPT/></SKIN>");
  CSubSkinPersistentData const file = make(0, "presets/a.xml");
  DataModel::Objects::CEmptyDynamicPropertyValue const empty;

  struct SCase
  {
    char const* mName;
    IDynamicPropertyValue const* mValue;
    char const* mDeclaredSource;
    char const* mDeclaredText;
    int mType;
    char const* mSource;
    bool mKeepsState;
  };
  // A text record is applied with its values when its text equals the declared one. Otherwise the
  // declared source is used and the values are dropped. The declared file comes before the
  // declared text: the "another type" case declares both and gets main.xml. With neither declared,
  // the result is a text record with an empty source. A file record goes through with its own path
  // and values, even though another file is declared.
  SCase const cases[] = {
      {"declared text applied with its values", &declaredText, "", "<SKIN/>", 1, "<SKIN/>", true},
      {"other text gives the declared file", &otherText, "main.xml", "", 0, "main.xml", false},
      {"other text gives the declared text", &otherText, "", "<SKIN/>", 1, "<SKIN/>", false},
      {"other text with nothing declared", &otherText, nullptr, nullptr, 1, "", false},
      {"file record passes", &file, "main.xml", "", 0, "presets/a.xml", true},
      {"another type gives the declared file", &empty, "main.xml", "<SKIN/>", 0, "main.xml", false},
      {"null gives the declared file", nullptr, "main.xml", "", 0, "main.xml", false},
  };
  for (SCase const& c : cases)
  {
    CSubSkinPersistentData const applied = AppEngine::SubSkinRecordToApply(c.mValue, c.mDeclaredSource, c.mDeclaredText);
    EXPECT_EQ(c.mType, applied.GetSourceType()) << c.mName;
    EXPECT_STREQ(c.mSource, applied.GetSource()) << c.mName;
    // kState carries one parameter, so an empty list means that the saved values were left behind.
    EXPECT_EQ(c.mKeepsState, !applied.GetState().GetParams().empty()) << c.mName;
  }
}

} // namespace
} // namespace CSubSkinPersistentDataTestUnit
