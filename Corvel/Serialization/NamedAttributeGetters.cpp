/*
 * Converts text attributes to typed values and expands references to attributes inside text. The
 * getters look up one name and convert what they find; a missing or unusable value gives the
 * caller's default, false or null. Expansion has two levels: one function rewrites a single
 * string, the other runs it over the values of a whole set and stores the results afterwards. No
 * state is kept between calls.
 */
#include "Corvel/Serialization/NamedAttributeGetters.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/Core/StringFunctions.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/PathConfinement.h"

namespace Corvel {
namespace Containers {

// A missing attribute equals nothing, not even a null text. The comparison is case-sensitive.
bool AttributeEquals(IConstNamedAttributes const& attributes, char const* name, char const* text)
{
  const char* const value = attributes.GetValue(name);
  return value != nullptr && text != nullptr && std::strcmp(value, text) == 0;
}

// Text that does not parse gives the default just as a missing attribute does, so the caller
// cannot tell the two apart.
int GetIntAttribute(IConstNamedAttributes const& attributes, char const* name, int defaultValue)
{
  const char* const value = attributes.GetValue(name);
  int parsed = 0;
  if (value == nullptr || Core::StrToInt(value, parsed, 10) == 0)
    return defaultValue;
  return parsed;
}

double GetDoubleAttribute(IConstNamedAttributes const& attributes, char const* name, double defaultValue)
{
  const char* const value = attributes.GetValue(name);
  double parsed = 0;
  if (value == nullptr || Core::StrToDouble(value, parsed) == 0)
    return defaultValue;
  return parsed;
}

// Parsed as a double and narrowed at the end, so the result is rounded to float precision.
float GetFloatAttribute(IConstNamedAttributes const& attributes, char const* name, float defaultValue)
{
  const char* const value = attributes.GetValue(name);
  double parsed = 0;
  if (value == nullptr || Core::StrToDouble(value, parsed) == 0)
    return defaultValue;
  return static_cast<float>(parsed);
}

// The three outputs are written only on success, so a caller can preset them with a fallback
// colour.
bool ReadColorAttribute(IConstNamedAttributes const& attributes, char const* name, unsigned char& red,
                        unsigned char& green, unsigned char& blue)
{
  const char* const value = attributes.GetValue(name);
  if (value == nullptr || std::strchr(value, '#') == nullptr)
    return false;
  // The digits after the first character are read as one hexadecimal number with red in the
  // highest byte: "#FF8000" gives 16744448, which splits into 255, 128 and 0.
  const unsigned long number = std::strtoul(value + 1, nullptr, 16);
  red = static_cast<unsigned char>((number >> 16) & 255);
  green = static_cast<unsigned char>((number >> 8) & 255);
  blue = static_cast<unsigned char>(number & 255);
  return true;
}

// The caller owns the returned array. Null stands both for a missing attribute and for a path
// refused by the confinement check.
char* GetPathAttribute(IConstNamedAttributes const& attributes, char const* name, char const* baseFolder,
                       char const* confineFolder)
{
  const char* const value = attributes.GetValue(name);
  if (value == nullptr)
    return nullptr;
  System::CFilePath path(value);
  path.Normalize();
  // An absolute value ignores baseFolder; a relative one without a base folder stays relative.
  if (!path.IsAbsolute() && baseFolder != nullptr && baseFolder[0] != '\0')
  {
    System::CFilePath joined(baseFolder);
    joined.Append(path.GetText());
    joined.Normalize();
    path = joined;
  }
  if (confineFolder == nullptr)
    return path.Detach();
  // One resolution, against the confinement folder, is both checked and returned: a path still relative
  // here (no base folder, or a relative one) must not be checked in one folder and opened in another.
  std::unique_ptr<char[]> resolved(System::ResolveCanonicalPath(path.GetText(), confineFolder));
  // A path that cannot be resolved is refused like one that lies outside the folder.
  if (!resolved || !System::IsPathInsideFolder(resolved.get(), confineFolder))
    return nullptr;
  return resolved.release();
}

// With delimiter '%' and x = "1", "a%x%b" has open 1 and close 3; output becomes "a1", copiedUpTo
// 4, and the tail makes it "a1b". Only the source is scanned, so references inside an inserted
// value are not expanded and a value naming itself cannot loop. On false the text is unchanged,
// also when the length limit was hit.
bool ReplaceAttributeVariables(IConstNamedAttributes const& attributes, Core::CCharString& text, char delimiter)
{
  const char* const source = text.GetText();
  int open = Core::StrFindChar(source, delimiter, 0);
  if (open < 0 || delimiter == '\0')
    return false;
  std::string output;
  std::string name;
  int copiedUpTo = 0;
  bool replaced = false;
  for (;;)
  {
    const int close = Core::StrFindChar(source, delimiter, open + 1);
    if (close < 0)
      break;
    name.assign(source + open + 1, static_cast<std::size_t>(close - open - 1));
    const char* const value = attributes.GetValue(name.c_str());
    if (value != nullptr)
    {
      // In "%x%y%" the middle delimiter closes x and opens y. After x, copiedUpTo is 3 while open
      // is 2, and without this test the negative length would turn into a huge size.
      if (open > copiedUpTo)
        output.append(source + copiedUpTo, static_cast<std::size_t>(open - copiedUpTo));
      // Values may hold many references each: the output is bounded, not the number of references.
      if (output.size() + std::strlen(value) > kMaxSubstitutedLength)
        return false;
      output += value;
      copiedUpTo = close + 1;
      replaced = true;
    }
    // The closing delimiter is tried as the next opening one, so an unknown name does not hide a
    // reference after it: in "%no%x%" the name "no" is left as text and x is still found.
    open = close;
  }
  if (!replaced)
    return false;
  if (output.size() + std::strlen(source + copiedUpTo) > kMaxSubstitutedLength)
    return false;
  output += source + copiedUpTo;
  // Done last because source points into text's own buffer, which must stay intact until the tail
  // has been copied.
  text.SetText(output.c_str(), true);
  return true;
}

// All values are expanded before any is stored, so the result does not depend on their order even
// when attributes and target are the same object: with A = "%B%", B = "%C%" and C = "1", one call
// makes A "%C%" and B "1".
bool ReplaceAttributeVariablesInValues(IConstNamedAttributes const& attributes, INamedAttributes& target,
                                       char delimiter)
{
  std::vector<std::pair<Core::CCharString, Core::CCharString>> changed;
  {
    std::unique_ptr<IConstValueIterator<char const*>> names(target.CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<char const*>> values(target.CreateValuesIterator());
    if (!names || !values)
      return false;
    names->First();
    values->First();
    // The two iterators advance together, which relies on names and values being listed in the
    // same order.
    while (!names->IsDone() && !values->IsDone())
    {
      Core::CCharString value(values->GetValue());
      // A value whose expansion would exceed the length limit returns false here and is skipped
      // like one without references.
      if (ReplaceAttributeVariables(attributes, value, delimiter))
        changed.emplace_back(Core::CCharString(names->GetValue()), value);
      names->Next();
      values->Next();
    }
  }
  // Stored after the walk: the target must not change while its iterators are in use.
  for (auto const& pair : changed)
    target.SetValue(pair.first.GetText(), pair.second.GetText());
  return !changed.empty();
}

} // namespace Containers
} // namespace Corvel
