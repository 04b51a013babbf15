#pragma once
// Script strings handed to and returned by registered functions. The script type string is a std::string of
// its own, aligned for its type: an argument `const string &in` is the address of one.

#include <string>

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {

// A copy of the script string at address (empty for null).
std::string ReadScriptString(void const* address);

// Returns a new script string holding text, its buffer charged to the running script, from a generic function
// registered to return `string@`.
void SetReturnString(AngelScript::asIScriptGeneric* generic, std::string const& text);

} // namespace AngelScriptEngine
} // namespace Corvel
