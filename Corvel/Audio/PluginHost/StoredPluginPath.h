#pragma once
// The stored form of a hosted plug-in's path, shared by the plug-in slot values.

#include <mutex>
#include <set>
#include <string>

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

// The bundle path a stored path names: normalised, made absolute against folder, with "." and extension
// appended (the stored form drops the bundle extension).
Core::CCharString FromStoredPluginPath(char const* stored, char const* folder, char const* extension);

// FromStoredPluginPath with the first extension whose path exists, else the first extension.
Core::CCharString FromStoredPluginPath(char const* stored, char const* folder, char const* const* extensions,
                                       int count);

// A set of the canonical paths of plug-ins the user picked in this process. Thread-safe.
class CPickedPaths
{
public:
  // Adds the canonical form of path; a path that does not resolve is not added.
  void Remember(char const* path);
  // Whether path (resolved) was added.
  bool Contains(char const* path);

private:
  std::mutex mLock;
  std::set<std::string> mPaths;
};

// Remembers for the rest of the process that the user picked the plug-in at path (canonical form), so a
// stored path naming it loads again, wherever it lies. Thread-safe.
void RememberPickedPlugin(char const* path);
// Whether the plug-in at path (resolved) was picked by the user in this process.
bool IsPickedPlugin(char const* path);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
