#pragma once
// TSerializableNamedPointer<T>: a name paired with a pointer to an existing serializable object of a known
// class, written as the text item "name" and the child "value" holding the object's own items, and read
// back into the same object. The item neither creates nor deletes the object; the pointer must not be
// null while the item is written or read.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/TSerializableNamedValue.h"

namespace Corvel {
namespace Serialization {

template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
  TSerializableNamedPointer() : mPointer(nullptr) {}
  TSerializableNamedPointer(char const* name, T* pointer) : mName(name), mPointer(pointer) {}
  TSerializableNamedPointer(TSerializableNamedPointer const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), mName(other.mName), mPointer(other.mPointer)
  {
  }
  TSerializableNamedPointer& operator=(TSerializableNamedPointer const& other)
  {
    mName = other.mName;
    mPointer = other.mPointer;
    return *this;
  }

  bool Serialize(IWriteDataStream& stream) const override
  {
    const bool nameWritten = stream.WriteString("name", mName.GetText());
    const bool valueWritten = mPointer != nullptr && stream.WriteObject("value", *mPointer);
    return nameWritten && valueWritten;
  }
  ~TSerializableNamedPointer() override {}
  // The name is replaced only when read; the value is read into the pointed object. True when both were
  // read, else the stream's incremental flag.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    const bool nameRead = Detail::ReadAdoptedString(stream, "name", mName);
    const bool valueRead = mPointer != nullptr && stream.ReadObject("value", *mPointer);
    return (nameRead && valueRead) || stream.IsIncremental();
  }

  char const* GetName() const { return mName.GetText(); }
  void SetName(char const* name) { mName = name; }
  T* GetPointer() const { return mPointer; }
  void SetPointer(T* pointer) { mPointer = pointer; }

private:
  Core::CCharString mName;
  T* mPointer;
};

} // namespace Serialization
} // namespace Corvel
