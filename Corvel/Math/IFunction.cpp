#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

// Constant-initialised, so every static initialiser can read it.
char const* const IFunction::kInterfaceID = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
char const* const IFunction::kInterfaceName = "IFunction";

} // namespace Math
} // namespace Corvel
