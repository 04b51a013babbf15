#include "Corvel/System/FileSystem.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace System {

namespace {

constexpr mode_t kFolderPermissions = 0700;
// Longer paths are refused by the platform anyway; the bound keeps CreateFolders' recursion short.
constexpr int kMaxPathLength = 4096;

} // namespace

bool FileExists(char const* path)
{
  struct stat status;
  return path != nullptr && stat(path, &status) == 0;
}

bool IsDirectory(char const* path)
{
  struct stat status;
  return path != nullptr && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateFolder(char const* path)
{
  if (path == nullptr)
    return false;
  if (mkdir(path, kFolderPermissions) == 0)
    return true;
  // A file of that name is not the folder asked for.
  return errno == EEXIST && IsDirectory(path);
}

bool CreateFolders(char const* path)
{
  if (path == nullptr)
    return false;
  CFilePath folder(path);
  folder.Normalize();
  folder.EnsureTrailingSeparator();
  const int length = folder.GetLength();
  if (length == 0 || length > kMaxPathLength || folder == "./" || folder == "../" || folder == "/")
    return false;
  if (FileExists(path))
    return true;
  if (CreateFolder(path))
    return true;
  folder.MoveToParentFolder();
  // Above a ".." or "." tail the text grows instead of shrinking ("a/../" gives "a/../.."): stop
  // there rather than climb forever.
  if (folder.GetLength() >= length)
    return false;
  return CreateFolders(folder.GetText()) && CreateFolder(path);
}

} // namespace System
} // namespace Corvel
