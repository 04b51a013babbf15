#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterParamControlElements() {}

} // namespace AppEngine
} // namespace Corvel
