#pragma once
// The saved list form shared by the hosting tables: an object holding "<item>Count" and one item per
// element, "<item>0", "<item>1", ... Not part of the public headers.

#include <string>
#include <vector>

#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {
namespace Private {

inline std::string ItemKey(char const* item, int index)
{
  return std::string(item) + std::to_string(index);
}

inline std::string CountKey(char const* item)
{
  return std::string(item) + "Count";
}

// Writes a list of serializable elements (E derives from ISerialize).
template <class E>
class TListWriter : public virtual Serialization::ISerialize
{
public:
  TListWriter(char const* item, std::vector<E> const& elements) : mItem(item), mElements(elements) {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    const int count = static_cast<int>(mElements.size());
    bool result = stream.WriteInt(CountKey(mItem).c_str(), count);
    for (int i = 0; i < count; ++i)
      result &= stream.WriteObject(ItemKey(mItem, i).c_str(), mElements[static_cast<size_t>(i)]);
    return result;
  }

private:
  char const* mItem;
  std::vector<E> const& mElements;
};

// Reads a list into elements, which start as the current ones: element i is read into the existing one
// or a new default one; surplus elements are removed. A missing count or one outside 0..maxCount refuses
// the list (elements unchanged, refused set). The result is the AND of the element reads.
template <class E>
class TListReader : public virtual Serialization::IDeSerialize
{
public:
  TListReader(char const* item, std::vector<E>& elements, int maxCount)
      : mItem(item), mElements(elements), mMaxCount(maxCount)
  {
  }
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    int count = -1;
    if (!stream.ReadInt(CountKey(mItem).c_str(), count) || count < 0 || count > mMaxCount)
    {
      mRefused = true;
      return false;
    }
    mElements.resize(static_cast<size_t>(count));
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
      const bool read = stream.ReadObject(ItemKey(mItem, i).c_str(), mElements[static_cast<size_t>(i)]);
      mFailed.push_back(!read);
      result &= read;
    }
    return result;
  }

  bool IsRefused() const { return mRefused; }
  // Per element read, whether its read failed.
  std::vector<bool> const& GetFailed() const { return mFailed; }

private:
  char const* mItem;
  std::vector<E>& mElements;
  int mMaxCount;
  bool mRefused = false;
  std::vector<bool> mFailed;
};

} // namespace Private
} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
