#pragma once
// Reference-counted items: RefCountItem (plain count, one thread only) and MTRefCountItem (atomic count
// with full barriers, may be shared between threads). Both hold their value in a holder H and are created
// with count 1, which belongs to the creator. Holders in use: CCharString for char const* (a copy of the
// text), OwnedPtr<U> for U const& / U& / U* (an owned object). The value inside is not synchronised.

#include <atomic>
#include <type_traits>
#include <utility>

#include "Corvel/Core/IRefCountItem.h"
#include "Corvel/Core/OwnedPtr.h"

namespace Corvel {
namespace Core {

// How an item's value T is read from its holder H: by conversion unless specialised.
template <class T, class H>
struct TRefCountValueAccess
{
  static T Get(H const& holder) { return holder; }
};

template <class T, class U>
struct TRefCountValueAccess<T, OwnedPtr<U>>
{
  static T Get(OwnedPtr<U> const& holder)
  {
    if constexpr (std::is_pointer<T>::value)
      return holder.Get();
    else
      return *holder.Get();
  }
};

// The accessor set shared by both items; Derived supplies the counting.
template <class T, class H>
class TRefCountItemBase : public IRefCountItem<T>
{
public:
  T GetValue() const override { return TRefCountValueAccess<T, H>::Get(mHolder); }
  T GetValueConst() const override { return GetValue(); }
  T GetConstValue() const override { return GetValue(); }

  H& GetHolder() { return mHolder; }
  H const& GetHolder() const { return mHolder; }

protected:
  template <class... A>
  explicit TRefCountItemBase(A&&... args) : mHolder(std::forward<A>(args)...)
  {
  }
  TRefCountItemBase(TRefCountItemBase const&) = delete;
  TRefCountItemBase& operator=(TRefCountItemBase const&) = delete;

  H mHolder;
};

template <class T, class H>
class TRefCountItemBase<T&, H> : public IRefCountItem<T&>
{
public:
  T& GetValue() const override { return TRefCountValueAccess<T&, H>::Get(mHolder); }
  T& GetValueConst() const override { return GetValue(); }
  T& GetConstValue() const override { return GetValue(); }
  T& GetReference() const override { return GetValue(); }

  H& GetHolder() { return mHolder; }
  H const& GetHolder() const { return mHolder; }

protected:
  template <class... A>
  explicit TRefCountItemBase(A&&... args) : mHolder(std::forward<A>(args)...)
  {
  }
  TRefCountItemBase(TRefCountItemBase const&) = delete;
  TRefCountItemBase& operator=(TRefCountItemBase const&) = delete;

  H mHolder;
};

// Single-thread item. The constructor arguments build the holder (a text, or the object to own).
template <class T, class H>
class RefCountItem : public TRefCountItemBase<T, H>
{
public:
  template <class... A>
  explicit RefCountItem(A&&... args) : TRefCountItemBase<T, H>(std::forward<A>(args)...), mCount(1)
  {
  }

  int AddRef() override { return ++mCount; }
  int Release() override
  {
    const int count = --mCount;
    if (count == 0)
      delete this;
    return count;
  }
  int GetRefCount() const override { return mCount; }

protected:
  ~RefCountItem() override = default;

private:
  int mCount;
};

// Thread-safe item: AddRef and Release are atomic read-modify-writes with full barriers, so exactly one
// Release sees the count reach 0 and deletes the item.
template <class T, class H>
class MTRefCountItem : public TRefCountItemBase<T, H>
{
public:
  template <class... A>
  explicit MTRefCountItem(A&&... args) : TRefCountItemBase<T, H>(std::forward<A>(args)...), mCount(1)
  {
  }

  int AddRef() override { return mCount.fetch_add(1, std::memory_order_seq_cst) + 1; }
  int Release() override
  {
    const int count = mCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (count == 0)
      delete this;
    return count;
  }
  int GetRefCount() const override { return mCount.load(std::memory_order_relaxed); }

protected:
  ~MTRefCountItem() override = default;

private:
  std::atomic<int> mCount;
};

} // namespace Core
} // namespace Corvel
