#pragma once
// Texts of the wrapper's messages: a prefix for errors, warnings and exceptions, and the place
// " in " + section + "(" + row + ":" + column + ")" when a section is known.

#include <string>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

// " in section(row:column)", or nothing when section is null or empty.
std::string PlaceText(char const* section, int row, int column);

// "Exception: " + exception, with the place when section is known.
std::string ExceptionText(char const* exception, char const* section, int row, int column);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
