#pragma once
// Text shortening used by the text drawer's abbreviate fit mode: AbbreviateText removes spaces,
// punctuation, vowels, doubled letters and inner lower-case letters, in that order, until a text has a
// requested number of characters.

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Graphics {

// text shortened to maxLength characters (UTF-8 sequences count as one and are never split); a text
// already that short comes back unchanged. Parentheses are never removed; character classes are those of
// the C library applied to each byte.
Core::CCharString AbbreviateText(char const* text, int maxLength);

// text without its rightmost (length - maxLength) spaces; everything else unchanged.
Core::CCharString RemoveRightmostSpaces(char const* text, int maxLength);

} // namespace Graphics
} // namespace Corvel
