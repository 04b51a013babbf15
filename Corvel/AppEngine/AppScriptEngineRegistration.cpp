#include "Corvel/AppEngine/IAppScriptEngine.h"

#include <atomic>

namespace Corvel {
namespace AppEngine {

namespace {

// Set by a static initialiser of the script library, read when models are built.
std::atomic<IAppScriptEngineFactory*> gAppScriptEngineFactory{nullptr};

} // namespace

IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory)
{
  return gAppScriptEngineFactory.exchange(factory);
}

IAppScriptEngineFactory* GetAppScriptEngineFactory()
{
  return gAppScriptEngineFactory.load();
}

} // namespace AppEngine
} // namespace Corvel
