#pragma once
// Serializers of standard lists (std::list<T>) in the list layout: an int item prefix + "Count" and one
// item per element named prefix + its decimal index from 0. Elements are items of their kind (bool, int,
// int64, float, double) or child objects (serializable elements). Reading updates the present elements in
// place, erases the surplus and appends missing ones; a count outside 0..kMaxStoredCount is refused before
// the list is touched.
//
// TListElementDisposer<T> releases what an element owns through its holder when the reader erases or
// drops it (the objects of named typed pointers, see TSerializableNamedTypedPointer.h); by default it does
// nothing.

#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Serialization {

template <class T>
struct TListElementDisposer
{
  static void Dispose(T&) {}
};

template <class C>
class TStdContainerSerializer : public virtual ISerialize
{
public:
  TStdContainerSerializer(C const* container, char const* prefix) : mContainer(container), mPrefix(prefix) {}
  ~TStdContainerSerializer() override {}

  // Writes the count and every element in order; every write is attempted, the result is their AND.
  bool Serialize(IWriteDataStream& stream) const override
  {
    if (mContainer == nullptr)
      return false;
    bool result = stream.WriteInt(CItemName(mPrefix, "Count"), static_cast<int>(mContainer->size()));
    int index = 0;
    for (auto const& element : *mContainer)
      result = Detail::WriteElement(stream, CItemName(mPrefix, index++), element) && result;
    return result;
  }

private:
  C const* mContainer;
  char const* mPrefix;
};

template <class T, class C>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
  TStdContainerDeSerializer(C* container, char const* prefix) : mContainer(container), mPrefix(prefix) {}
  ~TStdContainerDeSerializer() override {}

  bool DeSerialize(IReadDataStream const& stream) override
  {
    if (mContainer == nullptr)
      return false;
    int count = 0;
    bool result = stream.ReadInt(CItemName(mPrefix, "Count"), count);
    if (!result)
    {
      if (!stream.IsIncremental())
        return false;
      count = static_cast<int>(mContainer->size());
    }
    else if (!IsSaneStoredCount(count))
    {
      return false;
    }

    // Present elements, updated in place; the surplus beyond the count is erased.
    int index = 0;
    auto it = mContainer->begin();
    for (; it != mContainer->end() && index < count; ++it, ++index)
      result = Detail::ReadElement(stream, CItemName(mPrefix, index), *it) && result;
    while (it != mContainer->end())
    {
      TListElementDisposer<T>::Dispose(*it);
      it = mContainer->erase(it);
    }

    // Missing elements, appended while the read holds (always on an incremental stream). On a complete
    // stream nothing is appended after the first failure, so the walk stops there.
    for (; index < count; ++index)
    {
      T element{};
      result = Detail::ReadElement(stream, CItemName(mPrefix, index), element) && result;
      if (result || stream.IsIncremental())
      {
        mContainer->push_back(element);
      }
      else
      {
        TListElementDisposer<T>::Dispose(element);
        break;
      }
    }
    return result || stream.IsIncremental();
  }

private:
  C* mContainer;
  char const* mPrefix;
};

} // namespace Serialization
} // namespace Corvel
