#pragma once
// TConstVectorMapper<T, V>: a read-only vector of T gathered from several read-only source vectors V: entry
// k is a pair (source, index) and GetItem (k) is that item of that source. The owner appends entries and
// sets them; the entry array holds exactly as many entries as it has (growing by one reallocates it), so it
// suits tables that are built once and then only read. Sources are not owned and must outlive their use.

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Containers {

template <class T, class V = IConstVector<T>>
class TConstVectorMapper : public virtual IConstVector<T>
{
public:
  struct CMapItem
  {
    V const* mSource = nullptr;
    int mIndex = 0;
  };
  using Vector = Core::TDynamicVector<CMapItem, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  TConstVectorMapper() = default;
  TConstVectorMapper(TConstVectorMapper const& other) : mItems(other.mItems) {}
  TConstVectorMapper& operator=(TConstVectorMapper const& other)
  {
    mItems = other.mItems;
    return *this;
  }
  ~TConstVectorMapper() override {}

  int GetCount() const override { return mItems.GetSize(); }
  T const& GetItem(int index) const override
  {
    CMapItem const& item = mItems[index];
    return item.mSource->GetItem(item.mIndex);
  }

  // Appends an entry showing item sourceIndex of source; returns its index.
  int Append(V const* source, int sourceIndex)
  {
    const int index = mItems.GetSize();
    mItems.SetSize(index + 1, false);
    SetEntry(index, source, sourceIndex);
    return index;
  }
  void SetEntry(int index, V const* source, int sourceIndex)
  {
    mItems[index].mSource = source;
    mItems[index].mIndex = sourceIndex;
  }
  CMapItem const& GetEntry(int index) const { return mItems[index]; }
  Vector& GetMap() { return mItems; }
  Vector const& GetMap() const { return mItems; }

private:
  Vector mItems;
};

} // namespace Containers
} // namespace Corvel
