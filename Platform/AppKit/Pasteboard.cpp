// NSPasteboard: the general pasteboard, kept in memory; its text crosses to other programs through the
// window system's clipboard.
#include "Platform/AppKit/Pasteboard.h"

#include <string>
#include <utility>
#include <vector>

#include "Corvel/Core/StringFunctions.h"
#include "Platform/AppKit/Foundation.h"
#include "Platform/AppKit/PasteboardTestHooks.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"

using namespace Platform::AppKit::Private;

namespace {

// Keeps the process's pasteboard as a list of typed data blocks and answers the NSPasteboard
// messages from it. PasteboardDeclareTypes empties the list and takes the clipboard;
// PasteboardSetDataForType then fills only types already listed, so declaring has to come before
// setting. The two content readers first call ReadForeignClipboard, which swaps the list for
// another program's text while such a program owns the clipboard; in the other direction
// GetPasteboardTextFor hands out this list's text. All of them share the one SPasteboardState
// behind NSPasteboardGeneral, whose availability flag can make the messages fail.
struct SEntry
{
  std::string mType;
  id mData = nullptr;  // NSData, retained; null until set
};

// Types are unique because AddType is the one way in, and each entry owns its NSData, so entries
// leave through Clear, which releases them.
struct SPasteboardState
{
  std::vector<SEntry> mEntries;
  // Never lowered. Adding types or setting data leaves it alone, so comparing counts reveals a new
  // declaration but not a later fill.
  NSInteger mChangeCount = 0;
  bool mAvailable = true;

  // The pointer goes stale at the next AddType or Clear, since both can move or destroy the
  // vector's elements.
  SEntry* Find(std::string const& type)
  {
    for (SEntry& entry : mEntries)
      if (entry.mType == type)
        return &entry;
    return nullptr;
  }
  void Clear()
  {
    for (SEntry& entry : mEntries)
      objc_release(entry.mData);
    mEntries.clear();
  }
  void AddType(std::string const& type)
  {
    if (Find(type) == nullptr)
      mEntries.push_back(SEntry{type, nullptr});
  }
};

Class gPasteboardClass = nullptr;

SPasteboardState* Board(id self)
{
  return StateOf<SPasteboardState>(self);
}

// Text of another program: UTF-8 (each invalid sequence replaced) or ISO 8859-1, as UTF-8.
std::string ForeignTextAsUtf8(std::string const& bytes, bool latin1)
{
  if (!latin1)
    return ValidUtf8(bytes);
  std::string text;
  // A Latin-1 byte becomes at most two UTF-8 bytes: 0xE9 turns into C3 A9.
  text.reserve(bytes.size() * 2);
  // The cast matters where char is signed: 0xE9 would otherwise reach AppendUtf8 as a negative
  // number.
  for (char byte : bytes)
    Corvel::Core::AppendUtf8(text, static_cast<unsigned char>(byte));
  return text;
}

// Valid UTF-8 as ISO 8859-1, the characters beyond it as "?".
std::string Latin1FromUtf8(std::string const& text)
{
  std::string bytes;
  for (std::size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the length, which holds only for valid UTF-8. For C3 A9 the length
    // is 2, the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9; E2 82 AC gives 0x20AC and so
    // becomes "?".
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned long c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    bytes += c < 0x100 ? static_cast<char>(c) : '?';
    i += length;
  }
  return bytes;
}

// The pasteboard holds another program's text from now on (its other entries go, as that program's copy
// replaced them); the change count rises when that is news.
void TakeForeignText(SPasteboardState* board, std::string const& text)
{
  SEntry* entry = board->Find(Platform::AppKit::kPasteboardTextType);
  // Every read comes through here, so unchanged text must not raise the count again. The lengths
  // are compared first, which keeps the byte comparison inside the stored block.
  if (board->mEntries.size() == 1 && entry != nullptr && entry->mData != nullptr &&
      ObjCSend<NSUInteger>(entry->mData, "length") == text.size() &&
      text.compare(0, text.size(), static_cast<char const*>(ObjCSend<void const*>(entry->mData, "bytes")),
                   text.size()) == 0)
    return;
  board->Clear();
  board->AddType(Platform::AppKit::kPasteboardTextType);
  board->mEntries.back().mData = NSDataNew(text.data(), text.size());
  ++board->mChangeCount;
}

// While another program owns the display's clipboard, its text is the pasteboard's content.
void ReadForeignClipboard(SPasteboardState* board)
{
  std::string bytes;
  bool latin1 = false;
  const EForeignClipboard foreign = WindowSystemReadClipboard(bytes, latin1);
  if (foreign == kNoForeignClipboard)
    return;
  if (foreign == kForeignClipboardText)
    TakeForeignText(board, ForeignTextAsUtf8(bytes, latin1));
  else if (!board->mEntries.empty())
  {
    // An owner without text empties the list once; later reads find it empty and leave the count
    // alone.
    board->Clear();
    ++board->mChangeCount;
  }
}

bool IsString(id object)
{
  return object != nullptr && class_isSubclassOf(object_getClass(object), NSClass("NSString"));
}

void AddTypes(SPasteboardState* board, id types)
{
  for (id type : NSArrayObjects(types))
    if (IsString(type))
      board->AddType(NSStringUTF8(type));
}

NSInteger PasteboardDeclareTypes(id self, SEL, id types, id)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable)
    return -1;
  // Earlier data goes even for a type that is declared again; it has no data until
  // setData:forType: brings some.
  board->Clear();
  AddTypes(board, types);
  WindowSystemOwnClipboard();
  return ++board->mChangeCount;
}

NSInteger PasteboardAddTypes(id self, SEL, id types, id)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable)
    return -1;
  AddTypes(board, types);
  return board->mChangeCount;
}

BOOL PasteboardSetDataForType(id self, SEL, id data, id type)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable || !IsString(type) || data == nullptr)
    return NO;
  SEntry* entry = board->Find(NSStringUTF8(type));
  if (entry == nullptr)
    return NO;  // only declared types take data
  // The new block is built before the old one is released, because data may be the very object
  // stored here.
  id copy = NSDataNew(ObjCSend<void const*>(data, "bytes"), ObjCSend<NSUInteger>(data, "length"));
  objc_release(entry->mData);
  entry->mData = copy;
  return YES;
}

id PasteboardDataForType(id self, SEL, id type)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable || !IsString(type))
    return nullptr;
  // This must precede Find: taking foreign text rebuilds the list and would leave an entry pointer
  // dangling.
  ReadForeignClipboard(board);
  SEntry* entry = board->Find(NSStringUTF8(type));
  if (entry == nullptr || entry->mData == nullptr)
    return nullptr;
  // The extra reference keeps the answer alive if the entry is cleared or replaced meanwhile.
  return objc_autorelease(objc_retain(entry->mData));
}

id PasteboardTypes(id self, SEL)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable)
    return nullptr;
  ReadForeignClipboard(board);
  std::vector<id> names;
  for (SEntry const& entry : board->mEntries)
    names.push_back(NSStringNew(entry.mType.c_str()));
  id array = NSArrayNew(names);
  for (id name : names)
    objc_release(name);
  return objc_autorelease(array);
}

// Does not consult the clipboard; a takeover by another program arrives through
// PasteboardChangedElsewhere instead.
NSInteger PasteboardChangeCount(id self, SEL)
{
  SPasteboardState* board = Board(self);
  return board->mAvailable ? board->mChangeCount : -1;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

void LoadPasteboardClass(Class object)
{
  gPasteboardClass = MakeStateClass(object, "NSPasteboard", "_pasteboardState");
  AddMethod(gPasteboardClass, "declareTypes:owner:", ObjCImp(PasteboardDeclareTypes));
  AddMethod(gPasteboardClass, "addTypes:owner:", ObjCImp(PasteboardAddTypes));
  AddMethod(gPasteboardClass, "setData:forType:", ObjCImp(PasteboardSetDataForType));
  AddMethod(gPasteboardClass, "dataForType:", ObjCImp(PasteboardDataForType));
  AddMethod(gPasteboardClass, "types", ObjCImp(PasteboardTypes));
  AddMethod(gPasteboardClass, "changeCount", ObjCImp(PasteboardChangeCount));
  objc_registerClassPair(gPasteboardClass);
}

// Serves only what the list holds, without reading the clipboard first. On failure bytes is left
// untouched.
bool GetPasteboardTextFor(bool latin1, std::string& bytes)
{
  SPasteboardState* board = Board(NSPasteboardGeneral());
  SEntry* entry = board->mAvailable ? board->Find(kPasteboardTextType) : nullptr;
  if (entry == nullptr || entry->mData == nullptr)
    return false;
  const std::string text = ValidUtf8(std::string(static_cast<char const*>(ObjCSend<void const*>(entry->mData, "bytes")),
                                                 ObjCSend<NSUInteger>(entry->mData, "length")));
  bytes = latin1 ? Latin1FromUtf8(text) : text;
  return true;
}

// The old entries stay until the next read replaces them.
void PasteboardChangedElsewhere()
{
  ++Board(NSPasteboardGeneral())->mChangeCount;
}

} // namespace Private

bool PutForeignClipboardText(void const* bytes, std::size_t size, bool latin1)
{
  SPasteboardState* board = Board(NSPasteboardGeneral());
  if (!board->mAvailable || (bytes == nullptr && size > 0))
    return false;
  TakeForeignText(board, ForeignTextAsUtf8(std::string(static_cast<char const*>(bytes), size), latin1));
  return true;
}

// Unlike setData:forType:, this needs no declaration, and it raises the count even for identical
// bytes.
bool PutPasteboardEntry(char const* type, void const* bytes, std::size_t size)
{
  SPasteboardState* board = Board(NSPasteboardGeneral());
  if (!board->mAvailable || type == nullptr || (bytes == nullptr && size > 0))
    return false;
  board->AddType(type);
  id data = NSDataNew(bytes, size);
  SEntry* entry = board->Find(type);
  objc_release(entry->mData);
  entry->mData = data;
  ++board->mChangeCount;
  return true;
}

// The change count carries on from its old value, so tests should compare counts relatively.
void ResetPasteboard()
{
  SPasteboardState* board = Board(NSPasteboardGeneral());
  board->Clear();
  board->mAvailable = true;
}

// The entries stay in place while the flag is off and are answered again once it is back on.
void SetPasteboardAvailable(bool available)
{
  Board(NSPasteboardGeneral())->mAvailable = available;
}

} // namespace AppKit
} // namespace Platform

id NSPasteboardGeneral()
{
  // Has to run before the static below is initialised, which needs gPasteboardClass.
  NSApplicationLoad();
  // Made once with its own reference, so the retains and releases of its users never free it.
  static id const pasteboard = [] {
    id board = class_createInstance(gPasteboardClass, 0);
    SetStateOf(board, new SPasteboardState);
    return board;
  }();
  return pasteboard;
}
