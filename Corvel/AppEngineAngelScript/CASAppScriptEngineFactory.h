#pragma once
// The engine factory held by skin models: a new CASAppScriptEngine without message sink, initialised, or
// null when it cannot be initialised. The script library installs one at load (SetAppScriptEngineFactory).

#include "Corvel/AppEngine/IAppScriptEngine.h"

namespace Corvel {
namespace AppEngineAngelScript {

class CASAppScriptEngineFactory : public AppEngine::IAppScriptEngineFactory
{
public:
  AppEngine::IAppScriptEngine* Create() override;
};

} // namespace AppEngineAngelScript
} // namespace Corvel
