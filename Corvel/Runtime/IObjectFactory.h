#pragma once

// The factory interface of the run-time type registry: an object that creates new objects of a class,
// seen through one of its interfaces, from their GUID identifier texts. Results are untyped pointers
// to the requested interface, owned by the caller.

namespace Corvel {
namespace Runtime {

class IObjectFactory {
public:
  // Returns a new object of the class, seen as the interface, or null when this factory does not
  // make that class with that interface.
  virtual void* Create(char const* classID, char const* interfaceID) = 0;
  // Create (identifier, identifier): for types registered under one identifier for class and interface.
  virtual void* Create(char const* identifier) = 0;
  virtual ~IObjectFactory() = default;
};

} // namespace Runtime
} // namespace Corvel
