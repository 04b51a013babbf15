#pragma once
// Script strings handed to registered functions. AngelScript keeps value types such as the string add-on's
// std::string on its own stack with 4-byte alignment, so a function that receives a script string must not
// use it as a std::string in place: it is read through an aligned byte copy of the object.

#include <string>

namespace Corvel {
namespace AngelScriptEngine {

// A copy of the script string at address (empty for null).
std::string ReadScriptString(void const* address);

} // namespace AngelScriptEngine
} // namespace Corvel
