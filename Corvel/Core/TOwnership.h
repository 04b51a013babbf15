#pragma once
// Ownership holders: an object pointer paired with an ownership mode decided at run time. In mode 1 the
// holder owns the object and deletes it when it is destroyed or when another object is stored in it; in any
// other mode (the system uses 0) it only refers to it. TOwnershipWithClone is the holder of objects that can
// clone themselves: copying it gives a holder of a clone (mode 1), so objects embedding one are deep-copied.
// Holders are not synchronised.

#include "Corvel/Core/IVoid.h"

namespace Corvel {
namespace Core {

template <class T>
class TOwnership : public virtual IVoid
{
public:
  static constexpr int kOwned = 1;
  static constexpr int kBorrowed = 0;

  explicit TOwnership(T* object = nullptr, int mode = kBorrowed) : mObject(object), mMode(mode) {}

  // Deletes the object when the holder owns it; the holder ends empty, in mode 1.
  ~TOwnership() override
  {
    if (mMode == kOwned && mObject != nullptr)
      delete mObject;
    mObject = nullptr;
    mMode = kOwned;
  }

  void* GetVoid() override { return const_cast<void*>(static_cast<void const*>(mObject)); }
  void const* GetConstVoid() const override { return static_cast<void const*>(mObject); }

  // Stores object with mode; the previous object is deleted first when it was owned and differs.
  void Set(T* object, int mode)
  {
    if (mMode == kOwned && mObject != nullptr && mObject != object)
      delete mObject;
    mObject = object;
    mMode = mode;
  }

  T* Get() const { return mObject; }
  int GetMode() const { return mMode; }
  bool IsOwner() const { return mMode == kOwned; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }

protected:
  // Copying is only meaningful for holders that clone (TOwnershipWithClone).
  TOwnership(TOwnership const&) = delete;
  TOwnership& operator=(TOwnership const&) = delete;

  T* mObject;
  int mMode;
};

// Requires T::Clone () returning a new object (owned by the caller) convertible to T*.
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
  explicit TOwnershipWithClone(T* object = nullptr, int mode = TOwnership<T>::kBorrowed)
      : TOwnership<T>(object, mode)
  {
  }

  // A holder of a clone of other's object in mode 1; an empty holder when other holds nothing.
  TOwnershipWithClone(TOwnershipWithClone const& other)
      : TOwnership<T>(other.mObject != nullptr ? other.mObject->Clone() : nullptr,
                      other.mObject != nullptr ? TOwnership<T>::kOwned : TOwnership<T>::kBorrowed)
  {
  }

  TOwnershipWithClone& operator=(TOwnershipWithClone const& other)
  {
    if (this != &other)
    {
      if (other.mObject != nullptr)
        this->Set(other.mObject->Clone(), TOwnership<T>::kOwned);
      else
        this->Set(nullptr, TOwnership<T>::kBorrowed);
    }
    return *this;
  }

  ~TOwnershipWithClone() override = default;
};

} // namespace Core
} // namespace Corvel
