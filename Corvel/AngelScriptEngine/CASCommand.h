#pragma once
// A command that runs a compiled script. It may exist without a script and receive one later; without a
// script, executing it does nothing.

#include "Corvel/AngelScriptEngine/IASScript.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace AngelScriptEngine {

class CASCommand : public Core::ICommand
{
public:
  // mode 1: the command owns script.
  CASCommand(IASScript* script, int mode, Core::IMessageLog* sink);
  void Execute() override;
  ~CASCommand() override;

  // Holds script with mode; an owned script held before is deleted unless it is script itself.
  void SetScript(IASScript* script, int mode);
  bool HasScript() const { return mScript.Get() != nullptr; }

private:
  CASCommand(CASCommand const&) = delete;
  CASCommand& operator=(CASCommand const&) = delete;

  Core::TOwnership<IASScript> mScript;
  Core::IMessageLog* mSink;
};

} // namespace AngelScriptEngine
} // namespace Corvel
