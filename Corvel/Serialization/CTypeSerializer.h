#pragma once
// Typed pointers: a pointer to a polymorphic object (a function, a custom property value) stored with its
// class identifier so that reading recreates an object of the right class through the type registry.
//
// Layout inside the data object given to Serialize:
//   "isNull"  bool, true for a null pointer (nothing else is written then)
//   "type"    text, the object's class identifier (a GUID text in braces)
//   <name>    child object holding the object's own items; <name> is the Base64 encoding of the text
//             "content" followed by the class identifier (readers also accept a child named "content").
//
// CTypeDeSerializerTester learns, before an incremental read, whether a stored typed pointer replaces the
// object ("type" present) or only changes it in place.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

class CTypeSerializer : public virtual ISerialize
{
public:
  explicit CTypeSerializer(ITypeSerializable const* object = nullptr) : mObject(object) {}
  ~CTypeSerializer() override {}

  ITypeSerializable const* GetObject() const { return mObject; }
  void SetObject(ITypeSerializable const* object) { mObject = object; }

  // Writes "isNull", then for a non-null object "type" and the content child. False as soon as one
  // write fails.
  bool Serialize(IWriteDataStream& stream) const override;

  // The name of the content child for a class identifier: Base64 of "content" + classID.
  static void GetContentName(char const* classID, Core::CCharString& name);
  // Reads the content child of a typed pointer into object: the Base64-named child, else "content".
  static bool ReadContent(IReadDataStream const& stream, char const* classID, IDeSerialize& object);

private:
  ITypeSerializable const* mObject;
};

class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
  CTypeDeSerializerTester() = default;
  ~CTypeDeSerializerTester() override {}

  // Always true. Records the stream's incremental flag; on an incremental stream also whether "isNull"
  // and "type" are present.
  bool DeSerialize(IReadDataStream const& stream) override;

  bool IsIncremental() const { return mIncremental; }
  bool IsTested() const { return mTested; }
  bool HasIsNull() const { return mHasIsNull; }
  bool HasType() const { return mHasType; }

private:
  bool mIncremental = false;
  bool mTested = false;
  bool mHasIsNull = false;
  bool mHasType = false;
};

namespace Detail {
// Creates an object through the type registry; the result is the registry's pointer to the interface
// interfaceID (as a void pointer), owned by the caller, or null.
void* CreateRegisteredObject(char const* classID, char const* interfaceID);
} // namespace Detail

} // namespace Serialization
} // namespace Corvel
