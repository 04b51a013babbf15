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

#include <expat.h>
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
// Names and values are kept in one buffer, each ended by a zero byte, and the index is an open-addressed
// array of item positions, so that an item costs no allocation of its own.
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
  void Reserve(std::size_t count) { mItems.reserve(count); }
  // Adds an item whose name is not in the table yet.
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

  struct CItem
  {
    std::size_t mName;  // offset in mText, kNone once removed
    std::size_t mValue;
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
  // The position of name, indexing the items added since the last look-up first.
  std::size_t IndexOf(char const* name) const
  {
    if (name == nullptr || name[0] == '\0')
      return kNone;
    Index();
    if (mSlots.empty())
      return kNone;
    const std::size_t length = std::strlen(name);
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t slot = Hash(name, length) & mask;; slot = (slot + 1) & mask)
    {
      const std::size_t at = mSlots[slot];
      if (at == 0)
        return kNone;
      CItem const& item = mItems[at - 1];
      if (item.mName != kNone && std::strcmp(mText.data() + item.mName, name) == 0)
        return at - 1;
    }
  }
  // Brings the index up to every item, at most half full; slots hold positions + 1, 0 when free.
  void Index() const
  {
    if (mIndexed == mItems.size())
      return;
    if (mSlots.size() < 2 * mItems.size())
    {
      std::size_t slots = 16;
      while (slots < 2 * mItems.size())
        slots *= 2;
      mSlots.assign(slots, 0);
      mIndexed = 0;
    }
    const std::size_t mask = mSlots.size() - 1;
    for (; mIndexed < mItems.size(); ++mIndexed)
    {
      const std::size_t name = mItems[mIndexed].mName;
      if (name == kNone)
        continue;
      std::size_t slot = Hash(mText.data() + name, std::strlen(mText.data() + name)) & mask;
      while (mSlots[slot] != 0)
        slot = (slot + 1) & mask;
      mSlots[slot] = mIndexed + 1;
    }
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
  mutable std::vector<std::size_t> mSlots;  // the index of the first mIndexed items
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

// ---- Reading ----
//
// Documents are read by expat, straight into tinyxml2 nodes and the attribute tables, in time linear in the
// document (tinyxml2's parser compares every attribute with the ones before it). The result is the document
// tinyxml2 read from the same text, so documents written by any release read back item for item:
// - texts are the bytes given: bytes that are no UTF-8 (Latin-1 names from plug-ins) and control characters,
//   which tinyxml2 prints as they are and XML forbids, travel through expat escaped as private-use characters
//   and come back as the bytes;
// - tabs and line breaks inside attribute values are kept (as tinyxml2 keeps them, a line break of CR LF or
//   CR becoming LF), where XML would turn them into blanks;
// - text nodes of white space only are dropped, as tinyxml2 drops them;
// - the text ends at its first zero byte; a UTF-8 byte-order mark is skipped (and printed again).
// A document declaring entities, or nesting elements deeper than tinyxml2 allows, is refused.

constexpr int kMaxElementDepth = 500;

// U+E000 opens an escape: U+E000 U+E000 is U+E000 itself, U+E000 then U+E100 + b the byte b.
constexpr char kEscape[] = "\xEE\x80\x80";

void AppendCodePoint(std::string& out, unsigned code)
{
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

// The length of the well-formed UTF-8 sequence at text (rest bytes left), or 0.
std::size_t Utf8SequenceLength(unsigned char const* text, std::size_t rest)
{
  const unsigned char c = text[0];
  std::size_t length = 0;
  unsigned minimum = 0;
  unsigned code = 0;
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    length = 2, minimum = 0x80, code = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF)
    length = 3, minimum = 0x800, code = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4)
    length = 4, minimum = 0x10000, code = c & 0x07;
  else
    return 0;
  if (rest < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i)
  {
    if ((text[i] & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (text[i] & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

bool IsXmlNameStartByte(unsigned char c)
{
  return c >= 128 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
}

// The text expat reads for text (see above); text itself, not copied, when nothing changes.
class CReadableText
{
public:
  CReadableText(char const* text, std::size_t length)
  {
    const auto* const bytes = reinterpret_cast<unsigned char const*>(text);
    std::size_t end = 0;
    while (end < length && bytes[end] != 0)
      ++end;
    std::size_t i = 0;
    if (end >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
      i = 3, mByteOrderMark = true;
    mText = text + i;
    mLength = end - i;
    std::size_t copied = i;  // bytes of text before copied are in mCopy (or were skipped)
    auto replace = [&](std::size_t at, std::size_t count, char const* with, std::size_t withLength) {
      if (!mCopied)
      {
        mCopied = true;
        mCopy.reserve(end - copied + end / 16 + 16);
      }
      mCopy.append(text + copied, at - copied);
      mCopy.append(with, withLength);
      copied = at + count;
    };
    auto escapeByte = [&](std::size_t at) {
      std::string escaped(kEscape);
      AppendCodePoint(escaped, 0xE100u + bytes[at]);
      replace(at, 1, escaped.data(), escaped.size());
    };
    // Where the scan is: in content, in a start tag, in a quoted attribute value, or in markup whose end
    // (of three bytes at most) it looks for.
    enum EState { kContent, kTag, kValue, kMarkup } state = kContent;
    char quote = 0;
    char const* markupEnd = nullptr;
    int doctypeBrackets = 0;
    while (i < end)
    {
      // A run of printable ASCII bytes that leave the state as it is is passed over at once.
      if (state == kValue)
        while (i < end && bytes[i] >= 0x20 && bytes[i] < 0x80 && bytes[i] != static_cast<unsigned char>(quote))
          ++i;
      else if (state == kContent)
        while (i < end && bytes[i] >= 0x20 && bytes[i] < 0x80 && bytes[i] != '<')
          ++i;
      else if (state == kTag)
        while (i < end && bytes[i] >= 0x20 && bytes[i] < 0x80 && bytes[i] != '"' && bytes[i] != '\'' &&
               bytes[i] != '>')
          ++i;
      if (i == end)
        break;
      const unsigned char c = bytes[i];
      if (c >= 0x80)
      {
        const std::size_t sequence = Utf8SequenceLength(bytes + i, end - i);
        if (sequence == 0)
        {
          escapeByte(i);
          ++i;
        }
        else
        {
          if (sequence == 3 && std::memcmp(bytes + i, kEscape, 3) == 0)
          {
            const std::string twice = std::string(kEscape) + kEscape;
            replace(i, 3, twice.data(), twice.size());
          }
          i += sequence;
        }
        continue;
      }
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      {
        escapeByte(i);
        ++i;
        continue;
      }
      switch (state)
      {
        case kContent:
          if (c == '<' && i + 1 < end)
          {
            const char next = text[i + 1];
            if (next == '!' && end - i >= 4 && std::memcmp(text + i, "<!--", 4) == 0)
              state = kMarkup, markupEnd = "-->", i += 4;
            else if (next == '!' && end - i >= 9 && std::memcmp(text + i, "<![CDATA[", 9) == 0)
              state = kMarkup, markupEnd = "]]>", i += 9;
            else if (next == '?')
              state = kMarkup, markupEnd = "?>", i += 2;
            else if (next == '!')
              state = kMarkup, markupEnd = nullptr, doctypeBrackets = 0, i += 2;
            else if (IsXmlNameStartByte(static_cast<unsigned char>(next)))
              state = kTag, i += 2;
            else
              ++i;
            continue;
          }
          break;
        case kTag:
          if (c == '"' || c == '\'')
            state = kValue, quote = static_cast<char>(c);
          else if (c == '>')
            state = kContent;
          break;
        case kValue:
          if (c == static_cast<unsigned char>(quote))
            state = kTag;
          else if (c == '\t')
            replace(i, 1, "&#9;", 4);
          else if (c == '\n')
            replace(i, 1, "&#10;", 5);
          else if (c == '\r')
          {
            const std::size_t count = i + 1 < end && text[i + 1] == '\n' ? 2 : 1;
            replace(i, count, "&#10;", 5);
            i += count;
            continue;
          }
          break;
        case kMarkup:
          if (markupEnd != nullptr)
          {
            const std::size_t size = std::strlen(markupEnd);
            if (end - i >= size && std::memcmp(text + i, markupEnd, size) == 0)
            {
              state = kContent;
              i += size;
              continue;
            }
          }
          else if (c == '[')
            ++doctypeBrackets;
          else if (c == ']' && doctypeBrackets > 0)
            --doctypeBrackets;
          else if (c == '>' && doctypeBrackets == 0)
            state = kContent;
          break;
      }
      ++i;
    }
    if (mCopied)
    {
      mCopy.append(text + copied, end - copied);
      mText = mCopy.data();
      mLength = mCopy.size();
    }
  }
  char const* Text() const { return mText; }
  std::size_t Length() const { return mLength; }
  bool HasByteOrderMark() const { return mByteOrderMark; }

private:
  char const* mText = nullptr;
  bool mByteOrderMark = false;
  std::size_t mLength = 0;
  bool mCopied = false;
  std::string mCopy;
};

// A text from expat with its escapes (see CReadableText) turned back into what the document held.
std::string Restored(char const* text, std::size_t length)
{
  std::string out(text, length);
  std::size_t at = out.find(kEscape);
  if (at == std::string::npos)
    return out;
  std::string restored(out, 0, at);
  while (at < out.size())
  {
    if (out.compare(at, 3, kEscape) == 0 && at + 6 <= out.size())
    {
      const auto* const next = reinterpret_cast<unsigned char const*>(out.data() + at + 3);
      const unsigned code = ((next[0] & 0x0Fu) << 12) | ((next[1] & 0x3Fu) << 6) | (next[2] & 0x3Fu);
      if (code == 0xE000)
        restored.append(kEscape);
      else if (code >= 0xE100 && code <= 0xE1FF)
        restored += static_cast<char>(code - 0xE100);
      else
        restored.append(out, at, 6);
      at += 6;
      continue;
    }
    restored += out[at++];
  }
  return restored;
}

std::string Restored(char const* text) { return Restored(text, std::strlen(text)); }

bool IsWhiteSpaceOnly(std::string const& text)
{
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      return false;
  return true;
}

// Builds the nodes of one document from expat's events.
class CDocumentReader
{
public:
  CDocumentReader(CAttributeDocument& document);
  ~CDocumentReader();
  CDocumentReader(CDocumentReader const&) = delete;
  CDocumentReader& operator=(CDocumentReader const&) = delete;

  // Reads the text into the (empty) document; false on an error.
  bool Read(char const* text, std::size_t length);

private:
  static void XMLCALL OnStart(void* self, XML_Char const* name, XML_Char const** attributes);
  static void XMLCALL OnEnd(void* self, XML_Char const* name);
  static void XMLCALL OnText(void* self, XML_Char const* text, int length);
  static void XMLCALL OnComment(void* self, XML_Char const* text);
  static void XMLCALL OnStartCdata(void* self);
  static void XMLCALL OnEndCdata(void* self);
  static void XMLCALL OnDeclaration(void* self, XML_Char const* version, XML_Char const* encoding, int standalone);
  static void XMLCALL OnInstruction(void* self, XML_Char const* target, XML_Char const* data);
  static void XMLCALL OnDoctype(void* self, XML_Char const* name, XML_Char const* system, XML_Char const* publicId,
                                int internalSubset);
  static void XMLCALL OnEntity(void* self, XML_Char const* name, int parameter, XML_Char const* value,
                               int length, XML_Char const* base, XML_Char const* system,
                               XML_Char const* publicId, XML_Char const* notation);
  void Stop();
  void FlushText();
  tinyxml2::XMLNode* Parent();

  CAttributeDocument& mDocument;
  XML_Parser mParser;
  std::vector<tinyxml2::XMLElement*> mOpen;
  std::string mText;
  bool mInCdata = false;
  bool mRefused = false;
};

CAttributeDocument* AttributeDocument(tinyxml2::XMLElement const* element)
{
  if (element == nullptr)
    return nullptr;
  return dynamic_cast<CAttributeDocument*>(const_cast<tinyxml2::XMLDocument*>(element->GetDocument()));
}

CDocumentReader::CDocumentReader(CAttributeDocument& document)
    : mDocument(document), mParser(XML_ParserCreate("UTF-8"))
{
  if (mParser == nullptr)
    return;
  XML_SetUserData(mParser, this);
  XML_SetElementHandler(mParser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(mParser, OnText);
  XML_SetCommentHandler(mParser, OnComment);
  XML_SetCdataSectionHandler(mParser, OnStartCdata, OnEndCdata);
  XML_SetXmlDeclHandler(mParser, OnDeclaration);
  XML_SetProcessingInstructionHandler(mParser, OnInstruction);
  XML_SetStartDoctypeDeclHandler(mParser, OnDoctype);
  XML_SetEntityDeclHandler(mParser, OnEntity);
}

CDocumentReader::~CDocumentReader()
{
  if (mParser != nullptr)
    XML_ParserFree(mParser);
}

bool CDocumentReader::Read(char const* text, std::size_t length)
{
  if (mParser == nullptr)
    return false;
  const CReadableText readable(text, length);
  mDocument.SetBOM(readable.HasByteOrderMark());  // printed again, as tinyxml2 does
  char const* next = readable.Text();
  std::size_t rest = readable.Length();
  // Fed whole where it fits expat's length type, so that no long token is scanned twice.
  constexpr std::size_t kMaxPart = 1u << 30;
  do
  {
    const std::size_t part = rest < kMaxPart ? rest : kMaxPart;
    rest -= part;
    if (XML_Parse(mParser, next, static_cast<int>(part), rest == 0) != XML_STATUS_OK)
      return false;
    next += part;
  } while (rest > 0);
  return !mRefused && mOpen.empty() && mDocument.FirstChildElement() != nullptr;
}

void CDocumentReader::Stop()
{
  mRefused = true;
  XML_StopParser(mParser, XML_FALSE);
}

tinyxml2::XMLNode* CDocumentReader::Parent()
{
  return mOpen.empty() ? static_cast<tinyxml2::XMLNode*>(&mDocument) : mOpen.back();
}

void CDocumentReader::FlushText()
{
  if (mText.empty() && !mInCdata)
    return;
  if (mInCdata || (!mOpen.empty() && !IsWhiteSpaceOnly(mText)))
  {
    tinyxml2::XMLText* const node = mDocument.NewText(Restored(mText.data(), mText.size()).c_str());
    node->SetCData(mInCdata);
    Parent()->InsertEndChild(node);
  }
  mText.clear();
}

void XMLCALL CDocumentReader::OnStart(void* self, XML_Char const* name, XML_Char const** attributes)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  if (reader.mOpen.size() >= static_cast<std::size_t>(kMaxElementDepth))
  {
    reader.Stop();
    return;
  }
  tinyxml2::XMLElement* const element = reader.mDocument.NewElement(Restored(name).c_str());
  reader.Parent()->InsertEndChild(element);
  reader.mOpen.push_back(element);
  if (attributes[0] != nullptr)
  {
    // expat has refused duplicate names already.
    CAttributeTable& table = reader.mDocument.NewTable(*element);
    std::size_t count = 0;
    while (attributes[2 * count] != nullptr)
      ++count;
    table.Reserve(count);
    std::string name;
    std::string value;
    for (XML_Char const** a = attributes; a[0] != nullptr; a += 2)
    {
      const std::size_t nameLength = std::strlen(a[0]);
      const std::size_t valueLength = std::strlen(a[1]);
      // Most texts hold no escape, nor any character that starts like one: taken as they are.
      const bool plainName = std::memchr(a[0], kEscape[0], nameLength) == nullptr;
      const bool plainValue = std::memchr(a[1], kEscape[0], valueLength) == nullptr;
      if (!plainName)
        name = Restored(a[0], nameLength);
      if (!plainValue)
        value = Restored(a[1], valueLength);
      table.Append(plainName ? a[0] : name.data(), plainName ? nameLength : name.size(),
                   plainValue ? a[1] : value.data(), plainValue ? valueLength : value.size());
    }
  }
}

void XMLCALL CDocumentReader::OnEnd(void* self, XML_Char const*)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  reader.mOpen.pop_back();
}

void XMLCALL CDocumentReader::OnText(void* self, XML_Char const* text, int length)
{
  static_cast<CDocumentReader*>(self)->mText.append(text, static_cast<std::size_t>(length));
}

void XMLCALL CDocumentReader::OnComment(void* self, XML_Char const* text)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  reader.Parent()->InsertEndChild(reader.mDocument.NewComment(Restored(text).c_str()));
}

void XMLCALL CDocumentReader::OnStartCdata(void* self)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  reader.mInCdata = true;
}

void XMLCALL CDocumentReader::OnEndCdata(void* self)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  reader.mInCdata = false;
}

void XMLCALL CDocumentReader::OnDeclaration(void* self, XML_Char const* version, XML_Char const* encoding,
                                            int standalone)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  if (version == nullptr)
    return;  // a text declaration, only in external entities
  std::string text = std::string("xml version=\"") + version + "\"";
  if (encoding != nullptr)
    text += std::string(" encoding=\"") + encoding + "\"";
  if (standalone >= 0)
    text += standalone == 1 ? " standalone=\"yes\"" : " standalone=\"no\"";
  reader.mDocument.InsertEndChild(reader.mDocument.NewDeclaration(Restored(text.c_str()).c_str()));
}

void XMLCALL CDocumentReader::OnInstruction(void* self, XML_Char const* target, XML_Char const* data)
{
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  reader.FlushText();
  std::string text = target;
  if (data != nullptr && data[0] != '\0')
    text += std::string(" ") + data;
  reader.Parent()->InsertEndChild(reader.mDocument.NewDeclaration(Restored(text.c_str()).c_str()));
}

void XMLCALL CDocumentReader::OnDoctype(void* self, XML_Char const* name, XML_Char const* system,
                                        XML_Char const* publicId, int)
{
  // Kept as tinyxml2 keeps it, an unknown node (without its internal subset).
  CDocumentReader& reader = *static_cast<CDocumentReader*>(self);
  std::string text = std::string("DOCTYPE ") + name;
  if (publicId != nullptr)
    text += std::string(" PUBLIC \"") + publicId + "\"";
  else if (system != nullptr)
    text += " SYSTEM";
  if (system != nullptr)
    text += std::string(" \"") + system + "\"";
  reader.mDocument.InsertEndChild(reader.mDocument.NewUnknown(Restored(text.c_str()).c_str()));
}

void XMLCALL CDocumentReader::OnEntity(void* self, XML_Char const*, int, XML_Char const*, int, XML_Char const*,
                                       XML_Char const*, XML_Char const*, XML_Char const*)
{
  // Entities would expand texts out of all proportion; the documents of the system declare none.
  static_cast<CDocumentReader*>(self)->Stop();
}

// Empties document and reads text into it; false (and an empty document) on an error.
bool ReadDocument(CAttributeDocument& document, char const* text, std::size_t length)
{
  document.ForgetAll();
  document.Clear();
  bool read = false;
  if (text != nullptr)
  {
    CDocumentReader reader(document);
    read = reader.Read(text, length);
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
  if (!ReadDocument(static_cast<CAttributeDocument&>(*mDocument), text, length))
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
