#pragma once
// IObjectClipboard: copy and paste of serializable objects through the system clipboard. An entry is
// named by an applicative type (which application data this is) and a data name (which kind of object);
// typed objects are stored with their class identifier, so that a paste can ask whether the object on the
// clipboard implements an interface and create one of its class.

#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Serialization {

class IObjectClipboard
{
public:
  // Empties the system clipboard (every application's entries); true when it is available.
  virtual bool Clear() = 0;
  // Copies object under its class identifier; a null data name stands for the class identifier.
  virtual bool CopyTypedObject(ITypeSerializable const& object, char const* dataName, char const* applicativeType) = 0;
  virtual bool CopyObject(ISerialize const& object, char const* dataName, char const* applicativeType) = 0;
  // True when an entry matches the data name (null: any) and the applicative type (null: any).
  virtual bool CanPaste(char const* dataName, char const* applicativeType) const = 0;
  // True when the first entry that answers for the interface holds an object of a class registered for it.
  virtual bool CanPasteTypedObject(char const* interfaceID, char const* applicativeType) const = 0;
  // Reads the first matching entry into object; false when none matches or it cannot be read.
  virtual bool PasteObject(IDeSerialize& object, char const* dataName, char const* applicativeType) const = 0;
  // A new object (owned by the caller, as a pointer of the interface interfaceID) of the class stored in
  // the first entry that answers for the interface, in its initial state; null when there is none.
  // PasteObject (object, interfaceID, applicativeType) then fills it.
  virtual void* CreateTypedObject(char const* interfaceID, char const* applicativeType) const = 0;
  virtual ~IObjectClipboard() {}
};

} // namespace Serialization
} // namespace Corvel
