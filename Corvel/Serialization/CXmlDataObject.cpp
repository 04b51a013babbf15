#include "Corvel/Serialization/CXmlDataObject.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "Corvel/Serialization/Base64.h"
#include "Corvel/Serialization/Private/NumberText.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Serialization {
namespace {

const char* const kBoolTag = "BOOL";
const char* const kIntTag = "INTEGER";
const char* const kInt64Tag = "INTEGER64";
const char* const kFloatTag = "FLOAT";
const char* const kDoubleTag = "DOUBLE";
const char* const kStringTag = "STRING";
const char* const kDataTag = "DATA";
const char* const kObjectTag = "OBJECT";
const char* const kNameAttribute = "name";

// The name rules of tinyxml2's parser, so that every name written can be read back.
bool IsNameStartChar(unsigned char c)
{
  return c >= 128 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
}

bool IsNameChar(unsigned char c)
{
  return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsValidXmlName(char const* name)
{
  if (name == nullptr || !IsNameStartChar(static_cast<unsigned char>(name[0])))
    return false;
  for (const char* p = name + 1; *p != '\0'; ++p)
  {
    if (!IsNameChar(static_cast<unsigned char>(*p)))
      return false;
  }
  return true;
}

// Skips C-locale white space and a "+" sign that is not followed by another sign.
const char* SkipToNumber(const char* text)
{
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r')
    ++text;
  if (text[0] == '+' && text[1] != '-' && text[1] != '+')
    ++text;
  return text;
}

// Parses the longest numeric prefix of text into value (C locale); false, value untouched, when there is
// no number or it does not fit the type.
template <class T>
bool ParseNumberPrefix(const char* text, T& value)
{
  const char* const first = SkipToNumber(text);
  const char* const last = first + std::strlen(first);
  T parsed{};
  std::from_chars_result result;
  if constexpr (std::is_floating_point<T>::value)
    result = std::from_chars(first, last, parsed, std::chars_format::general);
  else
    result = std::from_chars(first, last, parsed, 10);
  if (result.ec != std::errc() || result.ptr == first)
    return false;
  value = parsed;
  return true;
}

bool ParseBool(const char* text, bool& value)
{
  long long parsed = 0;
  if (!ParseNumberPrefix(text, parsed) || (parsed != 0 && parsed != 1))
    return false;
  value = parsed == 1;
  return true;
}


} // namespace

// ---- CXmlBaseDataObject ----

CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, int itemMode,
                                       Containers::IConstNamedAttributes const* context)
    : mElement(element), mItemMode(itemMode), mContext(context)
{
}

CXmlBaseDataObject::~CXmlBaseDataObject() {}

bool CXmlBaseDataObject::IsIncremental() const { return false; }

Containers::IConstNamedAttributes const* CXmlBaseDataObject::GetApplicativeContext() const { return mContext; }

tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(char const* name) const
{
  if (mElement == nullptr || name == nullptr)
    return nullptr;
  for (tinyxml2::XMLElement* child = mElement->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (mItemMode == kTypedElementsMode)
    {
      const char* const itemName = child->Attribute(kNameAttribute);
      if (itemName != nullptr && std::strcmp(itemName, name) == 0)
        return child;
    }
    else if (std::strcmp(child->Name(), name) == 0)
    {
      return child;
    }
  }
  return nullptr;
}

char const* CXmlBaseDataObject::FindValueText(char const* name) const
{
  if (mElement == nullptr || name == nullptr)
    return nullptr;
  if (mItemMode == kAttributesMode)
    return mElement->Attribute(name);
  const tinyxml2::XMLElement* const child = FindChild(name);
  if (child == nullptr)
    return nullptr;
  const tinyxml2::XMLNode* const first = child->FirstChild();
  const tinyxml2::XMLText* const text = first != nullptr ? first->ToText() : nullptr;
  return text != nullptr ? text->Value() : nullptr;
}

bool CXmlBaseDataObject::HasItem(char const* name) const
{
  if (mElement == nullptr || name == nullptr)
    return false;
  if (mItemMode == kAttributesMode && mElement->Attribute(name) != nullptr)
    return true;
  return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::ReadBool(char const* name, bool& value) const
{
  const char* const text = FindValueText(name);
  return text != nullptr && ParseBool(text, value);
}

bool CXmlBaseDataObject::ReadInt(char const* name, int& value) const
{
  const char* const text = FindValueText(name);
  return text != nullptr && ParseNumberPrefix(text, value);
}

bool CXmlBaseDataObject::ReadInt64(char const* name, std::int64_t& value) const
{
  const char* const text = FindValueText(name);
  return text != nullptr && ParseNumberPrefix(text, value);
}

bool CXmlBaseDataObject::ReadFloat(char const* name, float& value) const
{
  const char* const text = FindValueText(name);
  return text != nullptr && ParseNumberPrefix(text, value);
}

bool CXmlBaseDataObject::ReadDouble(char const* name, double& value) const
{
  const char* const text = FindValueText(name);
  return text != nullptr && ParseNumberPrefix(text, value);
}

bool CXmlBaseDataObject::ReadString(char const* name, char*& text) const
{
  if (!HasItem(name))
    return false;
  const char* const stored = FindValueText(name);
  const std::size_t length = stored != nullptr ? std::strlen(stored) : 0;
  char* const copy = new char[length + 1];
  if (length > 0)
    std::memcpy(copy, stored, length);
  copy[length] = '\0';
  text = copy;
  return true;
}

bool CXmlBaseDataObject::ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const
{
  std::uint64_t size64 = 0;
  unsigned char* bytes = nullptr;
  if (!ReadData64(name, bytes, size64))
    return false;
  data = bytes;
  size = static_cast<std::uint32_t>(size64);
  return true;
}

bool CXmlBaseDataObject::ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const
{
  if (!HasItem(name))
    return false;
  const char* const text = FindValueText(name);
  if (text == nullptr)
  {
    data = nullptr;
    size = 0;
    return true;
  }
  if (!IsBase64Text(text))
    return false;
  std::uint64_t decodedSize = 0;
  unsigned char* const bytes = Base64Decode(text, decodedSize);
  if (decodedSize == 0)
  {
    delete[] bytes;
    data = nullptr;
    size = 0;
    return true;
  }
  data = bytes;
  size = decodedSize;
  return true;
}

bool CXmlBaseDataObject::ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const
{
  if (!HasItem(name))
    return false;
  const char* const text = FindValueText(name);
  if (text == nullptr)
    return true;
  if (!IsBase64Text(text))
    return false;
  const std::uint64_t needed = Base64DecodedSize(text, std::strlen(text));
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
  if (needed > 0)
    Base64DecodeInto(buffer, text);
  size = needed;
  return true;
}

bool CXmlBaseDataObject::ReadObject(char const* name, IDeSerialize& object) const
{
  tinyxml2::XMLElement* const child = FindChild(name);
  if (child == nullptr)
    return false;
  CXmlBaseDataObject view(child, mItemMode, mContext);
  return object.DeSerialize(view);
}

bool CXmlBaseDataObject::CanWrite(char const* name) const
{
  if (mElement == nullptr || mElement->GetDocument() == nullptr || name == nullptr)
    return false;
  return mItemMode == kTypedElementsMode || IsValidXmlName(name);
}

bool CXmlBaseDataObject::WriteText(char const* name, char const* kindTag, char const* text)
{
  if (!CanWrite(name))
    return false;
  RemoveItem(name);
  if (mItemMode == kAttributesMode)
  {
    mElement->SetAttribute(name, text);
    return true;
  }
  tinyxml2::XMLDocument* const document = mElement->GetDocument();
  tinyxml2::XMLElement* const child = document->NewElement(mItemMode == kTypedElementsMode ? kindTag : name);
  if (mItemMode == kTypedElementsMode)
    child->SetAttribute(kNameAttribute, name);
  if (text[0] != '\0')
    child->InsertEndChild(document->NewText(text));
  mElement->InsertEndChild(child);
  return true;
}

bool CXmlBaseDataObject::WriteBool(char const* name, bool const& value)
{
  return WriteText(name, kBoolTag, value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteInt(char const* name, int const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, 0, text, sizeof(text)) && WriteText(name, kIntTag, text);
}

bool CXmlBaseDataObject::WriteInt64(char const* name, std::int64_t const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, 0, text, sizeof(text)) && WriteText(name, kInt64Tag, text);
}

bool CXmlBaseDataObject::WriteFloat(char const* name, float const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(static_cast<double>(value), 11, text, sizeof(text)) && WriteText(name, kFloatTag, text);
}

bool CXmlBaseDataObject::WriteDouble(char const* name, double const& value)
{
  char text[Private::kNumberTextCapacity];
  return Private::FormatNumber(value, 20, text, sizeof(text)) && WriteText(name, kDoubleTag, text);
}

bool CXmlBaseDataObject::WriteString(char const* name, char const* text)
{
  return WriteText(name, kStringTag, text != nullptr ? text : "");
}

bool CXmlBaseDataObject::WriteData(char const* name, void const* data, std::uint64_t size)
{
  if (!CanWrite(name) || (data == nullptr && size > 0))
    return false;
  std::unique_ptr<char[]> text(Base64Encode(data, size));
  if (!text)
    return false;
  return WriteText(name, kDataTag, text.get());
}

bool CXmlBaseDataObject::WriteObject(char const* name, ISerialize const& object)
{
  if (!CanWrite(name))
    return false;
  RemoveItem(name);
  tinyxml2::XMLElement* const child =
      mElement->GetDocument()->NewElement(mItemMode == kTypedElementsMode ? kObjectTag : name);
  if (mItemMode == kTypedElementsMode)
    child->SetAttribute(kNameAttribute, name);
  mElement->InsertEndChild(child);
  CXmlBaseDataObject view(child, mItemMode, mContext);
  return object.Serialize(view);
}

bool CXmlBaseDataObject::RemoveItem(char const* name)
{
  if (mElement == nullptr)
    return false;
  if (name == nullptr)
    return true;
  if (mItemMode == kAttributesMode)
    mElement->DeleteAttribute(name);
  tinyxml2::XMLElement* const child = FindChild(name);
  if (child != nullptr)
    mElement->DeleteChild(child);
  return true;
}

void CXmlBaseDataObject::Clear()
{
  if (mElement == nullptr)
    return;
  mElement->DeleteChildren();
  if (mItemMode == kAttributesMode)
  {
    while (const tinyxml2::XMLAttribute* attribute = mElement->FirstAttribute())
      mElement->DeleteAttribute(attribute->Name());
  }
}

// ---- CXmlDocHolder ----

CXmlDocHolder::CXmlDocHolder() : mDocument(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)) {}

CXmlDocHolder::~CXmlDocHolder() {}

// ---- CXmlDataObject ----

namespace {

tinyxml2::XMLElement* CreateRoot(tinyxml2::XMLDocument& document, char const* rootName)
{
  document.InsertEndChild(document.NewDeclaration());
  if (!IsValidXmlName(rootName))
    return nullptr;
  tinyxml2::XMLElement* const root = document.NewElement(rootName);
  document.InsertEndChild(root);
  return root;
}

} // namespace

CXmlDataObject::CXmlDataObject(char const* rootName, int itemMode)
    : CXmlDocHolder(), CXmlBaseDataObject(CreateRoot(*mDocument, rootName), itemMode, nullptr)
{
}

CXmlDataObject::~CXmlDataObject() { Bind(nullptr); }

bool CXmlDataObject::LoadFile(char const* path)
{
  mDocument->Clear();
  Bind(nullptr);
  // Read only when it is a regular file of bounded size: a FIFO or device named by outside data never
  // blocks the reader.
  std::string text;
  if (path == nullptr || System::ReadRegularFile(path, kMaxFileBytes, text) != System::kReadDone ||
      mDocument->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
  {
    mDocument->Clear();
    return false;
  }
  Bind(mDocument->FirstChildElement());
  return GetElement() != nullptr;
}

bool CXmlDataObject::Parse(char const* text, std::size_t length)
{
  mDocument->Clear();
  Bind(nullptr);
  if (text == nullptr || mDocument->Parse(text, length) != tinyxml2::XML_SUCCESS)
  {
    mDocument->Clear();
    return false;
  }
  Bind(mDocument->FirstChildElement());
  return GetElement() != nullptr;
}

bool CXmlDataObject::SaveFile(char const* path) const
{
  // Written only to a regular file: a FIFO or device is refused without waiting for a reader.
  const int descriptor =
      path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666) : -1;
  if (descriptor < 0)
    return false;
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(descriptor, 0) != 0 ||
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
  {
    ::close(descriptor);
    return false;
  }
  std::FILE* const file = ::fdopen(descriptor, "w");
  if (file == nullptr)
  {
    ::close(descriptor);
    return false;
  }
  const bool saved = mDocument->SaveFile(file, false) == tinyxml2::XML_SUCCESS;
  return std::fclose(file) == 0 && saved;
}

bool CXmlDataObject::Print(char*& text) const
{
  tinyxml2::XMLPrinter printer(nullptr, true);
  mDocument->Print(&printer);
  const int size = printer.CStrSize();
  char* const result = new char[size > 0 ? size : 1];
  if (size > 0)
    std::memcpy(result, printer.CStr(), static_cast<std::size_t>(size));
  result[size > 0 ? size - 1 : 0] = '\0';
  text = result;
  return true;
}

char const* CXmlDataObject::GetRootName() const
{
  return GetElement() != nullptr ? GetElement()->Name() : nullptr;
}

} // namespace Serialization
} // namespace Corvel
