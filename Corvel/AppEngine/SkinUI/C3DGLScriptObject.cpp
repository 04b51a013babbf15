/*
 * Draws by executing the held command, which Disconnect may have cleared.
 */
#include "Corvel/AppEngine/SkinUI/C3DGLScriptObject.h"

namespace Corvel {
namespace AppEngine {

void C3DGLScriptObject::Draw()
{
  if (mCommand != nullptr)
    mCommand->Execute();
}

} // namespace AppEngine
} // namespace Corvel
