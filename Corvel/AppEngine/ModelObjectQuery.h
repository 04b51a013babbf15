#pragma once
// How a model object is asked for one of its interfaces. A model object is a dynamic object that answers
// GetMember with an interface identifier by the object that implements that interface, or null when it
// does not offer it; the writable query goes through the writable GetMember, the read-only query through
// the const one, so an object can offer an interface read-only only. The answer is either the object
// itself (an object that is a dynamic object of its own) or a holder of the interface (TInterfaceMember,
// the members of the skin model's entries); either is seen as T with a checked cast, and an answer that
// is neither a T nor a holder of a T counts as no answer.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace AppEngine {

// A member of a model entry: one interface T of a registered object, held with an ownership mode
// (1: the holder deletes the object). It has no members of its own.
template <class T>
class TInterfaceMember : public virtual Runtime::IDynamicObject, public Core::TOwnership<T>
{
public:
  explicit TInterfaceMember(T* object, int mode = Core::TOwnership<T>::kBorrowed)
      : Core::TOwnership<T>(object, mode)
  {
  }
  ~TInterfaceMember() override = default;

  Runtime::IDynamicObject* GetMember(char const*) override { return nullptr; }
  Runtime::IDynamicObject* GetMember(char const*) const override { return nullptr; }
};

// The object's writable interface T, or null.
template <class T>
T* QueryInterface(Runtime::IDynamicObject& object)
{
  Runtime::IDynamicObject* const member = object.GetMember(Runtime::TInterfaceIdentity<T>::GetInterfaceID());
  if (member == nullptr)
    return nullptr;
  if (T* const self = dynamic_cast<T*>(member))
    return self;
  TInterfaceMember<T>* const holder = dynamic_cast<TInterfaceMember<T>*>(member);
  return holder != nullptr ? holder->Get() : nullptr;
}

// The object's interface T for reading, or null.
template <class T>
T const* QueryConstInterface(Runtime::IDynamicObject const& object)
{
  Runtime::IDynamicObject const* const member =
      object.GetMember(Runtime::TInterfaceIdentity<T>::GetInterfaceID());
  if (member == nullptr)
    return nullptr;
  if (T const* const self = dynamic_cast<T const*>(member))
    return self;
  TInterfaceMember<T> const* const holder = dynamic_cast<TInterfaceMember<T> const*>(member);
  return holder != nullptr ? holder->Get() : nullptr;
}

} // namespace AppEngine
} // namespace Corvel
