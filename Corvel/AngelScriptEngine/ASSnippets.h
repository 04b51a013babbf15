#pragma once
// Snippets: a piece of script code compiled into a function "_LocalScript_" that returns a given type and
// sees the globals of a module without being added to it. The function text is the return type's
// declaration, " _LocalScript_() {", a line feed, the snippet, a line feed and ";}"; compiled with the line
// offset line - 1, the snippet's first line is numbered line + 1 in messages.

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {

// The compiled function (one reference, owned by the caller), or null when the snippet does not compile.
// With no module, the module "_LocalScript_" is made anew; a null or empty section name becomes
// "_LocalScript_". A return type id of 0 gives void.
AngelScript::asIScriptFunction* WrapSnippet(AngelScript::asIScriptEngine* engine, char const* code, int returnTypeId,
                                            AngelScript::asIScriptModule* module, char const* sectionName, int line);

// Compiles code, runs it once and copies its return value into result (when result is not null and the
// type is not void). Started while a script runs on this thread, the run nests on that script's context;
// otherwise it uses context, or a context of its own when context is null. Returns the run's result code,
// negative when compiling or preparing failed.
int ExecuteSnippet(AngelScript::asIScriptEngine* engine, char const* code, void* result, int resultTypeId,
                   AngelScript::asIScriptModule* module, AngelScript::asIScriptContext* context);

// Copies the return value of a finished run on context into result: a handle with a new reference, an
// object by assignment, a primitive by its size. Returns false when a primitive has no return address.
bool CopyReturnValue(AngelScript::asIScriptContext* context, void* result, int typeId);

} // namespace AngelScriptEngine
} // namespace Corvel
