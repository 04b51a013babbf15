#pragma once
// TSerializableNamedTypedPointer<I>: a name paired with a pointer to a polymorphic object (a function, a
// custom property value), written as the text item "name" and the child "value" holding the typed pointer
// (CTypeSerializer.h). The item does not own the object: destroying or copying it neither deletes nor
// clones (a copy points to the same object); the holder of a list of such items owns the objects. Reading
// is the one place where the item replaces and deletes an object: a stored object of another class
// replaces the old one, which is then deleted.
//
// In standard lists read by TStdContainerDeSerializer, an element that the reader erases or drops has its
// object deleted (the list's holder owns the objects).

#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Serialization/TSerializableNamedValue.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"

namespace Corvel {
namespace Serialization {

template <class I>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
  TSerializableNamedTypedPointer() : mPointer(nullptr) {}
  TSerializableNamedTypedPointer(char const* name, I* pointer) : mName(name), mPointer(pointer) {}
  TSerializableNamedTypedPointer(TSerializableNamedTypedPointer const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), mName(other.mName), mPointer(other.mPointer)
  {
  }
  TSerializableNamedTypedPointer& operator=(TSerializableNamedTypedPointer const& other)
  {
    mName = other.mName;
    mPointer = other.mPointer;
    return *this;
  }

  bool Serialize(IWriteDataStream& stream) const override
  {
    const bool nameWritten = stream.WriteString("name", mName.GetText());
    CTypeSerializer serializer(mPointer);
    const bool valueWritten = stream.WriteObject("value", serializer);
    return nameWritten && valueWritten;
  }
  ~TSerializableNamedTypedPointer() override {}

  bool DeSerialize(IReadDataStream const& stream) override
  {
    I* const old = mPointer;
    const bool nameRead = Detail::ReadAdoptedString(stream, "name", mName);
    TRuntimeDeSerializer<I> reader(&mPointer);
    const bool valueRead = stream.ReadObject("value", reader);
    if (!valueRead && !stream.IsIncremental())
      mPointer = nullptr;
    if (mPointer != old && old != nullptr)
      delete old;
    return (nameRead && valueRead) || stream.IsIncremental();
  }

  char const* GetName() const { return mName.GetText(); }
  void SetName(char const* name) { mName = name; }
  I* GetPointer() const { return mPointer; }
  void SetPointer(I* pointer) { mPointer = pointer; }

private:
  Core::CCharString mName;
  I* mPointer;
};

template <class I>
struct TListElementDisposer<TSerializableNamedTypedPointer<I>>
{
  static void Dispose(TSerializableNamedTypedPointer<I>& element)
  {
    delete element.GetPointer();
    element.SetPointer(nullptr);
  }
};

} // namespace Serialization
} // namespace Corvel
