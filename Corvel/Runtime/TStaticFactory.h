#pragma once

// Registration of a class with the type registry from a static initializer. A class C with interface
// I registers itself in its own .cpp, at global scope:
//
//   CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CFoo, Corvel::Math::IFunction);
//
// which instantiates TStaticFactory<C, I>: its member `registered` holds the result of registering
// TObjectFactory<C, I> under C's class identifier and I's interface identifier. Libraries holding such
// classes are linked whole (corvel_link_whole), so that no registration is dropped by the linker.

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Runtime/TObjectFactory.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace Runtime {

template <class T, class I>
struct TStaticFactory {
  static bool const registered;
};

template <class T, class I>
bool const TStaticFactory<T, I>::registered = RegisterObjectClass(
    TClassIdentity<T>::GetClassID(), TInterfaceIdentity<I>::GetInterfaceID(), &TObjectFactory<T, I>::Instance());

// The fundamental types, registered by the runtime itself; exported symbols of the deliverable.
template <>
__attribute__((visibility("default"))) bool const TStaticFactory<char, char>::registered;
template <>
__attribute__((visibility("default"))) bool const TStaticFactory<double, double>::registered;
template <>
__attribute__((visibility("default"))) bool const TStaticFactory<float, float>::registered;

} // namespace Runtime
} // namespace Corvel

// Registers class C (seen as interface I) when the deliverable loads. Use once, at global scope.
#define CORVEL_REGISTER_OBJECT_CLASS(C, I) template struct Corvel::Runtime::TStaticFactory<C, I>
