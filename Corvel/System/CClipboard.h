#pragma once
// CClipboard: the process-wide system clipboard on the platform's general pasteboard (NSPasteboard),
// held retained from its creation. Used from the main thread only.

#include "Corvel/System/IClipboard.h"

struct objc_object;

namespace Corvel {
namespace System {

class CClipboard : public virtual IClipboard
{
public:
  // The process-wide clipboard, created at the first call and kept until the process ends.
  static IClipboard& GetInstance();

  bool Clear() override;
  bool SetData(void const* bytes, std::int32_t size, char const* format) override;
  bool HasFormat(char const* format) const override;
  int GetChangeCount() const override;
  Core::IConstBuffer* GetData(char const* format) const override;
  Containers::IConstValueIterator<char const*>* GetFormats() const override;
  ~CClipboard() override;

private:
  CClipboard();

  objc_object* mPasteboard;  // NSPasteboard, retained; null when there is none
};

} // namespace System
} // namespace Corvel
