/*
 * Wraps the POSIX calls for testing, creating and reading paths; a null path counts as a failure.
 * CreateFolders climbs towards the root until a level exists or can be made, then creates the rest
 * on the way back. The path form of ReadRegularFile only opens and closes the file, leaving the
 * checks to the descriptor form, which leaves text empty unless it returns kReadDone.
 */
#include "Corvel/System/FileSystem.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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
  // stat follows links, so a link whose target is gone counts as missing.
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
  // Creating first and examining the error afterwards leaves no gap in which another process could
  // make the folder between a check and the mkdir.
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
  // The names compared below end in a separator, so the text must have one too.
  folder.EnsureTrailingSeparator();
  const int length = folder.GetLength();
  if (length == 0 || length > kMaxPathLength || folder == "./" || folder == "../" || folder == "/")
    return false;
  // An existing file also passes here. When it is a parent level, the later CreateFolder beneath
  // it fails and the whole call returns false.
  if (FileExists(path))
    return true;
  if (CreateFolder(path))
    return true;
  folder.MoveToParentFolder();
  // Above a ".." or "." tail the text grows instead of shrinking ("a/../" gives "a/../.."): stop
  // there rather than climb forever.
  if (folder.GetLength() >= length)
    return false;
  // For "a/b/c" with only "a" present, the inner call makes "a/b" and this level then makes
  // "a/b/c".
  return CreateFolders(folder.GetText()) && CreateFolder(path);
}

EReadResult ReadRegularFile(char const* path, std::size_t maxBytes, std::string& text)
{
  text.clear();
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before fstat could refuse it.
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0)
    return kReadCannotOpen;
  const EReadResult result = ReadRegularFile(fd, maxBytes, text);
  close(fd);
  return result;
}

EReadResult ReadRegularFile(int descriptor, std::size_t maxBytes, std::string& text)
{
  text.clear();
  if (descriptor < 0)
    return kReadCannotOpen;
  struct stat status;
  EReadResult result = kReadDone;
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is replaced meanwhile.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    result = kReadNotRegular;
  else if (static_cast<unsigned long long>(status.st_size) > maxBytes)
    result = kReadTooLarge;
  else
    text.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  while (result == kReadDone)
  {
    const ssize_t got = read(descriptor, buffer, sizeof(buffer));
    // A signal interrupted the call before any data arrived, so it is simply repeated.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      result = kReadFailed;
    // Zero is the end of the file and leaves kReadDone standing; a negative count has already set
    // kReadFailed.
    if (got <= 0)
      break;
    // Checked before appending: with a limit of 100 and 90 bytes held, a block of 20 is refused.
    // Exactly maxBytes bytes are accepted.
    if (text.size() + static_cast<std::size_t>(got) > maxBytes)
      result = kReadTooLarge;
    else
      text.append(buffer, static_cast<std::size_t>(got));
  }
  // Blocks appended before a failure are dropped, so callers never get a partial file.
  if (result != kReadDone)
    text.clear();
  return result;
}

char const* ReadResultText(EReadResult result)
{
  switch (result)
  {
  case kReadDone:
    return "read";
  case kReadCannotOpen:
    return "cannot be opened";
  case kReadNotRegular:
    return "not a regular file";
  case kReadTooLarge:
    return "too large";
  case kReadFailed:
    // Shares the final text with values outside the enum; having no default lets compilers warn
    // about an enumerator added later.
    break;
  }
  return "cannot be read";
}

} // namespace System
} // namespace Corvel
