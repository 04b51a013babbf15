#pragma once
// Root folder lists of the file actions and menus ("root_path": folders separated by ";"), and how paths
// stored relative to one of them are made absolute again.

#include <string>
#include <vector>

namespace Corvel {
namespace AppEngine {

// Splits text at ";", normalises each part as a path and appends the non-empty ones to roots, in order.
void SplitRootPaths(std::vector<std::string>& roots, char const* text);

// An absolute path stays unchanged: -1. Otherwise the path is joined to the preferred root when that index
// names one and the result exists (or existence is not required); else to the first root that meets the
// requirement. The joined path replaces path and its root's index is returned; none: -1, path unchanged.
int ResolveRootPath(std::vector<std::string> const& roots, std::string& path, bool mustExist, int preferred);

// The index of the first root that holds path (exact letter case, "." and ".." and links resolved), with
// path made relative to it; -1 with path unchanged when none does.
int MakeRelativeToRoots(std::vector<std::string> const& roots, std::string& path);

// Whether path (absolute) lies inside one of the roots, "..", links and letter case taken into account.
bool IsInsideRoots(std::vector<std::string> const& roots, std::string const& path);

// The product's user data folders (the application's folder in the user's documents): object files of the
// skin actions may lie there as well as in the actions' root folders. The application sets them once it
// knows them; they replace the previous ones (none at start).
void SetUserDataFolders(std::vector<std::string> const& folders);
std::vector<std::string> GetUserDataFolders();

// The product's data folders (inside the plug-in's bundle): the factory skins lie there, and a skin there
// writes nothing into its own folder. Set once known, as the user data folders.
void SetProductDataFolders(std::vector<std::string> const& folders);
std::vector<std::string> GetProductDataFolders();

} // namespace AppEngine
} // namespace Corvel
