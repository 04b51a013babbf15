#pragma once
// CClipboard: the process-wide system clipboard on the platform's general pasteboard. Used from the main
// thread only.

#include "Corvel/System/IClipboard.h"

namespace Corvel {
namespace System {

class CClipboard : public virtual IClipboard
{
public:
  // The process-wide clipboard, created at the first call and kept until the process ends.
  static IClipboard& GetInstance();

  bool Clear() override;
  bool SetData(void const* bytes, std::int32_t size, char const* type) override;
  Core::IConstBuffer* GetData(char const* type) const override;
  Containers::IConstValueIterator<char const*>* CreateFormatsIterator() const override;
  ~CClipboard() override;

private:
  CClipboard();
};

} // namespace System
} // namespace Corvel
