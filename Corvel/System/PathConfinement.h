#pragma once

// Confining paths that come from outside input (skin attributes, preset and state documents,
// scripts) to a folder. The text operations of CFilePath neither resolve "." and ".." nor follow
// symbolic links (and MakeRelativeTo is a text comparison), so none of them may decide on
// its own whether such a path stays inside a folder: check it with IsPathInsideFolder before the
// path is opened or created.

namespace Corvel {
namespace System {

// Returns the canonical absolute form of path as a new array (the caller frees it with array
// delete), or null when it cannot be resolved. A relative path is taken relative to baseFolder (a
// relative baseFolder, or an empty or null one, relative to the current folder). "\\" counts as a
// separator, "." and ".." are resolved, and the part of the path that exists is resolved against
// the file system with symbolic links followed; the rest, which does not exist yet, is resolved
// textually. A link that cannot be resolved (dangling, looping) and any failure other than a
// missing entry give null.
char* ResolveCanonicalPath(char const* path, char const* baseFolder);

// Returns whether path, resolved as by ResolveCanonicalPath relative to rootFolder, is rootFolder
// itself or lies inside it (both resolved; letter case compared exactly). False when either cannot
// be resolved, or when path is null or rootFolder null or empty.
bool IsPathInsideFolder(char const* path, char const* rootFolder);

} // namespace System
} // namespace Corvel
