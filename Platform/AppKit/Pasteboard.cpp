// NSPasteboard: the general pasteboard, kept in memory.
#include "Platform/AppKit/Pasteboard.h"

#include <string>
#include <utility>
#include <vector>

#include "Platform/AppKit/Foundation.h"
#include "Platform/AppKit/PasteboardTestHooks.h"
#include "Platform/AppKit/Private/AppKitState.h"

using namespace Platform::AppKit::Private;

namespace {

struct SEntry
{
  std::string mType;
  id mData = nullptr;  // NSData, retained; null until set
};

struct SPasteboardState
{
  std::vector<SEntry> mEntries;
  NSInteger mChangeCount = 0;
  bool mAvailable = true;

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
  board->Clear();
  AddTypes(board, types);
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
  SEntry* entry = board->Find(NSStringUTF8(type));
  if (entry == nullptr || entry->mData == nullptr)
    return nullptr;
  return objc_autorelease(objc_retain(entry->mData));
}

id PasteboardTypes(id self, SEL)
{
  SPasteboardState* board = Board(self);
  if (!board->mAvailable)
    return nullptr;
  std::vector<id> names;
  for (SEntry const& entry : board->mEntries)
    names.push_back(NSStringNew(entry.mType.c_str()));
  id array = NSArrayNew(names);
  for (id name : names)
    objc_release(name);
  return objc_autorelease(array);
}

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

} // namespace Private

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

void ResetPasteboard()
{
  SPasteboardState* board = Board(NSPasteboardGeneral());
  board->Clear();
  board->mAvailable = true;
}

void SetPasteboardAvailable(bool available)
{
  Board(NSPasteboardGeneral())->mAvailable = available;
}

} // namespace AppKit
} // namespace Platform

id NSPasteboardGeneral()
{
  NSApplicationLoad();
  // Made once with its own reference, so the retains and releases of its users never free it.
  static id const pasteboard = [] {
    id board = class_createInstance(gPasteboardClass, 0);
    SetStateOf(board, new SPasteboardState);
    return board;
  }();
  return pasteboard;
}
