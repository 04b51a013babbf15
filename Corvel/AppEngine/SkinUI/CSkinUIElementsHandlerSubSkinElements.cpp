#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterSubSkinElements() {}

} // namespace AppEngine
} // namespace Corvel
