#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterTextElements() {}

} // namespace AppEngine
} // namespace Corvel
