// Installs the script engine factory when the program or library that links the script library loads.
// This object is put on the link line of every target that links the library, so it is always kept.

#include "Corvel/AppEngineAngelScript/CASAppScriptEngineFactory.h"

namespace Corvel {
namespace AppEngineAngelScript {

namespace {

struct SFactoryRegistration
{
  SFactoryRegistration() { AppEngine::SetAppScriptEngineFactory(&mFactory); }
  CASAppScriptEngineFactory mFactory;
};

SFactoryRegistration gFactoryRegistration;

} // namespace

} // namespace AppEngineAngelScript
} // namespace Corvel
