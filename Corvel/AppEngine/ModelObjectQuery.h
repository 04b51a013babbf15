#pragma once
// How a model object is asked for one of its interfaces. A model object is a dynamic object that answers
// GetMember with an interface identifier by the object that implements that interface (itself, for the
// objects of a skin model), or null when it does not offer it; the writable query goes through the
// writable GetMember, the read-only query through the const one, so an object can offer an interface
// read-only only. The answer is then seen as T with a checked cast: an answer that is not a T counts as
// no answer.

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace AppEngine {

// The object's writable interface T, or null.
template <class T>
T* QueryInterface(Runtime::IDynamicObject& object)
{
  Runtime::IDynamicObject* const member = object.GetMember(Runtime::TInterfaceIdentity<T>::GetInterfaceID());
  return member != nullptr ? dynamic_cast<T*>(member) : nullptr;
}

// The object's interface T for reading, or null.
template <class T>
T const* QueryConstInterface(Runtime::IDynamicObject const& object)
{
  Runtime::IDynamicObject const* const member =
      object.GetMember(Runtime::TInterfaceIdentity<T>::GetInterfaceID());
  return member != nullptr ? dynamic_cast<T const*>(member) : nullptr;
}

} // namespace AppEngine
} // namespace Corvel
