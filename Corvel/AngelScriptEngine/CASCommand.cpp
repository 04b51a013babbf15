/*
 * Forwards Execute to the script held at that moment, with the sink given at construction;
 * SetScript replaces the script and its ownership mode together.
 */
#include "Corvel/AngelScriptEngine/CASCommand.h"

namespace Corvel {
namespace AngelScriptEngine {

CASCommand::CASCommand(IASScript* script, int mode, Core::IMessageLog* sink) : mScript(script, mode), mSink(sink)
{
}

CASCommand::~CASCommand() = default;

void CASCommand::Execute()
{
  if (IASScript* const script = mScript.Get())
    script->Execute(mSink);
}

void CASCommand::SetScript(IASScript* script, int mode)
{
  mScript.Set(script, mode);
}

} // namespace AngelScriptEngine
} // namespace Corvel
