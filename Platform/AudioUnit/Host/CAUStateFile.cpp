/*
 * Turns a property dictionary into a flat run of bytes and back, and moves those bytes to and from
 * disk. Saving encodes in memory and checks the size before it opens the file; loading reads a
 * bounded amount and then decodes it. The encoder and the decoder must keep the same field order
 * and type letters, because nothing else in the bytes says what follows. Decoding stops at the
 * first damaged item and releases the dictionary built so far, so a caller gets a whole dictionary
 * or null.
 */
#include "Platform/AudioUnit/Host/CAUStateFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Corvel/Audio/PluginHost/StateSizeLimits.h"

namespace Platform {
namespace AUHost {

namespace {

constexpr char kMagic[8] = {'A', 'U', 'S', 'T', 'A', 'T', 'E', '1'};
// Every state a plug-in of the framework writes fits (its document bound and the host's items).
constexpr size_t kMaxFileSize = static_cast<size_t>(Corvel::Audio::PluginHost::kMaxStateFileSize);

// Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<UInt8>& bytes, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<UInt8>(value >> (8 * i)));
}

void PutU64(std::vector<UInt8>& bytes, uint64_t value)
{
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<UInt8>(value >> (8 * i)));
}

void PutBlock(std::vector<UInt8>& bytes, void const* data, size_t size)
{
  PutU32(bytes, static_cast<uint32_t>(size));
  auto const* p = static_cast<UInt8 const*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

// Bounds-checked reading of the encoded bytes.
class CReader
{
public:
  CReader(UInt8 const* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  bool U32(uint32_t& value)
  {
    // mOffset never passes mSize, since each read advances only after its check, so this unsigned
    // subtraction cannot wrap. A failed read leaves the offset where it was.
    if (mSize - mOffset < 4)
      return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<uint32_t>(mBytes[mOffset + size_t(i)]) << (8 * i);
    mOffset += 4;
    return true;
  }
  bool U64(uint64_t& value)
  {
    if (mSize - mOffset < 8)
      return false;
    value = 0;
    // The byte is widened before the shift: the last one moves up by 56 bits, more than an int
    // holds.
    for (int i = 0; i < 8; ++i)
      value |= static_cast<uint64_t>(mBytes[mOffset + size_t(i)]) << (8 * i);
    mOffset += 8;
    return true;
  }
  bool Byte(UInt8& value)
  {
    if (mSize - mOffset < 1)
      return false;
    value = mBytes[mOffset++];
    return true;
  }
  // A length-prefixed block; the pointer stays inside the bytes.
  bool Block(UInt8 const*& data, size_t& size)
  {
    uint32_t length = 0;
    // When the length reads but the data is short, the four length bytes stay consumed. The
    // decoder gives up on the first failure, so it never reads on from there.
    if (!U32(length) || mSize - mOffset < length)
      return false;
    // Points into the caller's buffer without a copy, so the decoder copies key and data into
    // objects of their own.
    data = mBytes + mOffset;
    size = length;
    mOffset += length;
    return true;
  }
  bool AtEnd() const { return mOffset == mSize; }

private:
  UInt8 const* mBytes;
  size_t mSize;
  size_t mOffset = 0;
};

} // namespace

bool EncodeStateDictionary(CFDictionaryRef dictionary, std::vector<UInt8>& bytes)
{
  bytes.clear();
  if (CFGetTypeID(dictionary) != kCFDictionaryTypeID)
    return false;
  bytes.insert(bytes.end(), kMagic, kMagic + sizeof kMagic);
  PutU32(bytes, static_cast<uint32_t>(dictionary->mItems.size()));
  for (auto const& item : dictionary->mItems) {
    PutBlock(bytes, item.first->mText.data(), item.first->mText.size());
    switch (CFGetTypeID(item.second)) {
    case kCFNumberTypeID: {
      auto const* number = static_cast<CFNumberRef>(item.second);
      bytes.push_back('N');
      // Both halves of the number are stored. A negative integer survives the unsigned cast: -1 is
      // written as eight FF bytes and the decoder's cast gives -1 back.
      PutU64(bytes, static_cast<uint64_t>(number->mInteger));
      uint64_t real = 0;
      // Copies the bit pattern; a cast would convert the value and lose its fraction.
      std::memcpy(&real, &number->mReal, sizeof real);
      PutU64(bytes, real);
      break;
    }
    case kCFStringTypeID: {
      auto const* string = static_cast<CFStringRef>(item.second);
      bytes.push_back('S');
      PutBlock(bytes, string->mText.data(), string->mText.size());
      break;
    }
    case kCFDataTypeID: {
      auto const* data = static_cast<CFDataRef>(item.second);
      bytes.push_back('D');
      PutBlock(bytes, data->mBytes.data(), data->mBytes.size());
      break;
    }
    default:
      // Earlier items are already in bytes by now, so they are dropped: a caller never sees half a
      // state.
      bytes.clear();
      return false;
    }
  }
  return true;
}

CFDictionaryRef DecodeStateDictionary(UInt8 const* bytes, size_t size, std::string& error)
{
  // The size is tested before memcmp, which reads all eight bytes. An empty file ends here too.
  if (!bytes || size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    error = "not a state file";
    return nullptr;
  }
  // With four bytes sure to follow the magic, the read of the count below cannot fail, so its
  // result is not tested.
  if (size < sizeof kMagic + 4) {
    error = "damaged state file: truncated";
    return nullptr;
  }
  CReader reader(bytes + sizeof kMagic, size - sizeof kMagic);
  uint32_t count = 0;
  reader.U32(count);
  // Each item takes at least 5 bytes: a count beyond the file is damage, not a reason to reserve.
  if (count > size / 5) {
    error = "damaged state file: item count beyond the file";
    return nullptr;
  }
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
  for (uint32_t i = 0; i < count; ++i) {
    UInt8 const* key = nullptr;
    size_t keySize = 0;
    UInt8 type = 0;
    if (!reader.Block(key, keySize) || !reader.Byte(type)) {
      error = "damaged state file: truncated item";
      CFRelease(dictionary);
      return nullptr;
    }
    CFTypeRef value = nullptr;
    if (type == 'N') {
      uint64_t integer = 0, real = 0;
      if (reader.U64(integer) && reader.U64(real)) {
        auto* number = new __CFNumber;
        number->mInteger = static_cast<int64_t>(integer);
        std::memcpy(&number->mReal, &real, sizeof real);
        value = number;
      }
    } else if (type == 'S' || type == 'D') {
      UInt8 const* data = nullptr;
      size_t dataSize = 0;
      if (reader.Block(data, dataSize)) {
        if (type == 'S') {
          auto* string = new __CFString;
          string->mText.assign(reinterpret_cast<char const*>(data), dataSize);
          value = string;
        } else {
          value = CFDataCreate(nullptr, data, static_cast<CFIndex>(dataSize));
        }
      }
    }
    // An unknown type letter and a number or block cut short both leave value null and end here.
    if (!value) {
      error = "damaged state file: bad value";
      CFRelease(dictionary);
      return nullptr;
    }
    auto* name = new __CFString;
    name->mText.assign(reinterpret_cast<char const*>(key), keySize);
    // The dictionary takes its own references to key and value, so the two made here are released
    // after it. A key that comes twice keeps its last value.
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(name);
    CFRelease(value);
  }
  // Catches a count smaller than the items really present, which would otherwise drop the rest
  // silently.
  if (!reader.AtEnd()) {
    error = "damaged state file: bytes after the last item";
    CFRelease(dictionary);
    return nullptr;
  }
  return dictionary;
}

bool SaveStateFile(std::string const& path, CFDictionaryRef dictionary, std::string& error)
{
  std::vector<UInt8> bytes;
  if (!EncodeStateDictionary(dictionary, bytes)) {
    error = "the state holds a value a state file cannot store";
    return false;
  }
  if (bytes.size() > kMaxFileSize) {
    error = "the state is larger than a state file may be (" + std::to_string(kMaxFileSize) + " bytes)";
    return false;
  }
  // Mode "wb" empties an existing file at once, so both refusals above have to come first.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write. It also
  // flushes buffered bytes, so a full disk may show only here.
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

CFDictionaryRef LoadStateFile(std::string const& path, std::string& error)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open state file " + path;
    return nullptr;
  }
  std::vector<UInt8> bytes;
  UInt8 buffer[65536];
  size_t got = 0;
  // The size is tested before each append, so bytes can pass the limit by at most one buffer. That
  // excess is what the check after the loop detects; a file of exactly the limit is accepted.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxFileSize)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  if (bytes.size() > kMaxFileSize) {
    error = "state file too large: " + path;
    return nullptr;
  }
  CFDictionaryRef dictionary = DecodeStateDictionary(bytes.data(), bytes.size(), error);
  if (!dictionary)
    error += ": " + path;
  return dictionary;
}

} // namespace AUHost
} // namespace Platform
