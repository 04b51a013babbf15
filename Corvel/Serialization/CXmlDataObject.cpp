#include "Corvel/Serialization/CXmlDataObject.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>
#include <tinyxml2.h>

#include "Corvel/Core/StringFunctions.h"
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
// Names and values are kept in one buffer, each ended by a zero byte, and the index is an open-addressed
// array of item positions, each with a part of its name's hash, so that an item costs no allocation of its
// own and a look-up reads no other item's name.
class CAttributeTable
{
public:
  char const* Find(char const* name) const
  {
    if (name == nullptr || name[0] == '\0')
      return nullptr;
    // Items are mostly read in the order they were written: the few after the last found are tried
    // first, then that one again, before the index.
    const std::size_t size = mItems.size();
    for (std::size_t at = mLast + 1; at < size && at <= mLast + kNearby; ++at)
      if (IsNamed(at, name))
        return Found(at);
    if (mLast < size && IsNamed(mLast, name))
      return Found(mLast);
    const std::size_t at = IndexOf(name);
    return at != kNone ? Found(at) : nullptr;
  }
  void Set(char const* name, char const* value)
  {
    Remove(name);
    Append(name, std::strlen(name), value, std::strlen(value));
  }
  // Room for count items of textBytes bytes of names and values (with their ends) in all.
  void Reserve(std::size_t count, std::size_t textBytes)
  {
    mItems.reserve(count);
    mText.reserve(textBytes);
  }
  // Adds an item whose name is not in the table yet (HasDistinctNames tells, for items read).
  void Append(char const* name, std::size_t nameLength, char const* value, std::size_t valueLength)
  {
    CItem item;
    item.mName = mText.size();
    mText.append(name, nameLength).push_back('\0');
    item.mValue = mText.size();
    mText.append(value, valueLength).push_back('\0');
    mItems.push_back(item);
    ++mLive;
  }
  // No two items have one name.
  bool HasDistinctNames() const
  {
    // A few are compared with each other, more through the index.
    if (mItems.size() > kCompared)
      return Index();
    for (std::size_t at = 1; at < mItems.size(); ++at)
      for (std::size_t before = 0; before < at; ++before)
        if (mItems[before].mName != kNone && IsNamed(at, mText.data() + mItems[before].mName))
          return false;
    return true;
  }
  void Remove(char const* name)
  {
    const std::size_t at = IndexOf(name);
    if (at == kNone)
      return;
    mItems[at].mName = kNone;  // a removed item, still in the index until the next rebuild
    --mLive;
    if (mItems.size() > 64 && mLive < mItems.size() / 2)
      Compact();
  }
  template <class F>
  void ForEach(F&& each) const
  {
    for (CItem const& item : mItems)
      if (item.mName != kNone)
        each(mText.data() + item.mName, mText.data() + item.mValue);
  }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNearby = 4;
  static constexpr std::size_t kCompared = 8;

  struct CItem
  {
    std::size_t mName;  // offset in mText, kNone once removed
    std::size_t mValue;
  };
  // An index slot: the item's position + 1 (0 when free) and the high half of its name's hash. A table
  // holds fewer than 2^32 items: a document of them would pass the largest file read many times over.
  struct CSlot
  {
    std::uint32_t mAt;
    std::uint32_t mHash;
  };

  bool IsNamed(std::size_t at, char const* name) const
  {
    return mItems[at].mName != kNone && std::strcmp(mText.data() + mItems[at].mName, name) == 0;
  }
  char const* Found(std::size_t at) const
  {
    mLast = at;
    return mText.data() + mItems[at].mValue;
  }
  static std::size_t Hash(char const* name, std::size_t length)
  {
    return std::hash<std::string_view>()(std::string_view(name, length));
  }
  static std::uint32_t HashTag(std::size_t hash) { return static_cast<std::uint32_t>(std::uint64_t(hash) >> 32); }
  // The position of name, indexing the items added since the last look-up first.
  std::size_t IndexOf(char const* name) const
  {
    if (name == nullptr || name[0] == '\0')
      return kNone;
    Index();
    if (mSlots.empty())
      return kNone;
    const std::size_t hash = Hash(name, std::strlen(name));
    const std::uint32_t tag = HashTag(hash);
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
      CSlot const& found = mSlots[slot];
      if (found.mAt == 0)
        return kNone;
      if (found.mHash == tag && IsNamed(found.mAt - 1, name))
        return found.mAt - 1;
    }
  }
  // Brings the index up to every item, at most three quarters full (the slots a probe passes mostly share
  // a cache line); false when an item indexed now has the name of another.
  bool Index() const
  {
    if (mIndexed == mItems.size())
      return true;
    if (4 * mItems.size() > 3 * mSlots.size())
    {
      std::size_t slots = 16;
      while (4 * mItems.size() > 3 * slots)
        slots *= 2;
      mSlots.assign(slots, CSlot{0, 0});
      mIndexed = 0;
    }
    bool distinct = true;
    const std::size_t mask = mSlots.size() - 1;
    for (; mIndexed < mItems.size(); ++mIndexed)
    {
      const std::size_t offset = mItems[mIndexed].mName;
      if (offset == kNone)
        continue;
      char const* const name = mText.data() + offset;
      const std::size_t hash = Hash(name, std::strlen(name));
      const std::uint32_t tag = HashTag(hash);
      std::size_t slot = hash & mask;
      for (; mSlots[slot].mAt != 0; slot = (slot + 1) & mask)
        if (mSlots[slot].mHash == tag && IsNamed(mSlots[slot].mAt - 1, name))
          distinct = false;
      mSlots[slot] = CSlot{static_cast<std::uint32_t>(mIndexed + 1), tag};
    }
    return distinct;
  }
  void Compact()
  {
    std::string text;
    text.reserve(mText.size());
    std::vector<CItem> kept;
    kept.reserve(mLive);
    for (CItem const& item : mItems)
      if (item.mName != kNone)
      {
        CItem moved;
        moved.mName = text.size();
        text.append(mText.data() + item.mName).push_back('\0');
        moved.mValue = text.size();
        text.append(mText.data() + item.mValue).push_back('\0');
        kept.push_back(moved);
      }
    mText.swap(text);
    mItems.swap(kept);
    mSlots.clear();
    mIndexed = 0;
    mLast = 0;
  }

  std::string mText;
  std::vector<CItem> mItems;
  std::size_t mLive = 0;
  mutable std::vector<CSlot> mSlots;  // the index of the first mIndexed items
  mutable std::size_t mIndexed = 0;
  mutable std::size_t mLast = 0;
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
  // The table of an element that has none yet (one being read).
  CAttributeTable& NewTable(tinyxml2::XMLElement const& element) { return mTables[&element]; }

private:
  std::unordered_map<tinyxml2::XMLElement const*, CAttributeTable> mTables;
};

CAttributeDocument* AttributeDocument(tinyxml2::XMLElement const* element)
{
  if (element == nullptr)
    return nullptr;
  return dynamic_cast<CAttributeDocument*>(const_cast<tinyxml2::XMLDocument*>(element->GetDocument()));
}

// ---- Reading ----
//
// Documents are read by pugixml, whose parser keeps an element's attributes as a list and compares none of
// them, then copied into tinyxml2 nodes and the attribute tables, whose index refuses a name given twice; the
// whole read is linear in the document. The result is the document tinyxml2 read from the same text, so
// documents written by any release read back item for item:
// - texts are the bytes given: bytes that are no UTF-8 (Latin-1 names from plug-ins) and control characters,
//   which tinyxml2 prints as they are, are kept;
// - tabs and line breaks inside attribute values are kept (as tinyxml2 keeps them, a line break of CR LF or
//   CR becoming LF);
// - text nodes of white space only are dropped, as tinyxml2 drops them;
// - the text ends at its first zero byte; a UTF-8 byte-order mark is skipped (and printed again).
// Refused: what is not well-formed as tinyxml2 or XML reads it (an end tag of another element, an element
// left open, a "<" in an attribute value, an attribute given twice, a reference XML does not define, text or
// a second element beside the root, a declaration after the start), a document declaring entities, and
// elements nested deeper than tinyxml2 allows.

constexpr int kMaxElementDepth = 500;

// As a fragment, so that text beside the root is kept, to be refused.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment;

// A character XML allows, also as a reference.
bool IsXmlChar(unsigned long code)
{
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The character reference ("#65", "#x41") or predefined entity between "&" and ";", appended; false for any
// other.
bool AppendReference(std::string_view reference, std::string& out)
{
  static const std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (auto const& entity : kEntities)
    if (reference == entity.first)
    {
      out += entity.second;
      return true;
    }
  if (reference.size() < 2 || reference[0] != '#')
    return false;
  const bool hex = reference[1] == 'x';
  const std::string_view digits = reference.substr(hex ? 2 : 1);
  if (digits.empty())
    return false;
  unsigned long code = 0;
  for (char c : digits)
  {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0)
      return false;
    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    if (code > 0x10FFFF)
      return false;
  }
  if (!IsXmlChar(code))
    return false;
  return Core::AppendUtf8(out, static_cast<char32_t>(code));
}

// The text as pugixml left it (line breaks read, references not), at its first "&" or "<" (first), into out
// with its references read; false for a reference XML does not define and for a "<" (only an attribute value
// can hold one).
bool ReadReferences(char const* text, std::size_t length, char const* first, std::string& out)
{
  out.assign(text, static_cast<std::size_t>(first - text));
  char const* const end = text + length;
  for (char const* at = first; at < end;)
  {
    if (*at == '<')
      return false;
    if (*at != '&')
    {
      char const* run = at;
      while (run < end && *run != '&' && *run != '<')
        ++run;
      out.append(at, static_cast<std::size_t>(run - at));
      at = run;
      continue;
    }
    char const* const semicolon =
        static_cast<char const*>(std::memchr(at + 1, ';', static_cast<std::size_t>(end - at - 1)));
    if (semicolon == nullptr ||
        !AppendReference(std::string_view(at + 1, static_cast<std::size_t>(semicolon - at - 1)), out))
      return false;
    at = semicolon + 1;
  }
  return true;
}

// The first "&" or "<" of text (length bytes, then a zero byte), or null.
char const* FindReference(char const* text, std::size_t length)
{
  const std::size_t at = std::strcspn(text, "&<");
  return at < length ? text + at : nullptr;
}

bool IsWhiteSpaceOnly(std::string_view text)
{
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      return false;
  return true;
}

// The declaration's text as tinyxml2 keeps it ("xml version=\"1.0\" ..."); false unless it holds a version
// and only XML's three items, each a plain value.
bool DeclarationText(pugi::xml_node declaration, std::string& text)
{
  text = "xml";
  bool version = false;
  for (pugi::xml_attribute a = declaration.first_attribute(); a; a = a.next_attribute())
  {
    const std::string_view name = a.name();
    if (name != "version" && name != "encoding" && name != "standalone")
      return false;
    version = version || name == "version";
    const std::string_view value = a.value();
    if (value.empty())
      return false;
    for (char c : value)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-'))
        return false;
    text.append(" ").append(name).append("=\"").append(value).append("\"");
  }
  return version;
}

// Builds the nodes of one document from pugixml's.
class CDocumentBuilder
{
public:
  explicit CDocumentBuilder(CAttributeDocument& document) : mDocument(document) {}

  // Copies the parsed document into the (empty) document; false where it is refused.
  bool Build(pugi::xml_document const& parsed)
  {
    bool root = false;
    for (pugi::xml_node node = parsed.first_child(); node; node = node.next_sibling())
    {
      switch (node.type())
      {
        case pugi::node_declaration:
          if (node != parsed.first_child() || !DeclarationText(node, mText))
            return false;
          mDocument.InsertEndChild(mDocument.NewDeclaration(mText.c_str()));
          break;
        case pugi::node_doctype:
          // Kept as tinyxml2 keeps it, an unknown node; entities would expand texts out of all proportion,
          // and the documents of the system declare none.
          if (root || std::strstr(node.value(), "<!ENTITY") != nullptr)
            return false;
          mDocument.InsertEndChild(mDocument.NewUnknown((std::string("DOCTYPE ") + node.value()).c_str()));
          break;
        case pugi::node_element:
          if (root || !BuildElement(node))
            return false;
          root = true;
          break;
        case pugi::node_comment:
        case pugi::node_pi:
          AddNode(node, mDocument);
          break;
        default:  // text beside the root
          return false;
      }
    }
    return root;
  }

private:
  // The root element and everything under it, walked without recursion.
  bool BuildElement(pugi::xml_node root)
  {
    tinyxml2::XMLNode* parent = &mDocument;
    pugi::xml_node node = root;
    int depth = 0;  // of node under root
    for (;;)
    {
      if (node.type() == pugi::node_element)
      {
        if (depth >= kMaxElementDepth)
          return false;
        tinyxml2::XMLElement* const element = mDocument.NewElement(node.name());
        parent->InsertEndChild(element);
        if (!BuildAttributes(node, *element))
          return false;
        if (node.first_child())
        {
          parent = element;
          node = node.first_child();
          ++depth;
          continue;
        }
      }
      else if (!AddNode(node, *parent))
        return false;
      // The next node in document order, climbing out of the elements that end here.
      for (;;)
      {
        if (depth == 0)
          return true;
        if (pugi::xml_node const next = node.next_sibling())
        {
          node = next;
          break;
        }
        node = node.parent();
        parent = parent->Parent();
        --depth;
      }
    }
  }

  // A node that is no element, added to parent; false where it is refused.
  bool AddNode(pugi::xml_node node, tinyxml2::XMLNode& parent)
  {
    switch (node.type())
    {
      case pugi::node_pcdata:
      {
        char const* const text = node.value();
        const std::size_t length = std::strlen(text);
        std::string_view read(text, length);
        if (char const* const first = FindReference(text, length))
        {
          if (!ReadReferences(text, length, first, mText))
            return false;
          read = mText;
        }
        if (!IsWhiteSpaceOnly(read))
          parent.InsertEndChild(mDocument.NewText(std::string(read).c_str()));
        return true;
      }
      case pugi::node_cdata:
      {
        tinyxml2::XMLText* const text = mDocument.NewText(node.value());
        text->SetCData(true);
        parent.InsertEndChild(text);
        return true;
      }
      case pugi::node_comment:
        parent.InsertEndChild(mDocument.NewComment(node.value()));
        return true;
      case pugi::node_pi:
      {
        // tinyxml2 keeps every "<?...?>" as a declaration node.
        mText = node.name();
        if (node.value()[0] != '\0')
          mText.append(" ").append(node.value());
        parent.InsertEndChild(mDocument.NewDeclaration(mText.c_str()));
        return true;
      }
      default:
        return false;
    }
  }

  // The element's attributes, into its table; false for an attribute given twice or a value refused.
  bool BuildAttributes(pugi::xml_node node, tinyxml2::XMLElement const& element)
  {
    pugi::xml_attribute const first = node.first_attribute();
    if (!first)
      return true;
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
    {
      ++count;
      bytes += std::strlen(a.name()) + std::strlen(a.value()) + 2;
    }
    CAttributeTable& table = mDocument.NewTable(element);
    table.Reserve(count, bytes);
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
    {
      char const* const name = a.name();
      char const* const value = a.value();
      const std::size_t length = std::strlen(value);
      if (char const* const reference = FindReference(value, length))
      {
        if (!ReadReferences(value, length, reference, mText))
          return false;
        table.Append(name, std::strlen(name), mText.data(), mText.size());
      }
      else
        table.Append(name, std::strlen(name), value, length);
    }
    return table.HasDistinctNames();
  }

  CAttributeDocument& mDocument;
  std::string mText;
};

// Empties document and reads the text (changed in place) into it; false (and an empty document) on an error.
bool ReadDocument(CAttributeDocument& document, char* text, std::size_t length)
{
  document.ForgetAll();
  document.Clear();
  bool read = false;
  if (text != nullptr)
  {
    if (char const* const zero = static_cast<char const*>(std::memchr(text, '\0', length)))
      length = static_cast<std::size_t>(zero - text);
    const bool byteOrderMark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    document.SetBOM(byteOrderMark);  // printed again, as tinyxml2 does
    if (byteOrderMark)
      text += 3, length -= 3;
    pugi::xml_document parsed;
    read = length > 0 && parsed.load_buffer_inplace(text, length, kParseOptions, pugi::encoding_utf8) &&
           CDocumentBuilder(document).Build(parsed);
  }
  if (!read)
  {
    document.ForgetAll();
    document.Clear();
  }
  return read;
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
      const char* itemName = child->Attribute(kNameAttribute);
      if (itemName == nullptr)
        if (CAttributeDocument const* const document = AttributeDocument(child))
          if (CAttributeTable const* const table = document->FindTable(*child))
            itemName = table->Find(kNameAttribute);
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
  CAttributeDocument& document = static_cast<CAttributeDocument&>(*mDocument);
  Bind(nullptr);
  // Read only when it is a regular file of bounded size: a FIFO or device named by outside data never
  // blocks the reader.
  std::string text;
  const bool readable = path != nullptr && System::ReadRegularFile(path, kMaxFileBytes, text) == System::kReadDone;
  if (!ReadDocument(document, readable ? text.data() : nullptr, text.size()))
    return false;
  Bind(mDocument->FirstChildElement());
  return GetElement() != nullptr;
}

bool CXmlDataObject::Parse(char const* text, std::size_t length)
{
  Bind(nullptr);
  // Read in a copy of its own, which the parser changes.
  std::string copy;
  if (text != nullptr)
  {
    if (char const* const zero = static_cast<char const*>(std::memchr(text, '\0', length)))
      length = static_cast<std::size_t>(zero - text);
    copy.assign(text, length);
  }
  if (!ReadDocument(static_cast<CAttributeDocument&>(*mDocument), text != nullptr ? copy.data() : nullptr, copy.size()))
    return false;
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
