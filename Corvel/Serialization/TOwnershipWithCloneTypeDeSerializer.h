#pragma once
// TOwnershipWithCloneTypeDeSerializer<I> reads a typed pointer into a TOwnershipWithClone<I const> holder
// (the holders of function combinators and proxies). A borrowed object is never changed in place: on an
// incremental stream without "type" the read goes into a clone of it; without "type" on a complete stream,
// or with "type", it goes into nothing and the registry creates the object. An owned object is loaded in
// place. On success the holder takes the result, owned; on failure the holder is left as it was and the
// result is the stream's incremental flag.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"

namespace Corvel {
namespace Serialization {

template <class I>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
  using THolder = Core::TOwnershipWithClone<I const>;

  explicit TOwnershipWithCloneTypeDeSerializer(THolder& holder) : mHolder(holder) {}
  ~TOwnershipWithCloneTypeDeSerializer() override {}

  bool DeSerialize(IReadDataStream const& stream) override
  {
    I const* const held = mHolder.Get();
    I* start = nullptr;
    bool startIsClone = false;
    if (mHolder.IsOwner())
    {
      start = const_cast<I*>(held);
    }
    else if (stream.IsIncremental())
    {
      bool isNull = false;
      stream.ReadBool("isNull", isNull);
      char* type = nullptr;
      const bool hasType = stream.ReadString("type", type);
      delete[] type;
      if (!hasType && held != nullptr)
      {
        start = held->Clone();
        startIsClone = true;
      }
    }

    I* object = start;
    TRuntimeDeSerializer<I> reader(&object);
    if (reader.DeSerialize(stream))
    {
      if (startIsClone && object != start)
        delete start;
      mHolder.Set(object, THolder::kOwned);
      return true;
    }
    // Delete what this read made: a created object (already deleted by the reader when its content
    // failed) or the clone.
    if (object != nullptr && object != held)
      delete object;
    if (startIsClone && start != object)
      delete start;
    return stream.IsIncremental();
  }

private:
  THolder& mHolder;
};

} // namespace Serialization
} // namespace Corvel
