#include "Corvel/System/AtomicFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvel {
namespace System {

namespace {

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

} // namespace

bool WriteFileAtomically(char const* path, void const* data, std::size_t size)
{
  if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0))
    return false;
  std::string temporary = std::string(path) + ".XXXXXX";
  const int file = mkstemp(&temporary[0]);
  if (file < 0)
    return false;
  struct stat existing;
  if (stat(path, &existing) == 0)
    fchmod(file, existing.st_mode & 07777);
  bool ok = WriteAll(file, static_cast<char const*>(data), size) && fsync(file) == 0;
  ok = close(file) == 0 && ok;
  if (ok)
    ok = rename(temporary.c_str(), path) == 0;
  if (!ok)
    unlink(temporary.c_str());
  return ok;
}

} // namespace System
} // namespace Corvel
