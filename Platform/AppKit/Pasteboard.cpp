#include "Platform/AppKit/Pasteboard.h"

#include <utility>

#include "Platform/AppKit/PasteboardTestHooks.h"

namespace Platform {
namespace AppKit {

namespace {

struct SPasteboard
{
  std::vector<std::pair<std::string, std::vector<unsigned char>>> mEntries;
  bool mAvailable = true;

  std::vector<unsigned char>* Find(char const* type)
  {
    for (auto& entry : mEntries)
      if (entry.first == type)
        return &entry.second;
    return nullptr;
  }
};

SPasteboard& General()
{
  static SPasteboard pasteboard;
  return pasteboard;
}

} // namespace

bool PasteboardClear()
{
  if (!General().mAvailable)
    return false;
  General().mEntries.clear();
  return true;
}

bool PasteboardSetData(char const* type, void const* bytes, std::size_t size)
{
  SPasteboard& pasteboard = General();
  if (!pasteboard.mAvailable || type == nullptr || (bytes == nullptr && size > 0))
    return false;
  std::vector<unsigned char>* data = pasteboard.Find(type);
  if (data == nullptr)
  {
    pasteboard.mEntries.emplace_back(type, std::vector<unsigned char>());
    data = &pasteboard.mEntries.back().second;
  }
  unsigned char const* first = static_cast<unsigned char const*>(bytes);
  data->assign(first, first + size);
  return true;
}

bool PasteboardGetData(char const* type, std::vector<unsigned char>& bytes)
{
  SPasteboard& pasteboard = General();
  if (!pasteboard.mAvailable || type == nullptr)
    return false;
  std::vector<unsigned char> const* data = pasteboard.Find(type);
  if (data == nullptr)
    return false;
  bytes = *data;
  return true;
}

bool PasteboardGetTypes(std::vector<std::string>& types)
{
  SPasteboard& pasteboard = General();
  if (!pasteboard.mAvailable)
    return false;
  types.clear();
  for (auto const& entry : pasteboard.mEntries)
    types.push_back(entry.first);
  return true;
}

bool PutPasteboardEntry(char const* type, void const* bytes, std::size_t size)
{
  return PasteboardSetData(type, bytes, size);
}

void ResetPasteboard()
{
  General().mEntries.clear();
  General().mAvailable = true;
}

void SetPasteboardAvailable(bool available)
{
  General().mAvailable = available;
}

} // namespace AppKit
} // namespace Platform
