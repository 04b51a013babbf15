#pragma once
// A compiled script: a snippet compiled against a script engine wrapper's module, run on the wrapper's
// context. Execute runs it; Evaluate runs it and copies its return value when the return type matches.

#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace AngelScriptEngine {

class IASScript
{
public:
  // Returns whether the run finished; sink (may be null) receives messages for this call.
  virtual bool Execute(Core::IMessageLog* sink) = 0;
  // Runs the script; when its return type is typeId, copies the value into result. Returns whether the run
  // finished with a matching return type (the script has run even when the type differs).
  virtual bool Evaluate(void* result, int typeId, Core::IMessageLog* sink) = 0;
  virtual ~IASScript() {}
};

} // namespace AngelScriptEngine
} // namespace Corvel
