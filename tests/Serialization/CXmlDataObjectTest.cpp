/*
 * Exercises an XML document object that stores named, typed items: values go in through the write
 * calls, the printed text is compared literally, and the same values are read back, also after a
 * parse or a trip through a file. Small helpers turn the character buffers it hands out into
 * strings and free them, so the tests can compare plain strings. Later parts hold the parser
 * against tinyxml2 on the same input, then bound the allocations and the time of reading a very
 * large element. The last tests change the global stream locale or the process locale and must
 * restore it, as both are shared by the whole process.
 */
#include "Corvel/Serialization/CXmlDataObject.h"

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/ThreadTime.h"

namespace Corvel {
namespace Serialization {
namespace CXmlDataObjectTestUnit {
namespace {

// Print allocates the text and leaves it to the caller, who frees it with delete[]. A failed print
// is reported here and yields an empty string, so the comparison in the calling test fails as
// well.
std::string PrintDocument(CXmlDataObject const& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.Print(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

std::string ReadText(CXmlBaseDataObject const& stream, const char* name)
{
  char* text = nullptr;
  // A missing item must be told apart from one with empty text, so it gets a marker that no test
  // stores as a value.
  if (!stream.ReadString(name, text))
    return "<missing>";
  std::string result = text;
  delete[] text;
  return result;
}

std::string TempPath(const char* name)
{
  // The process ID keeps test runs that go on side by side from overwriting each other's files.
  return ::testing::TempDir() + "corvel_xml_" + std::to_string(::getpid()) + "_" + name;
}

void WriteFile(std::string const& path, std::string const& content)
{
  // Binary mode writes the bytes unchanged. The stream closes when the function returns, so the
  // file is complete before a test loads it.
  std::ofstream file(path, std::ios::binary);
  file << content;
}

class CCountWriter : public virtual ISerialize
{
public:
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("count", 1); }
};

// Counterpart of CCountWriter. mCount starts at 0, so a 1 afterwards proves that the nested object
// was really read.
class CCountReader : public virtual IDeSerialize
{
public:
  bool DeSerialize(IReadDataStream const& stream) override { return stream.ReadInt("count", mCount); }
  int mCount = 0;
};

TEST(CXmlDataObjectTest, AttributesModeLayout)
{
  CXmlDataObject document("Preset");
  ASSERT_TRUE(document.WriteInt("version", 2));
  ASSERT_TRUE(document.WriteString("title", "A & \"B\""));
  ASSERT_TRUE(document.WriteObject("io", CCountWriter()));
  // In this mode simple values become attributes of the element and objects become child elements,
  // so "io" follows the attributes no matter when it was written.
  EXPECT_EQ(PrintDocument(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<Preset version=\"2\" title=\"A &amp; &quot;B&quot;\"><io count=\"1\"/></Preset>");
  EXPECT_STREQ(document.GetRootName(), "Preset");

  // A rewritten item goes to the end of the attribute list.
  ASSERT_TRUE(document.WriteInt("version", 3));
  // Items are identified by name, not by type: the text replaces the integer 3 written just
  // before, and a single "version" attribute remains.
  ASSERT_TRUE(document.WriteString("version", "three"));
  EXPECT_NE(PrintDocument(document).find("title=\"A &amp; &quot;B&quot;\" version=\"three\""), std::string::npos);
}

TEST(CXmlDataObjectTest, NumberTextForms)
{
  struct CCase
  {
    const char* mName;
    std::function<bool(CXmlDataObject&)> mWrite;
    const char* mText;
  };
  // The expected texts show up to 11 significant digits for a float and 20 for a double, without
  // trailing zeros, and an exponent for very large or small values. That is more than the 9 and 17
  // digits a lossless round trip needs, hence tails such as 0.10000000149. Binary data is Base64:
  // four bytes give eight characters, two of them padding.
  const CCase cases[] = {
      {"bool", [](CXmlDataObject& d) { return d.WriteBool("v", true); }, "1"},
      {"int", [](CXmlDataObject& d) { return d.WriteInt("v", -5); }, "-5"},
      {"int64", [](CXmlDataObject& d) { return d.WriteInt64("v", -9000000000LL); }, "-9000000000"},
      {"float 0.5", [](CXmlDataObject& d) { return d.WriteFloat("v", 0.5f); }, "0.5"},
      {"float 0.1", [](CXmlDataObject& d) { return d.WriteFloat("v", 0.1f); }, "0.10000000149"},
      {"float 1e-7", [](CXmlDataObject& d) { return d.WriteFloat("v", 1e-7f); }, "1.0000000117e-07"},
      {"double 0.1", [](CXmlDataObject& d) { return d.WriteDouble("v", 0.1); }, "0.10000000000000000555"},
      {"double 1/3", [](CXmlDataObject& d) { return d.WriteDouble("v", 1.0 / 3.0); }, "0.33333333333333331483"},
      {"double 100", [](CXmlDataObject& d) { return d.WriteDouble("v", 100.0); }, "100"},
      {"double 1e20", [](CXmlDataObject& d) { return d.WriteDouble("v", 1e20); }, "1e+20"},
      {"double 1e-5", [](CXmlDataObject& d) { return d.WriteDouble("v", 1e-5); }, "1.0000000000000000818e-05"},
      {"data", [](CXmlDataObject& d) { const unsigned char b[] = {1, 0, 0, 0}; return d.WriteData("v", b, 4); },
       "AQAAAA=="},
  };
  for (const CCase& c : cases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(c.mWrite(document)) << c.mName;
    // Reading the item as a string returns the stored text whatever type it was written with,
    // which makes the number format visible.
    EXPECT_EQ(ReadText(document, "v"), c.mText) << c.mName;
  }
}

TEST(CXmlDataObjectTest, NumberParsing)
{
  struct CCase
  {
    const char* mText;
    bool mIntRead;
    int mInt;
    bool mDoubleRead;
    double mDouble;
  };
  // Parsing takes the longest number at the start and ignores the rest: "1.5e3" is 1 as an integer
  // and 1500 as a double. Leading spaces and one sign are accepted, two signs are not. Overflow is
  // a failure, not a clamp: "99999999999" is too large for an int but fine as a double, and
  // "1e999" is the reverse, since the integer stops at the "e".
  const CCase cases[] = {
      {"12abc", true, 12, true, 12},
      {"1.5e3", true, 1, true, 1500},
      {"12.7", true, 12, true, 12.7},
      {"  -4", true, -4, true, -4},
      {"+7", true, 7, true, 7},
      {"letters", false, 99, false, 99},
      {"", false, 99, false, 99},
      {"+-3", false, 99, false, 99},
      {"99999999999", false, 99, true, 99999999999.0},
      {"1e999", true, 1, false, 99},
  };
  for (const CCase& c : cases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteString("v", c.mText));
    // 99 is a marker: where a read fails, the rows expect it back, which proves that a failed read
    // does not touch the output.
    int i = 99;
    double d = 99;
    EXPECT_EQ(document.ReadInt("v", i), c.mIntRead) << c.mText;
    EXPECT_EQ(i, c.mInt) << c.mText;
    EXPECT_EQ(document.ReadDouble("v", d), c.mDoubleRead) << c.mText;
    EXPECT_EQ(d, c.mDouble) << c.mText;
  }

  struct CBoolCase
  {
    const char* mText;
    bool mRead;
    bool mValue;
  };
  // Only the texts "0" and "1" are booleans. The value starts as true, so the refused rows "true"
  // and "2" expect it to stay true.
  const CBoolCase boolCases[] = {{"1", true, true}, {"0", true, false}, {"true", false, true}, {"2", false, true}};
  for (const CBoolCase& c : boolCases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteString("v", c.mText));
    bool value = true;
    EXPECT_EQ(document.ReadBool("v", value), c.mRead) << c.mText;
    EXPECT_EQ(value, c.mValue) << c.mText;
  }
}

TEST(CXmlDataObjectTest, FloatingPointValuesReadBackExactly)
{
  CXmlDataObject document("Root");
  // Limits as well as ordinary values: the largest finite and the smallest normal float, and among
  // the doubles the largest finite one and the smallest subnormal, where too few digits or a
  // careless range check would show.
  const float floats[] = {0.1f, 1e-7f, 3.4028235e38f, -0.0f, 1.17549435e-38f};
  const double doubles[] = {1.0 / 3.0, 0.1, 1e-300, 1.7976931348623157e308, 4.9e-324};
  for (float value : floats)
  {
    ASSERT_TRUE(document.WriteFloat("f", value));
    float read = 0;
    ASSERT_TRUE(document.ReadFloat("f", read));
    // Compared as bytes because -0.0f == 0.0f holds; a lost sign would slip through an ordinary
    // comparison.
    EXPECT_EQ(std::memcmp(&read, &value, sizeof(value)), 0) << value;
  }
  for (double value : doubles)
  {
    ASSERT_TRUE(document.WriteDouble("d", value));
    double read = 0;
    ASSERT_TRUE(document.ReadDouble("d", read));
    EXPECT_EQ(read, value);
  }
}

TEST(CXmlDataObjectTest, AttributeAndElementOfOneName)
{
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("x", CCountWriter()));
  // Written as an attribute: the element stays (only the attribute of that name was replaced).
  ASSERT_TRUE(document.WriteString("y", "text"));
  // The length of 37 is the 36 characters plus the terminating zero of the literal, at which the
  // parser stops. The parse replaces the whole content, including the items written above.
  ASSERT_TRUE(document.Parse("<Root x=\"attr\"><x count=\"1\"/></Root>", 37));
  EXPECT_TRUE(document.HasItem("x"));
  // One name can stand for both an attribute and a child element. A string read gets the attribute
  // and an object read gets the element, while a single RemoveItem takes away both, as the last
  // check shows.
  EXPECT_EQ(ReadText(document, "x"), "attr");
  CCountReader reader;
  EXPECT_TRUE(document.ReadObject("x", reader));
  EXPECT_EQ(reader.mCount, 1);
  EXPECT_TRUE(document.RemoveItem("x"));
  EXPECT_FALSE(document.HasItem("x"));
}

TEST(CXmlDataObjectTest, ChildElementOnlyInAttributesMode)
{
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("child", CCountWriter()));
  EXPECT_EQ(ReadText(document, "child"), "");
  // Deliberately odd starting values: a successful read of an element without text has to
  // overwrite them with null and 0. The pointer is never followed.
  unsigned char* data = reinterpret_cast<unsigned char*>(1);
  std::uint32_t size = 5;
  EXPECT_TRUE(document.ReadData("child", data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  int value = 42;
  // The element exists but has no text, and an empty text is no number, so this read fails where
  // the string and data reads above succeed.
  EXPECT_FALSE(document.ReadInt("child", value));
  EXPECT_EQ(value, 42);
}

TEST(CXmlDataObjectTest, ElementsMode)
{
  CXmlDataObject document("Root", CXmlBaseDataObject::kElementsMode);
  ASSERT_TRUE(document.WriteString("empty", ""));
  ASSERT_TRUE(document.WriteInt("n", 4));
  ASSERT_TRUE(document.WriteObject("io", CCountWriter()));
  // Values are now child elements, in the order written, and nested objects use the same layout.
  // An empty string prints as an empty element and still counts as present.
  EXPECT_EQ(PrintDocument(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<Root><empty/><n>4</n><io><count>1</count></io></Root>");
  EXPECT_EQ(ReadText(document, "empty"), "");
  int value = 7;
  EXPECT_FALSE(document.ReadInt("empty", value));
  EXPECT_TRUE(document.ReadInt("n", value));
  EXPECT_EQ(value, 4);
  CCountReader reader;
  EXPECT_TRUE(document.ReadObject("io", reader));
  EXPECT_EQ(reader.mCount, 1);
}

TEST(CXmlDataObjectTest, TypedElementsMode)
{
  CXmlDataObject document("Root", CXmlBaseDataObject::kTypedElementsMode);
  ASSERT_TRUE(document.WriteString("s", "12"));
  ASSERT_TRUE(document.WriteDouble("d", 0.5));
  ASSERT_TRUE(document.WriteObject("o", CCountWriter()));
  // Any text is a valid item name here: it is an attribute value.
  ASSERT_TRUE(document.WriteBool("not a name <&>", true));
  // The element name carries the type and the item name moves to the "name" attribute, where it is
  // escaped like any other attribute value.
  EXPECT_EQ(PrintDocument(document),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><STRING name=\"s\">12</STRING>"
            "<DOUBLE name=\"d\">0.5</DOUBLE><OBJECT name=\"o\"><INTEGER name=\"count\">1</INTEGER></OBJECT>"
            "<BOOL name=\"not a name &lt;&amp;&gt;\">1</BOOL></Root>");
  int value = 0;
  // The type in the element name does not restrict the read: the item was written as STRING, and
  // its text "12" is converted on demand.
  EXPECT_TRUE(document.ReadInt("s", value));
  EXPECT_EQ(value, 12);
  bool flag = false;
  EXPECT_TRUE(document.ReadBool("not a name <&>", flag));
  EXPECT_TRUE(flag);
  CCountReader reader;
  EXPECT_TRUE(document.ReadObject("o", reader));
  EXPECT_EQ(reader.mCount, 1);
}

TEST(CXmlDataObjectTest, NamesThatAreNoXmlNamesAreRefused)
{
  // Digits, '-' and '.' are refused as a first character but accepted further on, as in "a-b.c_d"
  // and "Item10". Letters outside ASCII are valid, given as UTF-8.
  const char* const badNames[] = {"2nd", "a b", "", "x<y", "-x", ".x", "a/b", "q\""};
  const char* const goodNames[] = {"a", "_a", "a-b.c_d", "ns:a", "caf\xc3\xa9", "Item10"};
  const int modes[] = {CXmlBaseDataObject::kAttributesMode, CXmlBaseDataObject::kElementsMode};
  for (int mode : modes)
  {
    for (const char* name : badNames)
    {
      CXmlDataObject document("Root", mode);
      EXPECT_FALSE(document.WriteInt(name, 1)) << name << " mode " << mode;
      EXPECT_FALSE(document.WriteString(name, "x")) << name;
      EXPECT_FALSE(document.WriteData(name, "x", 1)) << name;
      EXPECT_FALSE(document.WriteObject(name, CCountWriter())) << name;
      // A refused write must leave nothing behind, not even an empty element, so after four
      // attempts the root is still bare.
      EXPECT_EQ(PrintDocument(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>") << name;
    }
    for (const char* name : goodNames)
    {
      CXmlDataObject document("Root", mode);
      ASSERT_TRUE(document.WriteInt(name, 1)) << name;
      char* text = nullptr;
      ASSERT_TRUE(document.Print(text));
      // The second document needs the same mode, because the mode decides where an item is looked
      // for. Its own root name does not matter, as the parse replaces it.
      CXmlDataObject reread("Other", mode);
      EXPECT_TRUE(reread.Parse(text, std::strlen(text))) << name;
      delete[] text;
      int value = 0;
      EXPECT_TRUE(reread.ReadInt(name, value)) << name;
      EXPECT_EQ(value, 1) << name;
    }
  }
  // An invalid root name leaves the document without a root, and without a root there is nothing
  // to write items into.
  CXmlDataObject badRoot("not a root");
  EXPECT_EQ(badRoot.GetRootName(), nullptr);
  EXPECT_FALSE(badRoot.WriteInt("a", 1));
}

TEST(CXmlDataObjectTest, MalformedBase64IsRefused)
{
  CXmlDataObject document("Root");
  // "AQA" has three characters where Base64 comes in groups of four, and '*' is outside its
  // alphabet. "AQAAAA==" is well formed and decodes to four bytes.
  ASSERT_TRUE(document.Parse("<Root bad=\"AQA\" chars=\"AQ*A\" good=\"AQAAAA==\"/>", 46));
  unsigned char* data = nullptr;
  std::uint32_t size = 3;
  EXPECT_FALSE(document.ReadData("bad", data, size));
  EXPECT_FALSE(document.ReadData("chars", data, size));
  EXPECT_EQ(data, nullptr);
  // Both refusals left the pointer null and the size at its starting value of 3, so a caller has
  // nothing to free after a failed read.
  EXPECT_EQ(size, 3u);
  std::uint64_t size64 = 8;
  unsigned char buffer[8];
  EXPECT_FALSE(document.ReadDataInto("bad", buffer, size64));
  EXPECT_EQ(size64, 8u);
  EXPECT_TRUE(document.ReadData("good", data, size));
  EXPECT_EQ(size, 4u);
  delete[] data;
}

TEST(CXmlDataObjectTest, SaveLoadAndPrint)
{
  const std::string path = TempPath("save.xml");
  CXmlDataObject document("Preset");
  ASSERT_TRUE(document.WriteInt("version", 2));
  ASSERT_TRUE(document.WriteString("title", "line1\nline2\ttab \xe2\x82\xac"));
  ASSERT_TRUE(document.WriteDouble("gain", -6.5));
  ASSERT_TRUE(document.WriteObject("io", CCountWriter()));
  ASSERT_TRUE(document.SaveFile(path.c_str()));

  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
  // file begins with the declaration, a line break and the root.
  EXPECT_EQ(content.str().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset", 0), 0u) << content.str();
  // A saved file is indented by four spaces a level, whereas Print gives compact text without line
  // breaks.
  EXPECT_NE(content.str().find("\n    <io count=\"1\"/>\n"), std::string::npos) << content.str();

  CXmlDataObject loaded("Other");
  ASSERT_TRUE(loaded.LoadFile(path.c_str()));
  EXPECT_STREQ(loaded.GetRootName(), "Preset");
  int version = 0;
  double gain = 0;
  EXPECT_TRUE(loaded.ReadInt("version", version));
  EXPECT_TRUE(loaded.ReadDouble("gain", gain));
  EXPECT_EQ(version, 2);
  EXPECT_EQ(gain, -6.5);
  EXPECT_EQ(ReadText(loaded, "title"), "line1\nline2\ttab \xe2\x82\xac");
  CCountReader reader;
  EXPECT_TRUE(loaded.ReadObject("io", reader));
  EXPECT_EQ(reader.mCount, 1);
  // The indentation of the file must not come back as text nodes; otherwise the compact print of
  // the loaded document would differ from that of the original.
  EXPECT_EQ(PrintDocument(loaded), PrintDocument(document));
  std::remove(path.c_str());
}

// The items of an element keep their order through a parse, an overwrite (the item moves to the end) and a
// removal, texts are escaped when printed, and a child object removed and written again holds only its new
// items; after a Clear and a new parse nothing of the earlier document is left.
TEST(CXmlDataObjectTest, ItemsKeepTheirOrderThroughParsesOverwritesAndRemovals)
{
  CXmlDataObject document("Root");
  const std::string text = "<Root a=\"1\" b=\"x &amp; y\" c=\"3\"><io count=\"4\"/></Root>";
  ASSERT_TRUE(document.Parse(text.data(), text.size()));
  EXPECT_EQ(ReadText(document, "b"), "x & y");
  EXPECT_TRUE(document.WriteInt("a", 5));
  EXPECT_TRUE(document.RemoveItem("c"));
  EXPECT_TRUE(document.WriteString("e", "<&\">"));
  EXPECT_FALSE(document.HasItem("c"));
  // There is no XML declaration in this output because the parsed text had none, while a document
  // built from scratch prints one.
  EXPECT_EQ(PrintDocument(document),
            "<Root b=\"x &amp; y\" a=\"5\" e=\"&lt;&amp;&quot;&gt;\"><io count=\"4\"/></Root>");
  EXPECT_TRUE(document.RemoveItem("io"));
  EXPECT_TRUE(document.WriteObject("io", CCountWriter()));
  // The count is 1 and not the 4 that was parsed: the removed element took its old items with it.
  EXPECT_EQ(PrintDocument(document), "<Root b=\"x &amp; y\" a=\"5\" e=\"&lt;&amp;&quot;&gt;\"><io count=\"1\"/></Root>");
  document.Clear();
  // Clear drops the items but keeps the root element and its name, so the document can be written
  // to again straight away.
  EXPECT_EQ(PrintDocument(document), "<Root/>");
  const std::string other = "<Root z=\"9\"/>";
  ASSERT_TRUE(document.Parse(other.data(), other.size()));
  EXPECT_EQ(PrintDocument(document), "<Root z=\"9\"/>");
}

// Enough items that removals compact the attribute table and reads out of order go through its index: each
// item is found, in the order printed, before and after a print and parse.
TEST(CXmlDataObjectTest, ManyItemsAreFoundInAnyOrderThroughOverwritesAndRemovals)
{
  const int count = 200;
  auto name = [](int i) { return "i" + std::to_string(i); };
  // Of the 200 items, the 67 multiples of 3 are overwritten, the multiples of 5 that are not
  // multiples of 3 keep their first value, and the other 107 are removed.
  auto kept = [](int i) { return i % 3 == 0 || i % 5 == 0; };  // overwritten, or left as written
  CXmlDataObject document("Root");
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(document.WriteInt(name(i).c_str(), i));
  for (int i = 0; i < count; i += 3)
    ASSERT_TRUE(document.WriteInt(name(i).c_str(), 1000 + i));
  for (int i = 0; i < count; ++i)
  {
    if (!kept(i))
    {
      ASSERT_TRUE(document.RemoveItem(name(i).c_str()));
    }
  }
  std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root";
  // Pass 0 lists the untouched items and pass 1 the overwritten ones, since an overwrite moves an
  // item to the end. The text thus starts with i5="5" i10="10" i20="20" and later goes on with
  // i0="1000" i3="1003".
  for (int pass : {0, 1})
  {
    for (int i = 0; i < count; ++i)
    {
      if (pass == 0 ? kept(i) && i % 3 != 0 : i % 3 == 0)
        expected += " " + name(i) + "=\"" + std::to_string(pass == 0 ? i : 1000 + i) + "\"";
    }
  }
  expected += "/>";
  const std::string printed = PrintDocument(document);
  EXPECT_EQ(printed, expected);
  CXmlDataObject parsed("Root");
  ASSERT_TRUE(parsed.Parse(printed.data(), printed.size()));
  for (CXmlDataObject const* read : {&document, &parsed})
  {
    // Reads run from the last name to the first, against the stored order, so a lookup that merely
    // steps on from the previous hit cannot find them.
    for (int i = count - 1; i >= 0; --i)
    {
      int value = -1;
      EXPECT_EQ(kept(i), read->ReadInt(name(i).c_str(), value)) << name(i);
      // A removed item leaves the value at -1, an overwritten one gives 1000 + i and an untouched
      // one gives i.
      EXPECT_EQ(!kept(i) ? -1 : i % 3 == 0 ? 1000 + i : i, value) << name(i);
    }
  }
}

TEST(CXmlDataObjectTest, BadFilesLeaveNoElement)
{
  struct CCase
  {
    const char* mName;
    const char* mContent; // null: no file
  };
  const CCase cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not xml", "this is not XML at all"},
      {"truncated", "<?xml version=\"1.0\"?><Preset version=\"2\"><io count=\"1\"/>"},
      {"truncated attribute", "<Preset version=\"2"},
      {"comment only", "<!-- nothing -->"},
      {"binary", "\x89PNG\r\n\x1a\n\x00\x00"},
  };
  for (const CCase& c : cases)
  {
    const std::string path = TempPath(c.mName);
    // A file left by an aborted run would spoil the "missing" row, so the path is cleared before
    // anything is written.
    std::remove(path.c_str());
    if (c.mContent != nullptr)
      WriteFile(path, c.mContent);
    CXmlDataObject document("Preset");
    EXPECT_FALSE(document.LoadFile(path.c_str())) << c.mName;
    // The document had a valid root before the load. A failed load takes it away, and from then on
    // reads, writes and lookups fail instead of working on the old content.
    EXPECT_EQ(document.GetRootName(), nullptr) << c.mName;
    int value = 5;
    EXPECT_FALSE(document.ReadInt("version", value)) << c.mName;
    EXPECT_EQ(value, 5) << c.mName;
    EXPECT_FALSE(document.WriteInt("version", 1)) << c.mName;
    EXPECT_FALSE(document.HasItem("version")) << c.mName;
    document.Clear();
    std::remove(path.c_str());
  }
  CXmlDataObject document("Preset");
  EXPECT_FALSE(document.LoadFile(::testing::TempDir().c_str())) << "a folder";
  EXPECT_FALSE(document.Parse("<a><b></a>", 10));
  EXPECT_FALSE(document.Parse(nullptr, 0));
}

TEST(CXmlDataObjectTest, LoadBindsWhateverRootAndAcceptsByteOrderMark)
{
  CXmlDataObject document("Preset");
  // The first three bytes are the UTF-8 byte order mark, which is skipped. The root found in the
  // text replaces the name given to the constructor.
  const std::string text = "\xef\xbb\xbf<GlobalSettings skin=\"dark\"/>";
  ASSERT_TRUE(document.Parse(text.c_str(), text.size()));
  EXPECT_STREQ(document.GetRootName(), "GlobalSettings");
  EXPECT_EQ(ReadText(document, "skin"), "dark");
}

// Documents as the earlier reader (tinyxml2's parser) read them: what a release wrote (tinyxml2 prints
// texts as their bytes, tabs, line breaks and control characters included) and hand-edited files read into
// the same nodes and values, printed alike.
TEST(CXmlDataObjectTest, DocumentsReadAsTheEarlierReaderReadThem)
{
  // Some literals are split, as in "a\x01" "b\x1f" "c", because a hex escape takes in every hex
  // digit after it and would swallow the letter. The row with an embedded zero is built with a
  // length of 24, so the text behind the zero reaches the parser, which must stop there.
  const std::string documents[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset version=\"4\" progName=\"Default\">\n"
      "    <inputParams Bypass=\"0\" p1=\"0.25\"/>\n    <model/>\n</Preset>\n",
      "<Preset name=\"line1\nline2\ttab\r\nend\rcr\" quote='it&apos;s \"x\"' t=\"&lt;&amp;&gt;&#65;&#x42;\"/>",
      "<Preset latin1=\"Caf\xe9 \xa9\" control=\"a\x01" "b\x1f" "c\" utf8=\"\xe2\x82\xac\xee\x80\x80" "f\"/>",
      "<Preset>text <!-- a comment\x02 --> more<![CDATA[ <raw> ]]><child a=\"1\">  </child>\n  </Preset>",
      "\xef\xbb\xbf<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE Preset><Preset/>",
      std::string("<Preset a=\"1\"/>\0<ignored", 24),
      "<?pi some data?>\n<!-- top -->\n<Preset e=\"&#x20AC;&#8364;&#9;\">a &lt; b &#x41;&amp;<x/>\n</Preset>\n<!-- end -->",
  };
  for (std::string const& text : documents)
  {
    // The reference parser is told to expand entities and to keep white space, and its printer
    // below writes compact text to memory, so its output can be compared with Print byte for byte.
    tinyxml2::XMLDocument earlier(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(tinyxml2::XML_SUCCESS, earlier.Parse(text.data(), text.size())) << text;
    tinyxml2::XMLPrinter printer(nullptr, true);
    earlier.Print(&printer);
    CXmlDataObject document("Preset");
    ASSERT_TRUE(document.Parse(text.data(), text.size())) << text;
    EXPECT_EQ(printer.CStr(), PrintDocument(document)) << text;
    const tinyxml2::XMLElement* root = earlier.RootElement();
    // The printed texts could agree while a value is decoded wrongly and escaped back, so the
    // decoded attribute values are compared as well.
    for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next())
      EXPECT_EQ(a->Value(), ReadText(document, a->Name())) << text;
  }
  // What the earlier reader refused stays refused; so are entities, which it never expanded, and what XML
  // does not allow beside the root or as a reference.
  std::string manyThenTwice = "<Preset";
  // Twenty different names, a0 to a19, and then a7 once more: the duplicate has to be found in a
  // long attribute list too, not just between neighbours as in the first row.
  for (int i = 0; i < 20; ++i)
    manyThenTwice += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  manyThenTwice += " a7=\"again\"/>";
  const std::string refused[] = {
      "<Preset a=\"1\" a=\"2\"/>",
      manyThenTwice,
      "<Preset><a></Preset>",
      "<Preset a=\"1\"",
      "<Preset a=\"x<y\"/>",
      "<!DOCTYPE Preset [<!ENTITY e \"eeeeeeeeee\">]><Preset a=\"&e;\"/>",
      "<Preset a=\"&e;\"/>",
      "<Preset>&e;</Preset>",
      "<Preset a=\"AT&T\"/>",
      "<Preset a=\"&#0;\"/>",
      "<Preset>&#xD800;</Preset>",
      "<Preset>&#x110000;</Preset>",
      "<Preset/><Other/>",
      "<Preset/>text",
      "<Preset/><![CDATA[x]]>",
      "<Preset/><!DOCTYPE Preset>",
      "<!-- c --><?xml version=\"1.0\"?><Preset/>",
      "<?xml version=\"1.0\" other=\"x\"?><Preset/>",
      "",
      "   ",
  };
  for (std::string const& text : refused)
  {
    CXmlDataObject document("Preset");
    EXPECT_FALSE(document.Parse(text.data(), text.size())) << text;
    EXPECT_EQ(nullptr, document.GetRootName()) << text;
  }
  std::string deep;
  for (int i = 0; i < 600; ++i)
    deep += "<a>";
  CXmlDataObject document("Preset");
  EXPECT_FALSE(document.Parse(deep.data(), deep.size())) << "600 open elements";
}

// A saved state of a hosted plug-in with count parameters, printed.
std::string ParameterStateText(int count)
{
  class CParams : public virtual ISerialize
  {
  public:
    explicit CParams(int count) : mCount(count) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
      bool written = stream.WriteInt("version", 2) && stream.WriteBool("bypassed", false);
      for (int i = 0; i < mCount; ++i)
        written = written && stream.WriteDouble(("p" + std::to_string(i)).c_str(), (i % 1024) / 1024.0 + 1e-9 * i);
      return written && stream.WriteInt("programNumber", 0) && stream.WriteString("programName", "Init");
    }
    int mCount;
  };
  CXmlDataObject written("Preset");
  EXPECT_TRUE(written.WriteObject("plugin", CParams(count)));
  return PrintDocument(written);
}

// Parses that state and reads every value back; the number of values not read back exactly.
int ReadParameterState(std::string const& text, int count)
{
  class CReadParams : public virtual IDeSerialize
  {
  public:
    explicit CReadParams(int count) : mCount(count) {}
    bool DeSerialize(IReadDataStream const& stream) override
    {
      for (int i = 0; i < mCount; ++i)
      {
        double value = -1.0;
        // Computes the same expression as the writer and compares exactly, which works because a
        // printed double reads back bit for bit. A failed read and a wrong value both count as
        // one.
        mWrong += !stream.ReadDouble(("p" + std::to_string(i)).c_str(), value) ||
                  value != (i % 1024) / 1024.0 + 1e-9 * i;
      }
      // Returns true even with wrong values, so ReadObject tells just whether the element was
      // found; mWrong carries the result.
      return true;
    }
    int mCount;
    int mWrong = 0;
  };
  CXmlDataObject read("Preset");
  EXPECT_TRUE(read.Parse(text.data(), text.size()));
  CReadParams params(count);
  EXPECT_TRUE(read.ReadObject("plugin", params));
  return params.mWrong;
}

// The seconds of thread time a read of that state takes (parse and every value, each value checked), on
// average over reads reads in a row.
double StateReadSeconds(int count, int reads)
{
  // The text is made before the clock starts, so writing and printing it are not part of the
  // measured time.
  const std::string text = ParameterStateText(count);
  int wrong = 0;
  const double start = CorvelTest::ThreadCPUSeconds();
  for (int i = 0; i < reads; ++i)
    wrong += ReadParameterState(text, count);
  const double seconds = CorvelTest::ThreadCPUSeconds() - start;
  // Checked once the clock has stopped. It also makes sure that a fast but wrong read does not
  // pass as a good time.
  EXPECT_EQ(0, wrong) << count << " parameters";
  return seconds / reads;
}

// The reader keeps no block of its own for each attribute of such a state: each value was a string of its
// own and each name a node of the name index, some 130,000 allocations at 65,536 parameters.
TEST(CXmlDataObjectTest, AStateOfTheMostParametersReadsWithoutAnAllocationPerAttribute)
{
  const int count = 65536;
  const std::string text = ParameterStateText(count);
  long allocations = 0;
  {
    // The counter covers the read alone: the text exists already, and the count is taken inside
    // the block, before printf can add allocations of its own. The names reach at most six
    // characters, "p65535", which common string implementations hold without allocating.
    CorvelTest::CAllocationCounter counter;
    EXPECT_EQ(0, ReadParameterState(text, count));
    allocations = counter.Count();
  }
  std::printf("%ld allocations to read %d parameters\n", allocations, count);
  // The bound is 65,536 / 64 = 1,024 allocations, enough for buffers that grow but far below one
  // for each attribute.
  EXPECT_LT(allocations, count / 64);
}

// The largest state a hosted plug-in writes, 65,536 parameters as attributes of one element, reads in time
// in proportion to its size. Each attribute read was compared with the ones before it: some 15 s at 65,536
// against 2 ms at 1,024, 7,000 times as long (quadratic: 4,096 times the work); then a parser's table of the
// 65,536 names, rebuilt as it grew and missing the processor's caches, kept it at some 100 times. The reads of
// 1,024 are timed 64 in a row, as much data as one read of 65,536, so that both figures meet the same load on
// the machine; the least of several is taken. Linear reading is 64 times as long, some more for the larger
// buffers; the bound is 100 times.
TEST(CXmlDataObjectTest, AStateOfTheMostParametersReadsInTimeInProportionToItsSize)
{
  double small = StateReadSeconds(1024, 64);
  double large = StateReadSeconds(65536, 1);
  for (int i = 1; i < 10; ++i)
  {
    // Small and large runs alternate, so a spell of load on the machine touches both, and the
    // minimum drops the disturbed runs.
    small = std::min(small, StateReadSeconds(1024, 64));
    large = std::min(large, StateReadSeconds(65536, 1));
  }
  std::printf("read in %.4f s at 1,024 parameters, %.4f s at 65,536 (%.0f times)\n", small, large, large / small);
  // Both figures are seconds per read, the small one already divided by its 64 reads. If a small
  // read took 1 ms, linear growth would give about 64 ms and the test would fail from 100 ms.
  EXPECT_LT(large, 100.0 * small);
}

// A numpunct with a comma, to stand for a host that sets a European locale.
class CCommaNumpunct : public std::numpunct<char>
{
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character value 3 means groups of three digits, so a stream under this locale would print
  // 1234567 as "1.234.567", which the integer check would catch.
  std::string do_grouping() const override { return "\3"; }
};

// Shared by both locale tests. The expected texts are the ones a plain locale gives, so a decimal
// comma or digit grouping fails the comparison.
void CheckNumbersUnderCurrentLocale()
{
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteDouble("d", 1.0 / 3.0));
  ASSERT_TRUE(document.WriteFloat("f", 0.1f));
  ASSERT_TRUE(document.WriteInt("i", 1234567));
  EXPECT_EQ(ReadText(document, "d"), "0.33333333333333331483");
  EXPECT_EQ(ReadText(document, "f"), "0.10000000149");
  EXPECT_EQ(ReadText(document, "i"), "1234567");
  // Covers parsing apart from writing: a conversion that follows a comma locale would stop at the
  // point and return 2.
  ASSERT_TRUE(document.WriteString("s", "2.5"));
  double d = 0;
  float f = 0;
  int i = 0;
  double s = 0;
  EXPECT_TRUE(document.ReadDouble("d", d));
  EXPECT_TRUE(document.ReadFloat("f", f));
  EXPECT_TRUE(document.ReadInt("i", i));
  EXPECT_TRUE(document.ReadDouble("s", s));
  EXPECT_EQ(d, 1.0 / 3.0);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(i, 1234567);
  EXPECT_EQ(s, 2.5);
}

TEST(CXmlDataObjectTest, NumbersIgnoreTheGlobalStreamLocale)
{
  // The locale takes ownership of the facet, so the new needs no delete. A locale combined in this
  // way has no name and therefore leaves the C locale alone; the process locale needs the separate
  // test below.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CCommaNumpunct));
  CheckNumbersUnderCurrentLocale();
  std::locale::global(previous);
}

// Switches the process locale to one with a comma decimal separator: an installed one, or else one compiled
// with localedef into a temporary folder (found through LOCPATH). Everything is restored afterwards.
class ProcessLocaleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Copied into a string at once, because a later setlocale may overwrite the buffer that the
    // returned pointer refers to.
    mPrevious = std::setlocale(LC_ALL, nullptr);
    const char* const installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    for (const char* name : installed)
    {
      if (TrySetLocale(name))
        return;
    }
    // Set only after the installed names have failed. TearDown takes a non-empty folder as the
    // sign that there is something to delete and LOCPATH to unset.
    mFolder = ::testing::TempDir() + "corvel_locale_" + std::to_string(::getpid());
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + mFolder + "/de_DE.UTF-8' > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
    {
      ::setenv("LOCPATH", mFolder.c_str(), 1);
      if (TrySetLocale("de_DE.UTF-8"))
        return;
    }
    mCommaLocale = false;
  }

  void TearDown() override
  {
    // Runs after a skipped or failed test as well, so the locale does not leak into the tests that
    // follow.
    std::setlocale(LC_ALL, mPrevious.c_str());
    if (!mFolder.empty())
    {
      ::unsetenv("LOCPATH");
      std::system(("rm -rf '" + mFolder + "'").c_str());
    }
  }

  bool TrySetLocale(const char* name)
  {
    // A name can be accepted and still use a point, so the separator itself is checked, and only
    // after setlocale succeeded, since localeconv describes the locale in effect. A rejected
    // candidate is replaced by the next attempt or by TearDown.
    mCommaLocale = std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',';
    return mCommaLocale;
  }

  std::string mPrevious;
  std::string mFolder;
  bool mCommaLocale = false;
};

TEST_F(ProcessLocaleTest, NumbersIgnoreTheProcessLocale)
{
  // The macro returns from the test, so a machine without a suitable locale reports a skip rather
  // than a failure or an empty pass.
  if (!mCommaLocale)
    GTEST_SKIP() << "no locale with a comma decimal separator is installed or can be made";
  char text[16];
  // Shows that the C library itself now prints a comma; without this proof the checks below could
  // pass under an ordinary locale and say nothing.
  std::snprintf(text, sizeof(text), "%.1f", 1.5);
  ASSERT_STREQ(text, "1,5"); // the locale is in effect
  CheckNumbersUnderCurrentLocale();
}

} // namespace
} // namespace CXmlDataObjectTestUnit
} // namespace Serialization
} // namespace Corvel
