#pragma once
// IClipboard: the system clipboard as the framework sees it: byte blocks stored under named formats on the
// platform's general pasteboard, shared by every application. Used from the main thread only.

#include <cstdint>

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Core/IConstBuffer.h"
#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace System {

class IClipboard
{
public:
  // Empties the pasteboard: the entries of every application are gone and the change count rises. True
  // when the pasteboard took it.
  virtual bool Clear() = 0;
  // Stores a copy of size bytes under format, adding the format to the pasteboard's types when it is new
  // (the other types' entries stay). False without pasteboard, without format or for a negative size.
  virtual bool SetData(void const* bytes, std::int32_t size, char const* format) = 0;
  // Whether the pasteboard's types hold format; false for a null format.
  virtual bool HasFormat(char const* format) const = 0;
  // The pasteboard's change count, raised by every clear (here or by another application); -1 without
  // pasteboard.
  virtual int GetChangeCount() const = 0;
  // A new view of the bytes stored under format (the caller deletes it), or null without pasteboard,
  // format or data for it. Nothing guarantees a terminating zero.
  virtual Core::IConstBuffer* GetData(char const* format) const = 0;
  // A new iterator over the pasteboard's type names in the pasteboard's order (the caller deletes it; it
  // starts done), or null without pasteboard.
  virtual Containers::IConstValueIterator<char const*>* GetFormats() const = 0;
  virtual ~IClipboard() {}
};

// The private pasteboard type of a kind of data: "_QuorvaneAudio_-[" dataTypeName "]-" identifier, written
// into name.
void MakeClipboardFormatName(char const* identifier, char const* dataTypeName, Core::CCharString& name);

} // namespace System
} // namespace Corvel
