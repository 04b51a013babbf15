#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) for the byte blocks that the text-based
// data objects store as text, and for other subsystems' own byte blocks. Every returned text or byte array
// is a new array owned by the caller (delete[]).
//
// Decoding needs a text whose length is a positive multiple of 4; any other length decodes to nothing.
// Characters are not validated (a character outside the alphabet counts as 63, a "=" that is not padding
// as 0); readers of stored data check the text first with IsBase64Text.

#include <cstdint>

namespace Corvel {
namespace Serialization {

// Returns the zero-terminated Base64 text of size bytes (exactly 4 * ceil(size / 3) characters; an empty
// text for an empty block), or null when the size is too large to encode.
char* Base64Encode(void const* data, std::uint64_t size);

// Returns the number of bytes the text of that length decodes to; 0 when the text is null or the length
// is not a positive multiple of 4. Every group counts 3 bytes, less 1 for "x=" and 2 for "==" padding.
std::uint64_t Base64DecodedSize(char const* text, std::uint64_t length);

// Decodes text into buffer (which holds Base64DecodedSize bytes) and returns the number of bytes written;
// 0 and nothing written for a null text or a length that is not a positive multiple of 4.
std::uint64_t Base64DecodeInto(unsigned char* buffer, char const* text);

// Returns a new array with the decoded bytes and sets size. A null text or a length that is not a multiple
// of 4 gives null and size 0; an empty text gives an empty array and size 0.
unsigned char* Base64Decode(char const* text, std::uint64_t& size);
// Base64Decode with the size cut to 32 bits.
unsigned char* Base64Decode32(char const* text, std::uint32_t& size);

// Returns whether text is well-formed Base64: a length that is a multiple of 4 (0 included), alphabet
// characters only, and "=" only as the padding of the last group.
bool IsBase64Text(char const* text);

} // namespace Serialization
} // namespace Corvel
