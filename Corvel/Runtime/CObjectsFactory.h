#pragma once

// The run-time type registry: one map per deliverable from a (class identifier, interface identifier)
// pair to the factory that creates that class seen as that interface. Objects saved through
// base-class pointers are recreated from the class identifier stored with them.
//
// Every registrable class adds itself from a static initializer (see TStaticFactory.h) before any other
// code of the deliverable runs. After start-up the map is only read, so lookups and creation may run
// on several threads at once without a lock; registering after start-up while other threads use the
// registry is not supported.

#include <boost/unordered_map.hpp>

#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Runtime/IObjectFactory.h"

namespace Corvel {
namespace Runtime {

class CObjectsFactory : public virtual IObjectFactory {
public:
  // The registry of this deliverable, created on first call and destroyed when the image is unloaded.
  static CObjectsFactory& Instance();

  // Adds factory under the pair; false (keeping the first factory) when the pair is already there or
  // the factory is null.
  bool Register(char const* classID, char const* interfaceID, IObjectFactory* factory);
  bool IsRegistered(char const* classID, char const* interfaceID) const;

  // A new object of the class seen as the interface (owned by the caller), or null when the pair is
  // not registered or its factory does not accept the identifiers.
  void* Create(char const* classID, char const* interfaceID) override;
  void* Create(char const* identifier) override;

  CObjectsFactory(CObjectsFactory const&) = delete;
  CObjectsFactory& operator=(CObjectsFactory const&) = delete;

private:
  CObjectsFactory();
  // Frees the key copies; the factories are static objects that nothing deletes.
  ~CObjectsFactory() override;

  // Keys are "<class identifier>-<interface identifier>" texts owned by the map.
  using Map = boost::unordered_map<char const*, IObjectFactory*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;
  Map mFactories;
};

// What the rest of the system calls; each forwards to the registry.
bool IsObjectClassRegistered(char const* classID, char const* interfaceID);
// Returns the new object, owned by the caller, or null.
void* CreateObject(char const* classID, char const* interfaceID);
bool RegisterObjectClass(char const* classID, char const* interfaceID, IObjectFactory* factory);

} // namespace Runtime
} // namespace Corvel
