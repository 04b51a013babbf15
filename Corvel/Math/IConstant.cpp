#include "Corvel/Math/IConstant.h"

namespace Corvel {
namespace Math {

// Constant-initialised, so every static initialiser can read it.
char const* const IConstant::kInterfaceID = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
char const* const IConstant::kInterfaceName = "IConstant";

} // namespace Math
} // namespace Corvel
