#include "Corvel/AngelScriptEngine/ScriptStrings.h"

#include <cstring>

namespace Corvel {
namespace AngelScriptEngine {

std::string ReadScriptString(void const* address)
{
  if (address == nullptr)
    return std::string();
  alignas(std::string) unsigned char raw[sizeof(std::string)];
  std::memcpy(raw, address, sizeof raw);
  // A short text lies inside the original object; its characters need no alignment.
  std::string const* const view = reinterpret_cast<std::string const*>(raw);
  return std::string(view->data(), view->size());
}

} // namespace AngelScriptEngine
} // namespace Corvel
