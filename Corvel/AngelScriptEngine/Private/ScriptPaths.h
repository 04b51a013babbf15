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

// Opens path, which IsInsideFolder allows, beneath folder's descriptor (System::OpenBeneathFolder), with
// flags and mode as for open: a link on the way is followed only while it stays inside, so one swapped in
// after the check never leads outside. -1 with errno (see BeneathRefusal).
int OpenInsideFolder(std::string const& path, std::string const& folder, int flags, unsigned mode = 0);

// Why OpenInsideFolder failed with error, when the path or the system is at fault ("leads outside " +
// folders, ...); empty for another cause (a missing file).
std::string BeneathRefusal(int error, std::string const& folders);

// path made absolute against base (the current folder when empty) and normalised; empty on failure.
std::string ResolveAgainst(std::string const& path, std::string const& base);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
