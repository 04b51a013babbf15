#pragma once
// Growable arrays of the framework, part one: the growth strategies, the element copiers and the
// non-copying vector TNCDynamicVector. A vector keeps a size (elements in use) and a capacity (elements
// allocated); its growth strategy decides the capacity for a new size. On reallocation the non-copying
// vector discards its elements and default-constructs every element of the new array: its users refill it
// after each resize. TDynamicVector (TDynamicVector.h) carries the elements over instead.

#include <cstring>
#include <type_traits>

namespace Corvel {
namespace Core {

// Grows by a fixed step; gives memory back only when the size falls more than one step below the capacity.
class CStepGrowthStrategy
{
public:
  explicit CStepGrowthStrategy(int step = 1) : mStep(step) {}

  // Returns the capacity for a vector of the given capacity that is set to size elements.
  int GetNewCapacity(int capacity, int size) const
  {
    if (capacity < size)
      return (capacity + mStep > size) ? capacity + mStep : size;
    return (capacity - mStep > size) ? size : capacity;
  }

  int GetStep() const { return mStep; }
  void SetStep(int step) { mStep = step; }

private:
  int mStep;
};

// Grows by half of the capacity in multiples of 4; used by CCharString. A shrink is only considered when
// the size falls below two thirds of the capacity.
class CExpGrowthStrategy
{
public:
  static int GetNewCapacity(int capacity, int size)
  {
    if (capacity < size)
    {
      const int grown = capacity * 3 / 2;
      return RoundUp4(grown > size ? grown : size);
    }
    if (size >= (2 * capacity) / 3)
      return capacity;
    return RoundUp4(size);
  }

  // Returns n rounded up to a multiple of 4 (0 stays 0).
  static int RoundUp4(int n) { return n <= 0 ? 0 : ((n - 1) & ~3) + 4; }
};

// Copies elements with their assignment operator.
struct TEqualOperatorCopier
{
  template <class T>
  static void Copy(T* destination, T const* source, int count)
  {
    for (int i = 0; i < count; ++i)
      destination[i] = source[i];
  }
};

// Copies elements as raw bytes; only for trivially copyable types.
struct TMemoryCopier
{
  template <class T>
  static void Copy(T* destination, T const* source, int count)
  {
    static_assert(std::is_trivially_copyable<T>::value, "TMemoryCopier needs a trivially copyable type");
    if (count > 0)
      std::memcpy(destination, source, sizeof(T) * static_cast<std::size_t>(count));
  }
};

// The non-copying vector. Elements live in an array allocated with array new (value-initialised), owned by
// the vector. Not copyable: a copy would have to carry elements over.
template <class T, class G = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
  TNCDynamicVector() : mData(nullptr), mSize(0), mCapacity(0) {}

  // size = capacity = count, step 1.
  explicit TNCDynamicVector(int count) : mData(nullptr), mSize(0), mCapacity(0)
  {
    if (count > 0)
    {
      mData = new T[count]();
      mSize = mCapacity = count;
    }
  }

  // size = capacity = count with the given growth step (step strategy only).
  TNCDynamicVector(int count, int step) : TNCDynamicVector(count) { mGrowth.SetStep(step); }

  TNCDynamicVector(TNCDynamicVector const&) = delete;
  TNCDynamicVector& operator=(TNCDynamicVector const&) = delete;

  virtual ~TNCDynamicVector() { Free(); }

  // Sets the number of elements in use; reallocates as the growth strategy decides (a smaller capacity
  // only when shrink is true). After a reallocation every element is default-constructed.
  virtual void SetSize(int size, bool shrink)
  {
    const int newCapacity = PrepareSize(size, shrink);
    if (newCapacity >= 0)
    {
      T* newData = newCapacity > 0 ? new T[newCapacity]() : nullptr;
      delete[] mData;
      mData = newData;
      mCapacity = newCapacity;
    }
  }

  int GetSize() const { return mSize; }
  int GetCapacity() const { return mCapacity; }
  T* GetData() { return mData; }
  T const* GetData() const { return mData; }
  T& operator[](int index) { return mData[index]; }
  T const& operator[](int index) const { return mData[index]; }

  G& GetGrowthStrategy() { return mGrowth; }
  G const& GetGrowthStrategy() const { return mGrowth; }
  // Step strategy only.
  int GetStep() const { return mGrowth.GetStep(); }
  void SetStep(int step) { mGrowth.SetStep(step); }

protected:
  // Sets size and returns the capacity to reallocate to, or -1 when nothing is reallocated.
  int PrepareSize(int size, bool shrink)
  {
    if (size < 0)
      size = 0;
    mSize = size;
    const int newCapacity = mGrowth.GetNewCapacity(mCapacity, size);
    if (newCapacity > mCapacity || (newCapacity < mCapacity && shrink))
      return newCapacity;
    return -1;
  }

  void Free()
  {
    delete[] mData;
    mData = nullptr;
    mSize = 0;
    mCapacity = 0;
  }

  T* mData;
  int mSize;
  int mCapacity;
  G mGrowth;
};

} // namespace Core
} // namespace Corvel
