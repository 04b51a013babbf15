#pragma once
// TConstValueVectorAdapter: a read-only window onto another value vector V: a first index (offset) and a
// count (-1: the source's count, followed as the source changes). Value i is the source's value
// offset + i, through the converter. The window owns nothing.

#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Containers/TIdentityConverter.h"

namespace Corvel {
namespace Containers {

template <class T, class V = IConstValueVector<T>, class Conv = TValueIdentityConverter<T, T>>
class TConstValueVectorAdapter : public virtual IConstValueVector<T>
{
public:
  explicit TConstValueVectorAdapter(V const* source = nullptr, int offset = 0, int count = -1)
      : mOffset(offset), mCount(count), mSource(source)
  {
  }
  TConstValueVectorAdapter(TConstValueVectorAdapter const& other)
      : mOffset(other.mOffset), mCount(other.mCount), mSource(other.mSource)
  {
  }
  TConstValueVectorAdapter& operator=(TConstValueVectorAdapter const& other)
  {
    mOffset = other.mOffset;
    mCount = other.mCount;
    mSource = other.mSource;
    return *this;
  }
  ~TConstValueVectorAdapter() override {}

  int GetCount() const override
  {
    if (mCount != -1)
      return mCount;
    return mSource != nullptr ? mSource->GetCount() : 0;
  }
  T GetValue(int index) const override { return Conv::Convert(mSource->GetValue(index + mOffset)); }

  void SetSource(V const* source) { mSource = source; }
  void SetWindow(int offset, int count)
  {
    mOffset = offset;
    mCount = count;
  }
  V const* GetSource() const { return mSource; }
  int GetOffset() const { return mOffset; }
  int GetWindowCount() const { return mCount; }

private:
  int mOffset;
  int mCount;
  V const* mSource;
};

} // namespace Containers
} // namespace Corvel
