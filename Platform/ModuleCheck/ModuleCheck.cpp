#include "Platform/ModuleCheck/ModuleCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "Platform/ModuleCheck/ElfCheck.h"

extern char** environ;

namespace Platform {

namespace {

struct SModuleKey
{
  std::string mPath;
  uint64_t mSize;
  int64_t mSeconds;
  long mNanoseconds;
  bool operator<(SModuleKey const& other) const
  {
    return std::tie(mPath, mSize, mSeconds, mNanoseconds) <
           std::tie(other.mPath, other.mSize, other.mSeconds, other.mNanoseconds);
  }
};

struct SVerdict
{
  bool mPassed;
  std::string mReason;
};

struct SState
{
  std::mutex mLock;
  std::map<SModuleKey, SVerdict> mVerdicts;  // guarded by mLock
  std::string mProgram;                      // set before use; empty: beside this code
  double mTimeLimit = 10.0;
  std::atomic<int> mRuns{0};
};

SState& State()
{
  static SState* state = new SState();  // outlives every static that may still load a module
  return *state;
}

// The folder of the file (library or executable) that holds this code, with a trailing "/".
std::string CodeFolder()
{
  Dl_info info;
  link_map* map = nullptr;
  std::string file;
  if (dladdr1(reinterpret_cast<void*>(&CodeFolder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
      map != nullptr && map->l_name != nullptr && map->l_name[0] == '/')
    file = map->l_name;
  else {
    // The main executable has no name in its link map.
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
      file.assign(buffer, static_cast<size_t>(length));
  }
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The program's last reported stage, as words for a refusal.
std::string StageWords(std::string const& stage)
{
  if (stage == "load")
    return "while being loaded";
  if (stage == "entry")
    return "in its entry point";
  if (stage == "open")
    return "while being opened";
  if (stage == "close")
    return "while being closed";
  return "before it was loaded";
}

// Runs the check program on module under the time limit.
SVerdict RunCheckProgram(std::string const& module)
{
  SState& state = State();
  const std::string program = GetModuleCheckProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0)
    return {false, "the module check program is missing: " + program};
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return {false, std::string("the module check cannot start: ") + std::strerror(errno)};
  // The writing end goes to the program's descriptor 3; keep it off 3 itself so that dup2 clears close-on-exec.
  int writer = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
  close(pipeFds[1]);
  const int reader = pipeFds[0];
  if (writer < 0) {
    close(reader);
    return {false, std::string("the module check cannot start: ") + std::strerror(errno)};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writer, 3);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string moduleArgument = module;
  std::string programArgument = program;
  char* arguments[] = {&programArgument[0], &moduleArgument[0], nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(writer);
  if (spawned != 0) {
    close(reader);
    return {false, std::string("the module check cannot start: ") + std::strerror(spawned)};
  }
  state.mRuns.fetch_add(1);

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(state.mTimeLimit));
  std::string report;
  bool open = true;
  int status = 0;
  bool exited = false, timedOut = false;
  auto drain = [&](int waitMs) {
    pollfd item{reader, POLLIN, 0};
    if (!open || poll(&item, 1, waitMs) <= 0)
      return;
    char buffer[512];
    const ssize_t count = read(reader, buffer, sizeof buffer);
    if (count <= 0)
      open = false;
    else if (report.size() < 4096)
      report.append(buffer, static_cast<size_t>(count));
  };
  while (!exited) {
    drain(open ? 10 : 0);
    if (!open)
      usleep(2000);
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) {
      exited = done == child;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  // What the program wrote before it ended (a child of the module may still hold the pipe open).
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
  while (open && !timedOut && report.size() < 4096) {
    char buffer[512];
    const ssize_t count = read(reader, buffer, sizeof buffer);
    if (count <= 0)
      break;
    report.append(buffer, static_cast<size_t>(count));
  }
  close(reader);

  // The last line the program wrote: a stage, "ok", or a reason.
  while (!report.empty() && report.back() == '\n')
    report.pop_back();
  const size_t lastBreak = report.find_last_of('\n');
  const std::string last = lastBreak == std::string::npos ? report : report.substr(lastBreak + 1);
  if (timedOut) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", state.mTimeLimit);
    return {false, "the module did not answer within " + std::string(text) + " s " + StageWords(last) + ": " + module};
  }
  if (exited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && last == "ok")
    return {true, std::string()};
  if (exited && WIFSIGNALED(status))
    return {false, "the module crashed (" + std::string(strsignal(WTERMSIG(status))) + ") " + StageWords(last) + ": " +
                       module};
  if (last.compare(0, 9, "refused: ") == 0)
    return {false, "the module " + last.substr(9) + ": " + module};
  return {false, "the module failed " + StageWords(last) + ": " + module};
}

} // namespace

bool CheckModuleFile(std::string const& path, std::string& error)
{
  struct stat info;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0)
      close(fd);
    error = "there is no module " + path;
    return false;
  }
  std::string problem;
  const bool passed = CheckElfDescriptor(fd, problem);
  close(fd);
  if (!passed)
    error = "the module " + problem + ": " + path;
  return passed;
}

bool CheckModule(std::string const& path, std::string& error)
{
  struct stat info;
  std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), std::free);
  if (resolved == nullptr || stat(resolved.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "there is no module " + path;
    return false;
  }
  const SModuleKey key{resolved.get(), static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                       info.st_mtim.tv_nsec};
  SState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.mLock);
    auto found = state.mVerdicts.find(key);
    if (found != state.mVerdicts.end()) {
      error = found->second.mReason;
      return found->second.mPassed;
    }
  }
  SVerdict verdict{true, std::string()};
  if (!CheckModuleFile(key.mPath, verdict.mReason))
    verdict.mPassed = false;
  else {
    verdict = RunCheckProgram(key.mPath);
    // Without the program nothing was learnt about the module.
    if (!verdict.mPassed && verdict.mReason.compare(0, 25, "the module check program ") == 0) {
      error = verdict.mReason;
      return false;
    }
  }
  std::lock_guard<std::mutex> guard(state.mLock);
  state.mVerdicts[key] = verdict;
  error = verdict.mReason;
  return verdict.mPassed;
}

void* OpenCheckedModule(std::string const& path, std::string& error)
{
  if (!CheckModule(path, error))
    return nullptr;
  dlerror();
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    char const* const message = dlerror();
    error = "cannot load " + path + ": " + (message != nullptr ? message : "unknown error");
  }
  return handle;
}

std::string GetModuleCheckProgram()
{
  SState& state = State();
  if (!state.mProgram.empty())
    return state.mProgram;
  const std::string folder = CodeFolder();
  return folder.empty() ? std::string() : folder + kModuleCheckProgramName;
}

void SetModuleCheckProgram(std::string const& path)
{
  State().mProgram = path;
}

void SetModuleCheckTimeLimit(double seconds)
{
  State().mTimeLimit = seconds > 0.0 ? seconds : 10.0;
}

double GetModuleCheckTimeLimit()
{
  return State().mTimeLimit;
}

void ForgetModuleVerdicts()
{
  SState& state = State();
  std::lock_guard<std::mutex> guard(state.mLock);
  state.mVerdicts.clear();
}

int GetModuleCheckRuns()
{
  return State().mRuns.load();
}

} // namespace Platform
