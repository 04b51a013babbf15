/*
 * Keeps named items as keys of one SimpleIni section, and child objects as sections whose path
 * extends the parent's by a slash and the item name. A read looks up the text with FindValue and
 * converts it; text that does not fit the requested kind goes through RefuseValue to the optional
 * log. Number and boolean writes are formatted first and then share WriteString, which removes
 * whatever held the name before it escapes and stores the text. ReadObject and WriteObject hand
 * the caller's object a short-lived child view of the same document, so nesting carries only a
 * section path and the log pointer.
 */
#include "Corvel/Serialization/CIniDataObject.h"

#include <charconv>
#include <cstring>
#include <list>
#include <system_error>

#include "Corvel/Core/StringFunctions.h"
#include "Corvel/Serialization/Base64.h"
#include "Corvel/Serialization/Private/NumberText.h"
#include "Corvel/Serialization/XmlEscaping.h"

namespace Corvel {
namespace Serialization {
namespace {

// Significant digits of the stored floating-point values.
const int kFloatPrecision = 11;
// Nine significant digits are enough for a 32-bit IEEE float and 17 for a 64-bit double to read
// back as the same value, so both precisions leave a margin.
const int kDoublePrecision = 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether name can be written into an INI file and read back as the same key or section.
bool IsStorableName(char const* name, bool childObject)
{
  if (name == nullptr || name[0] == '\0' || name[0] == ';' || name[0] == '#')
    return false;
  // The empty name has already been refused, so length is at least 1 and name[length - 1] is a
  // valid index.
  const std::size_t length = std::strlen(name);
  if (IsBlank(name[0]) || IsBlank(name[length - 1]))
    return false;
  for (char const* c = name; *c != '\0'; ++c)
  {
    // A slash separates levels in section names, so it is refused only for child objects: a child
    // "a/b" would get the same section as child "b" of child "a".
    if (*c == '\r' || *c == '\n' || *c == '=' || *c == '[' || *c == ']' || (childObject && *c == '/'))
      return false;
  }
  return true;
}

// The value text without the blanks around it.
void Trim(char const* text, char const*& first, char const*& last)
{
  first = text;
  last = text + std::strlen(text);
  while (first < last && IsBlank(*first))
    ++first;
  while (last > first && IsBlank(last[-1]))
    --last;
}

// Parses the whole value (C locale) into value; false, value untouched, when it is not such a number.
template <class T>
bool ParseWholeNumber(char const* text, T& value)
{
  char const* first = nullptr;
  char const* last = nullptr;
  Trim(text, first, last);
  if (first == last)
    return false;
  T parsed{};
  // from_chars skips no blanks and stops at the first character that does not fit, so the text is
  // trimmed first and the end pointer is checked: "12abc" stops after "12" and is refused. A
  // number too large for T sets ec. Parsing into a local keeps value unchanged in both cases.
  const std::from_chars_result result = std::from_chars(first, last, parsed);
  if (result.ec != std::errc() || result.ptr != last)
    return false;
  value = parsed;
  return true;
}

// ASCII case-insensitive test that text begins with prefix, as SimpleIni compares names.
bool StartsWithNoCase(char const* text, std::string const& prefix)
{
  for (std::size_t i = 0; i < prefix.size(); ++i)
  {
    // The terminator is tested before the comparison, so a text shorter than prefix ends the loop
    // without being read past its end.
    const char a = text[i];
    if (a == '\0')
      return false;
    if (Core::ToLowerAscii(a) != Core::ToLowerAscii(prefix[i]))
      return false;
  }
  return true;
}

// The escaped form of a text value; blanks at either end are escaped too, since the INI reader trims them.
char* EscapeValue(char const* text)
{
  char* const escaped = EscapeXmlEntities(text);
  if (escaped == nullptr)
    return nullptr;
  const std::size_t length = std::strlen(escaped);
  if (!IsBlank(escaped[0]) && !IsBlank(escaped[length - 1]))
    return escaped;
  // The blanks are replaced after the XML escaping; done before it, the "&" of the new references
  // would itself be escaped.
  std::string value(escaped);
  delete[] escaped;
  std::size_t lead = 0;
  while (lead < value.size() && IsBlank(value[lead]))
    ++lead;
  std::size_t tail = value.size();
  while (tail > lead && IsBlank(value[tail - 1]))
    --tail;
  std::string result;
  // Only the blanks outside [lead, tail) become references. For " a b " lead is 1 and tail is 4,
  // giving "&#x20;a b&#x20;" with the inner blank kept. A text of two spaces has lead and tail
  // both 2, so both are replaced.
  for (std::size_t i = 0; i < value.size(); ++i)
  {
    if (i < lead || i >= tail)
      result.append(value[i] == ' ' ? "&#x20;" : "&#x09;");
    else
      result.push_back(value[i]);
  }
  char* const copy = new char[result.size() + 1];
  std::memcpy(copy, result.c_str(), result.size() + 1);
  return copy;
}

} // namespace

// Builds the section path by the same rule as ChildSection. The two must stay in step: WriteObject
// creates the section under ChildSection's name, while the child view finds it under the name
// composed here.
CIniBaseDataObject::CIniBaseDataObject(char const* name, char const* parentSection, CIniDocument* document)
    : mName(name != nullptr ? name : ""), mParentSection(parentSection != nullptr ? parentSection : ""),
      mDocument(document)
{
  mSection = mParentSection;
  if (!mSection.empty())
    mSection.push_back('/');
  mSection.append(mName);
}

CIniBaseDataObject::~CIniBaseDataObject() {}

bool CIniBaseDataObject::IsIncremental() const { return false; }

Containers::IConstNamedAttributes const* CIniBaseDataObject::GetApplicativeContext() const { return nullptr; }

// Returns a pointer into the document's own storage, so it has to be used before the key is
// changed or deleted. The null default lets callers tell a missing key from one with an empty
// value.
char const* CIniBaseDataObject::FindValue(char const* name) const
{
  if (mDocument == nullptr || name == nullptr)
    return nullptr;
  return mDocument->GetValue(mSection.c_str(), name, nullptr);
}

std::string CIniBaseDataObject::ChildSection(char const* name) const
{
  std::string section(mSection);
  if (!section.empty())
    section.push_back('/');
  section.append(name != nullptr ? name : "");
  return section;
}

bool CIniBaseDataObject::HasItem(char const* name) const
{
  if (mDocument == nullptr || name == nullptr)
    return false;
  return FindValue(name) != nullptr || mDocument->GetSection(ChildSection(name).c_str()) != nullptr;
}

// ---- reads ----

bool CIniBaseDataObject::RefuseValue(char const* name, char const* text, char const* kind) const
{
  // An empty value is a key without a value: missing, not damaged.
  if (mLog != nullptr && text != nullptr && text[0] != '\0')
  {
    // Gives, for example, "INI document: the value of Width in section Settings is not an integer;
    // it was not read."
    std::string message("INI document: the value of ");
    message.append(name).append(" in section ").append(mSection).append(" is not ").append(kind);
    message.append("; it was not read.");
    mLog->AddMessage(Core::IMessageLog::kError, message.c_str(), 0);
  }
  return false;
}

bool CIniBaseDataObject::ReadBool(char const* name, bool& value) const
{
  char const* const text = FindValue(name);
  if (text == nullptr)
    return false;
  long parsed = 0;
  // Parsing as a number means "01" also reads as true, while "2" is refused rather than taken as
  // nonzero.
  if (!ParseWholeNumber(text, parsed) || (parsed != 0 && parsed != 1))
    return RefuseValue(name, text, "a boolean (0 or 1)");
  value = parsed == 1;
  return true;
}

bool CIniBaseDataObject::ReadInt(char const* name, int& value) const
{
  char const* const text = FindValue(name);
  if (text == nullptr)
    return false;
  // RefuseValue returns false, so the right side only adds the log entry and the result is that of
  // the parse. A missing key has returned above and is not logged.
  return ParseWholeNumber(text, value) || RefuseValue(name, text, "an integer");
}

bool CIniBaseDataObject::ReadInt64(char const* name, std::int64_t& value) const
{
  char const* const text = FindValue(name);
  if (text == nullptr)
    return false;
  return ParseWholeNumber(text, value) || RefuseValue(name, text, "an integer");
}

bool CIniBaseDataObject::ReadFloat(char const* name, float& value) const
{
  char const* const text = FindValue(name);
  if (text == nullptr)
    return false;
  return ParseWholeNumber(text, value) || RefuseValue(name, text, "a number");
}

bool CIniBaseDataObject::ReadDouble(char const* name, double& value) const
{
  char const* const text = FindValue(name);
  if (text == nullptr)
    return false;
  return ParseWholeNumber(text, value) || RefuseValue(name, text, "a number");
}

bool CIniBaseDataObject::ReadString(char const* name, char*& text) const
{
  char const* const value = FindValue(name);
  if (value == nullptr)
    return false;
  text = UnescapeXmlEntities(value);
  return true;
}

bool CIniBaseDataObject::ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const
{
  char const* const value = FindValue(name);
  if (value == nullptr)
    return false;
  if (!IsBase64Text(value))
    return RefuseValue(name, value, "Base64 data");
  // An empty block succeeds with null and size 0, unlike ReadDataInto, which returns false for an
  // empty value.
  if (value[0] == '\0')
  {
    data = nullptr;
    size = 0;
    return true;
  }
  std::uint64_t decodedSize = 0;
  unsigned char* const decoded = Base64Decode(value, decodedSize);
  if (decoded == nullptr)
    return RefuseValue(name, value, "Base64 data");
  data = decoded;
  size = decodedSize;
  return true;
}

bool CIniBaseDataObject::ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const
{
  unsigned char* decoded = nullptr;
  std::uint64_t decodedSize = 0;
  if (!ReadData64(name, decoded, decodedSize))
    return false;
  data = decoded;
  size = static_cast<std::uint32_t>(decodedSize);
  return true;
}

// On entry size is the capacity of buffer, on return the byte count. A null buffer asks for the
// size only and succeeds. With 10 bytes stored and a capacity of 4, size becomes 10, nothing is
// decoded and the result is false, so the caller can retry with a larger buffer.
bool CIniBaseDataObject::ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const
{
  char const* const value = FindValue(name);
  if (value == nullptr || value[0] == '\0')
    return false;
  if (!IsBase64Text(value))
    return RefuseValue(name, value, "Base64 data");
  const std::uint64_t needed = Base64DecodedSize(value, std::strlen(value));
  if (buffer == nullptr)
  {
    size = needed;
    return true;
  }
  if (needed > size)
  {
    size = needed;
    return false;
  }
  size = Base64DecodeInto(buffer, value);
  return true;
}

bool CIniBaseDataObject::ReadObject(char const* name, IDeSerialize& object) const
{
  if (!HasItem(name))
    return false;
  CIniBaseDataObject child(name, mSection.c_str(), mDocument);
  // The constructor leaves the log null, so it is passed on here; without this, unreadable values
  // in nested objects would go unreported.
  child.mLog = mLog;
  return object.DeSerialize(child);
}

// ---- writes ----

bool CIniBaseDataObject::StoreValue(char const* name, char const* value)
{
  // A null key makes SimpleIni create just the section. SetValue reports failure with negative
  // codes and an update or insertion with positive ones, hence the test for >= 0.
  if (value == nullptr || value[0] == '\0')
    return mDocument->SetValue(mSection.c_str(), nullptr, nullptr) >= 0;
  return mDocument->SetValue(mSection.c_str(), name, value) >= 0;
}

bool CIniBaseDataObject::WriteBool(char const* name, bool const& value) { return WriteString(name, value ? "1" : "0"); }

bool CIniBaseDataObject::WriteInt(char const* name, int const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, 0, text, sizeof(text)) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteInt64(char const* name, std::int64_t const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, 0, text, sizeof(text)) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteFloat(char const* name, float const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, kFloatPrecision, text, sizeof(text)) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteDouble(char const* name, double const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, kDoublePrecision, text, sizeof(text)) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteString(char const* name, char const* text)
{
  if (mDocument == nullptr || !IsStorableName(name, false))
    return false;
  // Removing first matters for an empty text, which stores no key: the old value would otherwise
  // survive. It also drops a child section of this name, so the name does not stand for both a
  // value and an object.
  RemoveItem(name);
  char* const escaped = EscapeValue(text);
  const bool stored = StoreValue(name, escaped);
  delete[] escaped;
  return stored;
}

bool CIniBaseDataObject::WriteData(char const* name, void const* data, std::uint64_t size)
{
  if (mDocument == nullptr || !IsStorableName(name, false))
    return false;
  RemoveItem(name);
  char* const encoded = Base64Encode(data, data != nullptr ? size : 0);
  if (encoded == nullptr)
    return false;
  // Bypasses StoreValue so that an empty encoding still creates its key and the block is found
  // again as empty, not missing.
  const bool stored = mDocument->SetValue(mSection.c_str(), name, encoded) >= 0;
  delete[] encoded;
  return stored;
}

bool CIniBaseDataObject::WriteObject(char const* name, ISerialize const& object)
{
  if (mDocument == nullptr || !IsStorableName(name, true))
    return false;
  RemoveItem(name);
  // Every child gets its section, even one that stores only children or nothing, so that reading finds it.
  if (mDocument->SetValue(ChildSection(name).c_str(), nullptr, nullptr) < 0)
    return false;
  CIniBaseDataObject child(name, mSection.c_str(), mDocument);
  child.mLog = mLog;
  return object.Serialize(child);
}

// Deletes the key and also the section tree of that name, whichever exist, and returns true even
// when there was nothing to delete.
bool CIniBaseDataObject::RemoveItem(char const* name)
{
  if (mDocument == nullptr || name == nullptr)
    return true;
  if (FindValue(name) != nullptr)
    mDocument->Delete(mSection.c_str(), name);
  DeleteSectionTree(ChildSection(name));
  return true;
}

void CIniBaseDataObject::DeleteSectionTree(std::string const& section)
{
  mDocument->Delete(section.c_str(), nullptr);
  // The trailing slash keeps siblings apart: deleting "Settings/io" takes "Settings/io/port" along
  // but leaves "Settings/io2".
  const std::string prefix = section + "/";
  CIniDocument::TNamesDepend sections;
  mDocument->GetAllSections(sections);
  // The entries point at names held by the document, which deleting a section can free, so the
  // matches are copied before the first deletion.
  std::list<std::string> below;
  for (CIniDocument::Entry const& entry : sections)
  {
    if (entry.pItem != nullptr && StartsWithNoCase(entry.pItem, prefix))
      below.emplace_back(entry.pItem);
  }
  for (std::string const& name : below)
    mDocument->Delete(name.c_str(), nullptr);
}

void CIniBaseDataObject::Clear()
{
  if (mDocument == nullptr)
    return;
  // A key of this name in the parent section takes precedence: it is deleted and the call ends
  // there, without looking at the section.
  if (mDocument->GetValue(mParentSection.c_str(), mName.c_str(), nullptr) != nullptr)
  {
    mDocument->Delete(mParentSection.c_str(), mName.c_str());
    return;
  }
  if (mDocument->GetSection(mSection.c_str()) != nullptr)
    DeleteSectionTree(mSection);
}

// THolder is the first of the two direct non-virtual bases, so the document is constructed before
// the view and destroyed after it.
CIniDataObject::CIniDataObject(char const* rootName) : THolder<CIniDocument>(), CIniBaseDataObject(rootName, "", &mHeld)
{
}

CIniDataObject::~CIniDataObject() {}

} // namespace Serialization
} // namespace Corvel
