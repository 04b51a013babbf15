#pragma once
// TDestroyAdapter<T>: an IDestroy that owns one T and deletes it with itself, so that a container of
// IDestroy can keep objects of any type to be destroyed.

#include "Corvel/Core/IDestroy.h"

namespace Corvel {
namespace CoreUtilities {

template <class T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
  explicit TDestroyAdapter(T* object) : mObject(object) {}
  TDestroyAdapter(TDestroyAdapter const&) = delete;
  TDestroyAdapter& operator=(TDestroyAdapter const&) = delete;
  ~TDestroyAdapter() override { delete mObject; }

  T* Get() const { return mObject; }

private:
  T* mObject;
};

} // namespace CoreUtilities
} // namespace Corvel
