// The INI data object over a SimpleIni document: sections for child objects, value texts per kind,
// case-insensitive names, removal of items and objects, and documents that hold what we did not write.

#include "Corvel/Serialization/CIniDataObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Core/CommaDecimalLocale.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace Corvel {
namespace Serialization {
namespace CIniDataObjectTestUnit {
namespace {

// Turns a callable into an ISerialize, so a test can state a child's content inline. The
// callable's result becomes Serialize's result, which lets a test choose what the writer reports.
class CWriter : public virtual ISerialize
{
public:
  explicit CWriter(std::function<bool(IWriteDataStream&)> write) : mWrite(std::move(write)) {}
  bool Serialize(IWriteDataStream& stream) const override { return mWrite(stream); }

private:
  std::function<bool(IWriteDataStream&)> mWrite;
};

// Reading counterpart of CWriter. DeSerialize is not const, so each use declares the reader as a
// named local before handing it to ReadObject. Lambdas capture destinations by reference, and
// those must live until the read has returned.
class CReader : public virtual IDeSerialize
{
public:
  explicit CReader(std::function<bool(IReadDataStream const&)> read) : mRead(std::move(read)) {}
  bool DeSerialize(IReadDataStream const& stream) override { return mRead(stream); }

private:
  std::function<bool(IReadDataStream const&)> mRead;
};

// A settings object with defaults; DeSerialize applies what it can read.
struct SSettings : public virtual ISerializable
{
  bool Serialize(IWriteDataStream& stream) const override
  {
    // The call stands left of "&& result" on the following lines, so every item is still written
    // after an earlier one failed. Swapping the operands would short-circuit and skip the rest.
    bool result = stream.WriteInt("version", mVersion);
    result = stream.WriteBool("enabled", mEnabled) && result;
    result = stream.WriteFloat("scale", mScale) && result;
    result = stream.WriteString("title", mTitle.c_str()) && result;
    // The gain goes into a child object, which gives SSettings one value that lives outside its
    // own section.
    const CWriter io([this](IWriteDataStream& child) { return child.WriteDouble("gain", mGain); });
    result = stream.WriteObject("io", io) && result;
    return result;
  }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    // Same operand order as in Serialize: one unreadable item makes the result false but does not
    // stop the later reads. CorruptDocumentKeepsTheDefaults depends on this.
    bool result = stream.ReadInt("version", mVersion);
    result = stream.ReadBool("enabled", mEnabled) && result;
    result = stream.ReadFloat("scale", mScale) && result;
    // A successful ReadString hands over an array that the caller must release with delete[]. On
    // failure mTitle keeps its old text and there is nothing to free.
    char* title = nullptr;
    if (stream.ReadString("title", title))
    {
      mTitle = title != nullptr ? title : "";
      delete[] title;
    }
    else
    {
      result = false;
    }
    // The lambda reads straight into mGain, so a missing child or an unreadable gain leaves the
    // previous value in place.
    CReader io([this](IReadDataStream const& child) { return child.ReadDouble("gain", mGain); });
    result = stream.ReadObject("io", io) && result;
    return result;
  }

  // These defaults reappear as text in the expected column of CorruptDocumentKeepsTheDefaults, for
  // instance "3 1 1.5 Main 0.5". Change both together.
  int mVersion = 3;
  bool mEnabled = true;
  float mScale = 1.5f;
  std::string mTitle = "Main";
  double mGain = 0.5;
};

std::string Saved(CIniDataObject const& object)
{
  std::string text;
  object.GetDocument().Save(text);
  return text;
}

std::string Value(CIniDataObject const& object, char const* section, char const* key)
{
  char const* const value = object.GetDocument().GetValue(section, key, nullptr);
  return value != nullptr ? value : "<none>";
}

TEST(CIniDataObjectTest, ChildObjectsAreSections)
{
  CIniDataObject ini("Settings");
  ASSERT_TRUE(ini.WriteInt("version", 3));
  ASSERT_TRUE(ini.WriteObject("io", CWriter([](IWriteDataStream& io) { return io.WriteDouble("gain", 0.5); })));
  EXPECT_EQ("3", Value(ini, "Settings", "version"));
  // A child's section name is the parent's section, a slash and the child's name.
  EXPECT_EQ("0.5", Value(ini, "Settings/io", "gain"));
  // HasItem answers for child objects as well as for values. It looks at one level only: gain
  // belongs to io and is not an item of Settings.
  EXPECT_TRUE(ini.HasItem("io"));
  EXPECT_TRUE(ini.HasItem("VERSION"));
  EXPECT_FALSE(ini.HasItem("gain"));
  // Compares the whole text, so section order, blank lines and the spaces around "=" are fixed
  // too.
  EXPECT_EQ("[Settings]\nversion = 3\n\n\n[Settings/io]\ngain = 0.5\n", Saved(ini));
}

TEST(CIniDataObjectTest, ValueTextsPerKind)
{
  struct SCase
  {
    char const* mName;
    std::function<bool(IWriteDataStream&)> mWrite;
    char const* mStored;
  };
  const unsigned char bytes[] = {0, 1, 2, 254, 255};
  // Floats are stored with 11 significant digits and doubles with 20, more than the 9 and 17 that
  // an exact round trip needs. In text, "&" is escaped because it starts an escape, a line feed
  // because it would end the INI line, and outer blanks because loading trims them. The data row
  // encodes 0, 1, 2 as "AAEC" and 254, 255 as "/v8=".
  const SCase cases[] = {
      {"bool true", [](IWriteDataStream& s) { return s.WriteBool("v", true); }, "1"},
      {"bool false", [](IWriteDataStream& s) { return s.WriteBool("v", false); }, "0"},
      {"int", [](IWriteDataStream& s) { return s.WriteInt("v", -42); }, "-42"},
      {"int64", [](IWriteDataStream& s) { return s.WriteInt64("v", -9223372036854775807LL); }, "-9223372036854775807"},
      {"float 0.1", [](IWriteDataStream& s) { return s.WriteFloat("v", 0.1f); }, "0.10000000149"},
      {"double 0.1", [](IWriteDataStream& s) { return s.WriteDouble("v", 0.1); }, "0.10000000000000000555"},
      {"large double", [](IWriteDataStream& s) { return s.WriteDouble("v", 1e300); }, "1.0000000000000000525e+300"},
      {"text", [](IWriteDataStream& s) { return s.WriteString("v", "a&b\nc"); }, "a&amp;b&#x0A;c"},
      {"text with blanks", [](IWriteDataStream& s) { return s.WriteString("v", " x "); }, "&#x20;x&#x20;"},
      {"data", [&bytes](IWriteDataStream& s) { return s.WriteData("v", bytes, sizeof(bytes)); }, "AAEC/v8="},
      {"empty data", [](IWriteDataStream& s) { return s.WriteData("v", nullptr, 0); }, ""},
  };
  for (SCase const& row : cases)
  {
    // A new document per row, so a write that stores nothing cannot pass on the value of the row
    // before.
    CIniDataObject ini("Root");
    EXPECT_TRUE(row.mWrite(ini)) << row.mName;
    EXPECT_EQ(row.mStored, Value(ini, "Root", "v")) << row.mName;
  }
}

TEST(CIniDataObjectTest, ValuesReadBack)
{
  CIniDataObject ini("Root");
  ini.WriteFloat("float", 0.1f);
  ini.WriteDouble("double", 0.1);
  // One above the smallest 64-bit value, because 9223372036854775808 does not fit a long long
  // before the minus sign is applied.
  ini.WriteInt64("int64", -9223372036854775807LL);
  // Mixes characters that need escaping, a control character and a two-byte UTF-8 sequence. The
  // blank after \x01 ends that hex escape.
  ini.WriteString("text", "a&b\nc <\"'> \x01 \xC2\xB5");
  ini.WriteString("blanks", "  two  ");

  float single = 0.0f;
  ASSERT_TRUE(ini.ReadFloat("float", single));
  // Exact comparison on purpose: the stored digits must give back the same float, not a near one.
  EXPECT_EQ(0.1f, single);
  double real = 0.0;
  ASSERT_TRUE(ini.ReadDouble("double", real));
  EXPECT_EQ(0.1, real);
  std::int64_t wide = 0;
  ASSERT_TRUE(ini.ReadInt64("int64", wide));
  EXPECT_EQ(-9223372036854775807LL, wide);
  for (char const* name : {"text", "blanks"})
  {
    // Each successful ReadString allocates a new array, so it is released inside the loop.
    char* text = nullptr;
    ASSERT_TRUE(ini.ReadString(name, text)) << name;
    EXPECT_STREQ(std::string(name) == "text" ? "a&b\nc <\"'> \x01 \xC2\xB5" : "  two  ", text) << name;
    delete[] text;
  }
}

TEST(CIniDataObjectTest, NamesAreCaseInsensitive)
{
  CIniDataObject ini("Root");
  ini.WriteInt("Gain", 6);
  int gain = 0;
  EXPECT_TRUE(ini.ReadInt("gain", gain));
  EXPECT_EQ(6, gain);
  // A different spelling reaches the same key, so this overwrites the 6 instead of adding a second
  // entry. The lookup below also spells the section in lower case.
  ini.WriteInt("GAIN", 7);
  EXPECT_EQ("7", Value(ini, "root", "gain"));
}

TEST(CIniDataObjectTest, EmptyTextStoresNoKey)
{
  CIniDataObject ini("Root");
  ini.WriteString("text", "old");
  // Writing empty text over "old" succeeds by dropping the key. A later read therefore fails and
  // does not return "" or the old text.
  EXPECT_TRUE(ini.WriteString("text", ""));
  EXPECT_TRUE(ini.WriteString("null", nullptr));
  // The variable's own address serves as a recognisable non-null marker. Starting from nullptr
  // would hide a failed read that resets the pointer.
  char* text = reinterpret_cast<char*>(&text);
  char* const before = text;
  EXPECT_FALSE(ini.ReadString("text", text));
  EXPECT_FALSE(ini.ReadString("null", text));
  EXPECT_EQ(before, text) << "a failed read leaves the destination";
  // The section outlives its last key, so the object itself still exists.
  EXPECT_NE(nullptr, ini.GetDocument().GetSection("Root"));
}

TEST(CIniDataObjectTest, ObjectReplacesAValueOfTheSameName)
{
  CIniDataObject ini("A");
  ini.WriteInt("B", 1);
  // A name is either a value or a child object. Writing the object removes the key B from section
  // A, and the WriteInt below does the reverse by removing section A/B.
  ASSERT_TRUE(ini.WriteObject("B", CWriter([](IWriteDataStream& b) { return b.WriteInt("x", 2); })));
  EXPECT_EQ("<none>", Value(ini, "A", "B"));
  EXPECT_EQ("2", Value(ini, "A/B", "x"));

  ASSERT_TRUE(ini.WriteInt("B", 3));
  EXPECT_EQ("3", Value(ini, "A", "B"));
  EXPECT_EQ(nullptr, ini.GetDocument().GetSection("A/B")) << "a value replaces the old child section";
}

// Every object written has its section, even one that stores nothing of its own or only children, so it
// reads back, also after the document went through its text.
TEST(CIniDataObjectTest, ObjectWritingNothingOfItsOwnKeepsItsSection)
{
  CIniDataObject ini("A");
  // B stores nothing at all, while C holds only the child D and has no key of its own. Neither
  // section would arise from writing keys alone.
  ASSERT_TRUE(ini.WriteObject("B", CWriter([](IWriteDataStream&) { return true; })));
  ASSERT_TRUE(ini.WriteObject("C", CWriter([](IWriteDataStream& c) {
    return c.WriteObject("D", CWriter([](IWriteDataStream& d) { return d.WriteInt("x", 4); }));
  })));
  EXPECT_NE(nullptr, ini.GetDocument().GetSection("A/B"));
  EXPECT_NE(nullptr, ini.GetDocument().GetSection("A/C"));

  std::string text;
  // Goes through text because an empty section must also survive saving and loading, not just
  // exist in memory.
  ASSERT_EQ(SI_OK, ini.GetDocument().Save(text));
  CIniDataObject reloaded("A");
  ASSERT_EQ(SI_OK, reloaded.GetDocument().LoadData(text));
  for (CIniDataObject const* document : {&ini, &reloaded})
  {
    EXPECT_TRUE(document->HasItem("B"));
    bool called = false;
    // The assignment is also the return value, so the reader reports success. The flag proves that
    // DeSerialize ran even though the section is empty.
    CReader empty([&called](IReadDataStream const&) { return called = true; });
    EXPECT_TRUE(document->ReadObject("B", empty));
    EXPECT_TRUE(called);
    int x = 0;
    CReader nested([&x](IReadDataStream const& c) {
      CReader inner([&x](IReadDataStream const& d) { return d.ReadInt("x", x); });
      return c.ReadObject("D", inner);
    });
    EXPECT_TRUE(document->ReadObject("C", nested));
    EXPECT_EQ(4, x);
  }
}

// Provides a tree under A with near misses around it. AB shares the first letter but is no child,
// B is a top-level section with a child's name, and a/b/d belongs to A/B in another case. Each k
// differs, so a value read tells which section it came from.
class IniTreeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(SI_OK,
              mIni.GetDocument().LoadData("[A]\nk=1\n[A/B]\nk=2\n[A/B/C]\nk=3\n[AB]\nk=4\n[B]\nk=5\n[a/b/d]\nk=6\n"));
  }

  bool HasSection(char const* name) const { return mIni.GetDocument().GetSection(name) != nullptr; }

  CIniDataObject mIni{"A"};
};

TEST_F(IniTreeTest, RemoveItemTakesTheWholeChildTree)
{
  // Removes A/B and everything whose name goes on with a slash after it, whatever the case. A
  // plain match on the name's start or on "B" alone would reach too far or too short.
  EXPECT_TRUE(mIni.RemoveItem("B"));
  EXPECT_FALSE(HasSection("A/B"));
  EXPECT_FALSE(HasSection("A/B/C")) << "sub-sections go too, or a rewrite brings them back";
  EXPECT_FALSE(HasSection("a/b/d"));
  EXPECT_TRUE(HasSection("A"));
  EXPECT_TRUE(HasSection("AB"));
  EXPECT_TRUE(HasSection("B"));
  // Removing an absent item counts as success, because the wanted state already holds.
  EXPECT_TRUE(mIni.RemoveItem("missing"));
}

TEST_F(IniTreeTest, ClearRemovesTheObjectAndEverythingBelow)
{
  // Clear takes the object's own section along with the tree. AB stays because the match needs the
  // slash after A.
  mIni.Clear();
  EXPECT_FALSE(HasSection("A"));
  EXPECT_FALSE(HasSection("A/B"));
  EXPECT_FALSE(HasSection("A/B/C"));
  EXPECT_TRUE(HasSection("AB"));
  EXPECT_TRUE(HasSection("B"));
}

TEST_F(IniTreeTest, ChildViewsReadTheirSection)
{
  int k = 0;
  int deeper = 0;
  CReader c([&deeper](IReadDataStream const& view) { return view.ReadInt("k", deeper); });
  // C is read only if k was read, so deeper becomes 3 only when both levels work. The reader c is
  // captured by reference and must outlive this call.
  CReader b([&k, &c](IReadDataStream const& view) { return view.ReadInt("k", k) && view.ReadObject("C", c); });
  // Lower-case "b" must find section A/B, whose k is 2.
  EXPECT_TRUE(mIni.ReadObject("b", b));
  EXPECT_EQ(2, k);
  EXPECT_EQ(3, deeper);
}

TEST(CIniDataObjectTest, DataReads)
{
  CIniDataObject ini("Root");
  const unsigned char bytes[] = {10, 20, 30, 40};
  ini.WriteData("data", bytes, sizeof(bytes));
  ini.WriteData("empty", nullptr, 0);

  unsigned char* data = nullptr;
  std::uint32_t size = 0;
  ASSERT_TRUE(ini.ReadData("data", data, size));
  ASSERT_EQ(4u, size);
  EXPECT_EQ(0, std::memcmp(bytes, data, 4));
  delete[] data;
  // Starts at 7 so that the 0 below proves the size was written. Empty data reads successfully as
  // a null pointer with size 0.
  std::uint64_t size64 = 7;
  ASSERT_TRUE(ini.ReadData64("empty", data, size64));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(0u, size64);

  std::uint64_t needed = 0;
  // A null destination only asks for the size.
  EXPECT_TRUE(ini.ReadDataInto("data", nullptr, needed));
  EXPECT_EQ(4u, needed);
  unsigned char small[3] = {};
  // The size argument goes both ways: capacity in, stored size out. With room for 3 bytes the call
  // fails but still reports the 4 it needs, so a caller can allocate and retry.
  needed = sizeof(small);
  EXPECT_FALSE(ini.ReadDataInto("data", small, needed));
  EXPECT_EQ(4u, needed);
  unsigned char exact[4] = {};
  needed = sizeof(exact);
  EXPECT_TRUE(ini.ReadDataInto("data", exact, needed));
  EXPECT_EQ(4u, needed);
  EXPECT_EQ(0, std::memcmp(bytes, exact, 4));
  // Empty data differs between the calls: ReadData64 accepts it above, while ReadDataInto with a
  // buffer returns false.
  EXPECT_FALSE(ini.ReadDataInto("empty", exact, needed));
}

TEST(CIniDataObjectTest, UnstorableNamesAreRefused)
{
  CIniDataObject ini("Root");
  // None of these would load back as the same key: "=" ends the key, a line feed ends the line,
  // "[" opens a section, ";" and "#" open a comment, and outer blanks are trimmed.
  for (char const* name : {"", "a=b", "a\nb", "[a]", ";a", "#a", " a", "a "})
    EXPECT_FALSE(ini.WriteInt(name, 1)) << "'" << name << "'";
  // Refused for objects because the slash separates levels in section names: child "a/b" would
  // look like b inside a.
  EXPECT_FALSE(ini.WriteObject("a/b", CWriter([](IWriteDataStream& s) { return s.WriteInt("x", 1); })));
  EXPECT_TRUE(ini.WriteInt("a/b", 1)) << "a key may hold a slash";
  // Also shows that the refused names left no key or section behind.
  EXPECT_EQ("[Root]\na/b = 1\n", Saved(ini));
}

TEST(CIniDataObjectTest, NumbersIgnoreTheProcessLocale)
{
  CorvelTest::CCommaDecimalLocale comma;
  // The test needs a locale whose decimal sign is a comma; without one it would prove nothing, so
  // it is skipped.
  if (!comma.IsActive())
    GTEST_SKIP() << "no comma-decimal locale on this machine";
  CIniDataObject ini("Root");
  ini.WriteDouble("v", 2.5);
  ini.WriteFloat("f", 0.25f);
  // Under such a locale, plain C formatting would give "2,5", and plain C parsing of "2.5" would
  // stop at the dot and return 2.
  EXPECT_EQ("2.5", Value(ini, "Root", "v"));
  double value = 0.0;
  EXPECT_TRUE(ini.ReadDouble("v", value));
  EXPECT_EQ(2.5, value);
}

TEST(CIniDataObjectTest, FileRoundTrip)
{
  SSettings written;
  written.mVersion = 9;
  written.mEnabled = false;
  written.mScale = 0.1f;
  // The leading blank, the "&" and the line feed all depend on escaping to survive the file.
  written.mTitle = " Bass & Drums\n";
  // Negative zero equals 0.0 in a comparison, so the check at the end uses signbit.
  written.mGain = -0.0;
  CIniDataObject out("Settings");
  ASSERT_TRUE(written.Serialize(out));
  // The process id keeps test processes running at the same time from sharing a file.
  const std::string path = ::testing::TempDir() + "corvel_ini_" + std::to_string(::getpid()) + ".ini";
  ASSERT_EQ(SI_OK, out.GetDocument().SaveFile(path.c_str()));

  CIniDataObject in("Settings");
  ASSERT_EQ(SI_OK, in.GetDocument().LoadFile(path.c_str()));
  // The document is in memory by now, so the file can go before the checks.
  std::remove(path.c_str());
  SSettings read;
  EXPECT_TRUE(read.DeSerialize(in));
  EXPECT_EQ(9, read.mVersion);
  EXPECT_FALSE(read.mEnabled);
  EXPECT_EQ(0.1f, read.mScale);
  EXPECT_EQ(" Bass & Drums\n", read.mTitle);
  EXPECT_TRUE(std::signbit(read.mGain));
}

// A document edited by hand or damaged: what cannot be read as its kind is refused, the object keeps its
// values for those items, reads the rest, and reports the failure.
TEST(CIniDataObjectTest, CorruptDocumentKeepsTheDefaults)
{
  struct SCase
  {
    char const* mName;
    char const* mDocument;
    char const* mExpected;  // version enabled scale title gain
    int mErrors;            // values refused as unreadable, each reported once
  };
  // Numbers must match in full: "4x" is not read as 4. Range is checked per kind: 99999999999
  // exceeds int, 1e99 float and 1e999 double, and a bool of 2 is refused. Absent or empty values
  // also fail the read but are not reported, hence 0 errors. In the garbage row only the
  // well-formed [Settings] section counts, giving version 5.
  const SCase cases[] = {
      {"words for numbers", "[Settings]\nversion=three\nenabled=yes\nscale=big\ntitle=T\n[Settings/io]\ngain=loud\n",
       "3 1 1.5 T 0.5", 4},
      {"trailing junk", "[Settings]\nversion=4x\nenabled=1 0\nscale=0.25f\ntitle=T\n[Settings/io]\ngain=0.75.1\n",
       "3 1 1.5 T 0.5", 4},
      {"out of range", "[Settings]\nversion=99999999999\nenabled=2\nscale=1e99\ntitle=T\n[Settings/io]\ngain=1e999\n",
       "3 1 1.5 T 0.5", 4},
      {"empty values", "[Settings]\nversion=\nenabled=\nscale=\n[Settings/io]\ngain=\n", "3 1 1.5 Main 0.5", 0},
      {"garbage lines", "\x01\x02 junk\n[Settings\nversion 5\n=7\n[Settings]\nversion=5\n", "5 1 1.5 Main 0.5", 0},
      {"missing child", "[Settings]\nversion=6\nenabled=0\nscale=2\ntitle=X\n", "6 0 2 X 0.5", 0},
  };
  for (SCase const& row : cases)
  {
    CIniDataObject ini("Settings");
    CoreUtilities::CMemMessageLog log;
    ini.SetMessageLog(&log);
    ini.GetDocument().LoadData(row.mDocument);
    SSettings settings;
    EXPECT_FALSE(settings.DeSerialize(ini)) << row.mName;
    // The four errors include gain, so the child view must report to the log set on its parent.
    EXPECT_EQ(row.mErrors, log.GetMessagesCount(Core::IMessageLog::kError)) << row.mName;
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "%d %d %g %s %g", settings.mVersion, settings.mEnabled ? 1 : 0,
                  static_cast<double>(settings.mScale), settings.mTitle.c_str(), settings.mGain);
    EXPECT_STREQ(row.mExpected, buffer) << row.mName;
  }

  CIniDataObject ini("Root");
  CoreUtilities::CMemMessageLog log;
  ini.SetMessageLog(&log);
  ini.GetDocument().LoadData("[Root]\ndata=not base64!\n");
  unsigned char* data = nullptr;
  // Starts at 3 to show that a refused read leaves the size alone.
  std::uint64_t size = 3;
  EXPECT_FALSE(ini.ReadData64("data", data, size));
  EXPECT_EQ(3u, size);
  // Even a pure size query refuses the bad text and reports it, which makes the second of the two
  // messages.
  EXPECT_FALSE(ini.ReadDataInto("data", nullptr, size));
  ASSERT_EQ(2, log.GetMessagesCount());
  EXPECT_STREQ("INI document: the value of data in section Root is not Base64 data; it was not read.",
               log.GetMessages()[0].mText.GetText());

  // A document read whole reports nothing.
  log.Clear();
  SSettings written;
  CIniDataObject good("Settings");
  ASSERT_TRUE(written.Serialize(good));
  // The log is attached after writing, so the count below covers the reads only.
  good.SetMessageLog(&log);
  SSettings read;
  EXPECT_TRUE(read.DeSerialize(good));
  EXPECT_EQ(0, log.GetMessagesCount());
}

} // namespace
} // namespace CIniDataObjectTestUnit
} // namespace Serialization
} // namespace Corvel
