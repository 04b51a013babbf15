#pragma once
// The script type string (a std::string in a block of its own, a reference type used as a value) with the
// methods and globals of the AngelScript SDK's string add-on, registered here so that a string counts against
// the memory budget of the running script: every call that makes a string longer is refused with the script
// exception "Out of memory" when the account cannot hold the result, and its buffer is charged to the account
// until the string lets it go.

#include <cstddef>
#include <string>

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

// Whether a string of length characters fits the account of the running script; raises "Out of memory" when not.
bool AdmitStringBytes(std::size_t length);
// Charges a string's buffer to the account of the running script, or credits it back.
void ChargeString(std::string const& text);
void CreditString(std::string const& text);
// Appends count characters at data (which may lie in text) to text, charged to that account, once it admits the
// longer text; long texts are written in slices between which the run's clock is read. False, text
// unchanged, when refused or when the run passed its deadline (the run is then stopped).
bool AppendString(std::string& text, char const* data, std::size_t count);
// Returns a new script string holding a copy of text, once the account admits it (else empty), from a generic
// function registered to return `string@`.
void SetReturnString(AngelScript::asIScriptGeneric* generic, std::string const& text);

// The type, its operators and methods, formatInt/formatUInt/formatFloat and parseInt/parseUInt/parseFloat.
void RegisterScriptString(AngelScript::asIScriptEngine* engine);
// string::split and join; the array template must be registered first.
void RegisterScriptStringUtils(AngelScript::asIScriptEngine* engine);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
