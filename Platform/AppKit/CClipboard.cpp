/*
 * Keeps the pasteboard in memory as an ordered list of type and bytes pairs, held by a single
 * object that serves both the IClipboard interface and the test hooks. Reads hand out copies, so a
 * buffer or iterator already obtained is unaffected by later writes or clears. While the
 * availability flag is off, Clear and SetData return false and the reading calls return null.
 */
#include "Platform/AppKit/CClipboard.h"

#include <cstdint>

#include "Platform/AppKit/PasteboardTestHooks.h"

namespace Corvel {
namespace System {
namespace {

class CPasteboardBuffer : public virtual Core::IConstBuffer
{
public:
  explicit CPasteboardBuffer(std::vector<unsigned char> const& bytes) : mBytes(bytes) {}
  // An empty block reports null explicitly, since data() on an empty vector may or may not be
  // null.
  void const* GetData() const override { return mBytes.empty() ? nullptr : mBytes.data(); }
  std::size_t GetSize() const override { return mBytes.size(); }

private:
  std::vector<unsigned char> mBytes;
};

// Walks a copy of the type names taken when it was made, as the pasteboard's types array would be.
class CPasteboardTypesIterator : public virtual Containers::IConstValueIterator<char const*>
{
public:
  // An index of -1 means done, and iteration starts there, so First must come before the first
  // read. With two types the index runs 0, 1, then -1.
  explicit CPasteboardTypesIterator(std::vector<std::string> types) : mTypes(std::move(types)), mIndex(-1) {}
  bool IsDone() const override { return mIndex < 0; }
  void Stop() override { mIndex = -1; }
  void First() override { mIndex = mTypes.empty() ? -1 : 0; }
  void Next() override
  {
    if (mIndex < 0)
      return;
    ++mIndex;
    if (mIndex >= static_cast<int>(mTypes.size()))
      mIndex = -1;
  }
  // The pointer refers to the iterator's own string, so it must not be used after the iterator is
  // destroyed.
  char const* GetValue() const override { return mIndex < 0 ? "" : mTypes[static_cast<std::size_t>(mIndex)].c_str(); }

private:
  std::vector<std::string> mTypes;
  int mIndex;
};

} // namespace

IClipboard& CClipboard::GetInstance() { return GetStandIn(); }

CClipboard& CClipboard::GetStandIn()
{
  static CClipboard sClipboard;
  return sClipboard;
}

CClipboard::CClipboard() : mAvailable(true) {}

CClipboard::~CClipboard() {}

void CClipboard::Reset()
{
  mEntries.clear();
  // Unlike Clear, this works while the pasteboard is unavailable, and makes it available again.
  mAvailable = true;
}

CClipboard::Entry* CClipboard::FindEntry(char const* type)
{
  for (Entry& entry : mEntries)
  {
    // Compares exact text; type must not be null, which the callers check first.
    if (entry.first == type)
      return &entry;
  }
  return nullptr;
}

CClipboard::Entry const* CClipboard::FindEntry(char const* type) const
{
  return const_cast<CClipboard*>(this)->FindEntry(type);
}

bool CClipboard::Clear()
{
  if (!mAvailable)
    return false;
  mEntries.clear();
  return true;
}

bool CClipboard::SetData(void const* bytes, std::int32_t size, char const* type)
{
  // Null bytes with size 0 are accepted and store an empty entry, for which GetData returns a
  // zero-size buffer rather than null.
  if (!mAvailable || type == nullptr || size < 0 || (bytes == nullptr && size > 0))
    return false;
  Entry* entry = FindEntry(type);
  if (entry == nullptr)
  {
    // Only a new type is appended; rewriting one keeps its place, so setting A, B, A lists A, B.
    mEntries.emplace_back(type, std::vector<unsigned char>());
    entry = &mEntries.back();
  }
  unsigned char const* const first = static_cast<unsigned char const*>(bytes);
  entry->second.assign(first, first + size);
  return true;
}

Core::IConstBuffer* CClipboard::GetData(char const* type) const
{
  if (!mAvailable || type == nullptr)
    return nullptr;
  Entry const* const entry = FindEntry(type);
  return entry != nullptr ? new CPasteboardBuffer(entry->second) : nullptr;
}

Containers::IConstValueIterator<char const*>* CClipboard::CreateFormatsIterator() const
{
  if (!mAvailable)
    return nullptr;
  std::vector<std::string> types;
  types.reserve(mEntries.size());
  for (Entry const& entry : mEntries)
    types.push_back(entry.first);
  return new CPasteboardTypesIterator(std::move(types));
}

} // namespace System
} // namespace Corvel

namespace Platform {
namespace AppKit {

namespace {
Corvel::System::CClipboard& Pasteboard() { return Corvel::System::CClipboard::GetStandIn(); }
} // namespace

bool PutPasteboardEntry(char const* type, void const* bytes, std::size_t size)
{
  // Checked before the narrowing cast, because 2147483648 does not fit the signed 32-bit size.
  if (size > static_cast<std::size_t>(INT32_MAX))
    return false;
  return Pasteboard().SetData(bytes, static_cast<std::int32_t>(size), type);
}

void ResetPasteboard() { Pasteboard().Reset(); }

void SetPasteboardAvailable(bool available) { Pasteboard().SetAvailable(available); }

} // namespace AppKit
} // namespace Platform
