#pragma once
// The script type "file" of the file add-on, with the add-on's declarations, whose open refuses paths that
// the wrapper does not allow (CASEngine::ResolveScriptFilePath) and opens the rest beneath the script folder
// that allows them.

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {

class CASEngine;

namespace Private {

// The engine's user data slot that holds the wrapper.
constexpr AngelScript::asPWORD kWrapperUserData = 0x436f7276;

void RegisterConfinedScriptFile(AngelScript::asIScriptEngine* engine);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
