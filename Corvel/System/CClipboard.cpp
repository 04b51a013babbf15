/*
 * Wraps the general pasteboard behind the clipboard interface, sending Objective-C messages from
 * C++. The one instance retains the pasteboard for its whole life, and the methods that send it
 * messages first check that it exists, then open an autorelease pool for the temporary objects
 * they create. What must outlive that pool, a data buffer or a formats iterator handed to the
 * caller, retains its Objective-C object in its own constructor. Formats are plain C strings,
 * turned into pasteboard type strings at each call.
 */
#include "Corvel/System/CClipboard.h"

#include <cstdint>
#include <string>

#include "Platform/AppKit/Foundation.h"
#include "Platform/AppKit/Pasteboard.h"

namespace Corvel {
namespace System {
namespace {

// Autorelease scope around pasteboard calls.
class CPasteboardPool
{
public:
  // The pool lives until the end of the enclosing scope, so a return expression is evaluated
  // before the temporaries are released.
  CPasteboardPool() : mPool(objc_autoreleasePoolPush()) {}
  ~CPasteboardPool() { objc_autoreleasePoolPop(mPool); }
  CPasteboardPool(CPasteboardPool const&) = delete;
  CPasteboardPool& operator=(CPasteboardPool const&) = delete;

private:
  void* mPool;
};

id NewPasteboardString(char const* text)
{
  return objc_autorelease(NSStringNew(text));
}

// A read-only view of an NSData, retained until the view is deleted.
class CNSDataBuffer : public virtual Core::IConstBuffer
{
public:
  explicit CNSDataBuffer(id data) : mData(objc_retain(data)) {}
  ~CNSDataBuffer() override { objc_release(mData); }
  CNSDataBuffer(CNSDataBuffer const&) = delete;
  CNSDataBuffer& operator=(CNSDataBuffer const&) = delete;
  // The bytes are not copied: the pointer leads into the NSData, so it must not be used after the
  // buffer is deleted.
  void const* GetData() const override { return mData != nullptr ? ObjCSend<void const*>(mData, "bytes") : nullptr; }
  std::size_t GetSize() const override { return mData != nullptr ? ObjCSend<NSUInteger>(mData, "length") : 0; }

private:
  id mData;
};

// Walks the pasteboard's types array as it was when the iterator was made; starts done.
class COSXClipboardFormatsIter : public virtual Containers::IConstValueIterator<char const*>
{
public:
  explicit COSXClipboardFormatsIter(id types) : mTypes(objc_retain(types)), mIndex(-1) {}
  ~COSXClipboardFormatsIter() override { objc_release(mTypes); }
  COSXClipboardFormatsIter(COSXClipboardFormatsIter const&) = delete;
  COSXClipboardFormatsIter& operator=(COSXClipboardFormatsIter const&) = delete;

  bool IsDone() const override { return mIndex < 0; }
  void Stop() override { mIndex = -1; }
  void First() override
  {
    mIndex = 0;
    Load();
  }
  void Next() override
  {
    // A finished iterator stays finished; without this check the increment would turn -1 into 0
    // and restart the walk.
    if (mIndex < 0)
      return;
    ++mIndex;
    Load();
  }
  // Points into mName, so the text is valid until First or Next loads another name.
  char const* GetValue() const override { return mName.c_str(); }

private:
  // The name at the current index, or done with an empty name past the end.
  void Load()
  {
    const NSUInteger count = mTypes != nullptr ? ObjCSend<NSUInteger>(mTypes, "count") : 0;
    if (static_cast<NSUInteger>(mIndex) < count)
    {
      mName = NSStringUTF8(ObjCSend<id, NSUInteger>(mTypes, "objectAtIndex:", static_cast<NSUInteger>(mIndex)));
      return;
    }
    mIndex = -1;
    mName.clear();
  }

  id mTypes;
  int mIndex;
  std::string mName;
};

} // namespace

void MakeClipboardFormatName(char const* identifier, char const* dataTypeName, Core::CCharString& name)
{
  std::string text("_QuorvaneAudio_-[");
  text.append(dataTypeName != nullptr ? dataTypeName : "").append("]-").append(identifier != nullptr ? identifier : "");
  name = text.c_str();
}

IClipboard& CClipboard::GetInstance()
{
  // Destroyed by the exit handlers, which release the pasteboard.
  static CClipboard sClipboard;
  return sClipboard;
}

CClipboard::CClipboard() : mPasteboard(objc_retain(NSPasteboardGeneral())) {}

CClipboard::~CClipboard()
{
  objc_release(mPasteboard);
}

bool CClipboard::Clear()
{
  if (mPasteboard == nullptr)
    return false;
  CPasteboardPool pool;
  // Declaring no types takes the pasteboard over and empties it; the message answers with the new
  // change count.
  return ObjCSend<NSInteger, id, id>(mPasteboard, "declareTypes:owner:", nullptr, nullptr) >= 0;
}

bool CClipboard::SetData(void const* bytes, std::int32_t size, char const* format)
{
  if (mPasteboard == nullptr || format == nullptr || size < 0 || (bytes == nullptr && size > 0))
    return false;
  CPasteboardPool pool;
  id type = NewPasteboardString(format);
  // Data needs a declared type, so a missing one is added first; addTypes keeps the formats
  // already there, where declareTypes would drop them. The nested pool in HasFormat leaves type
  // alive, since that belongs to the outer pool.
  if (!HasFormat(format))
  {
    id types = objc_autorelease(NSArrayNew({type}));
    ObjCSend<NSInteger, id, id>(mPasteboard, "addTypes:owner:", types, nullptr);
  }
  id data = objc_autorelease(NSDataNew(bytes, static_cast<NSUInteger>(size)));
  return ObjCSend<BOOL, id, id>(mPasteboard, "setData:forType:", data, type) != NO;
}

bool CClipboard::HasFormat(char const* format) const
{
  if (mPasteboard == nullptr || format == nullptr)
    return false;
  CPasteboardPool pool;
  id types = ObjCSend<id>(mPasteboard, "types");
  return types != nullptr &&
         ObjCSend<NSUInteger, id>(types, "indexOfObject:", NewPasteboardString(format)) != NSNotFound;
}

int CClipboard::GetChangeCount() const
{
  if (mPasteboard == nullptr)
    return -1;
  return static_cast<int>(ObjCSend<NSInteger>(mPasteboard, "changeCount"));
}

Core::IConstBuffer* CClipboard::GetData(char const* format) const
{
  if (mPasteboard == nullptr || format == nullptr)
    return nullptr;
  CPasteboardPool pool;
  id data = ObjCSend<id, id>(mPasteboard, "dataForType:", NewPasteboardString(format));
  // An absent format gives null, distinct from a present but empty one, whose buffer has size 0.
  return data != nullptr ? new CNSDataBuffer(data) : nullptr;
}

Containers::IConstValueIterator<char const*>* CClipboard::GetFormats() const
{
  if (mPasteboard == nullptr)
    return nullptr;
  CPasteboardPool pool;
  id types = ObjCSend<id>(mPasteboard, "types");
  return types != nullptr ? new COSXClipboardFormatsIter(types) : nullptr;
}

} // namespace System
} // namespace Corvel
