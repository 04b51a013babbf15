#pragma once

// The few file-system calls of the framework: whether a path exists or is a folder, creating folders
// (owner-only permissions) and reading a bounded regular file. Nothing else here creates, deletes or
// changes files.

#include <cstddef>
#include <string>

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

enum EReadResult
{
  kReadDone,
  kReadCannotOpen,
  kReadNotRegular,
  kReadTooLarge,
  kReadFailed
};
// Reads a whole regular file (links followed) into text; a FIFO, device or folder is refused without
// blocking, and so is a file of more than maxBytes bytes (before anything is read, and again while
// reading a file that grows).
EReadResult ReadRegularFile(char const* path, std::size_t maxBytes, std::string& text);
// The same for a file open at descriptor (left open): the file itself is read, whatever its path leads to now.
EReadResult ReadRegularFile(int descriptor, std::size_t maxBytes, std::string& text);
// The reason of a failed read as text ("not a regular file", ...).
char const* ReadResultText(EReadResult result);

} // namespace System
} // namespace Corvel
