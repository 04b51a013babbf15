#pragma once
// The copying growable array TDynamicVector: a TNCDynamicVector whose elements survive a reallocation,
// carried over by the copier C (TEqualOperatorCopier: assignment; TMemoryCopier: raw bytes).

#include "Corvel/Core/TNCDynamicVector.h"

namespace Corvel {
namespace Core {

template <class T, class G = CStepGrowthStrategy, class C = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, G>
{
  using Base = TNCDynamicVector<T, G>;

public:
  TDynamicVector() = default;
  explicit TDynamicVector(int count) : Base(count) {}
  TDynamicVector(int count, int step) : Base(count, step) {}

  // count default elements (step 1), each then assigned from sources[i]; null sources keeps the defaults.
  TDynamicVector(int count, T const* sources) : Base(count)
  {
    if (sources != nullptr)
      for (int i = 0; i < this->mSize; ++i)
        this->mData[i] = sources[i];
  }

  // Allocates exactly the source's size (size = capacity), step 1, and copies every element.
  TDynamicVector(TDynamicVector const& other) : Base(other.mSize)
  {
    C::Copy(this->mData, other.mData, other.mSize);
  }

  // Resizes to the source's size (never shrinking the capacity) and copies every element.
  TDynamicVector& operator=(TDynamicVector const& other)
  {
    if (this != &other)
    {
      this->SetSize(other.mSize, false);
      C::Copy(this->mData, other.mData, other.mSize);
    }
    return *this;
  }

  ~TDynamicVector() override = default;

  // As TNCDynamicVector::SetSize, but a reallocation keeps the first min(old size, new capacity) elements.
  void SetSize(int size, bool shrink) override
  {
    const int oldSize = this->mSize;
    const int newCapacity = this->PrepareSize(size, shrink);
    if (newCapacity >= 0)
    {
      T* newData = newCapacity > 0 ? new T[newCapacity]() : nullptr;
      C::Copy(newData, this->mData, oldSize < newCapacity ? oldSize : newCapacity);
      delete[] this->mData;
      this->mData = newData;
      this->mCapacity = newCapacity;
    }
  }
};

} // namespace Core
} // namespace Corvel
