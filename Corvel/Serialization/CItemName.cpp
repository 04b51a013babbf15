/*
 * Builds an item name from a prefix and an index or suffix, in a member array when it fits and on
 * the heap otherwise.
 */
#include "Corvel/Serialization/CItemName.h"

#include <charconv>
#include <cstring>

namespace Corvel {
namespace Serialization {

CItemName::CItemName(char const* prefix, int index) : mText(mLocal)
{
  char digits[16];
  // The end bound leaves one byte for the terminator, which to_chars does not write.
  const auto converted = std::to_chars(digits, digits + sizeof(digits) - 1, index);
  *converted.ptr = '\0';
  Build(prefix, digits);
}

CItemName::CItemName(char const* prefix, char const* suffix) : mText(mLocal) { Build(prefix, suffix); }

void CItemName::Build(char const* prefix, char const* suffix)
{
  const std::size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
  const std::size_t suffixLength = suffix != nullptr ? std::strlen(suffix) : 0;
  char* text = mLocal;
  // The terminator counts too: 47 characters still fit in mLocal, 48 go to the heap.
  if (prefixLength + suffixLength + 1 > sizeof(mLocal))
  {
    mHeap.reset(new char[prefixLength + suffixLength + 1]);
    text = mHeap.get();
  }
  if (prefixLength > 0)
    std::memcpy(text, prefix, prefixLength);
  if (suffixLength > 0)
    std::memcpy(text + prefixLength, suffix, suffixLength);
  text[prefixLength + suffixLength] = '\0';
  mText = text;
}

} // namespace Serialization
} // namespace Corvel
