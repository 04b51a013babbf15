#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterLayoutElements() {}

} // namespace AppEngine
} // namespace Corvel
