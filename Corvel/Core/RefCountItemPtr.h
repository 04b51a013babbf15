#pragma once
// RefCountItemPtr<T>: a value type holding one reference to an IRefCountItem<T> (null allowed). Storing an
// item (construction, assignment, from a pointer or another RefCountItemPtr) adds a reference to the new
// item before releasing the old one, so storing the item already held keeps it alive; destruction and Reset
// release. Taking an item from its creator therefore adds a reference: the creator releases its own.
// Not synchronised.

#include "Corvel/Core/IRefCountItem.h"

namespace Corvel {
namespace Core {

template <class T>
class RefCountItemPtr
{
public:
  using Item = IRefCountItem<T>;

  RefCountItemPtr() : mItem(nullptr) {}
  RefCountItemPtr(Item* item) : mItem(item)
  {
    if (mItem != nullptr)
      mItem->AddRef();
  }
  RefCountItemPtr(RefCountItemPtr const& other) : RefCountItemPtr(other.mItem) {}
  ~RefCountItemPtr() { Reset(); }

  RefCountItemPtr& operator=(RefCountItemPtr const& other) { return *this = other.mItem; }
  RefCountItemPtr& operator=(Item* item)
  {
    if (item != nullptr)
      item->AddRef();
    Item* old = mItem;
    mItem = item;
    if (old != nullptr)
      old->Release();
    return *this;
  }

  // Releases the held item; holds null afterwards.
  void Reset()
  {
    Item* old = mItem;
    mItem = nullptr;
    if (old != nullptr)
      old->Release();
  }

  Item* Get() const { return mItem; }
  Item* operator->() const { return mItem; }
  explicit operator bool() const { return mItem != nullptr; }

private:
  Item* mItem;
};

} // namespace Core
} // namespace Corvel
