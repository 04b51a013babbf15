#pragma once
// The single step of XML entity unescaping: decodes one character reference ("&#65;", "&#x41;") or one
// of the five predefined entities at an "&" of a zero-terminated byte text.

namespace Corvel {
namespace Serialization {

// text points at an "&". Sets count to 0, then decodes what follows:
// - a numeric reference ("&#" followed by a byte that is not the terminating zero): decimal, or
//   hexadecimal after "x", digits up to the first ";"; no digits give 0; the byte is the value's low
//   8 bits. A digit of the wrong kind or no ";" later in the text gives null (malformed: the caller
//   stops unescaping there).
// - "&amp;", "&lt;", "&gt;", "&quot;", "&apos;": their byte.
// - anything else: the "&" itself, and the caller continues right after it.
// On success byte receives the decoded byte, count becomes 1 and the result is the position after what
// was consumed.
char const* DecodeXmlEntity(char const* text, char& byte, int& count);

} // namespace Serialization
} // namespace Corvel
