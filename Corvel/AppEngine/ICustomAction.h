#pragma once
// Custom actions of a skin's ACTION elements (file dialogs, object load and save, message boxes, URLs, ...)
// and the factories registered per action type with the skin model factory. An action looks up the model
// objects it needs in Connect, lets go of them in Disconnect, and runs in Execute; it writes connection
// errors to the log it was given.

#include "Corvel/AppEngine/IAppModelConnect.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace AppEngine {

class ICustomAction
{
public:
  // Returns the previously stored log.
  virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
  virtual bool Connect(IAppModelConnect& model) = 0;
  virtual void Disconnect() = 0;
  virtual void Execute() = 0;
  virtual ~ICustomAction() {}
};

class ICustomActionFactory
{
public:
  // Returns the previous log.
  virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
  // A new action (owned by the caller) built from the element's attributes, or null.
  virtual ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const = 0;
  virtual ~ICustomActionFactory() {}
};

} // namespace AppEngine
} // namespace Corvel
