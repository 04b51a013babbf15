#pragma once
// The "mux_function" attribute of multi-link elements: the mux function of a parameter multi-link (the
// mean when absent or unknown) and the combination of a curve multi-link ("+", "-", "/", "*"; none
// otherwise). Texts are compared exactly.

#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/DataModel/Objects/MuxFunctions.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Math/TNFunctionsAggregate.h"

namespace Corvel {
namespace AppEngine {

DataModel::Objects::MuxFunction ParseMuxFunction(Containers::IConstNamedAttributes const& attributes);

// A new, empty combination (owned by the caller, who adds the source curves), or null.
Math::TNFunctionsAggregate<Math::IFunction>* CreateMuxCurve(Containers::IConstNamedAttributes const& attributes);

} // namespace AppEngine
} // namespace Corvel
