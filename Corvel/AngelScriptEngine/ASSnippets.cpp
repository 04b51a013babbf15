/*
 * Wraps a piece of script in a function, compiles it against a module and, if asked, runs it and
 * hands back its value. ExecuteSnippet gets the function from WrapSnippet, picks a context, runs
 * it there and calls CopyReturnValue while the context still holds the result. Only then does it
 * pop a pushed state and release what it obtained.
 */
#include "Corvel/AngelScriptEngine/ASSnippets.h"

#include <cstring>
#include <string>

namespace Corvel {
namespace AngelScriptEngine {

using namespace AngelScript;

namespace {

char const kLocalScript[] = "_LocalScript_";

} // namespace

asIScriptFunction* WrapSnippet(asIScriptEngine* engine, char const* code, int returnTypeId, asIScriptModule* module,
                               char const* sectionName, int line)
{
  if (engine == nullptr)
    return nullptr;
  std::string text;
  if (returnTypeId == 0)
    text = "void";
  else if (char const* const declaration = engine->GetTypeDeclaration(returnTypeId, true))
    text = declaration;
  text += " _LocalScript_() {\n";
  text += code != nullptr ? code : "";
  // The line feed keeps a trailing // comment in the snippet from swallowing the brace, and the
  // semicolon ends a last statement written without one.
  text += "\n;}";

  // Creating _LocalScript_ anew discards the earlier module of that name, which may hold the last
  // reference to the return type. The extra reference keeps the type alive across that call.
  asITypeInfo* type = nullptr;
  if ((returnTypeId & asTYPEID_MASK_OBJECT) != 0)
  {
    type = engine->GetTypeInfoById(returnTypeId);
    if (type != nullptr)
      type->AddRef();
  }
  if (module == nullptr)
    module = engine->GetModule(kLocalScript, asGM_ALWAYS_CREATE);
  if (type != nullptr)
    type->Release();
  if (module == nullptr)
    return nullptr;

  char const* const section = sectionName != nullptr && sectionName[0] != '\0' ? sectionName : kLocalScript;
  asIScriptFunction* function = nullptr;
  const int r = module->CompileFunction(section, text.c_str(), line - 1, 0, &function);
  if (r < 0)
  {
    if (function != nullptr)
      function->Release();
    return nullptr;
  }
  return function;
}

bool CopyReturnValue(asIScriptContext* context, void* result, int typeId)
{
  asIScriptEngine* const engine = context->GetEngine();
  if ((typeId & asTYPEID_OBJHANDLE) != 0)
  {
    void* const object = context->GetReturnObject();
    *static_cast<void**>(result) = object;
    // The context drops its own reference when it is reused, so the copy needs one of its own.
    if (object != nullptr)
      engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
    return true;
  }
  // A handle's type id has object bits too, so this test must come after the one for handles.
  if ((typeId & asTYPEID_MASK_OBJECT) != 0)
  {
    void* const object = context->GetReturnObject();
    if (object != nullptr)
      engine->AssignScriptObject(result, object, engine->GetTypeInfoById(typeId));
    return true;
  }
  void* const address = context->GetAddressOfReturnValue();
  if (address == nullptr)
    return false;
  std::memcpy(result, address, engine->GetSizeOfPrimitiveType(typeId));
  return true;
}

int ExecuteSnippet(asIScriptEngine* engine, char const* code, void* result, int resultTypeId, asIScriptModule* module,
                   asIScriptContext* context)
{
  asIScriptFunction* const function = WrapSnippet(engine, code, resultTypeId, module, nullptr, 0);
  if (function == nullptr)
    return -1;

  bool pushed = false;
  bool created = false;
  int r = 0;
  asIScriptContext* run = asGetActiveContext();
  if (run != nullptr)
  {
    r = run->PushState();
    pushed = r >= 0;
  }
  else if (context != nullptr)
  {
    run = context;
  }
  else
  {
    run = engine->CreateContext();
    created = run != nullptr;
    r = run != nullptr ? 0 : -1;
  }

  if (r >= 0)
  {
    r = run->Prepare(function);
    if (r >= 0)
      r = run->Execute();
    if (r == asEXECUTION_FINISHED && result != nullptr && resultTypeId != 0 &&
        !CopyReturnValue(run, result, resultTypeId))
      r = -1;
  }

  // Popping brings back the interrupted script's state and loses the return value, so it has to
  // follow the copy.
  if (pushed)
    run->PopState();
  function->Release();
  if (created)
    run->Release();
  return r;
}

} // namespace AngelScriptEngine
} // namespace Corvel
