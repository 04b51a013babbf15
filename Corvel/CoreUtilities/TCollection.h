#pragma once
// TCollection<C, I, V>: an owned list of objects of class C exposed as V (IVector<I> or IConstVector<I>):
// an array of pointers to C and a count. Item i is object i seen as I. The destructor deletes every
// non-null object, then frees the array.

#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace CoreUtilities {

template <class C, class I, class V = Containers::IVector<I>>
class TCollection : public virtual V
{
public:
  // count new default-constructed objects.
  explicit TCollection(int count = 0) : mItems(nullptr), mCount(0)
  {
    if (count > 0)
    {
      mItems = new C*[count]();
      mCount = count;
      for (int i = 0; i < count; ++i)
        mItems[i] = new C();
    }
  }

  // Takes ownership of an array (allocated with array new) of count pointers (allocated with new).
  TCollection(C** items, int count) : mItems(items), mCount(items != nullptr && count > 0 ? count : 0) {}

  TCollection(TCollection const&) = delete;
  TCollection& operator=(TCollection const&) = delete;

  ~TCollection() override
  {
    for (int i = 0; i < mCount; ++i)
      delete mItems[i];
    delete[] mItems;
    mItems = nullptr;
    mCount = 0;
  }

  int GetCount() const override { return mCount; }
  I const& GetItem(int index) const override { return *mItems[index]; }
  // Overrides IVector<I>::GetItem when V is writable.
  I& GetItem(int index) { return *mItems[index]; }

  C* GetObject(int index) const { return mItems[index]; }

private:
  C** mItems;
  int mCount;
};

} // namespace CoreUtilities
} // namespace Corvel
