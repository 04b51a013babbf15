#pragma once
// CClipboard: the process-wide system clipboard. This stand-in keeps the general pasteboard in memory: an
// ordered list of type names (in the order they were first declared since the last Clear) and one byte
// block per type. Other applications' entries are put on it through the test hooks
// (PasteboardTestHooks.h), which can also take the pasteboard away. Used from the main thread only.

#include <string>
#include <utility>
#include <vector>

#include "Platform/AppKit/IClipboard.h"

namespace Corvel {
namespace System {

class CClipboard : public virtual IClipboard
{
public:
  // The process-wide clipboard on the general pasteboard, created at the first call and kept until the
  // process ends.
  static IClipboard& GetInstance();

  bool Clear() override;
  bool SetData(void const* bytes, std::int32_t size, char const* type) override;
  Core::IConstBuffer* GetData(char const* type) const override;
  Containers::IConstValueIterator<char const*>* CreateFormatsIterator() const override;
  ~CClipboard() override;

  // The same object as GetInstance, for the test hooks.
  static CClipboard& GetStandIn();
  void SetAvailable(bool available) { mAvailable = available; }
  void Reset();

private:
  CClipboard();

  using Entry = std::pair<std::string, std::vector<unsigned char>>;

  Entry* FindEntry(char const* type);
  Entry const* FindEntry(char const* type) const;

  std::vector<Entry> mEntries;
  bool mAvailable;
};

} // namespace System
} // namespace Corvel
