/*
 * Checks that name and value attributes survive storing in a data stream, and that the helper
 * functions turn attribute text into numbers, colours, paths and substituted strings as expected.
 * The serializer tests write one attribute set and read into another that already holds something,
 * which shows what a successful read replaces and what a failed one leaves alone. Several other
 * tests run a table of cases and print the input of a failing row. The path tests also need real
 * folders and a symbolic link on disk, which their fixture creates and removes.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CNamedAttributesSerializer.h"
#include "Corvel/Serialization/CXMLNamedAttributes.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/Serialization/TSerializableNamedPointer.h"
#include "Serialization/TestStreams.h"

namespace Corvel {
namespace Serialization {
namespace NamedAttributesTestUnit {
namespace {

using Containers::CNamedAttributes;

using Testing::CIncrementalView;

std::string PrintDocument(CXmlDataObject const& document)
{
  // Print hands over an array that the caller must release with delete[]. The check is an EXPECT
  // because an ASSERT can't be used in a function that returns a value; the null test below keeps
  // a failed print from crashing the string constructor.
  char* text = nullptr;
  EXPECT_TRUE(document.Print(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// Maps a missing attribute to "<null>", so that a test can tell it from one that is present with
// an empty value.
std::string Value(Containers::IConstNamedAttributes const& attributes, const char* name)
{
  const char* const value = attributes.GetValue(name);
  return value != nullptr ? value : "<null>";
}

// ---- serializers ----

TEST(NamedAttributesSerializerTest, LayoutIsSortedByName)
{
  // Set in reverse order on purpose: b comes before a here, yet a must become item0 in the
  // expected text.
  CNamedAttributes attributes;
  attributes.SetValue("b", "2");
  attributes.SetValue("a", "1");
  CXmlDataObject document("Root");
  ASSERT_TRUE(CNamedAttributesSerializer(attributes).Serialize(document));
  EXPECT_EQ(PrintDocument(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><namedValues itemCount=\"2\">"
                                     "<item0 name=\"a\" value=\"1\"/><item1 name=\"b\" value=\"2\"/></namedValues></Root>");
}

TEST(NamedAttributesSerializerTest, RoundTripsThroughXmlAndMemory)
{
  // The values cover what a text format can spoil: an ampersand and quotes that need escaping in
  // XML, an empty value that must not turn into a missing one, and multi-byte UTF-8 in both a name
  // and a value.
  CNamedAttributes attributes;
  attributes.SetValue("skin", "dark & \"quoted\"");
  attributes.SetValue("empty", "");
  attributes.SetValue("caf\xc3\xa9", "\xe2\x82\xac");
  CXmlDataObject document("Root");
  CMemDataObject memory;
  for (IReadWriteDataStream* stream : std::initializer_list<IReadWriteDataStream*>{&document, &memory})
  {
    ASSERT_TRUE(CNamedAttributesSerializer(attributes).Serialize(*stream));
    CNamedAttributes read;
    // A complete stream replaces the whole set, so this pair has to be gone after the read; that
    // is why the count below is 3 and not 4.
    read.SetValue("stale", "x");
    ASSERT_TRUE(CNamedAttributesDeSerializer(read).DeSerialize(*stream));
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_EQ(Value(read, "skin"), "dark & \"quoted\"");
    EXPECT_EQ(Value(read, "empty"), "");
    EXPECT_EQ(Value(read, "caf\xc3\xa9"), "\xe2\x82\xac");
    EXPECT_EQ(Value(read, "stale"), "<null>");
  }
}

TEST(NamedAttributesSerializerTest, MissingOrMalformedListKeepsTheAttributes)
{
  struct CCase
  {
    const char* mName;
    const char* mXml;
  };
  // In the row "count beyond the items" item0 is readable, but item1 and item2 are absent. The
  // attributes must still hold only their old pair afterwards, so pairs read before the failure
  // may not show up in the destination.
  const CCase cases[] = {
      {"no list", "<Root/>"},
      {"list of the wrong kind", "<Root namedValues=\"x\"/>"},
      {"no count", "<Root><namedValues><item0 name=\"a\" value=\"1\"/></namedValues></Root>"},
      {"huge count", "<Root><namedValues itemCount=\"999999999\"><item0 name=\"a\" value=\"1\"/></namedValues></Root>"},
      {"count beyond the items", "<Root><namedValues itemCount=\"3\"><item0 name=\"a\" value=\"1\"/></namedValues></Root>"},
      {"item without value", "<Root><namedValues itemCount=\"1\"><item0 name=\"a\"/></namedValues></Root>"},
  };
  for (const CCase& c : cases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.Parse(c.mXml, std::strlen(c.mXml))) << c.mName;
    CNamedAttributes attributes;
    attributes.SetValue("keep", "me");
    EXPECT_FALSE(CNamedAttributesDeSerializer(attributes).DeSerialize(document)) << c.mName;
    EXPECT_EQ(attributes.GetCount(), 1) << c.mName;
    EXPECT_EQ(Value(attributes, "keep"), "me") << c.mName;
  }
}

TEST(NamedAttributesSerializerTest, IncrementalStreamsUpdateThePresentPairs)
{
  CNamedAttributes attributes;
  attributes.SetValue("a", "1");
  attributes.SetValue("b", "2");

  // An incremental stream holds only what changed. An empty one therefore means "no change" and
  // succeeds, whereas the same lack of a list makes a complete stream fail in the test above.
  CMemDataObject nothing;
  EXPECT_TRUE(CNamedAttributesDeSerializer(attributes).DeSerialize(CIncrementalView(nothing)));
  EXPECT_EQ(attributes.GetCount(), 2);

  // Only the value of the second pair (sorted: a, b) changed.
  class CChange : public virtual ISerialize
  {
  public:
    bool Serialize(IWriteDataStream& stream) const override
    {
      class CItem : public virtual ISerialize
      {
      public:
        bool Serialize(IWriteDataStream& item) const override { return item.WriteString("value", "20"); }
      };
      // The change has neither an itemCount nor a name. The index alone selects the pair: item1 is
      // the second in sorted order, which is b, so b goes from 2 to 20 and a stays 1.
      return stream.WriteObject("item1", CItem());
    }
  };
  CMemDataObject change;
  ASSERT_TRUE(change.WriteObject("namedValues", CChange()));
  EXPECT_TRUE(CNamedAttributesDeSerializer(attributes).DeSerialize(CIncrementalView(change)));
  EXPECT_EQ(Value(attributes, "a"), "1");
  EXPECT_EQ(Value(attributes, "b"), "20");
}

TEST(NamedAttributesSerializerTest, NamedPointerOfSerializableAttributes)
{
  CNamedAttributes defines;
  defines.SetValue("color", "#ff0000");
  CSerializableNamedAttributes serializable(defines);
  CXmlDataObject document("Root");
  ASSERT_TRUE(TSerializableNamedPointer<CSerializableNamedAttributes>("defines", &serializable).Serialize(document));

  CNamedAttributes read;
  CSerializableNamedAttributes readSerializable(read);
  // Starts with an empty name so that the later check proves the name came from the stream. The
  // pairs land in "read" because the serializable wrapper refers to that set instead of holding
  // its own.
  TSerializableNamedPointer<CSerializableNamedAttributes> item("", &readSerializable);
  EXPECT_TRUE(item.DeSerialize(document));
  EXPECT_STREQ(item.GetName(), "defines");
  EXPECT_EQ(Value(read, "color"), "#ff0000");
}

// ---- getters ----

TEST(NamedAttributeGettersTest, Numbers)
{
  struct CCase
  {
    const char* mValue; // null: attribute missing
    int mInt;
    double mDouble;
  };
  // Parsing takes the longest numeric start of the text, so "12px" gives 12, and falls back to the
  // default when there is none, as in "px12" or an empty value. The int and floating point getters
  // differ on purpose: "1.5e3" is 1 as an int but 1500 as a double, and "0x10" is 0 in decimal but
  // 16 for the double getter, which accepts hexadecimal.
  const CCase cases[] = {
      {"12px", 12, 12},  {"px12", -1, -1.5}, {"+7", 7, 7},     {"1.5e3", 1, 1500},
      {"", -1, -1.5},    {" -3", -3, -3},    {nullptr, -1, -1.5}, {"0x10", 0, 16},
  };
  for (const CCase& c : cases)
  {
    CNamedAttributes attributes;
    if (c.mValue != nullptr)
      attributes.SetValue("v", c.mValue);
    const char* const label = c.mValue != nullptr ? c.mValue : "<missing>";
    EXPECT_EQ(Containers::GetIntAttribute(attributes, "v", -1), c.mInt) << label;
    EXPECT_EQ(Containers::GetDoubleAttribute(attributes, "v", -1.5), c.mDouble) << label;
    EXPECT_EQ(Containers::GetFloatAttribute(attributes, "v", -1.5f), static_cast<float>(c.mDouble)) << label;
  }
}

TEST(NamedAttributeGettersTest, Equality)
{
  CNamedAttributes attributes;
  attributes.SetValue("visible", "true");
  EXPECT_TRUE(Containers::AttributeEquals(attributes, "visible", "true"));
  // The comparison is case-sensitive.
  EXPECT_FALSE(Containers::AttributeEquals(attributes, "visible", "True"));
  EXPECT_FALSE(Containers::AttributeEquals(attributes, "missing", "true"));
}

// The colour getter is handed this type through its default argument and returns the same type, so
// the test needs no colour class of the library.
struct CRgb
{
  unsigned char mRed;
  unsigned char mGreen;
  unsigned char mBlue;
};

TEST(NamedAttributeGettersTest, Colours)
{
  struct CCase
  {
    const char* mValue;
    int mRed;
    int mGreen;
    int mBlue;
  };
  // The digits form one hexadecimal number whose lowest byte is blue. "#fff" is therefore
  // 0x000fff, which gives 0, 15, 255 and not white as in CSS. Text without any '#' yields the
  // default 1, 2, 3, while a '#' followed by no usable digits yields black.
  const CCase cases[] = {
      {"#FF8000", 255, 128, 0}, {"#fff", 0, 15, 255}, {"FF8000", 1, 2, 3},  {"#", 0, 0, 0},
      {"a#123456", 0, 0, 0},    {"#0x102030", 16, 32, 48}, {"#zz", 0, 0, 0},
  };
  const CRgb defaultColor = {1, 2, 3};
  for (const CCase& c : cases)
  {
    CNamedAttributes attributes;
    attributes.SetValue("color", c.mValue);
    const CRgb color = Containers::GetColorAttribute(attributes, "color", defaultColor);
    EXPECT_EQ(color.mRed, c.mRed) << c.mValue;
    EXPECT_EQ(color.mGreen, c.mGreen) << c.mValue;
    EXPECT_EQ(color.mBlue, c.mBlue) << c.mValue;
  }
  CNamedAttributes none;
  EXPECT_EQ(Containers::GetColorAttribute(none, "color", defaultColor).mBlue, 3);
}

// Runs one path lookup. A null value leaves the attribute unset, and a null confine argument asks
// for no confinement. The getter returns a new array, so it is held in a unique_ptr of array type;
// a null result, meaning missing or refused, becomes "<null>".
std::string Path(const char* value, const char* base, const char* confine = nullptr)
{
  CNamedAttributes attributes;
  if (value != nullptr)
    attributes.SetValue("src", value);
  std::unique_ptr<char[]> path(Containers::GetPathAttribute(attributes, "src", base, confine));
  return path ? std::string(path.get()) : std::string("<null>");
}

TEST(NamedAttributeGettersTest, Paths)
{
  // An absolute value ignores the base folder, and doubled slashes collapse. The lines below show
  // that backslashes become slashes, that a base may or may not end in a slash, and that without a
  // base the value stays relative.
  EXPECT_EQ(Path("/a//b", "/skins"), "/a/b");
  EXPECT_EQ(Path("img/x.png", "/skins"), "/skins/img/x.png");
  EXPECT_EQ(Path("img\\x.png", "/skins/"), "/skins/img/x.png");
  EXPECT_EQ(Path("img/x.png", nullptr), "img/x.png");
  EXPECT_EQ(Path(nullptr, "/skins"), "<null>");
}

// Builds a temporary root with a skins folder inside it, to which the tests confine paths. The
// folder img exists, but no x.png is ever created, so an accepted path need not name an existing
// file.
class PathConfinementTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the trailing X characters in place, so this has to be a writable array;
    // mRoot may only be taken from it after the call.
    char folder[] = "/tmp/corvel_paths_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    mRoot = folder;
    mSkins = mRoot + "/skins";
    ASSERT_EQ(::mkdir(mSkins.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((mSkins + "/img").c_str(), 0700), 0);
    // A link inside skins that leads to its parent folder. The text "escape/x.png" looks harmless,
    // so it can be refused only if links are resolved during the check.
    ASSERT_EQ(::symlink(mRoot.c_str(), (mSkins + "/escape").c_str()), 0);
  }
  // Removal runs from the inside out because rmdir refuses a folder that still has entries. unlink
  // removes the link itself and not the folder it points to.
  void TearDown() override
  {
    ::unlink((mSkins + "/escape").c_str());
    ::rmdir((mSkins + "/img").c_str());
    ::rmdir(mSkins.c_str());
    ::rmdir(mRoot.c_str());
  }

  std::string mRoot;
  std::string mSkins;
};

TEST_F(PathConfinementTest, PathsFromDocumentsStayInTheirFolder)
{
  struct CCase
  {
    const char* mValue;
    const char* mExpected; // relative to the skins folder; null: refused
  };
  // What counts is where the path ends, not whether it contains "..": "img/../x.png" steps back
  // into skins and is accepted, while "img/../../x.png" ends one level above it and is refused.
  // The last row makes sure that backslashes are converted before the check.
  const CCase cases[] = {
      {"img/x.png", "/img/x.png"},
      {"img/../x.png", "/x.png"},
      {"./img//x.png", "/img/x.png"},
      {"../x.png", nullptr},
      {"img/../../x.png", nullptr},
      {"/etc/passwd", nullptr},
      {"escape/x.png", nullptr},
      {"..\\..\\x.png", nullptr},
  };
  for (const CCase& c : cases)
  {
    const std::string expected = c.mExpected != nullptr ? mSkins + c.mExpected : "<null>";
    EXPECT_EQ(Path(c.mValue, mSkins.c_str(), mSkins.c_str()), expected) << c.mValue;
  }
}

// A relative value with no usable base folder is resolved against the confinement folder, and the path
// that was checked is the one returned (not one resolved against the current folder).
TEST_F(PathConfinementTest, RelativePathsWithoutAbsoluteBaseResolveInsideTheConfinement)
{
  struct CCase
  {
    const char* mValue;
    const char* mBase;
    const char* mExpected; // relative to the skins folder; null: refused
  };
  // A relative base is itself taken from the confinement folder: "x.png" on base "img" becomes
  // skins/img/x.png, and on base ".." it would lie outside and is refused.
  const CCase cases[] = {
      {"x.png", nullptr, "/x.png"},
      {"x.png", "", "/x.png"},
      {"img/../x.png", nullptr, "/x.png"},
      {"x.png", "img", "/img/x.png"},
      {"./x.png", "img/..", "/x.png"},
      {"../x.png", nullptr, nullptr},
      {"x.png", "..", nullptr},
      {"escape/x.png", "", nullptr},
  };
  for (const CCase& c : cases)
  {
    const std::string expected = c.mExpected != nullptr ? mSkins + c.mExpected : "<null>";
    const std::string base = c.mBase != nullptr ? c.mBase : "<null>";
    EXPECT_EQ(Path(c.mValue, c.mBase, mSkins.c_str()), expected) << c.mValue << " on base " << base;
  }
}

// ---- substitution ----

TEST(NamedAttributeSubstitutionTest, ReplacesReferences)
{
  CNamedAttributes attributes;
  attributes.SetValue("a", "1");
  attributes.SetValue("b", "2");
  struct CCase
  {
    const char* mText;
    const char* mResult;
    bool mChanged;
  };
  // One delimiter can close a reference and open the next, so "$a$b$" becomes "12". The closing
  // delimiter of an unknown name can do so too: "$c$a$" keeps "$c" and then replaces "$a$", giving
  // "$c1". An unclosed "$a" and the empty name in "$$" stay as they are, and the result flag is
  // true only if something was replaced.
  const CCase cases[] = {
      {"x$a$y$b$z", "x1y2z", true}, {"$a$b$", "12", true},    {"$c$", "$c$", false},
      {"$a$$b$", "12", true},       {"$$", "$$", false},      {"plain", "plain", false},
      {"$a", "$a", false},          {"$c$a$", "$c1", true},   {"", "", false},
  };
  for (const CCase& c : cases)
  {
    Core::CCharString text(c.mText);
    EXPECT_EQ(Containers::ReplaceAttributeVariables(attributes, text, '$'), c.mChanged) << c.mText;
    EXPECT_STREQ(text.GetText(), c.mResult) << c.mText;
  }
}

// 32 KB of text referring 4096 times to a 16 KB value would expand to 64 MB: the substitution stops with
// false and leaves the text alone. A result of exactly the limit is still produced.
TEST(NamedAttributeSubstitutionTest, ResultIsBounded)
{
  CNamedAttributes attributes;
  attributes.SetValue("a", std::string(16 * 1024, 'x').c_str());
  std::string references;
  for (int i = 0; i < 4096; ++i)
    references += "$a$";
  Core::CCharString text(references.c_str());
  EXPECT_FALSE(Containers::ReplaceAttributeVariables(attributes, text, '$'));
  EXPECT_EQ(references, text.GetText());

  const std::size_t limit = Containers::kMaxSubstitutedLength;
  // The two angle brackets around the reference count as well: limit - 2 characters plus 2 make
  // exactly the limit. The extra '!' further down makes the result one character too long.
  attributes.SetValue("b", std::string(limit - 2, 'y').c_str());
  Core::CCharString exact("<$b$>");
  EXPECT_TRUE(Containers::ReplaceAttributeVariables(attributes, exact, '$'));
  EXPECT_EQ(limit, static_cast<std::size_t>(exact.GetLength()));
  Core::CCharString over("<$b$>!");
  EXPECT_FALSE(Containers::ReplaceAttributeVariables(attributes, over, '$'));
  EXPECT_STREQ("<$b$>!", over.GetText());
}

TEST(NamedAttributeSubstitutionTest, ReplacesInValues)
{
  CNamedAttributes defines;
  defines.SetValue("size", "12");
  CNamedAttributes element;
  element.SetValue("width", "$size$");
  element.SetValue("id", "knob");
  EXPECT_TRUE(Containers::ReplaceAttributeVariablesInValues(defines, element, '$'));
  EXPECT_EQ(Value(element, "width"), "12");
  EXPECT_EQ(Value(element, "id"), "knob");
  // The first call left no reference in any value, so a second one has nothing to replace and
  // reports false.
  EXPECT_FALSE(Containers::ReplaceAttributeVariablesInValues(defines, element, '$'));
}

// ---- XML named attributes ----

TEST(CXMLNamedAttributesTest, TranscodesParserStringsToUtf8)
{
  AppEngine::CXMLNamedAttributes attributes;
  // The parser's strings are UTF-16. The last character lies outside the basic plane and takes two
  // code units there, which must be joined into a single four-byte UTF-8 sequence.
  attributes.SetXMLValue(u"label", u"Gain \u20ac caf\u00e9 \U0001F3B5");
  EXPECT_EQ(Value(attributes, "label"), "Gain \xe2\x82\xac caf\xc3\xa9 \xf0\x9f\x8e\xb5");
  attributes.SetXMLValue(u"label", u"new");
  // A null value is stored as an empty one, but a null name is ignored. With label set twice and
  // replaced the second time, the count below is 2.
  attributes.SetXMLValue(u"empty", nullptr);
  attributes.SetXMLValue(nullptr, u"ignored");
  EXPECT_EQ(attributes.GetCount(), 2);
  EXPECT_EQ(Value(attributes, "label"), "new");
  EXPECT_EQ(Value(attributes, "empty"), "");
}

} // namespace
} // namespace NamedAttributesTestUnit
} // namespace Serialization
} // namespace Corvel
