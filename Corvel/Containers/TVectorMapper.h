#pragma once
// TVectorMapper<T, V>: a writable vector of T that gathers items of several source vectors V: entry k is a
// map item (source, index) and GetItem (k) is that item of that source. The owner sizes the entry vector and
// sets the entries; lowering and then raising the size within the capacity keeps the entries. Sources are
// not owned and must outlive their use.

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Containers {

template <class T, class V = IVector<T>>
class TVectorMapper : public virtual IVector<T>
{
public:
  struct CMapItem
  {
    V* mSource = nullptr;
    int mIndex = 0;
  };
  using Vector = Core::TDynamicVector<CMapItem, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  TVectorMapper() = default;
  explicit TVectorMapper(int count) : mItems(count) {}
  TVectorMapper(TVectorMapper const& other) : mItems(other.mItems) {}
  TVectorMapper& operator=(TVectorMapper const& other)
  {
    mItems = other.mItems;
    return *this;
  }
  ~TVectorMapper() override {}

  int GetCount() const override { return mItems.GetSize(); }
  T const& GetItem(int index) const override
  {
    CMapItem const& item = mItems[index];
    V const* source = item.mSource;
    return source->GetItem(item.mIndex);
  }
  T& GetItem(int index) override
  {
    CMapItem const& item = mItems[index];
    return item.mSource->GetItem(item.mIndex);
  }

  void SetSize(int size, bool shrink) { mItems.SetSize(size, shrink); }
  // Entry index shows item sourceIndex of source.
  void SetEntry(int index, V* source, int sourceIndex)
  {
    mItems[index].mSource = source;
    mItems[index].mIndex = sourceIndex;
  }
  Vector& GetMap() { return mItems; }
  Vector const& GetMap() const { return mItems; }

private:
  Vector mItems;
};

} // namespace Containers
} // namespace Corvel
