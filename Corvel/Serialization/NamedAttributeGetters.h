#pragma once
// Typed getters over named attributes (the settings of skin elements and model objects) and the
// substitution of $name$ references by attribute values. Each getter reads GetValue (name) first and
// returns its default when the attribute is missing or cannot be parsed. Numbers are parsed in the C
// locale with the strtol / strtod rules (leading white space, sign, the rest ignored).
//
// Booleans have no getter: callers compare with AttributeEquals against "true" or "false", exactly.

#include <cstddef>

#include "Corvel/Containers/INamedAttributes.h"
#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Containers {

// True when the attribute exists and equals text byte for byte.
bool AttributeEquals(IConstNamedAttributes const& attributes, char const* name, char const* text);

// The attribute as a decimal integer (cut to 32 bits); the default when no character was consumed.
int GetIntAttribute(IConstNamedAttributes const& attributes, char const* name, int defaultValue);
double GetDoubleAttribute(IConstNamedAttributes const& attributes, char const* name, double defaultValue);
float GetFloatAttribute(IConstNamedAttributes const& attributes, char const* name, float defaultValue);

// Reads a colour attribute ("#" followed by six hexadecimal digits, red first) into red, green and blue.
// False, the bytes untouched, when the attribute is missing or holds no "#". The number is taken from
// the value's second character by the strtoul rules (base 16, "0x" accepted, the rest ignored, 0 when
// there is no digit), so "#fff" gives red 0, green 15, blue 255.
bool ReadColorAttribute(IConstNamedAttributes const& attributes, char const* name, unsigned char& red,
                        unsigned char& green, unsigned char& blue);

// The colour attribute as C, a colour of three bytes built as C{red, green, blue}; the default when the
// attribute is missing or holds no "#".
template <class C>
C GetColorAttribute(IConstNamedAttributes const& attributes, char const* name, C const& defaultColor)
{
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  if (!ReadColorAttribute(attributes, name, red, green, blue))
    return defaultColor;
  return C{red, green, blue};
}

// The attribute as a path, a new text owned by the caller (delete[]), or null when it is missing. The
// value is normalised ("\\" becomes "/", empty segments collapse); a relative value is joined to
// baseFolder and normalised again.
//
// A path read from a document is outside input: with confineFolder given, the path is resolved to its
// canonical absolute form ("." and ".." resolved, symbolic links followed; a path that is still relative,
// as with a null, empty or relative baseFolder, is taken relative to confineFolder) and returned only when
// it lies inside confineFolder; otherwise the result is null.
char* GetPathAttribute(IConstNamedAttributes const& attributes, char const* name, char const* baseFolder,
                       char const* confineFolder = nullptr);

// The longest text a substitution may produce, in bytes.
constexpr std::size_t kMaxSubstitutedLength = 1 << 20;

// Replaces the references delimiter + name + delimiter inside text by the named values. A closing
// delimiter may open the next reference ("$a$b$" gives the values of a and b); names without a value stay
// as they are. Returns true when at least one reference was replaced (text changed), false otherwise. A
// result that would exceed kMaxSubstitutedLength is an error: false, the text unchanged.
bool ReplaceAttributeVariables(IConstNamedAttributes const& attributes, Core::CCharString& text, char delimiter);

// Applies ReplaceAttributeVariables to every value of target and stores the changed values back; true when
// any value changed.
bool ReplaceAttributeVariablesInValues(IConstNamedAttributes const& attributes, INamedAttributes& target,
                                       char delimiter);

} // namespace Containers
} // namespace Corvel
