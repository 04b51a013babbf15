#pragma once
// TCircularBuffer<T>: a ring of T whose size is a power of two, so that positions wrap with a bit mask
// (index & mMask). Its users read and write the fields directly. SetCount rounds up to a power of two of
// at least 2 (1 gives 2, 65 gives 128; 0 and below give 1); a new size replaces the buffer (contents
// zeroed) and keeps the position. A new ring holds one zeroed element, so it can always be indexed.

#include "Corvel/Containers/ICount.h"

namespace Corvel {
namespace Core {

template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
  // Largest size a ring can take.
  static constexpr int kMaxSize = 1 << 30;

  TCircularBuffer() : mBuffer(new T[1]()), mMask(0), mPosition(0), mSize(1) {}
  explicit TCircularBuffer(int count) : TCircularBuffer() { SetCount(count); }

  // Allocates the power-of-two size for the source's size and copies its elements and position.
  TCircularBuffer(TCircularBuffer const& other) : TCircularBuffer()
  {
    CopyFrom(other);
  }

  TCircularBuffer& operator=(TCircularBuffer const& other)
  {
    if (this != &other)
      CopyFrom(other);
    return *this;
  }

  ~TCircularBuffer() override
  {
    delete[] mBuffer;
    mBuffer = nullptr;
  }

  int GetCount() const override { return mSize; }

  void SetCount(int count) override
  {
    const int size = RoundSize(count);
    if (size != mSize)
    {
      // Allocated before the old buffer goes, so a failed allocation leaves the ring as it was.
      T* const buffer = new T[size]();
      delete[] mBuffer;
      mBuffer = buffer;
      mSize = size;
      mMask = size - 1;
    }
  }

  // The ring size for a requested count: count itself when it is a power of two of at least 2, else 1
  // shifted left by the number of significant bits of count (limited to kMaxSize).
  static int RoundSize(int count)
  {
    if (count <= 0)
      return 1;
    if (count >= kMaxSize)
      return kMaxSize;
    if (count >= 2 && (count & (count - 1)) == 0)
      return count;
    int bits = 0;
    for (int n = count; n != 0; n >>= 1)
      ++bits;
    return 1 << bits;
  }

  T& operator[](int index) { return mBuffer[index & mMask]; }
  T const& operator[](int index) const { return mBuffer[index & mMask]; }

  T* mBuffer;
  int mMask;
  int mPosition;
  int mSize;

private:
  void CopyFrom(TCircularBuffer const& other)
  {
    SetCount(other.mSize);
    for (int i = 0; i < other.mSize && i < mSize; ++i)
      mBuffer[i] = other.mBuffer[i];
    mPosition = other.mPosition;
  }
};

} // namespace Core
} // namespace Corvel
