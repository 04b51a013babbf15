/*
 * Reads property lists from XML or binary bytes, writes them as binary, and compares them. The
 * first bytes choose the reader; each reader builds the value tree recursively, refuses nesting
 * beyond kCFPropertyListMaxDepth and reports the first reason it failed. Writing takes two passes:
 * the tree is first flattened into numbered nodes, then the nodes, their offsets and a trailer are
 * laid out. Text is UTF-8 in memory and is converted to and from UTF-16 for binary strings that
 * are not ASCII.
 */
#include "Platform/CoreFoundation/CFPropertyList.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "Corvel/Core/StringFunctions.h"

namespace {
// Both readers return these two objects instead of making new booleans.
__CFBoolean gTrue(true);
__CFBoolean gFalse(false);
} // namespace

CFBooleanRef const kCFBooleanTrue = &gTrue;
CFBooleanRef const kCFBooleanFalse = &gFalse;

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
  // Null and objects of other types answer false instead of being read as a boolean.
  return boolean && CFGetTypeID(boolean) == kCFBooleanTypeID && boolean->mValue;
}

CFStringRef CFErrorCopyDescription(CFErrorRef error)
{
  return error ? CFStringCreateWithCString(kCFAllocatorDefault, error->mDescription.c_str(), kCFStringEncodingUTF8)
               : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef error)
{
  return error ? error->mCode : 0;
}

namespace {

void SetError(CFErrorRef* error, CFIndex code, std::string const& text)
{
  // Callers that do not want an error pass null, and then nothing is allocated; otherwise the new
  // error belongs to the caller.
  if (!error)
    return;
  auto* made = new __CFError;
  made->mCode = code;
  made->mDescription = text;
  *error = made;
}

CFStringRef MakeString(std::string text)
{
  auto* string = new __CFString;
  string->mText = std::move(text);
  return string;
}

// ---- UTF-8 and UTF-16 ----

// Code points of UTF-8 text; a malformed sequence gives U+FFFD (and clears valid when given).
std::vector<uint32_t> DecodeUTF8(std::string const& text, bool* wellFormed = nullptr)
{
  std::vector<uint32_t> codes;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of bytes that follow: 0xC3 >> 5 is 6, so one; 0xE2
    // >> 4 is 14, so two. A continuation byte such as 0x80 fits none of them and gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      // Each following byte must look like 10xxxxxx and adds six bits: C3 A9 starts as 3 and
      // becomes (3 << 6) | 0x29 = 0xE9.
      if ((next & 0xC0) != 0x80)
        valid = false;
      else
        code = (code << 6) | (next & 0x3F);
    }
    // Surrogates, code points beyond Unicode and overlong forms (a longer sequence than the code point
    // needs, which would be written back in its short form) are not UTF-8.
    static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // extra indexes kSmallest only while valid holds, which rules out -1. C0 80 decodes to 0,
    // below the 0x80 that two bytes need, and is refused as overlong.
    if (valid && (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < kSmallest[extra]))
      valid = false;
    if (!valid) {
      // The flag is only ever cleared, so the caller must start it as true.
      if (wellFormed)
        *wellFormed = false;
      codes.push_back(0xFFFD);
      // Only one byte is skipped, so a good character after a broken lead survives: C3 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    codes.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return codes;
}

bool IsValidUTF8(char const* text)
{
  // tinyxml2 returns null as the text of an empty element, so null passes as valid empty text.
  if (!text)
    return true;
  bool wellFormed = true;
  DecodeUTF8(text, &wellFormed);
  return wellFormed;
}

// ---- Binary writer ----

struct WriteNode
{
  // Not retained: the caller's property list must stay alive and unchanged from Collect to the end
  // of Write.
  CFTypeRef object;
  std::vector<uint64_t> refs;  // array items; dictionary keys then values
};

// Flattens a property list into numbered nodes, then writes them in the "bplist00" layout. Collect
// must succeed on the top value before Write is called, and one writer serves one list: the top
// value has to be node 0, and a failed Collect leaves open containers and half-filled nodes
// behind.
class BinaryWriter
{
public:
  bool Collect(CFTypeRef object, int depth, uint64_t& index)
  {
    if (!object) {
      mError = "a null value";
      return false;
    }
    if (depth > kCFPropertyListMaxDepth) {
      mError = "nested too deeply";
      return false;
    }
    // mPath holds the containers being collected right now. They enter mWritten only when
    // finished, so this search is what stops a container that reaches itself from recursing.
    for (CFTypeRef open : mPath)
      if (open == object) {
        mError = "a container that contains itself";
        return false;
      }
    // Sharing goes by address, not by value: one string object used twice gets one node, while two
    // equal strings made separately get two.
    const auto written = mWritten.find(object);
    if (written != mWritten.end()) {  // shared values are written once
      index = written->second;
      return true;
    }
    const CFTypeID type = CFGetTypeID(object);
    switch (type) {
    case kCFStringTypeID:
    case kCFDataTypeID:
    case kCFNumberTypeID:
    case kCFBooleanTypeID:
      index = mNodes.size();
      mNodes.push_back({object, {}});
      mWritten.emplace(object, index);
      return true;
    case kCFArrayTypeID:
    case kCFDictionaryTypeID:
      break;
    default:
      mError = "a value that is not a property list";
      return false;
    }
    mPath.push_back(object);
    // The number is taken before the children are collected, so a parent precedes its children and
    // the top value gets 0.
    index = mNodes.size();
    mNodes.push_back({object, {}});
    std::vector<uint64_t> refs;
    if (type == kCFArrayTypeID) {
      auto array = static_cast<CFArrayRef>(object);
      // Without retain callbacks the items may be arbitrary pointers, and reading them as objects
      // would be undefined. An empty array has nothing to misread and passes.
      if (!array->mRetainsItems && !array->mItems.empty()) {
        mError = "an array of values that are not objects";
        return false;
      }
      for (void const* item : array->mItems) {
        uint64_t child = 0;
        if (!Collect(static_cast<CFTypeRef>(item), depth + 1, child))
          return false;
        refs.push_back(child);
      }
    } else {
      auto dictionary = static_cast<CFDictionaryRef>(object);
      std::vector<uint64_t> values;
      for (auto const& item : dictionary->mItems) {
        uint64_t key = 0, value = 0;
        if (!Collect(item.first, depth + 1, key) || !Collect(item.second, depth + 1, value))
          return false;
        refs.push_back(key);
        values.push_back(value);
      }
      // The format wants all keys first, then all values in the same order. For {a: 1, b: 2} as
      // the top value, with distinct objects, the numbers are a=1, 1=2, b=3, 2=4 and refs becomes
      // 1, 3, 2, 4.
      refs.insert(refs.end(), values.begin(), values.end());
    }
    // Stored by index only now, because collecting the children appends to mNodes and may move its
    // elements; a reference taken earlier could dangle.
    mNodes[index].refs = std::move(refs);
    mPath.pop_back();
    mWritten.emplace(object, index);
    return true;
  }

  std::vector<UInt8> Write()
  {
    std::vector<UInt8> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    // References are node indexes, so 255 nodes fit one byte each and 256 already take two.
    const unsigned refSize = mNodes.size() < 0x100 ? 1 : mNodes.size() < 0x10000 ? 2 : 4;
    std::vector<uint64_t> offsets;
    offsets.reserve(mNodes.size());
    for (WriteNode const& node : mNodes) {
      // The offset is the size of out just before the object is written, and entry i must belong
      // to node i, since the reader looks objects up by that index.
      offsets.push_back(out.size());
      WriteObject(out, node, refSize);
    }
    const uint64_t tableOffset = out.size();
    // Every object starts before the table, so a width that holds tableOffset holds each offset
    // too.
    const unsigned offsetSize = tableOffset < 0x100 ? 1 : tableOffset < 0x10000 ? 2 : tableOffset < 0x100000000ull ? 4 : 8;
    for (uint64_t offset : offsets)
      PutBE(out, offset, offsetSize);
    // The trailer is exactly 32 bytes: six zeros, two width bytes, then count, top index and table
    // offset of 8 bytes each. ReadAll finds these fields by their distance from the end of the
    // data.
    for (int i = 0; i < 6; ++i)
      out.push_back(0);
    out.push_back(static_cast<UInt8>(offsetSize));
    out.push_back(static_cast<UInt8>(refSize));
    PutBE(out, mNodes.size(), 8);
    // The top object is always node 0, because Collect numbers the value it is first called with
    // before any other.
    PutBE(out, 0, 8);
    PutBE(out, tableOffset, 8);
    return out;
  }

  std::string const& Error() const { return mError; }

private:
  static void PutBE(std::vector<UInt8>& out, uint64_t value, unsigned size)
  {
    // Most significant byte first: 0x1234 in two bytes gives 12 34. The condition tests i before
    // lowering it, so the unsigned counter ends cleanly at zero.
    for (unsigned i = size; i-- > 0;)
      out.push_back(static_cast<UInt8>(value >> (8 * i)));
  }

  static void PutMarker(std::vector<UInt8>& out, UInt8 kind, uint64_t count)
  {
    // Counts up to 14 fit the low nibble; 15 there means that an integer object with the count
    // follows. An ASCII string of 20 characters starts 5F 10 14.
    if (count < 15) {
      out.push_back(static_cast<UInt8>(kind | count));
      return;
    }
    out.push_back(static_cast<UInt8>(kind | 0x0F));
    PutInteger(out, static_cast<int64_t>(count));
  }

  static void PutInteger(std::vector<UInt8>& out, int64_t value)
  {
    // The 1-, 2- and 4-byte forms are read back as unsigned, so negative values must take the
    // 8-byte form: 300 gives 11 01 2C, and -1 gives 13 followed by eight FF bytes.
    if (value >= 0 && value < 0x100) {
      out.push_back(0x10);
      PutBE(out, static_cast<uint64_t>(value), 1);
    } else if (value >= 0 && value < 0x10000) {
      out.push_back(0x11);
      PutBE(out, static_cast<uint64_t>(value), 2);
    } else if (value >= 0 && value < 0x100000000ll) {
      out.push_back(0x12);
      PutBE(out, static_cast<uint64_t>(value), 4);
    } else {
      out.push_back(0x13);
      PutBE(out, static_cast<uint64_t>(value), 8);
    }
  }

  static void WriteObject(std::vector<UInt8>& out, WriteNode const& node, unsigned refSize)
  {
    switch (CFGetTypeID(node.object)) {
    case kCFBooleanTypeID:
      out.push_back(static_cast<CFBooleanRef>(node.object)->mValue ? 0x09 : 0x08);
      break;
    case kCFNumberTypeID: {
      auto number = static_cast<CFNumberRef>(node.object);
      if (number->mIsReal) {
        uint64_t bits;
        // Copies the bit pattern of the double, so the exact value is written, NaN included.
        std::memcpy(&bits, &number->mReal, sizeof bits);
        out.push_back(0x23);
        PutBE(out, bits, 8);
      } else {
        PutInteger(out, number->mInteger);
      }
      break;
    }
    case kCFDataTypeID: {
      auto const& bytes = static_cast<CFDataRef>(node.object)->mBytes;
      PutMarker(out, 0x40, bytes.size());
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case kCFStringTypeID: {
      std::string const& text = static_cast<CFStringRef>(node.object)->mText;
      // Pure ASCII is stored one byte per character; a single byte from 0x80 up switches the whole
      // string to UTF-16.
      bool ascii = true;
      for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii) {
        PutMarker(out, 0x50, text.size());
        out.insert(out.end(), text.begin(), text.end());
        break;
      }
      std::vector<uint16_t> units;
      for (uint32_t code : DecodeUTF8(text)) {
        if (code >= 0x10000) {
          // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, whose upper
          // ten bits give D83D and lower ten DE00.
          code -= 0x10000;
          units.push_back(static_cast<uint16_t>(0xD800 | (code >> 10)));
          units.push_back(static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
        } else {
          units.push_back(static_cast<uint16_t>(code));
        }
      }
      // The count is in 16-bit units, not bytes or characters, so a surrogate pair counts as two.
      PutMarker(out, 0x60, units.size());
      for (uint16_t unit : units)
        PutBE(out, unit, 2);
      break;
    }
    case kCFArrayTypeID:
      PutMarker(out, 0xA0, node.refs.size());
      for (uint64_t ref : node.refs)
        PutBE(out, ref, refSize);
      break;
    case kCFDictionaryTypeID:
      // refs holds keys and values together, while the marker counts pairs.
      PutMarker(out, 0xD0, node.refs.size() / 2);
      for (uint64_t ref : node.refs)
        PutBE(out, ref, refSize);
      break;
    // Collect admits no other type, so this branch writes nothing in practice.
    default:
      break;
    }
  }

  std::vector<WriteNode> mNodes;
  std::vector<CFTypeRef> mPath;
  std::map<CFTypeRef, uint64_t> mWritten;
  std::string mError;
};

// ---- Binary reader ----

class BinaryReader
{
public:
  BinaryReader(UInt8 const* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  ~BinaryReader()
  {
    // Drops the cache's references. What Read returned survives because ReadAll retained it, and
    // containers keep their own references to their items.
    for (CFTypeRef object : mCache)
      CFRelease(object);
  }

  CFPropertyListRef Read(std::string& error)
  {
    CFPropertyListRef result = ReadAll();
    if (!result)
      error = "binary property list: " + mError;
    return result;
  }

private:
  enum class State : UInt8 { Unread, Reading, Done };

  CFPropertyListRef ReadAll()
  {
    // The smallest possible file has the 8-byte header, one object byte, one offset byte and the
    // 32-byte trailer. This test also keeps the trailer pointer inside the data.
    if (mSize < 8 + 1 + 1 + 32 || std::memcmp(mBytes, "bplist00", 8) != 0)
      return Fail("too short or not \"bplist00\"");
    UInt8 const* trailer = mBytes + mSize - 32;
    mOffsetSize = trailer[6];
    mRefSize = trailer[7];
    const uint64_t count = BE(trailer + 8, 8);
    const uint64_t top = BE(trailer + 16, 8);
    mTableOffset = BE(trailer + 24, 8);
    if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8)
      return Fail("bad offset or reference size");
    const uint64_t tableLimit = mSize - 32;
    // Bounding count by the data size first keeps the product count * mOffsetSize below from
    // overflowing.
    if (count == 0 || count > tableLimit || top >= count)
      return Fail("bad object count or top object");
    // Objects lie between the 8-byte header and the table, hence at least 9. The upper limit is
    // tested before the subtraction, which would otherwise wrap around.
    if (mTableOffset < 9 || mTableOffset > tableLimit || count * mOffsetSize > tableLimit - mTableOffset)
      return Fail("offset table outside the data");
    mCount = count;
    // Allocated only after count is known to fit the table, so a tiny file cannot ask for huge
    // vectors.
    mCache.assign(count, nullptr);
    mState.assign(count, State::Unread);
    CFTypeRef result = ReadObject(top, 0);
    // The cache's reference ends with the reader, so the caller gets one of its own.
    return result ? CFRetain(result) : nullptr;
  }

  std::nullptr_t Fail(char const* reason)
  {
    // The first reason is kept. Failures pass up through several callers, each with a vaguer text,
    // and the innermost one is the most exact.
    if (mError.empty())
      mError = reason;
    return nullptr;
  }

  uint64_t BE(UInt8 const* at, unsigned size) const
  {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
      value = (value << 8) | at[i];
    return value;
  }

  // Reads size bytes at position (which must lie before the offset table) and advances it.
  bool Take(uint64_t& position, uint64_t size, uint64_t& value)
  {
    // Compares size with the space left instead of adding it to position, since a sum with a huge
    // position could wrap and seem to fit.
    if (size > 8 || position > mTableOffset || size > mTableOffset - position)
      return false;
    value = BE(mBytes + position, static_cast<unsigned>(size));
    position += size;
    return true;
  }

  bool Span(uint64_t position, uint64_t count, uint64_t unit) const
  {
    // Divides rather than multiplies: a count of 2^61 with units of 8 bytes would wrap to zero and
    // pass.
    return position <= mTableOffset && (unit == 0 || count <= (mTableOffset - position) / unit);
  }

  // The count of a marker's low nibble, or the integer that follows a nibble of 15.
  bool ReadCount(UInt8 marker, uint64_t& position, uint64_t& count)
  {
    count = marker & 0x0F;
    if (count != 0x0F)
      return true;
    uint64_t intMarker = 0;
    // The count must be an integer object of 1, 2, 4 or 8 bytes. 11 01 2C has low nibble 1, so two
    // bytes are read and the count is 300.
    if (!Take(position, 1, intMarker) || (intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
      return false;
    return Take(position, 1ull << (intMarker & 0x0F), count);
  }

  // The object at index, not retained (the cache holds it).
  CFTypeRef ReadObject(uint64_t index, int depth)
  {
    if (index >= mCount)
      return Fail("object reference out of range");
    // An object referenced from several places is parsed once and shared, which also keeps heavily
    // shared input from growing exponentially.
    if (mState[index] == State::Done)
      return mCache[index];
    // Still being read means that a container on the current path refers back to itself. A failed
    // object keeps this state too, but the first failure ends the whole read.
    if (mState[index] == State::Reading)
      return Fail("object refers to itself");
    if (depth > kCFPropertyListMaxDepth)
      return Fail("nested too deeply");
    mState[index] = State::Reading;
    uint64_t position = BE(mBytes + mTableOffset + index * mOffsetSize, mOffsetSize);
    // Guarantees that the marker byte lies between the header and the table, so ReadAt may read it
    // without a test of its own.
    if (position < 8 || position >= mTableOffset)
      return Fail("object offset out of range");
    CFTypeRef object = ReadAt(position, depth);
    // Records this text only when ReadAt gave no reason of its own.
    if (!object)
      return Fail("malformed object");
    mCache[index] = object;
    mState[index] = State::Done;
    return object;
  }

  CFTypeRef ReadAt(uint64_t position, int depth)
  {
    const UInt8 marker = mBytes[position++];
    const UInt8 low = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
      if (marker == 0x08 || marker == 0x09)
        return marker == 0x09 ? kCFBooleanTrue : kCFBooleanFalse;
      return Fail("unsupported null or fill object");
    case 0x1: {
      if (low > 4)
        return Fail("bad integer size");
      int64_t value = 0;
      uint64_t raw = 0;
      if (low == 4) {
        uint64_t high = 0;
        if (!Take(position, 8, high) || !Take(position, 8, raw))
          return Fail("integer outside the data");
        if (high != 0 && high != ~0ull)
          return Fail("integer too large");
        value = static_cast<int64_t>(raw);
      } else {
        if (!Take(position, 1ull << low, raw))
          return Fail("integer outside the data");
        // Take fills the missing upper bytes with zeros, so 10 FF is 255, while eight FF bytes are
        // -1, matching PutInteger.
        value = static_cast<int64_t>(raw);
      }
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
    }
    case 0x2: {
      uint64_t raw = 0;
      double value = 0.0;
      if (low == 2) {
        if (!Take(position, 4, raw))
          return Fail("real outside the data");
        const auto bits = static_cast<uint32_t>(raw);
        float single;
        std::memcpy(&single, &bits, sizeof single);
        // A 4-byte real is widened to double, which is exact.
        value = single;
      } else if (low == 3) {
        if (!Take(position, 8, raw))
          return Fail("real outside the data");
        std::memcpy(&value, &raw, sizeof value);
      } else {
        return Fail("bad real size");
      }
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
    }
    case 0x4:
    case 0x5:
    case 0x6: {
      uint64_t count = 0;
      if (!ReadCount(marker, position, count))
        return Fail("bad length");
      // The count is in characters for one-byte strings but in 16-bit units for UTF-16, so the
      // space needed doubles.
      const uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
      if (!Span(position, count, unit))
        return Fail("string or data outside the data");
      UInt8 const* at = mBytes + position;
      if ((marker >> 4) == 0x4)
        return CFDataCreate(kCFAllocatorDefault, at, static_cast<CFIndex>(count));
      std::string text;
      if (unit == 1) {
        for (uint64_t i = 0; i < count; ++i)
          Corvel::Core::AppendUtf8(text, at[i]);  // single bytes as Latin-1
      } else {
        for (uint64_t i = 0; i < count; ++i) {
          uint32_t code = static_cast<uint32_t>(BE(at + 2 * i, 2));
          if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count) {
            const auto next = static_cast<uint32_t>(BE(at + 2 * (i + 1), 2));
            if (next >= 0xDC00 && next <= 0xDFFF) {
              // Joins a high and a low surrogate: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
              // U+1F600. The extra step of i skips the low half.
              code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
              ++i;
            }
          }
          // A surrogate left without its partner is not a character and has no UTF-8 form, so it
          // is replaced.
          if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
          Corvel::Core::AppendUtf8(text, code);
        }
      }
      return MakeString(std::move(text));
    }
    case 0xA:
    case 0xD: {
      uint64_t count = 0;
      if (!ReadCount(marker, position, count))
        return Fail("bad count");
      const uint64_t refs = (marker >> 4) == 0xD ? 2 : 1;
      if (!Span(position, count, refs * mRefSize))
        return Fail("references outside the data");
      if ((marker >> 4) == 0xA) {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (uint64_t i = 0; i < count; ++i) {
          CFTypeRef item = ReadObject(BE(mBytes + position + i * mRefSize, mRefSize), depth + 1);
          if (!item) {
            CFRelease(array);
            return nullptr;
          }
          // item is borrowed from the cache and must not be released here, unlike in the XML
          // reader, where the array code owns each item it reads.
          CFArrayAppendValue(array, item);
        }
        return array;
      }
      CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
      for (uint64_t i = 0; i < count; ++i) {
        CFTypeRef key = ReadObject(BE(mBytes + position + i * mRefSize, mRefSize), depth + 1);
        // Replacing key with null sends a wrong key type down the same cleanup path as an
        // unreadable key or value.
        if (key && CFGetTypeID(key) != kCFStringTypeID)
          key = Fail("dictionary key that is not a string");
        // The values start after all count keys: with two pairs and 1-byte references, the value
        // of the second key is at position + 3.
        CFTypeRef value = key ? ReadObject(BE(mBytes + position + (count + i) * mRefSize, mRefSize), depth + 1)
                              : nullptr;
        if (!value) {
          CFRelease(dictionary);
          return nullptr;
        }
        CFDictionarySetValue(dictionary, key, value);
      }
      return dictionary;
    }
    default:
      return Fail("unsupported object type");
    }
  }

  UInt8 const* mBytes;
  size_t mSize;
  unsigned mOffsetSize = 0;
  unsigned mRefSize = 0;
  // End of the object area as well as start of the table; it is the limit for the reads in Take
  // and Span.
  uint64_t mTableOffset = 0;
  uint64_t mCount = 0;
  // Holds one reference per object read; null until the matching state is Done.
  std::vector<CFTypeRef> mCache;
  std::vector<State> mState;
  std::string mError;
};

// ---- XML reader ----

bool DecodeBase64(char const* text, std::vector<UInt8>& out)
{
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char const* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=') {
      // After the first '=' only more of them or white space may follow. Missing padding is
      // accepted, so "QUI" decodes like "QUI=".
      padding = true;
      continue;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      continue;
    else
      return false;
    if (padding)
      return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<UInt8>(buffer >> bits));
    }
  }
  return true;
}

std::string Trimmed(char const* text)
{
  std::string value = text ? text : "";
  const size_t begin = value.find_first_not_of(" \t\r\n");
  // Null and all-blank text both give an empty string, which the number branches refuse.
  if (begin == std::string::npos)
    return {};
  return value.substr(begin, value.find_last_not_of(" \t\r\n") - begin + 1);
}

// Parses the text with tinyxml2 and turns its element tree into values recursively. Containers
// release each child once they have stored it, and a failure anywhere releases the partly built
// containers on the way up. mError keeps the first reason, so an instance is meant for one
// document.
class XmlReader
{
public:
  CFPropertyListRef Read(UInt8 const* bytes, size_t size, std::string& error)
  {
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<char const*>(bytes), size) != tinyxml2::XML_SUCCESS) {
      error = std::string("XML property list: ") + (document.ErrorStr() ? document.ErrorStr() : "malformed");
      return nullptr;
    }
    tinyxml2::XMLElement const* root = document.RootElement();
    // Only the first element inside <plist> is read; a different root or an empty <plist> ends in
    // the "no <plist> value" error.
    tinyxml2::XMLElement const* value = root && std::strcmp(root->Name(), "plist") == 0 ? root->FirstChildElement()
                                                                                         : nullptr;
    CFTypeRef result = value ? ReadValue(value, 0) : nullptr;
    if (!result)
      error = "XML property list: " + (mError.empty() ? std::string("no <plist> value") : mError);
    return result;
  }

private:
  std::nullptr_t Fail(std::string const& reason)
  {
    if (mError.empty())
      mError = reason;
    return nullptr;
  }

  CFTypeRef ReadValue(tinyxml2::XMLElement const* element, int depth)
  {
    if (depth > kCFPropertyListMaxDepth)
      return Fail("nested too deeply");
    const std::string name = element->Name();
    if (name == "string") {
      if (!IsValidUTF8(element->GetText()))
        return Fail("<string> that is not UTF-8");
      return MakeString(element->GetText() ? element->GetText() : "");
    }
    if (name == "true")
      return kCFBooleanTrue;
    if (name == "false")
      return kCFBooleanFalse;
    if (name == "integer") {
      const std::string text = Trimmed(element->GetText());
      int64_t value = 0;
      char const* begin = text.c_str();
      // from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
      if (!text.empty() && text[0] == '+')
        ++begin;
      const auto parsed = std::from_chars(begin, text.c_str() + text.size(), value);
      // The whole text must be consumed, so "12px" is refused, as is a number outside the 64-bit
      // range, which from_chars reports through ec.
      if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.c_str() + text.size())
        return Fail("bad <integer> \"" + text + "\"");
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
    }
    if (name == "real") {
      const std::string text = Trimmed(element->GetText());
      double value = 0.0;
      char const* begin = text.c_str();
      if (!text.empty() && text[0] == '+')
        ++begin;
      // from_chars ignores the locale, so the decimal separator is a point whatever the host has
      // set.
      const auto parsed = std::from_chars(begin, text.c_str() + text.size(), value);
      if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.c_str() + text.size())
        return Fail("bad <real> \"" + text + "\"");
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
    }
    if (name == "data") {
      std::vector<UInt8> bytes;
      if (!DecodeBase64(element->GetText(), bytes))
        return Fail("bad <data>");
      return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
    }
    if (name == "array") {
      CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
      for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CFTypeRef item = ReadValue(child, depth + 1);
        if (!item) {
          CFRelease(array);
          return nullptr;
        }
        CFArrayAppendValue(array, item);
        CFRelease(item);
      }
      return array;
    }
    if (name == "dict") {
      CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
      for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        auto* valueElement = child->NextSiblingElement();
        CFTypeRef value = nullptr;
        // Fail only records the reason here; value stays null and the test below does the cleanup
        // for all three cases.
        if (std::strcmp(child->Name(), "key") != 0 || !valueElement)
          Fail("<dict> without a <key> and value pair");
        else if (!IsValidUTF8(child->GetText()))
          Fail("<key> that is not UTF-8");
        else
          value = ReadValue(valueElement, depth + 1);
        if (!value) {
          CFRelease(dictionary);
          return nullptr;
        }
        CFStringRef key = MakeString(child->GetText() ? child->GetText() : "");
        CFDictionarySetValue(dictionary, key, value);
        CFRelease(key);
        CFRelease(value);
        // Moves on to the value element, so the loop's own step lands on the next <key>: elements
        // are consumed in pairs.
        child = valueElement;
      }
      return dictionary;
    }
    return Fail("unsupported element <" + name + ">");
  }

  std::string mError;
};

// seen: pairs of containers already found equal, so shared values are compared once.
bool Equal(CFTypeRef a, CFTypeRef b, int depth, std::set<std::pair<CFTypeRef, CFTypeRef>>& seen)
{
  // Covers two nulls and shared objects; past this point a null on either side means unequal.
  if (a == b)
    return true;
  // The depth limit also ends the comparison of containers that contain themselves; such a pair
  // counts as unequal.
  if (!a || !b || CFGetTypeID(a) != CFGetTypeID(b) || depth > kCFPropertyListMaxDepth)
    return false;
  if (seen.count({a, b}))
    return true;
  switch (CFGetTypeID(a)) {
  case kCFStringTypeID:
    return static_cast<CFStringRef>(a)->mText == static_cast<CFStringRef>(b)->mText;
  case kCFDataTypeID:
    return static_cast<CFDataRef>(a)->mBytes == static_cast<CFDataRef>(b)->mBytes;
  case kCFBooleanTypeID:
    return static_cast<CFBooleanRef>(a)->mValue == static_cast<CFBooleanRef>(b)->mValue;
  case kCFNumberTypeID: {
    auto x = static_cast<CFNumberRef>(a);
    auto y = static_cast<CFNumberRef>(b);
    // When either side is a real, both are compared through mReal. NaN differs from itself under
    // ==, so two NaNs are matched explicitly to let a list equal its copy.
    if (x->mIsReal || y->mIsReal)
      return x->mReal == y->mReal || (std::isnan(x->mReal) && std::isnan(y->mReal));
    return x->mInteger == y->mInteger;
  }
  case kCFArrayTypeID: {
    auto const& x = static_cast<CFArrayRef>(a)->mItems;
    auto const& y = static_cast<CFArrayRef>(b)->mItems;
    if (x.size() != y.size())
      return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!Equal(static_cast<CFTypeRef>(x[i]), static_cast<CFTypeRef>(y[i]), depth + 1, seen))
        return false;
    // Entered only after every item matched, so a pair in seen is proven equal and not merely
    // under comparison.
    seen.emplace(a, b);
    return true;
  }
  case kCFDictionaryTypeID: {
    auto x = static_cast<CFDictionaryRef>(a);
    auto y = static_cast<CFDictionaryRef>(b);
    if (x->mItems.size() != y->mItems.size())
      return false;
    // One direction is enough because the sizes match: a key of x that y lacks gives null, which
    // Equal refuses against a value.
    for (auto const& item : x->mItems)
      if (!Equal(item.second, static_cast<CFTypeRef>(CFDictionaryGetValue(y, item.first)), depth + 1, seen))
        return false;
    seen.emplace(a, b);
    return true;
  }
  default:
    return false;
  }
}

} // namespace

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef* error)
{
  // Other formats are refused before any work, although XML can be read.
  if (format != kCFPropertyListBinaryFormat_v1_0) {
    SetError(error, kCFPropertyListWriteStreamError, "only the binary property list format is written");
    return nullptr;
  }
  BinaryWriter writer;
  uint64_t top = 0;
  if (!writer.Collect(propertyList, 0, top)) {
    SetError(error, kCFPropertyListWriteStreamError, "cannot write property list: " + writer.Error());
    return nullptr;
  }
  const std::vector<UInt8> bytes = writer.Write();
  return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

CFPropertyListRef CFPropertyListCreateFromBytes(UInt8 const* bytes, size_t size, CFPropertyListFormat* format,
                                                std::string& error)
{
  if (!bytes || size == 0) {
    error = "empty property list";
    return nullptr;
  }
  // Only "bplist" is tested, so a binary file of another version goes to BinaryReader and gets its
  // error rather than a confusing XML one.
  if (size >= 6 && std::memcmp(bytes, "bplist", 6) == 0) {
    // format is set before parsing and so holds the detected format even when the read then fails;
    // for empty input it is left untouched.
    if (format)
      *format = kCFPropertyListBinaryFormat_v1_0;
    return BinaryReader(bytes, size).Read(error);
  }
  if (format)
    *format = kCFPropertyListXMLFormat_v1_0;
  return XmlReader().Read(bytes, size, error);
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error)
{
  std::string reason;
  CFPropertyListRef result =
    CFPropertyListCreateFromBytes(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)), format, reason);
  // An error object is made only on failure; on success *error is not written.
  if (!result)
    SetError(error, kCFPropertyListReadCorruptError, reason);
  return result;
}

bool CFPropertyListEqual(CFPropertyListRef a, CFPropertyListRef b)
{
  std::set<std::pair<CFTypeRef, CFTypeRef>> seen;
  return Equal(a, b, 0, seen);
}
