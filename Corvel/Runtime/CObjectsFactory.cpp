/*
 * Keeps a map from pairs of class and interface identifiers to factories and creates objects
 * through it. Registration and lookup build their key with the same BuildKey, so the order of the
 * two identifiers matters. The free functions forward to the single registry, and failures,
 * exceptions included, come back as false or null.
 */
#include "Corvel/Runtime/CObjectsFactory.h"

#include "Corvel/Core/CCharString.h"
#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Runtime {

namespace {

// "<class identifier>-<interface identifier>"; a null identifier contributes nothing.
Core::CCharString BuildKey(char const* classID, char const* interfaceID) {
  Core::CCharString key(classID);
  key.Append("-", false);
  key.Append(interfaceID, false);
  return key;
}

} // namespace

CObjectsFactory& CObjectsFactory::Instance() {
  // A local static exists from the first call on, so static initializers in other sources can
  // register in whatever order they run.
  static CObjectsFactory sInstance;
  return sInstance;
}

CObjectsFactory::CObjectsFactory() = default;

CObjectsFactory::~CObjectsFactory() {
  for (auto& entry : mFactories) {
    delete[] entry.first;
  }
}

bool CObjectsFactory::Register(char const* classID, char const* interfaceID, IObjectFactory* factory) {
  if (factory == nullptr) {
    return false;
  }
  try {
    Core::CCharString key = BuildKey(classID, interfaceID);
    // Checked before Detach, because emplace on a present key would insert nothing and leave the
    // detached text without an owner.
    if (mFactories.find(key.GetText()) != mFactories.end()) {
      return false;
    }
    char* keyText = key.Detach();
    try {
      mFactories.emplace(keyText, factory);
    } catch (...) {
      delete[] keyText;
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool CObjectsFactory::IsRegistered(char const* classID, char const* interfaceID) const {
  try {
    // The temporary key lives until the end of this full expression, so its text stays valid
    // throughout find.
    return mFactories.find(BuildKey(classID, interfaceID).GetText()) != mFactories.end();
  } catch (...) {
    return false;
  }
}

void* CObjectsFactory::Create(char const* classID, char const* interfaceID) {
  try {
    auto const found = mFactories.find(BuildKey(classID, interfaceID).GetText());
    if (found == mFactories.end()) {
      return nullptr;
    }
    return found->second->Create(classID, interfaceID);
  } catch (...) {
    // A constructor or an allocation that fails gives no object.
    return nullptr;
  }
}

// Serves types registered with one identifier in both roles: "X" is looked up as "X-X".
void* CObjectsFactory::Create(char const* identifier) { return Create(identifier, identifier); }

bool IsObjectClassRegistered(char const* classID, char const* interfaceID) {
  return CObjectsFactory::Instance().IsRegistered(classID, interfaceID);
}

void* CreateObject(char const* classID, char const* interfaceID) {
  return CObjectsFactory::Instance().Create(classID, interfaceID);
}

bool RegisterObjectClass(char const* classID, char const* interfaceID, IObjectFactory* factory) {
  return CObjectsFactory::Instance().Register(classID, interfaceID, factory);
}

// The fundamental types register here, with the registry itself, so that they are present in every
// binary that uses the registry.
template <>
bool const TStaticFactory<float, float>::registered = RegisterObjectClass(
    TClassIdentity<float>::GetClassID(), TInterfaceIdentity<float>::GetInterfaceID(),
    &TObjectFactory<float, float>::Instance());
// Initializing this constant performs the registration at start-up; its value is false when the
// pair was already present.
template <>
bool const TStaticFactory<double, double>::registered = RegisterObjectClass(
    TClassIdentity<double>::GetClassID(), TInterfaceIdentity<double>::GetInterfaceID(),
    &TObjectFactory<double, double>::Instance());
template <>
bool const TStaticFactory<char, char>::registered = RegisterObjectClass(
    TClassIdentity<char>::GetClassID(), TInterfaceIdentity<char>::GetInterfaceID(),
    &TObjectFactory<char, char>::Instance());

} // namespace Runtime
} // namespace Corvel
