#pragma once
// The stored form of a hosted plug-in's path, shared by the plug-in slot values.

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

// The bundle path a stored path names: normalised, made absolute against folder, with "." and extension
// appended (the stored form drops the bundle extension).
Core::CCharString FromStoredPluginPath(char const* stored, char const* folder, char const* extension);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
