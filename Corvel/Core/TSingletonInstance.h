#pragma once
// TSingletonInstance<T, L>: a holder of one reference to a process-wide instance of T that exists only
// while somebody holds a reference. Each user embeds a holder; its first Get takes a reference (the first
// reference of the process creates the instance through CreateInstance), and its destructor releases it
// (the last reference deletes the instance). The count and the instance are shared by all holders of one
// instantiation and guarded by one lock of type L; the holder's own flag is used only by its owner.
//
// Requires: a holder is destroyed on a thread that the instance does not need to end (the model thread's
// holders are never destroyed on the model thread itself).

#include <cstdint>

namespace Corvel {
namespace Core {

template <class T, class L>
class TSingletonInstance
{
public:
  TSingletonInstance() : mHeld(false) {}
  TSingletonInstance(TSingletonInstance const&) = delete;
  TSingletonInstance& operator=(TSingletonInstance const&) = delete;

  // Releases the reference when this holder took one; the last one deletes the instance.
  virtual ~TSingletonInstance()
  {
    if (!mHeld)
      return;
    mHeld = false;
    L& lock = GetLock();
    lock.Lock();
    if (--Count() == 0)
    {
      T* instance = Instance();
      Instance() = nullptr;
      delete instance;
    }
    lock.Unlock();
  }

  // The instance; the first call of this holder takes a reference (creating the instance when none exists).
  T* Get()
  {
    if (!mHeld)
    {
      mHeld = true;
      L& lock = GetLock();
      lock.Lock();
      if (Count()++ == 0)
        Instance() = CreateInstance();
      lock.Unlock();
    }
    return Instance();
  }
  T* operator->() { return Get(); }

  // The number of references held in the process.
  static std::int32_t GetReferenceCount()
  {
    L& lock = GetLock();
    lock.Lock();
    const std::int32_t count = Count();
    lock.Unlock();
    return count;
  }

protected:
  // A new instance; the default allocates a T.
  virtual T* CreateInstance() { return new T(); }

private:
  static std::int32_t& Count()
  {
    static std::int32_t count = 0;
    return count;
  }
  static T*& Instance()
  {
    static T* instance = nullptr;
    return instance;
  }
  static L& GetLock()
  {
    static L lock;
    return lock;
  }

  bool mHeld;
};

} // namespace Core
} // namespace Corvel
