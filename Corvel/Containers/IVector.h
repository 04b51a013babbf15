#pragma once
// Indexed collections of objects, seen through the objects' interface T: IConstVector hands out read-only
// items, IVector writable ones. Indices are not checked; callers stay below GetCount.

#include "Corvel/Containers/ICount.h"

namespace Corvel {
namespace Containers {

template <class T>
class IConstVector : public virtual IConstCount
{
public:
  ~IConstVector() override {}
  virtual T const& GetItem(int index) const = 0;
};

template <class T>
class IVector : public virtual IConstVector<T>
{
public:
  ~IVector() override {}
  using IConstVector<T>::GetItem;
  virtual T& GetItem(int index) = 0;
};

} // namespace Containers
} // namespace Corvel
