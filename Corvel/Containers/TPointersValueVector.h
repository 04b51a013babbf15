#pragma once
// TPointersValueVector<T, R>: a read-only value vector over an array of pointers to T that it does not own;
// value i is the object at pointer i, as R (typically T& or T const&). The owner writes the pointers and
// resizes the array; existing pointers survive a resize. Destruction frees only the pointer array.

#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Containers {

template <class T, class R = T&>
class TPointersValueVector : public virtual IConstValueVector<R>
{
public:
  using Vector = Core::TDynamicVector<T*, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  TPointersValueVector() = default;
  explicit TPointersValueVector(int count) : mPointers(count) {}
  TPointersValueVector(TPointersValueVector const& other) : mPointers(other.mPointers) {}
  TPointersValueVector& operator=(TPointersValueVector const& other)
  {
    mPointers = other.mPointers;
    return *this;
  }
  ~TPointersValueVector() override {}

  int GetCount() const override { return mPointers.GetSize(); }
  R GetValue(int index) const override { return *mPointers[index]; }

  void SetSize(int size, bool shrink) { mPointers.SetSize(size, shrink); }
  void SetPointer(int index, T* object) { mPointers[index] = object; }
  T* GetPointer(int index) const { return mPointers[index]; }
  Vector& GetPointers() { return mPointers; }
  Vector const& GetPointers() const { return mPointers; }

private:
  Vector mPointers;
};

} // namespace Containers
} // namespace Corvel
