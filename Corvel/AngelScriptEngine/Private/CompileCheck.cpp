/*
 * Runs compiles in a forked child and turns the way the child ends into a verdict with a reason.
 * CheckCompilesInChild opens a pipe and forks; the child runs the compiles in order in RunChild
 * and writes one time for each, while the parent collects them in ReadReports, then waits for the
 * child and reads its exit state. The key class and the known-good set stand apart from this: a
 * caller builds a digest, looks it up and adds it itself. The set is shared by all threads under
 * one lock.
 */
#include "Corvel/AngelScriptEngine/Private/CompileCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <unordered_map>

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
// Callers hold KnownGoodLock for as long as they use the map or an iterator into it.
std::unordered_map<std::string, double>& KnownGood()
{
  static std::unordered_map<std::string, double>* const keys = new std::unordered_map<std::string, double>;
  return *keys;
}

// The signals of faults: the child ends by them with their default action, not through the host's handlers.
// SIGXCPU ends a child past its processor time.
constexpr int kFaultSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGPIPE, SIGXCPU};

double ThreadSeconds()
{
  timespec now = {};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A pipe may take only part of the data, so the rest is offered again. Other errors end the
// writing silently; the parent then finds a report missing.
void WriteAll(int fd, void const* data, std::size_t size)
{
  char const* bytes = static_cast<char const*>(data);
  while (size > 0)
  {
    ssize_t const written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The child reports each compile's processor time as it ends, one double each.
[[noreturn]] void RunChild(std::vector<std::function<void()>> const& compiles, double cpuSeconds, int report)
{
  // Handlers and the signal mask are both inherited over fork, so both are reset: a blocked
  // SIGXCPU would leave the time limit without effect.
  sigset_t faults;
  sigemptyset(&faults);
  for (int const signal : kFaultSignals)
  {
    std::signal(signal, SIG_DFL);
    sigaddset(&faults, signal);
  }
  ::sigprocmask(SIG_UNBLOCK, &faults, nullptr);
  // A child that fails writes no core file.
  rlimit const noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // The library's failed checks print their text before they abort: the refusal is the parent's to report.
  int const quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0)
    ::dup2(quiet, STDERR_FILENO);
  // An infinite limit means no timer at all. Timers are not inherited over fork, so the child has
  // to create its own.
  if (std::isfinite(cpuSeconds))
  {
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer = {};
    // A time of zero would disarm the timer, hence at least one millisecond. A limit of 2.5
    // becomes 2 seconds and 500000000 nanoseconds.
    double const limit = std::max(cpuSeconds, 0.001);
    itimerspec when = {};
    when.it_value.tv_sec = static_cast<time_t>(limit);
    when.it_value.tv_nsec = static_cast<long>((limit - std::floor(limit)) * 1e9);
    // Without its timer the child runs no compile; the parent reports "exit status 125".
    if (::timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0 || ::timer_settime(timer, 0, &when, nullptr) != 0)
      ::_exit(125);
  }
  for (std::function<void()> const& compile : compiles)
  {
    double const started = ThreadSeconds();
    compile();
    double const seconds = ThreadSeconds() - started;
    // Sent right after each compile, so the times of those that ended are kept when a later one
    // brings the child down.
    WriteAll(report, &seconds, sizeof seconds);
  }
  ::_exit(0);
}

// Reads the child's reports into check until count came (true), end of file, error or timeout.
bool ReadReports(int fd, double seconds, std::size_t count, SCompileCheck& check, bool& timedOut)
{
  auto const deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(std::max(seconds, 0.0)));
  char buffer[sizeof(double)];
  std::size_t filled = 0;
  // With a count of zero this returns true at once, without reading.
  while (check.mSeconds.size() < count)
  {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The cast drops fractions, so less than a millisecond left counts as timed out.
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
      // Zero from poll means the time ran out; a negative value is an error and leaves timedOut
      // false.
      timedOut = ready == 0;
      return false;
    }
    // Asks only for what the current double still lacks, so a report split as 3 and 5 bytes is
    // joined and the buffer never holds parts of two.
    ssize_t const got = ::read(fd, buffer + filled, sizeof buffer - filled);
    if (got < 0 && errno == EINTR)
      continue;
    // End of file comes once the write end is closed everywhere, which is why the parent closes
    // its own copy before reading.
    if (got <= 0)
      return false;
    filled += static_cast<std::size_t>(got);
    if (filled == sizeof buffer)
    {
      double value = 0.0;
      std::memcpy(&value, buffer, sizeof value);
      check.mSeconds.push_back(value);
      filled = 0;
    }
  }
  return true;
}

// 0.25 gives "250 ms", 10 gives "10 s"; from one second on, fractions are rounded.
std::string WaitText(double seconds)
{
  if (seconds >= 1.0)
    return std::to_string(std::lround(seconds)) + " s";
  return std::to_string(std::lround(seconds * 1000.0)) + " ms";
}

} // namespace

// The length goes first, as 8 bytes from the lowest up, so "ab" then "c" hashes differently from
// "a" then "bc". An empty part still adds its length.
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

// Null becomes the single byte 0xff, which keeps it apart from the empty text.
CCompileKey& CCompileKey::Add(char const* text)
{
  return text != nullptr ? Add(text, std::strlen(text)) : Add("\xff", 1);
}

// Hashed as decimal digits: the number 12 and the text "12" add the same part.
CCompileKey& CCompileKey::Add(long long number)
{
  return Add(std::to_string(number));
}

std::string CCompileKey::Digest() const
{
  // Finishing a SHA-1 changes its state; working on a copy lets more parts be added after a digest
  // was taken.
  boost::uuids::detail::sha1 copy = mHash;
  boost::uuids::detail::sha1::digest_type digest;
  copy.get_digest(digest);
  std::string bytes;
  for (unsigned int const word : digest)
    for (int i = 0; i < 4; ++i)
      bytes += static_cast<char>((word >> (8 * i)) & 0xff);
  return bytes;
}

// Leaves seconds untouched when the key is not found.
bool IsKnownGoodCompile(std::string const& key, double* seconds)
{
  std::lock_guard<std::mutex> const guard(KnownGoodLock());
  auto const found = KnownGood().find(key);
  if (found == KnownGood().end())
    return false;
  if (seconds != nullptr)
    *seconds = found->second;
  return true;
}

void AddKnownGoodCompile(std::string const& key, double seconds)
{
  std::lock_guard<std::mutex> const guard(KnownGoodLock());
  KnownGood()[key] = seconds;
}

SCompileCheck CheckCompileInChild(std::function<void()> const& compile, double seconds)
{
  return CheckCompilesInChild({compile}, seconds, std::numeric_limits<double>::infinity());
}

SCompileCheck CheckCompilesInChild(std::vector<std::function<void()>> const& compiles, double seconds,
                                   double cpuSeconds)
{
  SCompileCheck result;
  int report[2];
  // Close-on-exec keeps a program started by another thread from holding the write end open and
  // delaying end of file.
  if (::pipe2(report, O_CLOEXEC) != 0)
  {
    result.mReason = std::string("no test process: ") + std::strerror(errno);
    return result;
  }
  pid_t child = -1;
  {
    // The child compiles with the script memory functions, whose lock another thread may hold.
    std::unique_lock<std::mutex> const memory = HoldScriptMemory();
    // Parent and child each leave this block and unlock their own copy of the lock.
    child = ::fork();
  }
  if (child == 0)
  {
    ::close(report[0]);
    RunChild(compiles, cpuSeconds, report[1]);
  }
  // Saved here because the close that follows may change errno.
  int const forkError = errno;
  ::close(report[1]);
  if (child < 0)
  {
    ::close(report[0]);
    result.mReason = std::string("no test process: ") + std::strerror(forkError);
    return result;
  }
  bool timedOut = false;
  result.mPassed = ReadReports(report[0], seconds, compiles.size(), result, timedOut);
  ::close(report[0]);
  // The child may still be running, and waitpid would then block. One that has already ended stays
  // a zombie until it is waited for, so the pid is still its own and its status is kept.
  if (!result.mPassed)
    ::kill(child, SIGKILL);
  int status = 0;
  pid_t waited = -1;
  do
    waited = ::waitpid(child, &status, 0);
  while (waited < 0 && errno == EINTR);
  // Passing depends only on all reports having arrived, not on how the child ended afterwards.
  if (result.mPassed)
    return result;
  // Tested first: after a timeout the status would only show the parent's own SIGKILL.
  if (timedOut)
    result.mReason = "no result within " + WaitText(seconds);
  else if (waited == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
  {
    result.mOverTime = true;
    result.mReason = "it took more than " + WaitText(cpuSeconds) + " to compile";
  }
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
