#include "Corvel/Math/IBinaryFunction.h"

namespace Corvel {
namespace Math {

// Constant-initialised, so every static initialiser can read it.
char const* const IBinaryFunction::kInterfaceID = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
char const* const IBinaryFunction::kInterfaceName = "IBinaryFunction";

} // namespace Math
} // namespace Corvel
