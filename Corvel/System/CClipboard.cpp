#include "Corvel/System/CClipboard.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"

namespace Corvel {
namespace System {
namespace {

class CPasteboardBuffer : public virtual Core::IConstBuffer
{
public:
  explicit CPasteboardBuffer(std::vector<unsigned char> const& bytes) : mBytes(bytes) {}
  void const* GetData() const override { return mBytes.empty() ? nullptr : mBytes.data(); }
  std::size_t GetSize() const override { return mBytes.size(); }

private:
  std::vector<unsigned char> mBytes;
};

// Walks a copy of the type names taken when it was made, as the pasteboard's types array would be.
class CPasteboardTypesIterator : public virtual Containers::IConstValueIterator<char const*>
{
public:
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
  char const* GetValue() const override { return mIndex < 0 ? "" : mTypes[static_cast<std::size_t>(mIndex)].c_str(); }

private:
  std::vector<std::string> mTypes;
  int mIndex;
};

} // namespace

IClipboard& CClipboard::GetInstance()
{
  static CClipboard sClipboard;
  return sClipboard;
}

CClipboard::CClipboard() {}

CClipboard::~CClipboard() {}

bool CClipboard::Clear()
{
  return Platform::AppKit::PasteboardClear();
}

bool CClipboard::SetData(void const* bytes, std::int32_t size, char const* type)
{
  if (type == nullptr || size < 0 || (bytes == nullptr && size > 0))
    return false;
  return Platform::AppKit::PasteboardSetData(type, bytes, static_cast<std::size_t>(size));
}

Core::IConstBuffer* CClipboard::GetData(char const* type) const
{
  std::vector<unsigned char> bytes;
  if (type == nullptr || !Platform::AppKit::PasteboardGetData(type, bytes))
    return nullptr;
  return new CPasteboardBuffer(bytes);
}

Containers::IConstValueIterator<char const*>* CClipboard::CreateFormatsIterator() const
{
  std::vector<std::string> types;
  if (!Platform::AppKit::PasteboardGetTypes(types))
    return nullptr;
  return new CPasteboardTypesIterator(std::move(types));
}

} // namespace System
} // namespace Corvel
