/*
 * Copies a block of the process's own memory through kernel calls, resuming at the first uncopied
 * byte after a short transfer. When process_vm_readv is unavailable, the pipe copies the
 * remainder. The output is sized up front and emptied again on failure, so a caller does not get a
 * partly filled block.
 */
#include "Corvel/Audio/PluginHost/CheckedMemoryCopy.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// Through a pipe: write answers EFAULT for memory that cannot be read.
bool CopyThroughPipe(unsigned char const* source, size_t size, unsigned char* target)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return false;
  bool copied = true;
  constexpr size_t kStep = 16384;  // below any pipe's capacity
  for (size_t done = 0; done < size && copied;) {
    // 40000 bytes go in steps of 16384, 16384 and 7232 when each write is complete.
    const size_t step = size - done < kStep ? size - done : kStep;
    const ssize_t written = write(fds[1], source + done, step);
    if (written <= 0) {
      copied = false;
      break;
    }
    size_t read = 0;
    // The pipe is drained before the next write; this one thread serves both ends and would block
    // on a full pipe.
    while (read < static_cast<size_t>(written)) {
      const ssize_t count = ::read(fds[0], target + done + read, static_cast<size_t>(written) - read);
      if (count <= 0) {
        copied = false;
        break;
      }
      read += static_cast<size_t>(count);
    }
    done += static_cast<size_t>(written);
  }
  close(fds[0]);
  close(fds[1]);
  return copied;
}

} // namespace

bool CopyPluginMemory(void const* source, std::uint64_t size, std::vector<unsigned char>& out)
{
  out.clear();
  if (size == 0)
    return true;
  // The size limit is tested before the resize, so an excessive claim allocates nothing. A size of
  // 0 has already succeeded, even with a null source.
  if (source == nullptr || size > kMaxPluginDataSize)
    return false;
  out.resize(static_cast<size_t>(size));
  unsigned char const* const from = static_cast<unsigned char const*>(source);
  size_t done = 0;
  while (done < out.size()) {
    iovec local{out.data() + done, out.size() - done};
    iovec remote{const_cast<unsigned char*>(from + done), out.size() - done};
    const ssize_t count = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // A count of 0 falls through to failure, as retrying without progress could loop forever.
    if (count > 0) {
      done += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR)
      continue;
    // Not allowed here (ENOSYS, EPERM): the pipe does the same job. Otherwise the memory is not readable.
    if (count < 0 && (errno == ENOSYS || errno == EPERM) &&
        CopyThroughPipe(from + done, out.size() - done, out.data() + done))
      return true;
    out.clear();
    return false;
  }
  return true;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
