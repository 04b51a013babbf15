#include "Corvel/Serialization/CXmlDataObject.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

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


// The attributes of the elements of a document written or read through the data objects (item mode 0).
// tinyxml2 finds an attribute by walking the element's list, on every write and read, so an element with
// n items costs n^2 / 2 name comparisons to build and to read (some 10 s at 65,536 items). Here each
// element's attributes live in a table with a name index: the parsed ones are moved in on the element's
// first use, the written ones are kept only here, and the printer writes them after the element's own.
class CAttributeTable
{
public:
  char const* Find(char const* name) const
  {
    const auto found = mIndex.find(name);
    return found != mIndex.end() ? mItems[found->second].second.c_str() : nullptr;
  }
  void Set(char const* name, char const* value)
  {
    Remove(name);
    mIndex.emplace(name, mItems.size());
    mItems.emplace_back(name, value);
  }
  void Remove(char const* name)
  {
    const auto found = mIndex.find(name);
    if (found == mIndex.end())
      return;
    mItems[found->second].first.clear();  // an empty name marks a removed item
    mIndex.erase(found);
    if (mItems.size() > 64 && mIndex.size() < mItems.size() / 2)
      Compact();
  }
  template <class F>
  void ForEach(F&& each) const
  {
    for (auto const& item : mItems)
      if (!item.first.empty())
        each(item.first.c_str(), item.second.c_str());
  }

private:
  void Compact()
  {
    std::vector<std::pair<std::string, std::string>> kept;
    kept.reserve(mIndex.size());
    mIndex.clear();
    for (auto& item : mItems)
      if (!item.first.empty()) {
        mIndex.emplace(item.first, kept.size());
        kept.push_back(std::move(item));
      }
    mItems.swap(kept);
  }

  std::vector<std::pair<std::string, std::string>> mItems;
  std::unordered_map<std::string, std::size_t> mIndex;
};

class CAttributeDocument : public tinyxml2::XMLDocument
{
public:
  CAttributeDocument() : tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE) {}

  // The table of element, its parsed attributes moved in on first use.
  CAttributeTable& Table(tinyxml2::XMLElement& element)
  {
    const auto found = mTables.find(&element);
    if (found != mTables.end())
      return found->second;
    CAttributeTable& table = mTables[&element];
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
      table.Set(a->Name(), a->Value());
    // Removed from the front, each removal finds its attribute first.
    while (const tinyxml2::XMLAttribute* first = element.FirstAttribute())
      element.DeleteAttribute(first->Name());
    return table;
  }
  CAttributeTable const* FindTable(tinyxml2::XMLElement const& element) const
  {
    const auto found = mTables.find(&element);
    return found != mTables.end() ? &found->second : nullptr;
  }
  // Forgets the tables of node and of everything under it, before it is deleted.
  void Forget(tinyxml2::XMLNode const* node)
  {
    if (node == nullptr || mTables.empty())
      return;
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
      Forget(child);
    if (tinyxml2::XMLElement const* element = node->ToElement())
      mTables.erase(element);
  }
  void ForgetAll() { mTables.clear(); }

private:
  std::unordered_map<tinyxml2::XMLElement const*, CAttributeTable> mTables;
};

CAttributeDocument* AttributeDocument(tinyxml2::XMLElement const* element)
{
  if (element == nullptr)
    return nullptr;
  return dynamic_cast<CAttributeDocument*>(const_cast<tinyxml2::XMLDocument*>(element->GetDocument()));
}

// tinyxml2's printer, adding the attributes kept in the document's tables.
class CAttributePrinter : public tinyxml2::XMLPrinter
{
public:
  CAttributePrinter(CAttributeDocument const* document, std::FILE* file, bool compact)
      : tinyxml2::XMLPrinter(file, compact), mDocument(document)
  {
  }
  bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override
  {
    const tinyxml2::XMLElement* const parent = element.Parent() != nullptr ? element.Parent()->ToElement() : nullptr;
    OpenElement(element.Name(), CompactMode(parent != nullptr ? *parent : element));
    for (; attribute != nullptr; attribute = attribute->Next())
      PushAttribute(attribute->Name(), attribute->Value());
    if (CAttributeTable const* table = mDocument != nullptr ? mDocument->FindTable(element) : nullptr)
      table->ForEach([this](char const* name, char const* value) { PushAttribute(name, value); });
    return true;
  }
  using tinyxml2::XMLPrinter::VisitEnter;

private:
  CAttributeDocument const* mDocument;
};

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
  {
    if (CAttributeDocument* const document = AttributeDocument(mElement))
      return document->Table(*mElement).Find(name);
    return mElement->Attribute(name);
  }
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
  if (mItemMode == kAttributesMode && FindValueText(name) != nullptr)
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
  if (size64 > UINT32_MAX)
  {
    // Never cut to a smaller size: the 64-bit read takes it.
    delete[] bytes;
    return false;
  }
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
    if (CAttributeDocument* const document = AttributeDocument(mElement))
      document->Table(*mElement).Set(name, text);
    else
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
  CAttributeDocument* const document = AttributeDocument(mElement);
  if (mItemMode == kAttributesMode)
  {
    if (document != nullptr)
      document->Table(*mElement).Remove(name);
    else
      mElement->DeleteAttribute(name);
  }
  tinyxml2::XMLElement* const child = FindChild(name);
  if (child != nullptr)
  {
    if (document != nullptr)
      document->Forget(child);
    mElement->DeleteChild(child);
  }
  return true;
}

void CXmlBaseDataObject::Clear()
{
  if (mElement == nullptr)
    return;
  CAttributeDocument* const document = AttributeDocument(mElement);
  if (document != nullptr)
  {
    for (const tinyxml2::XMLNode* child = mElement->FirstChild(); child != nullptr; child = child->NextSibling())
      document->Forget(child);
  }
  mElement->DeleteChildren();
  if (mItemMode == kAttributesMode)
  {
    while (const tinyxml2::XMLAttribute* attribute = mElement->FirstAttribute())
      mElement->DeleteAttribute(attribute->Name());
    if (document != nullptr)
      document->Table(*mElement) = CAttributeTable();
  }
}

// ---- CXmlDocHolder ----

CXmlDocHolder::CXmlDocHolder() : mDocument(new CAttributeDocument()) {}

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
  static_cast<CAttributeDocument&>(*mDocument).ForgetAll();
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
  static_cast<CAttributeDocument&>(*mDocument).ForgetAll();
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
  CAttributePrinter printer(static_cast<CAttributeDocument const*>(mDocument.get()), file, false);
  mDocument->Print(&printer);
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

bool CXmlDataObject::Print(char*& text) const
{
  CAttributePrinter printer(static_cast<CAttributeDocument const*>(mDocument.get()), nullptr, true);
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
