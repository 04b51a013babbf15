/*
 * Builds one script engine per call and gives it to the caller, who owns it; one whose
 * initialisation fails is deleted here.
 */
#include "Corvel/AppEngineAngelScript/CASAppScriptEngineFactory.h"

#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"

namespace Corvel {
namespace AppEngineAngelScript {

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::Create()
{
  CASAppScriptEngine* const engine = new CASAppScriptEngine(nullptr);
  if (!engine->Initialize())
  {
    delete engine;
    return nullptr;
  }
  return engine;
}

} // namespace AppEngineAngelScript
} // namespace Corvel
