#include "Corvel/AppEngine/CBaseCustomAction.h"

namespace Corvel
{
namespace AppEngine
{

void ReportUnresolvedObject(Core::IMessageLog* log, char const* id, char const* kind)
{
  if (log == nullptr)
    return;
  std::string text = id != nullptr ? id : "";
  if (kind == nullptr)
    text += ": Unknown identifier (object does not exist).";
  else
    text += std::string(": Unknown ") + kind + " identifier (wrong object type).";
  log->AddMessage(0, text.c_str(), 0);
}

} // namespace AppEngine
} // namespace Corvel
