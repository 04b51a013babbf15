/*
 * Both adapters keep only a source pointer and two numbers, so an item access is an index shift, a
 * virtual call on the source and a conversion, with no item copied. Source and window can be
 * changed at any time through SetSource and SetWindow, and the next call uses the new values. The
 * source must outlive its use through the window.
 */
#pragma once
// Windows onto another vector V of items I: a first index (offset) and a count (-1: the source's count,
// followed as the source changes). Item i is the source's item offset + i seen as T through the converter.
// TConstVectorAdapter is read-only; TVectorAdapter also hands out writable items. Windows own nothing.

#include "Corvel/Containers/IVector.h"
#include "Corvel/Containers/TIdentityConverter.h"

namespace Corvel {
namespace Containers {

// Conv must return a reference into the source's item, because GetItem passes that reference on; a
// converted temporary would dangle.
template <class T, class I = T, class V = IConstVector<I>, class Conv = TIdentityConverter<T, I>>
class TConstVectorAdapter : public virtual IConstVector<T>
{
public:
  explicit TConstVectorAdapter(V const* source = nullptr, int offset = 0, int count = -1)
      : mOffset(offset), mCount(count), mSource(source)
  {
  }
  TConstVectorAdapter(TConstVectorAdapter const& other)
      : mOffset(other.mOffset), mCount(other.mCount), mSource(other.mSource)
  {
  }
  TConstVectorAdapter& operator=(TConstVectorAdapter const& other)
  {
    mOffset = other.mOffset;
    mCount = other.mCount;
    mSource = other.mSource;
    return *this;
  }
  ~TConstVectorAdapter() override {}

  int GetCount() const override
  {
    if (mCount != -1)
      return mCount;
    return mSource != nullptr ? mSource->GetCount() : 0;
  }
  // With offset 4, index 2 reads source item 6. Nothing is checked here, so a source must be set
  // first.
  T const& GetItem(int index) const override { return Conv::Convert(mSource->GetItem(index + mOffset)); }

  // Keeps the offset and count, which then apply to the new source.
  void SetSource(V const* source) { mSource = source; }
  void SetWindow(int offset, int count)
  {
    mOffset = offset;
    mCount = count;
  }
  V const* GetSource() const { return mSource; }
  int GetOffset() const { return mOffset; }
  // The stored setting, which may be -1; GetCount resolves that to a number.
  int GetWindowCount() const { return mCount; }

private:
  int mOffset;
  int mCount;
  V const* mSource;
};

template <class T, class I = T, class V = IVector<I>, class Conv = TIdentityConverter<T, I>>
class TVectorAdapter : public virtual IVector<T>
{
public:
  explicit TVectorAdapter(V* source = nullptr, int offset = 0, int count = -1)
      : mOffset(offset), mCount(count), mSource(source)
  {
  }
  TVectorAdapter(TVectorAdapter const& other)
      : mOffset(other.mOffset), mCount(other.mCount), mSource(other.mSource)
  {
  }
  TVectorAdapter& operator=(TVectorAdapter const& other)
  {
    mOffset = other.mOffset;
    mCount = other.mCount;
    mSource = other.mSource;
    return *this;
  }
  ~TVectorAdapter() override {}

  int GetCount() const override
  {
    if (mCount != -1)
      return mCount;
    return mSource != nullptr ? mSource->GetCount() : 0;
  }
  T const& GetItem(int index) const override
  {
    // In a const method mSource is still a pointer to a writable V; the const pointer selects the
    // source's read-only GetItem overload.
    V const* source = mSource;
    return Conv::Convert(source->GetItem(index + mOffset));
  }
  // Writes through the returned reference change the source's own item.
  T& GetItem(int index) override { return Conv::Convert(mSource->GetItem(index + mOffset)); }

  void SetSource(V* source) { mSource = source; }
  void SetWindow(int offset, int count)
  {
    mOffset = offset;
    mCount = count;
  }
  V* GetSource() const { return mSource; }
  int GetOffset() const { return mOffset; }
  int GetWindowCount() const { return mCount; }

private:
  int mOffset;
  int mCount;
  V* mSource;
};

} // namespace Containers
} // namespace Corvel
