#pragma once

// The few file-system calls of the framework: whether a path exists or is a folder, and creating
// folders (owner-only permissions). Nothing else here creates, deletes or changes files.

namespace Corvel {
namespace System {

// True when the path exists (file or folder).
bool FileExists(char const* path);
// True when the path's status can be read and it is a folder.
bool IsDirectory(char const* path);
// Creates one folder with permissions 0700; true on success and when the folder already exists.
bool CreateFolder(char const* path);
// Creates a folder and every missing parent folder (0700 each). False for "", ".", "..", "/" and
// when a level cannot be made; otherwise true when the path already exists (file or folder) or was
// created. The last level is made from the text as given.
bool CreateFolders(char const* path);

} // namespace System
} // namespace Corvel
