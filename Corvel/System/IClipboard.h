#pragma once
// IClipboard: the system clipboard as the framework sees it: byte blocks stored under named types on the
// platform's general pasteboard, shared by every application. Used from the main thread only.

#include <cstdint>

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Core/IConstBuffer.h"

namespace Corvel {
namespace System {

class IClipboard
{
public:
  // Empties the pasteboard: the entries of every application are gone. True when the pasteboard exists.
  virtual bool Clear() = 0;
  // Stores a copy of size bytes under type, adding the type to the pasteboard's types when it is new
  // (the other types' entries stay). False without pasteboard, without type or for a negative size.
  virtual bool SetData(void const* bytes, std::int32_t size, char const* type) = 0;
  // A new view of the bytes stored under type (the caller deletes it), or null without pasteboard, type or
  // data for it. Nothing guarantees a terminating zero.
  virtual Core::IConstBuffer* GetData(char const* type) const = 0;
  // A new iterator over the pasteboard's type names in the pasteboard's order (the caller deletes it), or
  // null without pasteboard.
  virtual Containers::IConstValueIterator<char const*>* CreateFormatsIterator() const = 0;
  virtual ~IClipboard() {}
};

} // namespace System
} // namespace Corvel
