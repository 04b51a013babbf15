#include "Corvel/Runtime/TTypeInfo.h"

#include "Corvel/Runtime/IDynamicObject.h"

namespace Corvel {
namespace Runtime {

// The interfaces that the runtime describes itself.
template class TTypeInfo<IDynamicObject>;
template class TTypeInfo<Core::IEventProvider>;

} // namespace Runtime
} // namespace Corvel
