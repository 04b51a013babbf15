/*
 * Turns a stored plug-in path into a bundle path on disk, and keeps one process-wide set of the
 * plug-ins the user picked. Picked paths are stored and looked up in canonical form, so different
 * spellings that resolve alike match.
 */
#include "Corvel/Audio/PluginHost/StoredPluginPath.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Corvel/System/CFilePath.h"
#include "Corvel/System/PathConfinement.h"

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

Core::CCharString FromStoredPluginPath(char const* stored, char const* folder, char const* const* extensions,
                                       int count)
{
  for (int i = 0; i < count; ++i)
  {
    Core::CCharString path = FromStoredPluginPath(stored, folder, extensions[i]);
    struct stat info;
    // The test asks only for existence, so a bundle folder and a plain file both count; when
    // several exist, the order of extensions decides.
    if (::stat(path.GetText(), &info) == 0)
      return path;
  }
  return FromStoredPluginPath(stored, folder, count > 0 ? extensions[0] : "");
}

namespace {

std::string CanonicalPath(char const* path)
{
  std::unique_ptr<char[]> resolved(System::ResolveCanonicalPath(path, nullptr));
  return resolved != nullptr ? std::string(resolved.get()) : std::string();
}

CPickedPaths& GetPickedPlugins()
{
  // The set is never deleted, so calls made while static objects are being destroyed still find
  // it.
  static CPickedPaths* picked = new CPickedPaths();
  return *picked;
}

} // namespace

void CPickedPaths::Remember(char const* path)
{
  // The path is resolved before the lock is taken, so slow file access holds up no other thread.
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty())
    return;
  std::lock_guard<std::mutex> guard(mLock);
  mPaths.insert(canonical);
}

bool CPickedPaths::Contains(char const* path)
{
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty())
    return false;
  std::lock_guard<std::mutex> guard(mLock);
  return mPaths.count(canonical) != 0;
}

void RememberPickedPlugin(char const* path)
{
  GetPickedPlugins().Remember(path);
}

bool IsPickedPlugin(char const* path)
{
  return GetPickedPlugins().Contains(path);
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
