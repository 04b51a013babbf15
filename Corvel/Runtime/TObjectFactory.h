#pragma once

// The factory that the type registry holds for one registered class T seen as interface I. It creates
// a default-constructed T (fundamental types start at zero) only when asked for exactly T's class
// identifier and I's interface identifier. Each instance is a function-local static created on first
// use and never deleted.

#include <cstring>

#include "Corvel/Runtime/IObjectFactory.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace Runtime {

template <class T, class I>
class TObjectFactory : public virtual IObjectFactory {
public:
  // The factory of the pair, created on first call.
  static TObjectFactory& Instance() {
    static TObjectFactory sFactory;
    return sFactory;
  }

  void* Create(char const* classID, char const* interfaceID) override {
    char const* const ownClassID = TClassIdentity<T>::GetClassID();
    char const* const ownInterfaceID = TInterfaceIdentity<I>::GetInterfaceID();
    if (classID == nullptr || interfaceID == nullptr || ownClassID == nullptr || ownInterfaceID == nullptr ||
        std::strcmp(classID, ownClassID) != 0 || std::strcmp(interfaceID, ownInterfaceID) != 0) {
      return nullptr;
    }
    I* object = new T();
    return object;
  }

  void* Create(char const* identifier) override { return Create(identifier, identifier); }
};

} // namespace Runtime
} // namespace Corvel
