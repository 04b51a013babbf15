#include "Corvel/System/ShellOpen.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Corvel/System/Private/OpenedPrograms.h"
#include "Corvel/System/UserFolders.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

extern char** environ;

namespace Corvel {
namespace System {

namespace {

constexpr double kReapInterval = 0.5;  // seconds between the main run loop's reaps

std::mutex gOpenedLock;
std::vector<pid_t> gOpened;          // guarded by gOpenedLock
CFRunLoopTimerRef gReaper = nullptr; // guarded by gOpenedLock; in the main run loop while gOpened is not empty

void ReapOnTimer(CFRunLoopTimerRef, void*) { Private::ReapOpenedPrograms(); }

// Takes the reaper out of the run loop; the module must not leave a timer behind it when it is unloaded.
struct SReaperRemoval
{
  ~SReaperRemoval()
  {
    std::lock_guard<std::mutex> guard(gOpenedLock);
    if (gReaper != nullptr)
    {
      CFRunLoopTimerInvalidate(gReaper);
      CFRelease(gReaper);
      gReaper = nullptr;
    }
  }
} gReaperRemoval;

// Requires: gOpenedLock is held.
void StartReaperLocked()
{
  if (gReaper != nullptr)
    return;
  gReaper = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + kReapInterval, kReapInterval, 0, 0,
                                 &ReapOnTimer, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetMain(), gReaper, kCFRunLoopCommonModes);
}

// Starts program (found on PATH) with the arguments, no shell, detached: its own session, default signal
// dispositions, no input. True when it started; it is reaped later.
bool StartDetached(std::vector<std::string> const& arguments)
{
  Private::ReapOpenedPrograms();
  std::vector<char*> argv;
  for (std::string const& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const bool started = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!started)
    return false;
  std::lock_guard<std::mutex> guard(gOpenedLock);
  gOpened.push_back(child);
  StartReaperLocked();
  return true;
}

// A relative target that would read as an option gets "./" in front.
std::string AsArgument(char const* target)
{
  std::string text(target);
  if (!text.empty() && text[0] == '-')
    text = "./" + text;
  return text;
}

std::string FolderOf(std::string const& path)
{
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWith(std::string const& text, std::string const& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A desktop entry id: letters, digits, ".", "_" and "-", starting with a letter or digit (no path, no option).
bool IsDesktopEntryId(std::string const& id)
{
  if (id.empty() || id.size() > 255)
    return false;
  for (std::size_t i = 0; i < id.size(); ++i)
  {
    const char c = id[i];
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && (i == 0 || (c != '.' && c != '_' && c != '-')))
      return false;
  }
  return true;
}

// The data folders the desktop looks for applications in, most important first.
std::vector<std::string> DataFolders()
{
  std::vector<std::string> folders;
  char const* const home = std::getenv("XDG_DATA_HOME");
  if (home != nullptr && home[0] == '/')
    folders.push_back(home);
  else if (char const* const user = std::getenv("HOME"))
  {
    if (user[0] == '/')
      folders.push_back(std::string(user) + "/.local/share");
  }
  char const* const dirs = std::getenv("XDG_DATA_DIRS");
  std::string const list = dirs != nullptr && dirs[0] != 0 ? dirs : "/usr/local/share:/usr/share";
  for (std::size_t begin = 0; begin <= list.size();)
  {
    std::size_t end = list.find(':', begin);
    if (end == std::string::npos)
      end = list.size();
    if (end > begin && list[begin] == '/')
      folders.push_back(list.substr(begin, end - begin));
    begin = end + 1;
  }
  return folders;
}

// The desktop entry file of an installed application named by its id, or "".
std::string DesktopEntryFile(char const* application)
{
  std::string id(application);
  if (!EndsWith(id, ".desktop"))
    id += ".desktop";
  if (!IsDesktopEntryId(id))
    return "";
  for (std::string const& folder : DataFolders())
  {
    std::string const path = folder + "/applications/" + id;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      return path;
  }
  return "";
}

bool IsFinder(char const* application) { return std::string(application) == "Finder"; }

} // namespace

namespace Private {

int ReapOpenedPrograms()
{
  std::lock_guard<std::mutex> guard(gOpenedLock);
  for (std::size_t i = 0; i < gOpened.size();)
  {
    int status = 0;
    if (waitpid(gOpened[i], &status, WNOHANG) != 0)  // finished, or no longer ours to wait for
      gOpened.erase(gOpened.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  if (gOpened.empty() && gReaper != nullptr)
  {
    CFRunLoopTimerInvalidate(gReaper);
    CFRelease(gReaper);
    gReaper = nullptr;
  }
  return static_cast<int>(gOpened.size());
}

} // namespace Private

bool IsOpenableApplication(char const* application)
{
  return application != nullptr && application[0] != 0 &&
         (IsFinder(application) || !DesktopEntryFile(application).empty());
}

bool ShellOpen(char const* target, char const* application)
{
  const bool hasTarget = target != nullptr && target[0] != 0;
  const bool hasApplication = application != nullptr && application[0] != 0;
  if (!hasApplication)
    return hasTarget && StartDetached({"xdg-open", AsArgument(target)});
  if (IsFinder(application))
  {
    if (hasTarget)
      return StartDetached({"xdg-open", AsArgument(FolderOf(AsArgument(target)).c_str())});
    char* documents = nullptr;
    GetUserDocumentsFolder(documents);
    std::string home = documents != nullptr ? FolderOf(documents) : "/";
    delete[] documents;
    return StartDetached({"xdg-open", home});
  }
  std::string const entry = DesktopEntryFile(application);
  if (entry.empty())
    return false;
  if (hasTarget)
    return StartDetached({"gio", "launch", entry, AsArgument(target)});
  return StartDetached({"gio", "launch", entry});
}

} // namespace System
} // namespace Corvel
