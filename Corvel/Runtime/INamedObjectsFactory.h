#pragma once

// Interfaces through which an owner lets others create objects by name without knowing their classes.
// The subsystems that hand out such objects implement them.

namespace Corvel {
namespace Runtime {

class INamedObjectsFactory {
public:
  // Returns a new object of the interface made for the name, owned by the caller, or null when the
  // factory makes nothing of that name and interface (also for a null name or identifier).
  virtual void* CreateNamedObject(char const* name, char const* interfaceID) = 0;
  virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory {
public:
  // Returns a new copy of this factory, owned by the caller.
  virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

} // namespace Runtime
} // namespace Corvel
