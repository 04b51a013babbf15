#pragma once
// The script engine of a skin model, as the model sees it: an object that listens to the model's objects
// (disconnected when the model releases its objects) and is created on demand by a factory.

#include "Corvel/Core/IDisconnect.h"

namespace Corvel {
namespace AppEngine {

class IAppScriptEngine : public virtual Core::IDisconnect
{
public:
  ~IAppScriptEngine() override {}
};

class IAppScriptEngineFactory
{
public:
  // A new engine owned by the caller, or null.
  virtual IAppScriptEngine* Create() = 0;
  virtual ~IAppScriptEngineFactory() {}
};

} // namespace AppEngine
} // namespace Corvel
