#pragma once
// Path rules of the script file confinement.

#include <string>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

// The absolute, normalised folder of a section named after a file path ("folder/name.as" or
// "folder/name.xml#2"); empty when the name holds no folder.
std::string FolderOfSection(char const* sectionName);

// Whether the absolute path lies inside folder (or is folder itself), both as written and with symbolic
// links resolved.
bool IsInsideFolder(std::string const& path, std::string const& folder);

// path made absolute against base (the current folder when empty) and normalised; empty on failure.
std::string ResolveAgainst(std::string const& path, std::string const& base);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
