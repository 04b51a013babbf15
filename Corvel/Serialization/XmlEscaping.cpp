/*
 * Converts whole texts to and from a form whose special characters are written as references, in a
 * single pass from left to right. The output grows in a std::string and is then copied into a new
 * array for the caller. When unescaping, a reference that cannot be decoded costs only its "&":
 * that byte is copied and the scan goes on with the next one, so a bad reference does not end the
 * pass.
 */
#include "Corvel/Serialization/XmlEscaping.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Corvel {
namespace Serialization {
namespace {

char* ToNewText(std::string const& text)
{
  // The extra byte takes the terminating zero, which the copy includes.
  char* const result = new char[text.size() + 1];
  std::memcpy(result, text.c_str(), text.size() + 1);
  return result;
}

int HexDigitValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes the numeric reference starting at text[0] == '&', text[1] == '#'. Returns the length of the
// reference (through ";") and sets byte, or 0 when it is malformed or decodes to the byte 0.
std::size_t DecodeNumericReference(char const* text, unsigned char& byte)
{
  const bool hex = text[2] == 'x';
  std::size_t i = hex ? 3 : 2;
  const std::size_t firstDigit = i;
  unsigned value = 0;
  for (; text[i] != ';'; ++i)
  {
    if (text[i] == '\0')
      return 0;
    const int digit = hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0)
      return 0;
    // Reducing at each digit keeps value below 256, so a long reference cannot overflow: "&#321;"
    // goes 3, 32, 321 % 256 = 65, the letter "A".
    value = (value * (hex ? 16u : 10u) + static_cast<unsigned>(digit)) % 256u;
  }
  // A zero byte would end the zero-terminated result early, so "&#0;" and "&#256;" are refused
  // just as "&#;" is.
  if (i == firstDigit || value == 0)
    return 0;
  byte = static_cast<unsigned char>(value);
  return i + 1;
}

struct CNamedReference
{
  const char* mText;
  std::size_t mLength;
  char mCharacter;
};

const CNamedReference kNamedReferences[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

} // namespace

char* EscapeXmlEntities(char const* text)
{
  if (text == nullptr || text[0] == '\0')
    return nullptr;
  std::string result;
  result.reserve(std::strlen(text) + 16);
  for (const char* p = text; *p != '\0'; ++p)
  {
    // Without the unsigned cast, bytes from 128 up would be negative where char is signed and
    // would be taken for values below 32.
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c)
    {
    case '&': result += "&amp;"; break;
    case '"': result += "&quot;"; break;
    case '\'': result += "&apos;"; break;
    case '<': result += "&lt;"; break;
    case '>': result += "&gt;"; break;
    default:
      if (c < 32)
      {
        // Holds the six characters of a reference such as "&#x1F;" and the zero.
        char reference[8];
        std::snprintf(reference, sizeof(reference), "&#x%02X;", static_cast<unsigned>(c));
        result += reference;
      }
      else
      {
        result += static_cast<char>(c);
      }
      break;
    }
  }
  return ToNewText(result);
}

char* UnescapeXmlEntities(char const* text)
{
  if (text == nullptr || text[0] == '\0')
    return nullptr;
  std::string result;
  result.reserve(std::strlen(text));
  const char* p = text;
  while (*p != '\0')
  {
    if (*p != '&')
    {
      result += *p++;
      continue;
    }
    if (p[1] == '#')
    {
      unsigned char byte = 0;
      const std::size_t length = DecodeNumericReference(p, byte);
      if (length > 0)
      {
        result += static_cast<char>(byte);
        p += length;
        continue;
      }
    }
    else
    {
      bool decoded = false;
      for (const CNamedReference& reference : kNamedReferences)
      {
        if (std::strncmp(p, reference.mText, reference.mLength) == 0)
        {
          // Decoded output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
          result += reference.mCharacter;
          p += reference.mLength;
          decoded = true;
          break;
        }
      }
      if (decoded)
        continue;
    }
    // Malformed or unknown: kept as it stands.
    result += *p++;
  }
  return ToNewText(result);
}

} // namespace Serialization
} // namespace Corvel
