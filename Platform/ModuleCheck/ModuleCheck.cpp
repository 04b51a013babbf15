#include "Platform/ModuleCheck/ModuleCheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/ModuleCheck/ElfCheck.h"

extern char** environ;

namespace Platform {

namespace {

// A file's identity: what a path names at one moment, and what an open descriptor holds.
struct SModuleKey
{
  uint64_t mDevice;
  uint64_t mInode;
  uint64_t mSize;
  int64_t mSeconds;
  long mNanoseconds;
  bool operator<(SModuleKey const& other) const
  {
    return std::tie(mDevice, mInode, mSize, mSeconds, mNanoseconds) <
           std::tie(other.mDevice, other.mInode, other.mSize, other.mSeconds, other.mNanoseconds);
  }
  bool operator==(SModuleKey const& other) const { return !(*this < other) && !(other < *this); }
};

SModuleKey KeyOf(struct stat const& info)
{
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
}

struct SVerdict
{
  bool mPassed;
  std::string mReason;
  // False when nothing was learnt about the module itself (the program could not run or report, the path
  // named another file): such a refusal is never kept as the module's verdict.
  bool mLearnt = true;
};

// A module file held open from its check to its load, and the path it is loaded by.
struct SHeldModule
{
  SHeldModule() = default;
  SHeldModule(SHeldModule const&) = delete;
  SHeldModule& operator=(SHeldModule const&) = delete;
  ~SHeldModule()
  {
    if (mDescriptor >= 0)
      close(mDescriptor);
    if (mInfoDescriptor >= 0)
      close(mInfoDescriptor);
  }
  std::string mPath;
  int mDescriptor = -1;
  // An Audio Unit bundle's Info.plist, held with the module (-1: none, or not a bundle's module), and the
  // identity of both (the module's first), by which the verdict is kept.
  int mInfoDescriptor = -1;
  std::string mInfoPath;
  std::pair<SModuleKey, SModuleKey> mKeys{};
  // The folder holding the path, as it was when the file was taken: a name changed in it (a file renamed
  // over or swapped with the module's) changes its modification and change times.
  struct timespec mFolderModified{};
  struct timespec mFolderChanged{};
};

// A module's check answers within 10 s. A sanitizer build's modules are some twenty times larger and load as
// much slower, so its tests run with a longer limit.
// The editor step (on a display) has a time of its own on top: some real plug-ins' editors take several
// seconds to open, which is no hang.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kDefaultTimeLimit = 30.0;
constexpr double kDefaultEditorAllowance = 60.0;
#else
constexpr double kDefaultTimeLimit = 10.0;
constexpr double kDefaultEditorAllowance = 20.0;
#endif

struct SState
{
  std::mutex mLock;
  std::map<std::pair<SModuleKey, SModuleKey>, SVerdict> mVerdicts;  // guarded by mLock
  std::string mProgram;                      // set before use; empty: beside this code
  double mTimeLimit = kDefaultTimeLimit;
  double mEditorAllowance = kDefaultEditorAllowance;
  std::atomic<int> mRuns{0};
  // Set in the check program's worker: its loads are the check itself.
  bool mCheckedHere = false;
  // In the worker: the Info.plist the host held, on this descriptor (-1: none).
  int mInfoGiven = -1;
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
  if (stage == "adapter")
    return "while the host made its adapter";
  if (stage == "process")
    return "while processing";
  if (stage == "state")
    return "while its state was saved and set back";
  if (stage == "bypass")
    return "while bypassed";
  if (stage == "editor")
    return "in its editor";
  if (stage == "close")
    return "while being closed";
  if (stage == "unload")
    return "when unloaded";
  if (stage == "exit")
    return "at exit";
  return "before it was loaded";
}

// The report's last line when the program found the path naming another file than the one held open.
constexpr char kReplacedLine[] = "replaced";

// The reason for a module whose path no longer names the file that was checked.
std::string ReplacedReason(std::string const& module)
{
  return "the module was replaced while it was checked or loaded: " + module;
}

// Runs the check program on the module held open at descriptor (loaded by the path module), under the
// time limit. The program runs in a process group of its own, ended as a whole once the verdict is taken, so
// that no child of the module outlives the check. The verdict does not depend on how this process treats
// SIGCHLD: when the program's status cannot be had (it was reaped elsewhere), its report decides.
SVerdict RunCheckProgram(std::string const& module, int descriptor, int infoDescriptor,
                         std::atomic<pid_t>* group = nullptr)
{
  SState& state = State();
  const std::string program = GetModuleCheckProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0)
    return {false, "the module check program is missing: " + program, false};
  auto cannotStart = [](int error) {
    return SVerdict{false, std::string("the module check cannot start: ") + std::strerror(error), false};
  };
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return cannotStart(errno);
  // The writing end goes to the program's descriptor 3 and the module file to 4; keep both off 3 and 4
  // themselves so that dup2 clears close-on-exec.
  const int writer = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
  const int error = errno;
  close(pipeFds[1]);
  const int reader = pipeFds[0];
  if (writer < 0) {
    close(reader);
    return cannotStart(error);
  }
  const int held = fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
  if (held < 0) {
    const int heldError = errno;
    close(reader);
    close(writer);
    return cannotStart(heldError);
  }
  // An Audio Unit bundle's Info.plist goes to descriptor 5.
  const int heldInfo = infoDescriptor >= 0 ? fcntl(infoDescriptor, F_DUPFD_CLOEXEC, 10) : -1;
  if (infoDescriptor >= 0 && heldInfo < 0) {
    const int infoError = errno;
    close(reader);
    close(writer);
    close(held);
    return cannotStart(infoError);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writer, 3);
  posix_spawn_file_actions_adddup2(&actions, held, 4);
  if (heldInfo >= 0)
    posix_spawn_file_actions_adddup2(&actions, heldInfo, 5);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, heldInfo >= 0 ? 6 : 5);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string moduleArgument = module;
  std::string programArgument = program;
  char limit[32], allowance[32];
  std::snprintf(limit, sizeof limit, "%g", state.mTimeLimit);
  std::snprintf(allowance, sizeof allowance, "%g", state.mEditorAllowance);
  char* arguments[] = {&programArgument[0], &moduleArgument[0], limit, allowance, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(writer);
  close(held);
  if (heldInfo >= 0)
    close(heldInfo);
  if (spawned != 0) {
    close(reader);
    return cannotStart(spawned);
  }
  state.mRuns.fetch_add(1);
  if (group != nullptr)
    group->store(child);

  // The program keeps the time limit on the module itself; this one covers the program, which after the
  // module's end still ends what the module left. Both grow by the editor allowance once the editor step
  // starts; once an Audio Unit component's life starts, this one is the program's bound of a bundle's
  // components in all.
  const auto start = std::chrono::steady_clock::now();
  auto span = [](double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  };
  auto deadline = start + span(state.mTimeLimit + 8.0);
  const double componentsTime = kModuleCheckMostComponentLives * (state.mTimeLimit + state.mEditorAllowance);
  const auto componentsEnd = start + span(componentsTime + 8.0);
  bool editorAllowed = false, components = false;
  // The report's last 4 KB or more: the last lines decide (a bundle of many components writes many).
  std::string report;
  auto keep = [&report](char const* bytes, ssize_t count) {
    report.append(bytes, static_cast<size_t>(count));
    if (report.size() > 8192)
      report.erase(0, report.size() - 4096);
  };
  bool open = true;
  auto drain = [&](int waitMs) {
    pollfd item{reader, POLLIN, 0};
    if (!open || poll(&item, 1, waitMs) <= 0)
      return;
    char buffer[512];
    const ssize_t count = read(reader, buffer, sizeof buffer);
    if (count <= 0)
      open = false;
    else
      keep(buffer, count);
  };
  // The program ended: it stays unreaped (keeping its group's id taken) until the group is ended. Without
  // its status (SIGCHLD ignored, or a handler of this process reaped it) it is gone already.
  bool statusKnown = true;
  auto ended = [&]() {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid == child;
    if (errno == EINTR)
      return false;
    statusKnown = false;
    return true;
  };
  bool timedOut = false;
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    drain(open ? 10 : 0);
    if (!editorAllowed && report.find("\neditor\n") != std::string::npos) {
      editorAllowed = true;
      deadline += span(state.mEditorAllowance);
    }
    if (!components && report.find("\ncomponent ") != std::string::npos) {
      components = true;
      deadline = std::max(deadline, componentsEnd);
    }
    if (!open)
      usleep(2000);
  }
  // End the whole group, the module's children with it, then reap the program.
  kill(-child, SIGKILL);
  int status = 0;
  if (statusKnown) {
    pid_t done;
    while ((done = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    statusKnown = done == child;
  }
  // What the program wrote before it ended.
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
  while (open) {
    char buffer[512];
    const ssize_t count = read(reader, buffer, sizeof buffer);
    if (count <= 0)
      break;
    keep(buffer, count);
  }
  close(reader);

  // The last line the program wrote ("ok", a reason, or a stage when it was ended), and the last stage before.
  std::vector<std::string> lines;
  for (size_t at = 0; at < report.size();) {
    const size_t next = report.find('\n', at);
    lines.push_back(report.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? report.size() : next + 1;
  }
  // Before its first line the program had not reached the module: nothing was learnt.
  if (lines.empty())
    return {false,
            (timedOut ? "the module check program did not start in time: " : "the module check program failed: ") +
                module,
            false};
  const std::string last = lines.back();
  auto isStage = [](std::string const& line) {
    return line == "load" || line == "entry" || line == "open" || line == "adapter" || line == "process" ||
           line == "state" || line == "bypass" || line == "editor" || line == "close" || line == "unload" ||
           line == "exit";
  };
  std::string stage;
  size_t stageAt = lines.size();
  for (size_t at = lines.size(); at-- > 0 && stage.empty();)
    if (isStage(lines[at])) {
      stage = lines[at];
      stageAt = at;
    }
  // An Audio Unit's steps from its open to its close belong to the component named before them.
  std::string words = StageWords(stage);
  if (stage == "open" || stage == "adapter" || stage == "process" || stage == "state" || stage == "bypass" ||
      stage == "editor" || stage == "close")
    for (size_t at = stageAt; at-- > 0;)
      if (lines[at].compare(0, 10, "component ") == 0) {
        if (lines[at].size() > 10)
          words += " (component \"" + lines[at].substr(10) + "\")";
        break;
      }
  if (last == kReplacedLine)
    return {false, ReplacedReason(module), false};
  if (last == "timeout in all") {
    char text[64];
    std::snprintf(text, sizeof text, "%g", componentsTime);
    return {false, "the module's components did not all answer within " + std::string(text) + " s, " + words + ": " +
                       module};
  }
  if (timedOut || last == "timeout") {
    // The allowance was given long before the program's own limit ran out, so the loop above saw its line.
    // An Audio Unit component has the allowance when its own editor step started.
    bool editor = editorAllowed;
    if (components) {
      editor = false;
      for (size_t at = lines.size(); at-- > 0 && lines[at].compare(0, 10, "component ") != 0;)
        editor = editor || lines[at] == "editor";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%g", state.mTimeLimit + (editor ? state.mEditorAllowance : 0.0));
    return {false, "the module did not answer within " + std::string(text) + " s " + words + ": " + module};
  }
  if (last == "ok" && (!statusKnown || (WIFEXITED(status) && WEXITSTATUS(status) == 0)))
    return {true, std::string()};
  if (last.compare(0, 9, "refused: ") == 0)
    return {false, "the module " + last.substr(9) + ": " + module};
  int signal = 0;
  if (std::sscanf(last.c_str(), "crashed %d", &signal) == 1)
    return {false, "the module crashed (" + std::string(strsignal(signal)) + ") " + words + ": " + module};
  if (!statusKnown)
    return {false, "the module ended the check program " + words + ": " + module};
  if (WIFSIGNALED(status))
    return {false, "the module crashed (" + std::string(strsignal(WTERMSIG(status))) + ") " + words + ": " +
                       module};
  return {false, "the module failed " + words + ": " + module};
}

// Opens the module at path and takes its identity. The path stays as given (a module reached through a link
// sees its path as the link's), made explicit so that dlopen never searches for a bare name. False with the
// reason.
bool HoldModule(std::string const& path, SHeldModule& module, std::string& error)
{
  module.mPath = path.find('/') == std::string::npos ? "./" + path : path;
  module.mDescriptor = OpenModuleFile(module.mPath);
  struct stat info;
  if (module.mDescriptor < 0 || fstat(module.mDescriptor, &info) != 0) {
    error = "there is no module " + path;
    return false;
  }
  module.mKeys.first = KeyOf(info);
  // An Audio Unit bundle's module: its Info.plist is held too (in the check program's worker, the one the
  // host held).
  const std::string& at = module.mPath;
  const size_t contents = at.rfind("/Contents/MacOS/");
  const std::string suffix = ".component";
  if (contents != std::string::npos && contents >= suffix.size() &&
      at.compare(contents - suffix.size(), suffix.size(), suffix) == 0) {
    module.mInfoPath = at.substr(0, contents) + "/Contents/Info.plist";
    SState& state = State();
    struct stat infoFile;
    if (state.mCheckedHere)
      module.mInfoDescriptor = state.mInfoGiven >= 0 ? fcntl(state.mInfoGiven, F_DUPFD_CLOEXEC, 10) : -1;
    else if (lstat(module.mInfoPath.c_str(), &infoFile) == 0 || errno != ENOENT) {
      module.mInfoDescriptor = OpenModuleFile(module.mInfoPath);
      if (module.mInfoDescriptor < 0) {
        error = module.mInfoPath + " is not a usable property list (not a file)";
        return false;
      }
    }
    if (module.mInfoDescriptor >= 0 && fstat(module.mInfoDescriptor, &infoFile) == 0)
      module.mKeys.second = KeyOf(infoFile);
  }
  struct stat folder;
  if (stat(FolderOf(module.mPath).c_str(), &folder) == 0) {
    module.mFolderModified = folder.st_mtim;
    module.mFolderChanged = folder.st_ctim;
  }
  return true;
}

// Returns whether the module's path still names the file held open, and no name of its folder changed since
// the file was taken (the loader's own open, an instant later, could otherwise meet a file being swapped in
// and out, and run its code).
bool PathNamesHeldFile(SHeldModule const& module)
{
  struct stat info, folder;
  auto same = [](struct timespec const& a, struct timespec const& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return stat(module.mPath.c_str(), &info) == 0 && KeyOf(info) == module.mKeys.first &&
         stat(FolderOf(module.mPath).c_str(), &folder) == 0 && same(folder.st_mtim, module.mFolderModified) &&
         same(folder.st_ctim, module.mFolderChanged);
}

// Checks 1 and 2 on the file held open; the verdict is kept by the file's identity.
bool CheckHeldModule(SHeldModule const& module, std::string& error)
{
  SState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.mLock);
    auto found = state.mVerdicts.find(module.mKeys);
    if (found != state.mVerdicts.end()) {
      error = found->second.mReason;
      return found->second.mPassed;
    }
  }
  if (state.mCheckedHere) {
    std::string problem;
    if (CheckElfDescriptor(module.mDescriptor, problem, module.mPath))
      return true;
    error = "the module " + problem + ": " + module.mPath;
    return false;
  }
  // The check program runs check 1 on this same open file before it loads the module (refused: "the module is
  // damaged or truncated (...): path"), so the file is read once.
  const SVerdict verdict = RunCheckProgram(module.mPath, module.mDescriptor, module.mInfoDescriptor);
  error = verdict.mReason;
  if (verdict.mLearnt) {
    std::lock_guard<std::mutex> guard(state.mLock);
    state.mVerdicts[module.mKeys] = verdict;
  }
  return verdict.mPassed;
}

// The cores this process may run on.
int CoresToRunOn()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}

// What the processes of a process group did, as far as the last look saw: one on a CPU or waiting for one,
// and the CPU time they have used (clock ticks).
struct SGroupUse
{
  bool mRunnable = false;
  uint64_t mTicks = 0;
};

// The use of each of groups, from one pass over /proc.
std::map<pid_t, SGroupUse> UseOfGroups(std::set<pid_t> const& groups)
{
  std::map<pid_t, SGroupUse> uses;
  DIR* const processes = opendir("/proc");
  if (processes == nullptr)
    return uses;
  while (dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
      continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    char text[1024];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
      continue;
    text[length] = '\0';
    // After the command name, which may hold any character: state, parent, group, ..., user and system time.
    char const* const end = std::strrchr(text, ')');
    char status = 0;
    int group = 0;
    unsigned long user = 0, system = 0;
    if (end == nullptr ||
        std::sscanf(end + 1, " %c %*d %d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &status, &group, &user, &system) !=
            4 ||
        groups.count(group) == 0)
      continue;
    SGroupUse& use = uses[group];
    use.mRunnable = use.mRunnable || status == 'R';
    use.mTicks += user + system;
  }
  closedir(processes);
  return uses;
}

// One module's check among those run together.
struct SCheckRun
{
  std::unique_ptr<SHeldModule> mModule;
  std::thread mThread;
  // The check program's process group, once it started.
  std::atomic<pid_t> mGroup{0};
  bool mStarted = false;
  bool mDone = false;  // guarded by the runs' lock
  bool mJoined = false;
  SVerdict mVerdict;
  // Whether it holds a core: over the last look's window its processes used a quarter of a core or more, or
  // were mostly seen on a CPU or waiting for one (on a loaded machine).
  bool mHolding = true;
  std::chrono::steady_clock::time_point mWindowStart;
  uint64_t mWindowTicks = 0;
  int mLooks = 0, mRunnableLooks = 0;
};

} // namespace

int OpenModuleFile(std::string const& path)
{
  // Non-blocking, so that a FIFO or device put at the path cannot hold the open; a regular file is then read
  // as usual.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat info;
  if (fd < 0)
    return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool IsLoadedFromFile(void* handle, int descriptor)
{
  struct stat held;
  link_map* map = nullptr;
  if (handle == nullptr || fstat(descriptor, &held) != 0 || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 ||
      map == nullptr)
    return false;
  // The object's first mapping: the lowest address of its load segments.
  struct SFind
  {
    link_map const* mMap;
    uintptr_t mStart;
  } find{map, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* const find = static_cast<SFind*>(data);
        if (info->dlpi_addr != find->mMap->l_addr || info->dlpi_name == nullptr || find->mMap->l_name == nullptr ||
            std::strcmp(info->dlpi_name, find->mMap->l_name) != 0)
          return 0;
        uintptr_t lowest = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<uintptr_t>(lowest, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        find->mStart = lowest == UINTPTR_MAX ? 0 : lowest;
        return 1;
      },
      &find);
  if (find.mStart == 0)
    return false;
  FILE* const maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr)
    return false;
  bool same = false;
  char line[4096];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0, end = 0, inode = 0;
    unsigned int major = 0, minor = 0;
    if (std::sscanf(line, "%llx-%llx %*s %*x %x:%x %llu", &start, &end, &major, &minor, &inode) != 5)
      continue;
    if (find.mStart >= start && find.mStart < end) {
      same = makedev(major, minor) == held.st_dev && inode == held.st_ino;
      break;
    }
  }
  std::fclose(maps);
  return same;
}

void* LoadModuleByPath(std::string const& path)
{
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false;
  std::thread watch([&]() {
    std::unique_lock<std::mutex> guard(lock);
    while (!changed.wait_for(guard, std::chrono::milliseconds(250), [&finished]() { return finished; })) {
      struct stat info;
      if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        const int fifo = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo >= 0)
          close(fifo);
      }
    }
  });
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  {
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
  }
  changed.notify_one();
  watch.join();
  return handle;
}

bool CheckModuleFile(std::string const& path, std::string& error)
{
  const int fd = OpenModuleFile(path);
  if (fd < 0) {
    error = "there is no module " + path;
    return false;
  }
  std::string problem;
  const bool passed = CheckElfDescriptor(fd, problem, path);
  close(fd);
  if (!passed)
    error = "the module " + problem + ": " + path;
  return passed;
}

bool CheckModule(std::string const& path, std::string& error)
{
  SHeldModule module;
  return HoldModule(path, module, error) && CheckHeldModule(module, error);
}

void CheckModulesTogether(std::vector<std::string> const& paths)
{
  SState& state = State();
  if (state.mCheckedHere)
    return;
  // Each file once, and only files without a verdict.
  std::vector<std::unique_ptr<SCheckRun>> runs;
  std::set<std::pair<SModuleKey, SModuleKey>> taken;
  for (std::string const& path : paths) {
    std::unique_ptr<SHeldModule> module(new SHeldModule());
    std::string error;
    if (!HoldModule(path, *module, error) || !taken.insert(module->mKeys).second)
      continue;
    {
      std::lock_guard<std::mutex> guard(state.mLock);
      if (state.mVerdicts.count(module->mKeys) != 0)
        continue;
    }
    runs.emplace_back(new SCheckRun());
    runs.back()->mModule = std::move(module);
  }
  if (runs.empty())
    return;

  // As many checks at once as there are cores to run them. A check whose processes have waited for a while
  // (a module that hangs waits for its time limit) holds no core, so the next one starts.
  const int cores = CoresToRunOn();
  const auto window = std::chrono::milliseconds(200);
  const double ticksPerSecond = double(std::max(1L, sysconf(_SC_CLK_TCK)));
  std::mutex lock;
  std::condition_variable ended;
  size_t next = 0, finished = 0;
  std::unique_lock<std::mutex> guard(lock);
  while (finished < runs.size()) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& run : runs)
      if (run->mDone && !run->mJoined) {
        guard.unlock();
        if (run->mThread.joinable())
          run->mThread.join();
        guard.lock();
        run->mJoined = true;
        ++finished;
        if (run->mVerdict.mLearnt) {
          std::lock_guard<std::mutex> verdicts(state.mLock);
          state.mVerdicts[run->mModule->mKeys] = run->mVerdict;
        }
      }
    int holding = 0;
    if (next < runs.size()) {
      std::set<pid_t> groups;
      for (auto& run : runs)
        if (run->mStarted && !run->mJoined && run->mGroup.load() > 0)
          groups.insert(run->mGroup.load());
      const std::map<pid_t, SGroupUse> uses = groups.empty() ? std::map<pid_t, SGroupUse>() : UseOfGroups(groups);
      for (auto& run : runs) {
        if (!run->mStarted || run->mJoined)
          continue;
        auto use = uses.find(run->mGroup.load());
        const SGroupUse seen = use != uses.end() ? use->second : SGroupUse();
        ++run->mLooks;
        run->mRunnableLooks += seen.mRunnable ? 1 : 0;
        const double elapsed = std::chrono::duration<double>(now - run->mWindowStart).count();
        if (run->mGroup.load() > 0 && elapsed >= std::chrono::duration<double>(window).count()) {
          const double used = double(seen.mTicks - std::min(seen.mTicks, run->mWindowTicks)) / ticksPerSecond;
          run->mHolding = used >= 0.25 * elapsed || 2 * run->mRunnableLooks > run->mLooks;
          run->mWindowStart = now;
          run->mWindowTicks = seen.mTicks;
          run->mLooks = run->mRunnableLooks = 0;
        }
        if (run->mHolding)
          ++holding;
      }
    }
    for (; next < runs.size() && holding < cores; ++next, ++holding) {
      SCheckRun* const run = runs[next].get();
      run->mStarted = true;
      run->mWindowStart = now;
      try {
        run->mThread = std::thread([run, &lock, &ended]() {
          SVerdict verdict = RunCheckProgram(run->mModule->mPath, run->mModule->mDescriptor,
                                             run->mModule->mInfoDescriptor, &run->mGroup);
          std::lock_guard<std::mutex> done(lock);
          run->mVerdict = std::move(verdict);
          run->mDone = true;
          ended.notify_one();
        });
      } catch (std::system_error const&) {
        // No thread to run it: the slot's own load checks the file.
        run->mVerdict = {false, std::string(), false};
        run->mDone = true;
      }
    }
    if (finished < runs.size())
      ended.wait_for(guard, std::chrono::milliseconds(50));
  }
}

void* OpenCheckedModule(std::string const& path, std::string& error, SModuleInfoDocument* info)
{
  SHeldModule module;
  if (!HoldModule(path, module, error) || !CheckHeldModule(module, error))
    return nullptr;
  // The file loaded is the file checked. A path that names another file already is not loaded; the loader's
  // own calls are made ready first, so that as little time as can be passes between that look and the
  // loader's open.
  dlerror();
  if (void* self = dlopen(nullptr, RTLD_NOW))
    dlclose(self);
  if (!PathNamesHeldFile(module)) {
    error = ReplacedReason(module.mPath);
    return nullptr;
  }
  void* const handle = LoadModuleByPath(module.mPath);
  if (handle == nullptr) {
    char const* const message = dlerror();
    error = "cannot load " + path + ": " + (message != nullptr ? message : "unknown error");
    return nullptr;
  }
  // The object loaded must be the held file itself (a path compared before and after would miss a file
  // swapped in and out between).
  if (!IsLoadedFromFile(handle, module.mDescriptor)) {
    dlclose(handle);
    error = ReplacedReason(module.mPath);
    return nullptr;
  }
  if (info != nullptr) {
    // The Info.plist the check read, from the same open file, which must not have changed since.
    *info = SModuleInfoDocument();
    if (module.mInfoDescriptor >= 0) {
      info->mPresent = true;
      char buffer[65536];
      ssize_t count;
      off_t at = 0;
      while (info->mBytes.size() <= size_t(kCFBundleMaxInfoPlistSize) &&
             (count = pread(module.mInfoDescriptor, buffer, sizeof buffer, at)) != 0) {
        if (count < 0 && errno == EINTR)
          continue;
        if (count < 0)
          break;
        info->mBytes.append(buffer, size_t(count));
        at += count;
      }
      struct stat now;
      if (info->mBytes.size() > size_t(kCFBundleMaxInfoPlistSize))
        info->mBytes.resize(size_t(kCFBundleMaxInfoPlistSize) + 1);
      if (fstat(module.mInfoDescriptor, &now) != 0 || !(KeyOf(now) == module.mKeys.second)) {
        dlclose(handle);
        error = "the module's Info.plist was changed while the module was checked or loaded: " + module.mInfoPath;
        return nullptr;
      }
    }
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

void SetModuleCheckedInThisProcess()
{
  State().mCheckedHere = true;
}

void SetModuleInfoGiven(int descriptor)
{
  State().mInfoGiven = descriptor;
}

namespace {

// The stack a module's entry point may reach below its caller: filled with 0xA5, whose 8-byte pattern is a
// non-canonical address on x86-64 and no mapping anywhere else.
__attribute__((noinline)) void FillStackBelow()
{
  unsigned char area[64 * 1024];
  std::memset(area, 0xA5, sizeof area);
  // The filled area is used: the fill is kept.
  asm volatile("" : : "r"(area) : "memory");
}

} // namespace

void FillStackBeforeModuleEntry()
{
  if (State().mCheckedHere)
    FillStackBelow();
}

void SetModuleCheckTimeLimit(double seconds)
{
  State().mTimeLimit = seconds > 0.0 ? seconds : kDefaultTimeLimit;
}

double GetModuleCheckTimeLimit()
{
  return State().mTimeLimit;
}

void SetModuleCheckEditorAllowance(double seconds)
{
  State().mEditorAllowance = seconds > 0.0 ? seconds : kDefaultEditorAllowance;
}

double GetModuleCheckEditorAllowance()
{
  return State().mEditorAllowance;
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
