#pragma once

// The type information of interface I, read from I's static name and identifier texts (see
// TTypeIdentity.h). The runtime instantiates it for IDynamicObject and Core::IEventProvider; the
// modules that own other interfaces give those interfaces their texts.

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Runtime/IRTTypeInfo.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace Runtime {

template <class I>
class TTypeInfo : public virtual IRTTypeInfo {
public:
  char const* GetName() override { return TInterfaceIdentity<I>::GetName(); }
  char const* GetID() override { return TInterfaceIdentity<I>::GetInterfaceID(); }
};

extern template class TTypeInfo<IDynamicObject>;
extern template class TTypeInfo<Core::IEventProvider>;

} // namespace Runtime
} // namespace Corvel
