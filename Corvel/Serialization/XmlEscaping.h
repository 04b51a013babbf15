#pragma once
// XML entity escaping of arbitrary text, for values kept inside XML-like markup (the INI data object's text
// values). Escaping turns "&", the double quote, the apostrophe, "<" and ">" into named references and bytes
// below 32 into "&#xHH;"; unescaping turns them back. Escape followed by unescape gives the text back byte
// for byte. Results are new arrays owned by the caller (delete[]).

namespace Corvel {
namespace Serialization {

// Returns the escaped text; null for a null or empty text.
char* EscapeXmlEntities(char const* text);

// Returns the unescaped text; null for a null or empty text. Decodes "&#xHH;" and "&#DD;" (value modulo
// 256) and the references &amp; &lt; &gt; &quot; &apos;. A malformed or unknown reference, or one that
// would decode to the byte 0, is kept literally.
char* UnescapeXmlEntities(char const* text);

} // namespace Serialization
} // namespace Corvel
