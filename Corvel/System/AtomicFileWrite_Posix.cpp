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

std::atomic<bool> gUnnamed{true};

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

// Removes name's named temporary files in the folder that are older than a minute.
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
    if (entryName.size() != name.size() + 1 + kSuffixLength || entryName.compare(0, name.size(), name) != 0 ||
        entryName[name.size()] != '.')
      continue;
    bool suffix = true;
    for (std::size_t i = name.size() + 1; i < entryName.size(); ++i)
      suffix = suffix && IsSuffixCharacter(entryName[i]);
    struct stat info;
    if (suffix && fstatat(folder, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime > kLeftoverAge)
      unlinkat(folder, entryName.c_str(), 0);
  }
  closedir(entries);
}

// Gives the complete file (open at file, unnamed when named is empty) the entry name in folder.
bool NameFile(int folder, int file, std::string const& named, std::string const& name)
{
  if (!named.empty())
    return renameat(folder, named.c_str(), folder, name.c_str()) == 0;
  std::string const self = "/proc/self/fd/" + std::to_string(file);
  if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno != EEXIST)
    return false;
  // An entry is there: link under a fresh name, then rename that over it (a link never moves over one).
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    std::string const temporary = TemporaryName(name);
    if (linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
    {
      if (errno == EEXIST)
        continue;
      return false;
    }
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
      return true;
    CSavedError keep;
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  errno = EEXIST;
  return false;
}

// The write itself: name is one entry of the folder open at folder.
bool WriteIn(int folder, std::string const& name, void const* data, std::size_t size)
{
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
  {
    errno = EINVAL;
    return false;
  }
  std::string named;  // the temporary file's name, when it has one
  int file = gUnnamed.load() ? openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  if (file < 0 && (!gUnnamed.load() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
  {
    RemoveLeftovers(folder, name);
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
  ok = ok && NameFile(folder, file, named, name);
  const int error = errno;
  if (!ok && !named.empty())
    unlinkat(folder, named.c_str(), 0);
  close(file);  // the content is on the disk already
  if (!ok)
    errno = error;
  return ok;
}

long OpenAt2(int folder, char const* path, int flags)
{
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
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

int OpenBeneath(int folderDescriptor, char const* relativePath, int flags)
{
  if (relativePath == nullptr || relativePath[0] == '\0')
  {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(OpenAt2(folderDescriptor, relativePath, flags));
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
