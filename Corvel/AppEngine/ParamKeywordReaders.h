#pragma once
// Readers of the keyword attributes of parameter elements: the response curve ("response_curve") and
// the parameter type ("type"), turned into the codes of the data model's parameter infos. Keywords are
// compared exactly (letter case included, no trimming); an absent attribute or an unknown keyword gives
// the linear response (6) and the real type (2).

#include "Corvel/Containers/IConstNamedAttributes.h"

namespace Corvel {
namespace AppEngine {

// "log3" 0, "log2" 1, "log1" 2, "square_root" 4, "log" 5, "exp" 7, "square" 8, "exp1" 10, "exp2" 11,
// "exp3" 12; anything else 6.
int ParseResponseCurve(Containers::IConstNamedAttributes const& attributes, char const* attributeName);
// "boolean" 0, "integer" and "enumeration" 1; anything else 2.
int ParseParamType(Containers::IConstNamedAttributes const& attributes, char const* attributeName);

} // namespace AppEngine
} // namespace Corvel
