/*
 * Turns byte blocks into padded Base64 text and back, three bytes to four characters. One alphabet
 * table drives the encoding, and a reverse table built from it drives decoding and validation.
 * Base64Decode measures the text, allocates that many bytes and lets Base64DecodeInto fill them,
 * so the measuring and the filling have to read the padding the same way.
 */
#include "Corvel/Serialization/Base64.h"

#include <cstring>

namespace Corvel {
namespace Serialization {
namespace {

// The alphabet with the padding mark at index 64.
const char kEncodeTable[66] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
const unsigned char kPadding = 64;
// Both marks lie outside the digit range 0 to 63, so IsBase64Text can tell them from digits, while
// the shifts and masks in Base64DecodeInto keep just their low six bits: 255 acts as 63 and 64 as
// 0.
const unsigned char kInvalid = 255;

struct CDecodeTable
{
  unsigned char mValues[128];

  CDecodeTable()
  {
    std::memset(mValues, kInvalid, sizeof(mValues));
    for (unsigned char i = 0; i < 64; ++i)
      mValues[static_cast<unsigned char>(kEncodeTable[i])] = i;
    mValues[static_cast<unsigned char>('=')] = kPadding;
  }
};

const CDecodeTable kDecodeTable;

unsigned char DecodeValue(char c)
{
  // char may be signed; without the cast a byte such as 0xC3 could become a negative index that
  // passes the range check.
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 128 ? kDecodeTable.mValues[byte] : kInvalid;
}

} // namespace

char* Base64Encode(void const* data, std::uint64_t size)
{
  // Rounds up without forming size + 2, which would wrap for sizes near the 64-bit limit. The test
  // that follows keeps groups * 4 + 1 from wrapping before the array is sized.
  const std::uint64_t groups = size / 3 + (size % 3 != 0 ? 1 : 0);
  if (groups > (UINT64_MAX - 1) / 4 || groups * 4 + 1 > static_cast<std::uint64_t>(SIZE_MAX / 2))
    return nullptr;
  char* const text = new char[groups * 4 + 1];
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  char* out = text;
  // A null block counts as empty whatever its size, so the text is then just the terminating zero.
  std::uint64_t remaining = bytes != nullptr ? size : 0;
  while (remaining >= 3)
  {
    *out++ = kEncodeTable[bytes[0] >> 2];
    *out++ = kEncodeTable[((bytes[0] & 3) << 4) | (bytes[1] >> 4)];
    *out++ = kEncodeTable[((bytes[1] & 15) << 2) | (bytes[2] >> 6)];
    *out++ = kEncodeTable[bytes[2] & 63];
    bytes += 3;
    remaining -= 3;
  }
  // The bytes 77, 97, 110 give the indices 19, 22, 5, 46, which is "TWFu". With 77, 97 left over
  // the third index is 4, giving "TWE="; with 77 alone the second is 16, giving "TQ==".
  if (remaining == 2)
  {
    *out++ = kEncodeTable[bytes[0] >> 2];
    *out++ = kEncodeTable[((bytes[0] & 3) << 4) | (bytes[1] >> 4)];
    *out++ = kEncodeTable[(bytes[1] & 15) << 2];
    *out++ = '=';
  }
  else if (remaining == 1)
  {
    *out++ = kEncodeTable[bytes[0] >> 2];
    *out++ = kEncodeTable[(bytes[0] & 3) << 4];
    *out++ = '=';
    *out++ = '=';
  }
  *out = '\0';
  return text;
}

std::uint64_t Base64DecodedSize(char const* text, std::uint64_t length)
{
  if (text == nullptr || length == 0 || length % 4 != 0)
    return 0;
  std::uint64_t size = 0;
  for (std::uint64_t i = 0; i < length; i += 4)
  {
    if (text[i + 2] == '=' && text[i + 3] == '=')
      size += 1;
    else if (text[i + 3] == '=')
      size += 2;
    else
      size += 3;
  }
  return size;
}

std::uint64_t Base64DecodeInto(unsigned char* buffer, char const* text)
{
  if (text == nullptr || buffer == nullptr)
    return 0;
  const std::uint64_t length = std::strlen(text);
  if (length == 0 || length % 4 != 0)
    return 0;
  unsigned char* out = buffer;
  for (std::uint64_t i = 0; i < length; i += 4)
  {
    const char* group = text + i;
    const unsigned x0 = DecodeValue(group[0]);
    const unsigned x1 = DecodeValue(group[1]);
    const unsigned x2 = DecodeValue(group[2]);
    const unsigned x3 = DecodeValue(group[3]);
    *out++ = static_cast<unsigned char>((x0 << 2) | ((x1 >> 4) & 3));
    // These two tests must pick the same cases as Base64DecodedSize: the buffer is sized by that
    // count, and one byte more would run past its end.
    if (!(group[2] == '=' && group[3] == '='))
      *out++ = static_cast<unsigned char>(((x1 & 15) << 4) | ((x2 >> 2) & 15));
    if (group[3] != '=')
      *out++ = static_cast<unsigned char>(((x2 & 3) << 6) | (x3 & 63));
  }
  return static_cast<std::uint64_t>(out - buffer);
}

unsigned char* Base64Decode(char const* text, std::uint64_t& size)
{
  size = 0;
  if (text == nullptr)
    return nullptr;
  const std::uint64_t length = std::strlen(text);
  if (length % 4 != 0)
    return nullptr;
  const std::uint64_t decodedSize = Base64DecodedSize(text, length);
  unsigned char* const bytes = new unsigned char[decodedSize];
  size = Base64DecodeInto(bytes, text);
  return bytes;
}

unsigned char* Base64Decode32(char const* text, std::uint32_t& size)
{
  std::uint64_t size64 = 0;
  unsigned char* const bytes = Base64Decode(text, size64);
  size = static_cast<std::uint32_t>(size64);
  return bytes;
}

bool IsBase64Text(char const* text)
{
  if (text == nullptr)
    return false;
  const std::size_t length = std::strlen(text);
  if (length % 4 != 0)
    return false;
  for (std::size_t i = 0; i < length; ++i)
  {
    const unsigned char value = DecodeValue(text[i]);
    if (value == kInvalid)
      return false;
    if (value == kPadding)
    {
      // Padding only at the end: "x=" or "==" closing the last group.
      const bool last = i == length - 1;
      // "TQ==" passes, at index 2 because index 3 is also "=" and at index 3 as the last
      // character; "T===" fails at index 1.
      const bool secondLast = i == length - 2 && text[length - 1] == '=';
      if (!last && !secondLast)
        return false;
    }
  }
  return true;
}

} // namespace Serialization
} // namespace Corvel
