#pragma once
// OwnedPtr: a single owning pointer; its destructor deletes the object (through its virtual destructor).
// Used as the value holder of reference-counted items.

namespace Corvel {
namespace Core {

template <class T>
class OwnedPtr
{
public:
  explicit OwnedPtr(T* object = nullptr) : mObject(object) {}
  OwnedPtr(OwnedPtr const&) = delete;
  OwnedPtr& operator=(OwnedPtr const&) = delete;
  ~OwnedPtr() { delete mObject; }

  // Deletes the held object and takes object.
  void Reset(T* object = nullptr)
  {
    if (object != mObject)
    {
      delete mObject;
      mObject = object;
    }
  }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }

private:
  T* mObject;
};

} // namespace Core
} // namespace Corvel
