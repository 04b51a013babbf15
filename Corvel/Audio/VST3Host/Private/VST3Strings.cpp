/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, putting U+FFFD where a sequence
 * does not decode.
 */
#include "Corvel/Audio/VST3Host/Private/VST3Strings.h"

#include "Corvel/Core/StringFunctions.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {
namespace Private {

std::string UTF16ToUTF8(Steinberg::char16 const* text, int maxLength)
{
  std::string out;
  if (text == nullptr)
    return out;
  for (int i = 0; i < maxLength && text[i] != 0; ++i)
  {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxLength && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    {
      // Each half of the pair carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    Core::AppendUtf8(out, c);
  }
  return out;
}

void UTF8ToUTF16(char const* text, Steinberg::char16* out, int capacity)
{
  if (out == nullptr || capacity <= 0)
    return;
  int n = 0;
  unsigned char const* p = reinterpret_cast<unsigned char const*>(text != nullptr ? text : "");
  // One unit stays free for the terminator.
  while (*p != 0 && n < capacity - 1)
  {
    char32_t c = 0xFFFD;
    int extra = 0;
    if (*p < 0x80)
      c = *p;
    else if ((*p & 0xE0) == 0xC0)
    {
      c = *p & 0x1F;
      extra = 1;
    }
    else if ((*p & 0xF0) == 0xE0)
    {
      c = *p & 0x0F;
      extra = 2;
    }
    else if ((*p & 0xF8) == 0xF0)
    {
      c = *p & 0x07;
      extra = 3;
    }
    ++p;
    for (int k = 0; k < extra; ++k, ++p)
    {
      // The offending byte is not consumed, so decoding resumes with it. The terminating zero
      // fails this test too, which keeps a cut-off sequence from reading past the end of the text.
      if ((*p & 0xC0) != 0x80)
      {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
      c = 0xFFFD;
    if (c >= 0x10000)
    {
      // A surrogate pair is written whole or not at all, so a full buffer never ends in half a
      // character.
      if (n + 2 > capacity - 1)
        break;
      out[n++] = static_cast<Steinberg::char16>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<Steinberg::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
      out[n++] = static_cast<Steinberg::char16>(c);
  }
  out[n] = 0;
}

} // namespace Private
} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
