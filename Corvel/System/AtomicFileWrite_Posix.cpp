#include "Corvel/System/AtomicFileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Corvel {
namespace System {

namespace {

constexpr int kLeftoverAge = 60;       // seconds after which a named temporary file counts as left over
constexpr std::size_t kSuffixLength = 6;
// The ending of the second name a complete unnamed file takes before it is renamed over the target.
char const kLinkEnding[] = ".link";
constexpr std::size_t kLinkEndingLength = sizeof kLinkEnding - 1;

std::atomic<bool> gUnnamed{true};
std::atomic<void (*)()> gBeforeRename{nullptr};

// Keeps errno across the clean-up calls that follow a failure.
class CSavedError
{
public:
  CSavedError() : mError(errno) {}
  ~CSavedError() { errno = mError; }
  CSavedError(CSavedError const&) = delete;
  CSavedError& operator=(CSavedError const&) = delete;

private:
  int mError;
};

bool WriteAll(int file, char const* bytes, std::size_t size)
{
  while (size > 0)
  {
    const ssize_t written = write(file, bytes, size);
    if (written < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool IsSuffixCharacter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string TemporaryName(std::string const& name)
{
  static char const kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kSuffixLength] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
  {
    const unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(getpid());
    for (std::size_t i = 0; i < kSuffixLength; ++i)
      random[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string result = name + ".";
  for (unsigned char byte : random)
    result += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return result;
}

// Whether entryName is name's temporary name: "NAME.XXXXXX", followed by ending.
bool IsTemporaryOf(std::string const& entryName, std::string const& name, char const* ending, std::size_t endingLength)
{
  if (entryName.size() != name.size() + 1 + kSuffixLength + endingLength ||
      entryName.compare(0, name.size(), name) != 0 || entryName[name.size()] != '.' ||
      entryName.compare(entryName.size() - endingLength, endingLength, ending) != 0)
    return false;
  for (std::size_t i = name.size() + 1; i < name.size() + 1 + kSuffixLength; ++i)
    if (!IsSuffixCharacter(entryName[i]))
      return false;
  return true;
}

// Removes what killed writes of name left in the folder: a complete file's second name ("NAME.XXXXXX.link",
// which lives only between its link and its rename: a write whose name goes links again) whatever its age,
// and named temporary files ("NAME.XXXXXX") older than a minute.
void RemoveLeftovers(int folder, std::string const& name)
{
  CSavedError keep;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0)
    return;
  DIR* const entries = fdopendir(listing);
  if (entries == nullptr)
  {
    close(listing);
    return;
  }
  const time_t now = std::time(nullptr);
  while (dirent const* const entry = readdir(entries))
  {
    std::string const entryName = entry->d_name;
    const bool linked = IsTemporaryOf(entryName, name, kLinkEnding, kLinkEndingLength);
    if (!linked && !IsTemporaryOf(entryName, name, "", 0))
      continue;
    struct stat info;
    if (fstatat(folder, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        (linked || now - info.st_mtime > kLeftoverAge))
      unlinkat(folder, entryName.c_str(), 0);
  }
  closedir(entries);
}

// Gives the complete file (open at file, unnamed when named is empty) the entry name in folder; vanished
// tells that its second name went before its rename (another write removed it), which leaves the file
// unnamed for good.
bool NameFile(int folder, int file, std::string const& named, std::string const& name, bool& vanished)
{
  if (!named.empty())
    return renameat(folder, named.c_str(), folder, name.c_str()) == 0;
  std::string const self = "/proc/self/fd/" + std::to_string(file);
  if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno != EEXIST)
    return false;
  // An entry is there: link under a fresh name, then rename that over it (a link never moves over one). The
  // next write of name removes that name if a kill comes in between.
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    std::string const temporary = TemporaryName(name) + kLinkEnding;
    if (linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
    {
      if (errno == EEXIST)
        continue;
      return false;
    }
    if (void (*const hook)() = gBeforeRename.load())
      hook();
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
      return true;
    vanished = errno == ENOENT;
    CSavedError keep;
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  errno = EEXIST;
  return false;
}

// One try of the write; vanished as for NameFile.
bool WriteOnce(int folder, std::string const& name, void const* data, std::size_t size, bool& vanished)
{
  RemoveLeftovers(folder, name);
  std::string named;  // the temporary file's name, when it has one
  int file = gUnnamed.load() ? openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  if (file < 0 && (!gUnnamed.load() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
  {
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt)
    {
      named = TemporaryName(name);
      file = openat(folder, named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (file < 0 && errno != EEXIST)
        break;
    }
  }
  if (file < 0)
    return false;
  struct stat existing;
  if (fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
    fchmod(file, existing.st_mode & 07777);
  bool ok = WriteAll(file, static_cast<char const*>(data), size) && fsync(file) == 0;
  ok = ok && NameFile(folder, file, named, name, vanished);
  const int error = errno;
  if (!ok && !named.empty())
    unlinkat(folder, named.c_str(), 0);
  close(file);  // the content is on the disk already
  if (!ok)
    errno = error;
  return ok;
}

// The write itself: name is one entry of the folder open at folder. A try whose file lost its second name
// to another write of name (which took it for a leftover) is made again.
bool WriteIn(int folder, std::string const& name, void const* data, std::size_t size)
{
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
  {
    errno = EINVAL;
    return false;
  }
  for (int attempt = 0; attempt < 10; ++attempt)
  {
    bool vanished = false;
    if (WriteOnce(folder, name, data, size, vanished))
      return true;
    if (!vanished)
      return false;
  }
  return false;
}

long OpenAt2(int folder, char const* path, int flags, unsigned mode = 0)
{
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode & 07777 : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long result;
  do
    result = syscall(SYS_openat2, folder, path, &how, sizeof how);
  while (result < 0 && (errno == EINTR || errno == EAGAIN));
  return result;
}

// Splits a path into its folder part ("" for none) and its last component.
void Split(std::string const& path, std::string& folder, std::string& name)
{
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
  {
    folder.clear();
    name = path;
    return;
  }
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

} // namespace

namespace Private {
void UseUnnamedTemporaryFiles(bool use) { gUnnamed.store(use); }
void SetBeforeRenameHook(void (*hook)()) { gBeforeRename.store(hook); }
} // namespace Private

bool WriteFileAtomically(char const* path, void const* data, std::size_t size)
{
  if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0))
  {
    errno = EINVAL;
    return false;
  }
  std::string folderPath, name;
  Split(path, folderPath, name);
  const int folder = open(folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return false;
  const bool ok = WriteIn(folder, name, data, size);
  CSavedError keep;
  close(folder);
  return ok;
}

int OpenBeneath(int folderDescriptor, char const* relativePath, int flags, unsigned mode)
{
  if (relativePath == nullptr || relativePath[0] == '\0')
  {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(OpenAt2(folderDescriptor, relativePath, flags, mode));
}

int OpenBeneathFolder(char const* folderPath, char const* relativePath, int flags, unsigned mode)
{
  if (folderPath == nullptr || folderPath[0] != '/')
  {
    errno = EINVAL;
    return -1;
  }
  const int folder = open(folderPath, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0)
    return -1;
  const int file = OpenBeneath(folder, relativePath, flags, mode);
  CSavedError keep;
  close(folder);
  return file;
}

bool WriteFileAtomicallyBeneath(int folderDescriptor, char const* relativePath, void const* data,
                                std::size_t size)
{
  if (relativePath == nullptr || relativePath[0] == '\0' || (data == nullptr && size > 0))
  {
    errno = EINVAL;
    return false;
  }
  std::string folderPath, name;
  Split(relativePath, folderPath, name);
  const long folder = OpenAt2(folderDescriptor, folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY);
  if (folder < 0)
    return false;
  const bool ok = WriteIn(static_cast<int>(folder), name, data, size);
  CSavedError keep;
  close(static_cast<int>(folder));
  return ok;
}

} // namespace System
} // namespace Corvel
