#pragma once

// Where the run-time type registry finds the identifier texts of a class and of an interface.
//
// A registrable class keeps its class identifier in a static text pointer, and an interface its
// identifier and short name:
//
//   class CFoo : public IFoo { public: static char const* const kClassID; ... };
//   class IFoo { public: static char const* const kInterfaceID; static char const* const kInterfaceName; ... };
//
// defined in the type's own .cpp with a string literal (or as `static constexpr` in the header). They
// must be constant-initialised so that every static initializer of the deliverable can read them,
// whatever the order of the translation units. Types that cannot hold members (the fundamental types,
// interfaces of lower modules) specialise the two templates instead.
//
// Identifiers are GUID texts in braces, compared exactly (letter case included).

#include "Corvel/Runtime/RuntimeIdentifiers.h"

namespace Corvel {
namespace Core {
class IEventProvider;
class IValueChangedEventProvider;
class IRefreshTime;
} // namespace Core

namespace Runtime {

template <class T>
struct TClassIdentity {
  static char const* GetClassID() { return T::kClassID; }
};

template <class I>
struct TInterfaceIdentity {
  static char const* GetInterfaceID() { return I::kInterfaceID; }
  static char const* GetName() { return I::kInterfaceName; }
};

// The fundamental types, registered by the runtime itself.
template <>
struct TClassIdentity<float> {
  static char const* GetClassID() { return kRuntimeIdentifiers[kFloatEntry]; }
};
template <>
struct TInterfaceIdentity<float> {
  static char const* GetInterfaceID() { return kRuntimeIdentifiers[kFloatEntry]; }
};

template <>
struct TClassIdentity<double> {
  static char const* GetClassID() { return kRuntimeIdentifiers[kDoubleEntry]; }
};
template <>
struct TInterfaceIdentity<double> {
  static char const* GetInterfaceID() { return kRuntimeIdentifiers[kDoubleEntry]; }
};

template <>
struct TClassIdentity<char> {
  static char const* GetClassID() { return kRuntimeIdentifiers[kCharEntry]; }
};
template <>
struct TInterfaceIdentity<char> {
  static char const* GetInterfaceID() { return kRuntimeIdentifiers[kCharEntry]; }
};

// The core's event-provider interface cannot see the runtime.
template <>
struct TInterfaceIdentity<Core::IEventProvider> {
  static char const* GetInterfaceID() { return "{BC06277B-720E-490E-A863-C52138618F0B}"; }
  static char const* GetName() { return "IEventProvider"; }
};

template <>
struct TInterfaceIdentity<Core::IValueChangedEventProvider> {
  static char const* GetInterfaceID() { return "{5E3A9D2C-7B41-4F8E-9A6D-1C2B3E4F5A60}"; }
  static char const* GetName() { return "IValueChangedEventProvider"; }
};

template <>
struct TInterfaceIdentity<Core::IRefreshTime> {
  static char const* GetInterfaceID() { return "{8F1D2C3B-4A5E-4D6F-B7C8-9E0A1B2C3D4F}"; }
  static char const* GetName() { return "IRefreshTime"; }
};

} // namespace Runtime
} // namespace Corvel
