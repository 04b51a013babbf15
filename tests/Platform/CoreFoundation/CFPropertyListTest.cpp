/*
 * Writes property lists, reads them back and compares the trees, and checks that malformed binary
 * or XML input gives null. Small helpers build the trees and pass ownership along, so the tests
 * can nest calls without keeping each object. Crafted puts together a binary file by hand, which
 * lets a test spoil one field and leave the rest correct. Both Read overloads end in the same
 * reader, which is not told the format and reports the one it found.
 */
#include "Platform/CoreFoundation/CFPropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Support/ThreadTime.h"

namespace CFPropertyListTestUnit {
namespace {

CFStringRef Text(char const* text)
{
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Takes over the caller's reference to the value: the dictionary retains it and the release here
// balances its creation. A shared object must therefore be retained before it is passed in, as the
// boolean constants are.
void Set(CFMutableDictionaryRef dictionary, char const* key, CFTypeRef value)
{
  CFStringRef name = Text(key);
  CFDictionarySetValue(dictionary, name, value);
  CFRelease(name);
  CFRelease(value);
}

CFMutableDictionaryRef NewDictionary()
{
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

CFNumberRef Integer(int64_t value)
{
  return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
}

CFNumberRef Real(double value)
{
  return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
}

std::vector<UInt8> BytesOf(CFDataRef data)
{
  return std::vector<UInt8>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
}

// The caller owns the returned list. The format pointer may stay null when the test does not need
// to know which format was found.
CFPropertyListRef Read(std::vector<UInt8> const& bytes, std::string& error, CFPropertyListFormat* format = nullptr)
{
  return CFPropertyListCreateFromBytes(bytes.data(), bytes.size(), format, error);
}

// Copies the characters byte for byte, so text that is not valid UTF-8 reaches the reader as it
// was written.
CFPropertyListRef Read(std::string const& text, std::string& error)
{
  return Read(std::vector<UInt8>(text.begin(), text.end()), error);
}

// A binary property list of the given object bodies; the trailer fields can be overridden.
struct Crafted
{
  // Each entry is one object, marker byte first. Its index is the number by which other objects
  // and top refer to it.
  std::vector<std::vector<UInt8>> objects;
  // Bytes per entry of the offset table. One byte is enough only while each object starts below
  // 256.
  unsigned offsetSize = 1;
  // Goes into the trailer only. The bodies hold their references already written out, so changing
  // this does not change them.
  unsigned refSize = 1;
  uint64_t top = 0;
  int64_t countDelta = 0;          // added to the object count in the trailer
  int64_t tableOffsetDelta = 0;    // added to the table offset in the trailer
  int firstOffsetDelta = 0;        // added to the first object's offset

  // Lays out the header, the bodies, the offset table and the trailer. For the single body 51 61
  // the header takes bytes 0 to 7, the body 8 and 9, the table is one byte at 10 holding 8, and
  // the 32-byte trailer ends the file at 43 bytes.
  std::vector<UInt8> Bytes() const
  {
    std::vector<UInt8> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (auto const& object : objects) {
      offsets.push_back(out.size());
      out.insert(out.end(), object.begin(), object.end());
    }
    // Only the recorded offset moves, the body stays where it is. A negative delta wraps as
    // unsigned and the sum wraps back, so 8 with a delta of -4 gives 4.
    if (!offsets.empty())
      offsets[0] += static_cast<uint64_t>(firstOffsetDelta);
    const uint64_t table = out.size();
    // Writes the high byte first, as the format requires: 0x0102 in two bytes becomes 01 02. A
    // size of 0 writes nothing, so that case has an empty offset table.
    auto put = [&out](uint64_t value, unsigned size) {
      for (unsigned i = size; i-- > 0;)
        out.push_back(static_cast<UInt8>(value >> (8 * i)));
    };
    for (uint64_t offset : offsets)
      put(offset, offsetSize);
    // Six zero bytes, the two size bytes and three 8-byte numbers make up the 32 bytes of the
    // trailer.
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<UInt8>(offsetSize));
    out.push_back(static_cast<UInt8>(refSize));
    put(objects.size() + static_cast<uint64_t>(countDelta), 8);
    put(top, 8);
    put(table + static_cast<uint64_t>(tableOffsetDelta), 8);
    return out;
  }
};

TEST(CFPropertyListTest, BinaryRoundTripKeepsEveryType)
{
  CFMutableDictionaryRef root = NewDictionary();
  Set(root, "ascii", Text("Tolvane"));
  // The last character lies outside the basic plane and takes a surrogate pair in UTF-16, so a
  // writer or reader that treats each 16-bit unit as a character would damage it.
  Set(root, "unicode", Text("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5"));
  Set(root, "empty", Text(""));
  const UInt8 bytes[] = {0, 1, 2, 255};
  Set(root, "data", CFDataCreate(nullptr, bytes, 4));
  Set(root, "negative", Integer(-5));
  Set(root, "large", Integer(int64_t(1) << 40));
  // 200 does not fit a signed byte. Stored in one byte and read as signed it would come back as
  // -56.
  Set(root, "byte", Integer(200));
  Set(root, "real", Real(-0.25));
  Set(root, "whole real", Real(3.0));
  // Set releases what it is given, and the constants are shared, so each is retained first.
  Set(root, "yes", CFRetain(kCFBooleanTrue));
  Set(root, "no", CFRetain(kCFBooleanFalse));
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (int i = 0; i < 20; ++i) {  // a count beyond the marker's nibble
    CFNumberRef n = Integer(i * 1000);
    CFArrayAppendValue(array, n);
    CFRelease(n);
  }
  CFMutableDictionaryRef inner = NewDictionary();
  // Lengths of 15 and more do not fit the marker's low nibble and go into an integer after it. 40
  // needs one byte there and 300 needs two.
  Set(inner, std::string(40, 'k').c_str(), Text(std::string(300, 'v').c_str()));
  CFArrayAppendValue(array, inner);
  CFRelease(inner);
  Set(root, "array", array);

  CFDataRef data = CFPropertyListCreateData(nullptr, root, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
  ASSERT_NE(data, nullptr);
  const std::vector<UInt8> written = BytesOf(data);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 8), "bplist00");

  CFPropertyListFormat format = 0;
  CFErrorRef error = nullptr;
  CFPropertyListRef read = CFPropertyListCreateWithData(nullptr, data, 0, &format, &error);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
  EXPECT_TRUE(CFPropertyListEqual(root, read));
  // Checked on its own, so that 3.0 coming back as the integer 3 is noticed whatever the equality
  // makes of the two.
  CFStringRef key = Text("whole real");
  EXPECT_TRUE(CFNumberIsFloatType(static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), key))));
  CFRelease(key);
  CFRelease(read);
  CFRelease(data);
  CFRelease(root);
}

TEST(CFPropertyListTest, WriterRefusesWhatIsNotAPropertyList)
{
  CFMutableArrayRef self = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(self, self);  // a container holding itself
  CFErrorRef error = nullptr;
  EXPECT_EQ(CFPropertyListCreateData(nullptr, self, kCFPropertyListBinaryFormat_v1_0, 0, &error), nullptr);
  ASSERT_NE(error, nullptr);
  CFRelease(error);
  self->mItems.clear();  // drops the reference the array held on itself
  // One release matches the creation and the other the append. Emptying mItems directly bypasses
  // the array's own release of its items.
  CFRelease(self);
  CFRelease(self);

  int plain = 0;
  // Without callbacks the array stores the bare address of an int, which has no CF type to look
  // up. The writer has to refuse it before treating it as an object.
  CFMutableArrayRef pointers = CFArrayCreateMutable(nullptr, 0, nullptr);
  CFArrayAppendValue(pointers, &plain);
  EXPECT_EQ(CFPropertyListCreateData(nullptr, pointers, kCFPropertyListBinaryFormat_v1_0, 0, nullptr), nullptr);
  CFRelease(pointers);

  // A string is a valid property list, so only the requested XML format can be the reason for this
  // refusal.
  CFStringRef text = Text("x");
  EXPECT_EQ(CFPropertyListCreateData(nullptr, text, kCFPropertyListXMLFormat_v1_0, 0, nullptr), nullptr);
  CFRelease(text);
}

TEST(CFPropertyListTest, BinaryReaderRefusesMalformedStructure)
{
  const std::vector<UInt8> kString{0x51, 'a'};
  struct Case
  {
    char const* name;
    Crafted crafted;
  };
  // Takes its Crafted by value, so each row changes a copy and base stays correct for the rows
  // after it.
  auto with = [](Crafted c, auto change) {
    change(c);
    return c;
  };
  // Here the object is at 8, the table at 10 and the end at 43. An offset delta of 2 thus points
  // at the table, a table delta of 40 gives 50, past the end, and -10 gives 0, in the header.
  const Crafted base{{kString}};
  // The marker's high nibble is the kind and the low one the count: A1 is an array of one
  // reference, D1 a dictionary of one key and one value reference. A low nibble of F moves the
  // count into the integer that follows, where 13 means eight bytes and 14 sixteen. The UTF-16
  // count 0x4000000000000000 doubles to 2^63 bytes, beyond a signed 64-bit length, so a check made
  // after multiplying could be passed by mistake.
  const Case cases[] = {
    {"array holding itself", {{{0xA1, 0x00}}}},
    {"two arrays holding each other", {{{0xA1, 0x01}, {0xA1, 0x00}}}},
    {"dictionary value holding the dictionary", {{{0xD1, 0x01, 0x00}, kString}}},
    {"reference out of range", {{{0xA1, 0x05}, kString}}},
    {"dictionary key not a string", {{{0xD1, 0x01, 0x01}, {0x10, 0x01}}}},
    {"array count beyond the data", {{{0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}},
    {"string length beyond the data", {{{0x5F, 0x12, 0x00, 0x10, 0x00, 0x00}}}},
    {"utf-16 length beyond the data", {{{0x6F, 0x13, 0x40, 0, 0, 0, 0, 0, 0, 0}}}},
    {"count integer of 16 bytes", {{{0x5F, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a'}}}},
    {"truncated integer", {{{0x13, 0x00}}}},
    {"unsupported date", {{{0x33, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    {"top object out of range", with(base, [](Crafted& c) { c.top = 1; })},
    {"object count too large", with(base, [](Crafted& c) { c.countDelta = 1000; })},
    {"object count zero", with(base, [](Crafted& c) { c.countDelta = -1; })},
    {"offset table past the end", with(base, [](Crafted& c) { c.tableOffsetDelta = 40; })},
    {"offset table before the objects", with(base, [](Crafted& c) { c.tableOffsetDelta = -10; })},
    {"object offset inside the header", with(base, [](Crafted& c) { c.firstOffsetDelta = -4; })},
    {"object offset in the offset table", with(base, [](Crafted& c) { c.firstOffsetDelta = 2; })},
    {"offset size 0", with(base, [](Crafted& c) { c.offsetSize = 0; })},
    {"reference size 9", with(base, [](Crafted& c) { c.refSize = 9; })},
  };
  for (Case const& row : cases) {
    std::string error;
    CFPropertyListRef read = Read(row.crafted.Bytes(), error);
    EXPECT_EQ(read, nullptr) << row.name;
    EXPECT_FALSE(error.empty()) << row.name;
    CFRelease(read);
  }
  // The unchanged base must read, which shows that the rows above fail for their own fault and not
  // for a mistake in Bytes.
  std::string error;
  CFPropertyListRef read = Read(base.Bytes(), error);
  ASSERT_NE(read, nullptr) << error;
  EXPECT_EQ(static_cast<CFStringRef>(read)->mText, "a");
  CFRelease(read);
  // The trailer is located from the end of the data, so losing even the last byte shifts all its
  // fields.
  for (size_t size = 0; size < base.Bytes().size(); ++size) {
    std::vector<UInt8> cut = base.Bytes();
    cut.resize(size);
    EXPECT_EQ(Read(cut, error), nullptr) << size;
  }
}

TEST(CFPropertyListTest, SharedObjectsAreReadOnce)
{
  // 60 arrays, each holding the next one twice: 2^60 paths, 61 objects.
  Crafted crafted;
  // Object i refers twice to object i + 1, and object 60 is the boolean true. The last body starts
  // at 8 + 60 * 3 = 188, so one-byte offsets still suffice.
  for (UInt8 i = 0; i < 60; ++i)
    crafted.objects.push_back({0xA2, static_cast<UInt8>(i + 1), static_cast<UInt8>(i + 1)});
  crafted.objects.push_back({0x09});
  // Processor time of this thread, so a busy machine does not fail the test. The limit covers
  // reading, writing, reading again and comparing; following each path separately in any of them
  // could never finish within it.
  const double start = CorvelTest::ThreadCPUSeconds();
  std::string error;
  CFPropertyListRef read = Read(crafted.Bytes(), error);
  ASSERT_NE(read, nullptr) << error;
  CFDataRef written = CFPropertyListCreateData(nullptr, read, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
  ASSERT_NE(written, nullptr);
  EXPECT_LT(CFDataGetLength(written), 1000);  // shared values written once
  CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr);
  EXPECT_TRUE(CFPropertyListEqual(read, again));
  EXPECT_LT(CorvelTest::ThreadCPUSeconds() - start, 5.0);
  CFRelease(again);
  CFRelease(written);
  CFRelease(read);
}

TEST(CFPropertyListTest, NestingDeeperThanTheCapIsRefused)
{
  for (int depth : {kCFPropertyListMaxDepth, kCFPropertyListMaxDepth + 2}) {
    Crafted crafted;
    // Each body takes two bytes, so object 124 would start at 8 + 2 * 124 = 256, too much for
    // one-byte offsets.
    crafted.offsetSize = 2;
    // Each array holds only the next object. The reference is a single byte, so the depth must not
    // exceed 255 or it would wrap to an earlier object.
    for (int i = 0; i < depth; ++i)
      crafted.objects.push_back({0xA1, static_cast<UInt8>(i + 1)});
    crafted.objects.push_back({0x08});
    std::string error;
    CFPropertyListRef binary = Read(crafted.Bytes(), error);
    EXPECT_EQ(binary != nullptr, depth <= kCFPropertyListMaxDepth) << depth << " " << error;
    CFRelease(binary);
  }
  // XML nesting is also bounded by the XML parser's own element depth.
  for (int depth : {60, kCFPropertyListMaxDepth + 2}) {
    std::string xml = "<plist>";
    for (int i = 0; i < depth; ++i)
      xml += "<array>";
    xml += "<false/>";
    for (int i = 0; i < depth; ++i)
      xml += "</array>";
    xml += "</plist>";
    std::string error;
    CFPropertyListRef text = Read(xml, error);
    EXPECT_EQ(text != nullptr, depth <= kCFPropertyListMaxDepth) << depth << " " << error;
    CFRelease(text);
  }
}

TEST(CFPropertyListTest, XmlReadsEveryTypeAndRefusesMalformedValues)
{
  // A raw string, so the quotes in the document need no escaping.
  const std::string document = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>Test &amp; Units</string>
  <key>count</key><integer>-42</integer>
  <key>gain</key><real>0.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>bytes</key><data>AAEC/w==</data>
  <key>empty</key><string/>
  <key>AudioComponents</key>
  <array><dict><key>type</key><string>aufx</string></dict></array>
</dict>
</plist>)";
  std::string error;
  CFPropertyListFormat format = 0;
  CFPropertyListRef read = Read(std::vector<UInt8>(document.begin(), document.end()), error, &format);
  ASSERT_NE(read, nullptr) << error;
  EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
  auto dictionary = static_cast<CFDictionaryRef>(read);
  // Returns a reference borrowed from the dictionary, so the results are not released and may be
  // used only until read is.
  auto value = [&](char const* key) {
    CFStringRef name = Text(key);
    CFTypeRef found = static_cast<CFTypeRef>(CFDictionaryGetValue(dictionary, name));
    CFRelease(name);
    return found;
  };
  EXPECT_EQ(static_cast<CFStringRef>(value("CFBundleName"))->mText, "Test & Units");
  EXPECT_EQ(static_cast<CFNumberRef>(value("count"))->mInteger, -42);
  EXPECT_EQ(static_cast<CFNumberRef>(value("gain"))->mReal, 0.5);
  EXPECT_TRUE(CFBooleanGetValue(static_cast<CFBooleanRef>(value("on"))));
  EXPECT_FALSE(CFBooleanGetValue(static_cast<CFBooleanRef>(value("off"))));
  // AAEC stands for the bytes 0, 1, 2 and /w== for the single byte 255.
  EXPECT_EQ(static_cast<CFDataRef>(value("bytes"))->mBytes, (std::vector<UInt8>{0, 1, 2, 255}));
  EXPECT_EQ(static_cast<CFStringRef>(value("empty"))->mText, "");
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(value("AudioComponents"))), 1);
  CFRelease(read);

  struct Case
  {
    char const* name;
    char const* xml;
  };
  // Numbers have to be used up to their last character, so 12abc fails as a whole, and the
  // overflow row lies above the 64-bit maximum of 9223372036854775807. In a\xEB\x69 the lead byte
  // asks for two continuation bytes but a plain letter follows, and \xC3 alone lacks its second
  // byte.
  const Case cases[] = {
    {"not XML", "<plist><dict>"},
    {"no plist root", "<dict/>"},
    {"empty plist", "<plist/>"},
    {"integer with text", "<plist><integer>12abc</integer></plist>"},
    {"integer overflow", "<plist><integer>99999999999999999999</integer></plist>"},
    {"real with text", "<plist><real>1.5x</real></plist>"},
    {"bad base64", "<plist><data>A*B</data></plist>"},
    {"value after padding", "<plist><data>AA==AA</data></plist>"},
    {"key without value", "<plist><dict><key>a</key></dict></plist>"},
    {"value without key", "<plist><dict><string>a</string><string>b</string></dict></plist>"},
    {"unknown element", "<plist><date>2026-01-01T00:00:00Z</date></plist>"},
    {"string not UTF-8", "<plist><string>a\xEB\x69</string></plist>"},
    {"key not UTF-8", "<plist><dict><key>\xC3</key><true/></dict></plist>"},
    // Overlong forms decode to a character that is written back in its short form: not UTF-8.
    {"string with an overlong NUL", "<plist><string>a\xC0\x80</string></plist>"},
    {"string with an overlong slash", "<plist><string>\xE0\x80\xAF</string></plist>"},
    {"string with a four-byte overlong", "<plist><string>\xF0\x80\x80\xAF</string></plist>"},
    {"key with an overlong letter", "<plist><dict><key>\xC1\x81</key><true/></dict></plist>"},
  };
  for (Case const& row : cases) {
    CFPropertyListRef bad = Read(std::string(row.xml), error);
    EXPECT_EQ(bad, nullptr) << row.name;
    CFRelease(bad);
  }
}

// Every string that reads is UTF-8 and comes back unchanged, written (binary) and read again.
TEST(CFPropertyListTest, StringsThatReadRoundTripUnchanged)
{
  // The texts cover sequences of one to four bytes. The last one holds the edges U+0080, U+07FF,
  // U+0800 and U+10000, which a too strict check for overlong forms would refuse. U+FFFD is a
  // legal character here and must not be taken for a sign of failed decoding.
  char const* const texts[] = {"plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x8E\xB5 note",
                               "\xEF\xBF\xBD", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xF0\x90\x80\x80"};
  for (char const* text : texts) {
    std::string error;
    // The text serves as both key and string, so both ways of reading are covered. It goes in
    // unescaped, so a new entry must not contain & or <.
    const std::string xml = std::string("<plist><dict><key>") + text + "</key><string>" + text + "</string></dict></plist>";
    CFPropertyListRef list = Read(xml, error);
    ASSERT_NE(list, nullptr) << text << ": " << error;
    CFDataRef written = CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    ASSERT_NE(written, nullptr) << text;
    CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr);
    ASSERT_NE(again, nullptr) << text;
    EXPECT_TRUE(CFPropertyListEqual(list, again)) << text;
    CFRelease(again);
    CFRelease(written);
    CFRelease(list);
  }
}

} // namespace
} // namespace CFPropertyListTestUnit
