/*
 * Turns one reference at an "&" into one byte and reports where reading goes on. A numeric
 * reference is summed digit by digit, other text is compared with a table of five names, and an
 * "&" that starts neither is passed through as itself. No state is kept between calls.
 */
#include "Corvel/Serialization/XmlEntityDecoding.h"

#include <cstring>

namespace Corvel {
namespace Serialization {
namespace {

int DigitValue(char c, bool hexadecimal)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (hexadecimal && c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (hexadecimal && c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

struct SPredefinedEntity
{
  char const* mText;
  std::size_t mLength;
  char mByte;
};

const SPredefinedEntity kPredefinedEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

} // namespace

char const* DecodeXmlEntity(char const* text, char& byte, int& count)
{
  count = 0;
  if (text[1] == '#' && text[2] != '\0')
  {
    const bool hexadecimal = text[2] == 'x';
    char const* const digits = hexadecimal ? text + 3 : text + 2;
    if (hexadecimal && *digits == '\0')
      return nullptr;
    char const* const end = std::strchr(hexadecimal ? digits : text + 2, ';');
    if (end == nullptr)
      return nullptr;
    // Read from the last digit to the first; only the low 8 bits of the value are kept.
    unsigned value = 0;
    unsigned place = 1;
    for (char const* p = end; p != digits;)
    {
      --p;
      const int digit = DigitValue(*p, hexadecimal);
      if (digit < 0)
        return nullptr;
      // "&#321;" gives 1, then 1 + 2*10 = 21, then 21 + 3*100 = 321, kept as 65, the letter "A".
      value = (value + static_cast<unsigned>(digit) * place) & 0xffu;
      // Masking to 16 bits keeps the products small and leaves the low 8 bits of the sum
      // unchanged, however many digits follow.
      place = (place * (hexadecimal ? 16u : 10u)) & 0xffffu;
    }
    byte = static_cast<char>(static_cast<unsigned char>(value));
    count = 1;
    return end + 1;
  }
  for (SPredefinedEntity const& entity : kPredefinedEntities)
  {
    if (std::strncmp(text, entity.mText, entity.mLength) == 0)
    {
      byte = entity.mByte;
      count = 1;
      return text + entity.mLength;
    }
  }
  byte = '&';
  count = 1;
  return text + 1;
}

} // namespace Serialization
} // namespace Corvel
