#include "Corvel/Audio/PluginHost/StoredPluginPath.h"

#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

Core::CCharString FromStoredPluginPath(char const* stored, char const* folder, char const* extension)
{
  System::CFilePath path(stored != nullptr ? stored : "");
  path.Normalize();
  path.MakeAbsolute(folder);
  Core::CCharString result(path.GetText());
  result.Append(".", false);
  result.Append(extension, false);
  return result;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
