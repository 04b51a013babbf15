#pragma once
// Serializers of framework vectors (TDynamicVector, TNCDynamicVector, Array or a plain array): a count item
// named prefix + "Count" and one item per element named prefix + its decimal index from 0 ("p": pCount,
// p0, p1, ...). Plain elements (bool, int, int64, float, double) are items of their kind; elements that
// are ISerialize / IDeSerialize objects (CTypeSerializer, TRuntimeDeSerializer<I>, any serializable) are
// child objects. They are made on the stack for one call; the prefix must outlive the call.
//
// TVectorDeSerializer reads a fixed number of elements (no count item); TDynamicVectorDeSerializer first
// reads the count and resizes the vector to it. A count outside 0..kMaxStoredCount is refused before the
// vector is resized. On a complete stream the element reads stop at the first missing element.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {
namespace Detail {

// Element writes and reads by kind.
inline bool WriteElement(IWriteDataStream& stream, char const* name, bool const& value)
{
  return stream.WriteBool(name, value);
}
inline bool WriteElement(IWriteDataStream& stream, char const* name, int const& value)
{
  return stream.WriteInt(name, value);
}
inline bool WriteElement(IWriteDataStream& stream, char const* name, std::int64_t const& value)
{
  return stream.WriteInt64(name, value);
}
inline bool WriteElement(IWriteDataStream& stream, char const* name, float const& value)
{
  return stream.WriteFloat(name, value);
}
inline bool WriteElement(IWriteDataStream& stream, char const* name, double const& value)
{
  return stream.WriteDouble(name, value);
}
inline bool WriteElement(IWriteDataStream& stream, char const* name, ISerialize const& object)
{
  return stream.WriteObject(name, object);
}

inline bool ReadElement(IReadDataStream const& stream, char const* name, bool& value)
{
  return stream.ReadBool(name, value);
}
inline bool ReadElement(IReadDataStream const& stream, char const* name, int& value)
{
  return stream.ReadInt(name, value);
}
inline bool ReadElement(IReadDataStream const& stream, char const* name, std::int64_t& value)
{
  return stream.ReadInt64(name, value);
}
inline bool ReadElement(IReadDataStream const& stream, char const* name, float& value)
{
  return stream.ReadFloat(name, value);
}
inline bool ReadElement(IReadDataStream const& stream, char const* name, double& value)
{
  return stream.ReadDouble(name, value);
}
inline bool ReadElement(IReadDataStream const& stream, char const* name, IDeSerialize& object)
{
  return stream.ReadObject(name, object);
}

// Count and resize of the vector kinds.
template <class V>
int VectorCount(V const& vector)
{
  return vector.GetSize();
}
template <class T, int N>
int VectorCount(T const (&)[N])
{
  return N;
}

template <class V>
auto ResizeVector(V& vector, int count, int) -> decltype(vector.SetSize(count, false), void())
{
  vector.SetSize(count, false);
}
template <class V>
auto ResizeVector(V& vector, int count, long) -> decltype(vector.SetSize(count), void())
{
  vector.SetSize(count);
}

} // namespace Detail

template <class V>
class TVectorSerializer : public virtual ISerialize
{
public:
  TVectorSerializer(V const* vector, char const* prefix) : mVector(vector), mPrefix(prefix) {}
  ~TVectorSerializer() override {}

  // Writes the count and every element; every write is attempted and the result is their AND.
  bool Serialize(IWriteDataStream& stream) const override
  {
    if (mVector == nullptr)
      return false;
    const int count = Detail::VectorCount(*mVector);
    bool result = stream.WriteInt(CItemName(mPrefix, "Count"), count);
    for (int i = 0; i < count; ++i)
      result = Detail::WriteElement(stream, CItemName(mPrefix, i), (*mVector)[i]) && result;
    return result;
  }

private:
  V const* mVector;
  char const* mPrefix;
};

template <class V>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
  TVectorDeSerializer(V* vector, char const* prefix) : mVector(vector), mPrefix(prefix) {}
  ~TVectorDeSerializer() override {}

  // Reads every element of the vector's present count in place (no count item). True when the vector is
  // empty or every read succeeded, otherwise the stream's incremental flag. A complete stream stops at the
  // first element that cannot be read (the result is false then anyway), so a short document claiming a
  // large count costs no more than its own items.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    if (mVector == nullptr)
      return false;
    return ReadElements(stream);
  }

protected:
  bool ReadElements(IReadDataStream const& stream)
  {
    const int count = Detail::VectorCount(*mVector);
    const bool incremental = stream.IsIncremental();
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
      if (Detail::ReadElement(stream, CItemName(mPrefix, i), (*mVector)[i]))
        continue;
      result = false;
      if (!incremental)
        break;
    }
    return result || incremental;
  }

  V* mVector;
  char const* mPrefix;
};

template <class V>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<V>
{
public:
  TDynamicVectorDeSerializer(V* vector, char const* prefix) : TVectorDeSerializer<V>(vector, prefix) {}
  ~TDynamicVectorDeSerializer() override {}

  // Reads the count and resizes the vector to it, then reads the elements. A missing count fails at once
  // on a complete stream and keeps the present size on an incremental one (the result is still false).
  // A count outside 0..kMaxStoredCount fails at once and leaves the vector as it was.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    if (this->mVector == nullptr)
      return false;
    int count = 0;
    const bool countRead = stream.ReadInt(CItemName(this->mPrefix, "Count"), count);
    if (countRead)
    {
      if (!IsSaneStoredCount(count))
        return false;
      Detail::ResizeVector(*this->mVector, count, 0);
    }
    else if (!stream.IsIncremental())
    {
      return false;
    }
    const bool elementsRead = this->ReadElements(stream);
    return countRead && elementsRead;
  }
};

} // namespace Serialization
} // namespace Corvel
