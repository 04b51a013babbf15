#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterGraphElements() {}

} // namespace AppEngine
} // namespace Corvel
