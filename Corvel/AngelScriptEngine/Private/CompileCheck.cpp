#include "Corvel/AngelScriptEngine/Private/CompileCheck.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

namespace {

// Never destroyed: compiles may be checked while the process exits.
std::mutex& KnownGoodLock()
{
  static std::mutex* const lock = new std::mutex;
  return *lock;
}
std::unordered_set<std::string>& KnownGood()
{
  static std::unordered_set<std::string>* const keys = new std::unordered_set<std::string>;
  return *keys;
}

// The signals of faults: the child ends by them with their default action, not through the host's handlers.
constexpr int kFaultSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGPIPE};

[[noreturn]] void RunChild(std::function<void()> const& compile, int report)
{
  for (int const signal : kFaultSignals)
    std::signal(signal, SIG_DFL);
  // A child that fails writes no core file.
  rlimit const noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // The library's failed checks print their text before they abort: the refusal is the parent's to report.
  int const quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0)
    ::dup2(quiet, STDERR_FILENO);
  compile();
  char const done = 'k';
  while (::write(report, &done, 1) < 0 && errno == EINTR)
  {
  }
  ::_exit(0);
}

// Waits for the child's report: true when it came, false at end of file, error or timeout.
bool ReadReport(int fd, double seconds, bool& timedOut)
{
  auto const deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(seconds));
  for (;;)
  {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
    {
      timedOut = true;
      return false;
    }
    pollfd wait = {fd, POLLIN, 0};
    int const ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
    {
      timedOut = ready == 0;
      return false;
    }
    char byte = 0;
    ssize_t const got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR)
      continue;
    return got == 1;
  }
}

} // namespace

CCompileKey& CCompileKey::Add(void const* data, std::size_t size)
{
  unsigned char length[8];
  for (int i = 0; i < 8; ++i)
    length[i] = static_cast<unsigned char>(static_cast<unsigned long long>(size) >> (8 * i));
  mHash.process_bytes(length, sizeof length);
  if (size != 0)
    mHash.process_bytes(data, size);
  return *this;
}

CCompileKey& CCompileKey::Add(char const* text)
{
  return text != nullptr ? Add(text, std::strlen(text)) : Add("\xff", 1);
}

CCompileKey& CCompileKey::Add(long long number)
{
  return Add(std::to_string(number));
}

std::string CCompileKey::Digest() const
{
  boost::uuids::detail::sha1 copy = mHash;
  boost::uuids::detail::sha1::digest_type digest;
  copy.get_digest(digest);
  std::string bytes;
  for (unsigned int const word : digest)
    for (int i = 0; i < 4; ++i)
      bytes += static_cast<char>((word >> (8 * i)) & 0xff);
  return bytes;
}

bool IsKnownGoodCompile(std::string const& key)
{
  std::lock_guard<std::mutex> const guard(KnownGoodLock());
  return KnownGood().count(key) != 0;
}

void AddKnownGoodCompile(std::string const& key)
{
  std::lock_guard<std::mutex> const guard(KnownGoodLock());
  KnownGood().insert(key);
}

SCompileCheck CheckCompileInChild(std::function<void()> const& compile, double seconds)
{
  SCompileCheck result;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0)
  {
    result.mReason = std::string("no test process: ") + std::strerror(errno);
    return result;
  }
  pid_t child = -1;
  {
    // The child compiles with the script memory functions, whose lock another thread may hold.
    std::unique_lock<std::mutex> const memory = HoldScriptMemory();
    child = ::fork();
  }
  if (child == 0)
  {
    ::close(report[0]);
    RunChild(compile, report[1]);
  }
  int const forkError = errno;
  ::close(report[1]);
  if (child < 0)
  {
    ::close(report[0]);
    result.mReason = std::string("no test process: ") + std::strerror(forkError);
    return result;
  }
  bool timedOut = false;
  result.mPassed = ReadReport(report[0], seconds, timedOut);
  ::close(report[0]);
  if (!result.mPassed)
    ::kill(child, SIGKILL);
  int status = 0;
  pid_t waited = -1;
  do
    waited = ::waitpid(child, &status, 0);
  while (waited < 0 && errno == EINTR);
  if (result.mPassed)
    return result;
  if (timedOut)
    result.mReason = "no result within " + std::to_string(std::lround(seconds)) + " s";
  else if (waited == child && WIFSIGNALED(status))
    result.mReason = "signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
  else if (waited == child && WIFEXITED(status))
    result.mReason = "exit status " + std::to_string(WEXITSTATUS(status));
  else
    result.mReason = "it ended abnormally";
  return result;
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
