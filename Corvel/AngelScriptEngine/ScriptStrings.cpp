/*
 * Reads script strings by copying them out of the address a script passes, and forwards returned
 * text to the private string type, which builds the result.
 */
#include "Corvel/AngelScriptEngine/ScriptStrings.h"

#include "Corvel/AngelScriptEngine/Private/ScriptStringType.h"

namespace Corvel {
namespace AngelScriptEngine {

std::string ReadScriptString(void const* address)
{
  return address != nullptr ? *static_cast<std::string const*>(address) : std::string();
}

void SetReturnString(AngelScript::asIScriptGeneric* generic, std::string const& text)
{
  Private::SetReturnString(generic, text);
}

} // namespace AngelScriptEngine
} // namespace Corvel
