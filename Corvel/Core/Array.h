#pragma once
// Array<T>: a plain growable array record used by DSP and graphics code: capacity, size, the keep-only-size
// flag and the elements. With the flag set only the first size elements are live and a growing size zeroes
// the new ones; with it clear all capacity elements are live. Growing past the capacity reallocates to
// exactly the new size, keeping the live elements and zeroing the rest. No virtual operations.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Corvel {
namespace Core {

template <class T>
struct Array
{
  explicit Array(bool keepOnlySize = true) : mCapacity(0), mSize(0), mKeepOnlySize(keepOnlySize), mData(nullptr)
  {
  }

  // Copies capacity, size and flag; the source's live elements are copy-constructed, the others zeroed.
  Array(Array const& other)
      : mCapacity(0), mSize(0), mKeepOnlySize(other.mKeepOnlySize), mData(nullptr)
  {
    if (other.mCapacity > 0)
    {
      mData = Allocate(other.mCapacity);
      const int live = other.mKeepOnlySize ? other.mSize : other.mCapacity;
      int i = 0;
      try
      {
        for (; i < other.mSize; ++i)
          new (mData + i) T(other.mData[i]);
        for (; i < live; ++i)
          new (mData + i) T();
      }
      catch (...)
      {
        DestroyRange(mData, 0, i);
        Deallocate(mData, other.mCapacity);
        throw;
      }
    }
    mCapacity = other.mCapacity;
    mSize = other.mSize;
  }

  Array& operator=(Array const& other)
  {
    if (this != &other)
    {
      Array copy(other);
      Swap(copy);
    }
    return *this;
  }

  ~Array() { Free(); }

  // Sets the number of elements in use (see the file comment). A negative size counts as 0.
  void SetSize(int size)
  {
    if (size < 0)
      size = 0;
    if (size == mSize)
      return;
    if (size <= mCapacity)
    {
      if (mKeepOnlySize)
      {
        if (size > mSize)
          for (int i = mSize; i < size; ++i)
            new (mData + i) T();
        else
          DestroyRange(mData, size, mSize);
      }
      mSize = size;
      return;
    }
    // Here size > mCapacity >= 0; the test tells the optimiser so.
    if (size <= 0)
      return;
    const int live = mKeepOnlySize ? mSize : mCapacity;
    T* data = Allocate(size);
    int i = 0;
    try
    {
      for (; i < live; ++i)
        new (data + i) T(std::move(mData[i]));
      for (; i < size; ++i)
        new (data + i) T();
    }
    catch (...)
    {
      DestroyRange(data, 0, i);
      Deallocate(data, size);
      throw;
    }
    const int oldCapacity = mCapacity;
    DestroyRange(mData, 0, live);
    Deallocate(mData, oldCapacity);
    mData = data;
    mCapacity = size;
    mSize = size;
  }

  // Destroys the live elements and frees the storage.
  void Free()
  {
    if (mData != nullptr)
    {
      DestroyRange(mData, 0, mKeepOnlySize ? mSize : mCapacity);
      Deallocate(mData, mCapacity);
    }
    mData = nullptr;
    mCapacity = 0;
    mSize = 0;
  }

  int GetSize() const { return mSize; }
  int GetCapacity() const { return mCapacity; }
  bool GetKeepOnlySize() const { return mKeepOnlySize; }
  T* GetData() { return mData; }
  T const* GetData() const { return mData; }
  T& operator[](int index) { return mData[index]; }
  T const& operator[](int index) const { return mData[index]; }

  int mCapacity;
  int mSize;
  bool mKeepOnlySize;
  T* mData;

private:
  static T* Allocate(int count) { return std::allocator<T>().allocate(static_cast<std::size_t>(count)); }
  static void Deallocate(T* data, int count)
  {
    std::allocator<T>().deallocate(data, static_cast<std::size_t>(count));
  }
  static void DestroyRange(T* data, int first, int last)
  {
    for (int i = first; i < last; ++i)
      data[i].~T();
  }
  void Swap(Array& other)
  {
    std::swap(mCapacity, other.mCapacity);
    std::swap(mSize, other.mSize);
    std::swap(mKeepOnlySize, other.mKeepOnlySize);
    std::swap(mData, other.mData);
  }
};

} // namespace Core
} // namespace Corvel
