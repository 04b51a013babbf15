#pragma once
// Functions on plain zero-terminated C texts: lengths, equality, searches, in-place upper-casing, number
// parsing in the C locale, and the "*" wildcard matcher with which object names are matched; and the one
// UTF-8 encoder of a code point, inline so that the platform libraries use it without linking this one.
#include <string>

namespace Corvel {
namespace Core {

// ASCII case mapping, independent of the process locale; other bytes pass unchanged.
inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// strlen, 0 for null.
int SafeStrLen(char const* s);
// Both non-null: strcmp equal; otherwise true only when both are null.
bool StrEqual(char const* a, char const* b);
// Upper-cases the first character in place (ASCII); nothing for null or empty.
void ToUpperFirst(char* s);
// Upper-cases every character in place (ASCII); nothing for null.
void ToUpper(char* s);
// First index >= start holding c (the terminating zero included); -1 for null, start beyond strlen or none.
int StrFindChar(char const* s, char c, int start);
// Index of needle at or after start; -1 when strlen <= start or not found.
int StrFind(char const* s, char const* needle, int start);
// strcspn of the text from start against set, counted from start; -1 when strlen <= start.
int StrSpanExcluding(char const* s, char const* set, int start);
// Last index <= s0 holding c, where s0 = strlen when start is below 1 or beyond strlen, else start; -1 for
// null or none.
int StrReverseFindChar(char const* s, char c, int start);
// strtol in the C locale into out, saturated to the int range (a number beyond it gives INT_MAX or INT_MIN);
// returns the number of characters consumed (0 for null).
int StrToInt(char const* s, int& out, int base);
// strtod in the C locale into out; returns the number of characters consumed (0 for null).
int StrToDouble(char const* s, double& out);
// "*" matches any run of characters (also none). terminator ends either text like the zero does. Without
// case sensitivity the letters A-Z compare as a-z.
bool WildcardMatch(char const* text, char const* pattern, bool caseSensitive = true, char terminator = '\0');
// True when s is non-null and holds "*".
bool HasWildcard(char const* s);

// Appends code as UTF-8 (one to four bytes) and returns true; for a surrogate (U+D800 to U+DFFF) or a value
// past U+10FFFF appends nothing and returns false, the caller choosing what stands for it.
inline bool AppendUtf8(std::string& out, char32_t code)
{
  if (code < 0x80)
    out += static_cast<char>(code);
  else if (code < 0x800)
  {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  else if (code < 0x10000)
  {
    if (code >= 0xD800 && code <= 0xDFFF)
      return false;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  else if (code <= 0x10FFFF)
  {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  else
    return false;
  return true;
}

} // namespace Core
} // namespace Corvel
