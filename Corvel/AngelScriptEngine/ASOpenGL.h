#pragma once
// The OpenGL script binding: the fixed-function OpenGL 1.1 interface for scripts: 14 type aliases, 572
// constants and 187 functions (183 OpenGL functions that take and return only values, and 4 wrappers that
// take script arrays). The functions act on the OpenGL context current on the calling thread.

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {

// Registers the binding; the engine must already know the array template. Results are not checked: a
// failed registration is reported through the engine's message callback.
void RegisterOpenGL(AngelScript::asIScriptEngine* engine);

} // namespace AngelScriptEngine
} // namespace Corvel
