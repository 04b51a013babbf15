#pragma once
// Indexed collections of values: IConstValueVector reads value i, IValueVector also stores it. Indices are
// not checked; callers stay below GetCount.

#include "Corvel/Containers/ICount.h"

namespace Corvel {
namespace Containers {

template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
  ~IConstValueVector() override {}
  virtual T GetValue(int index) const = 0;
};

template <class T>
class IValueVector : public virtual IConstValueVector<T>
{
public:
  ~IValueVector() override {}
  virtual void SetValue(int index, T value) = 0;
};

} // namespace Containers
} // namespace Corvel
