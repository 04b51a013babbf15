#include "Corvel/System/ShellOpen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Corvel/System/FileSystem.h"
#include "Corvel/System/Private/OpenedPrograms.h"
#include "Corvel/System/UserFolders.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

extern char** environ;

namespace Corvel {
namespace System {

namespace {

constexpr double kReapInterval = 0.5;  // seconds between the main run loop's reaps

typedef std::function<void(int)> Finished;

struct SOpened
{
  pid_t mChild;
  Finished mFinished;  // may be empty
};

std::mutex gOpenedLock;
std::vector<SOpened> gOpened;                     // guarded by gOpenedLock
std::vector<std::pair<Finished, int>> gFinished;  // guarded by gOpenedLock; reaped, their callers not told yet
// Guarded by gOpenedLock; in the main run loop while gOpened or gFinished is not empty.
CFRunLoopTimerRef gReaper = nullptr;

// Reaps, then tells the finished programs' callers, one at a time (a caller may open a modal box).
void ReapOnTimer(CFRunLoopTimerRef, void*)
{
  Private::ReapOpenedPrograms();
  for (;;)
  {
    std::pair<Finished, int> next;
    {
      std::lock_guard<std::mutex> guard(gOpenedLock);
      if (gFinished.empty())
        return;
      next = std::move(gFinished.front());
      gFinished.erase(gFinished.begin());
    }
    next.first(next.second);
  }
}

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
// dispositions, no input. True when it started; it is reaped later, and then finished (if any) is told.
bool StartDetached(std::vector<std::string> const& arguments, Finished const& finished)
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
  gOpened.push_back({child, finished});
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

constexpr std::size_t kMaxEntryBytes = 1 << 20;     // a desktop entry
constexpr std::size_t kMaxMimeGlobBytes = 16 << 20; // the shared MIME database's glob list

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trimmed(std::string const& text)
{
  std::size_t const begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos)
    return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

struct SDesktopEntry
{
  bool mTerminal = false;
  std::vector<std::string> mMimeTypes;  // lower case
  std::string mProgram;                 // what Exec runs: its first word, or the program env is given
  bool mThroughEnv = false;             // Exec starts with env

  bool Declares(std::string const& type) const
  {
    return std::find(mMimeTypes.begin(), mMimeTypes.end(), Lower(type)) != mMimeTypes.end();
  }
};

// The words of an Exec line: split at blanks, double quotes grouping (escapes kept as they are).
std::vector<std::string> ExecWords(std::string const& line)
{
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i)
  {
    const char c = line[i];
    if (c == '"')
    {
      quoted = !quoted;
      inWord = true;
    }
    else if (c == '\\' && quoted && i + 1 < line.size())
      word += line[++i];
    else if ((c == ' ' || c == '\t') && !quoted)
    {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    }
    else
    {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

std::string BaseName(std::string const& path) { return path.substr(path.find_last_of('/') + 1); }

// The program an Exec line runs: its first word, or, through env, the first word env does not take as an
// option or a variable (the command line of "-S" split again).
std::string ProgramOf(std::string const& line)
{
  std::vector<std::string> words = ExecWords(line);
  if (words.empty())
    return "";
  if (BaseName(words[0]) != "env")
    return words[0];
  for (std::size_t i = 1; i < words.size(); ++i)
  {
    std::string const& word = words[i];
    if (word == "-S" || word == "--split-string")
      return i + 1 < words.size() ? ProgramOf(words[i + 1]) : "";
    if (word.compare(0, 2, "-S") == 0)
      return ProgramOf(word.substr(2));
    if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir")
    {
      ++i;
      continue;
    }
    if (word[0] == '-' || word.find('=') != std::string::npos)
      continue;
    return word;
  }
  return "";
}

// Interpreters and program starters: an application whose entry runs one through env is never given a
// skin's target (the one list of them).
bool IsInterpreter(std::string const& program)
{
  static char const* const kInterpreters[] = {
      "sh", "bash", "dash", "zsh", "ksh", "mksh", "csh", "tcsh", "fish", "busybox", "perl", "python", "pypy",
      "ruby", "irb", "node", "nodejs", "deno", "bun", "php", "lua", "luajit", "tclsh", "wish", "expect", "java",
      "jshell", "guile", "racket", "rscript", "awk", "gawk", "mawk", "nawk", "sed", "xargs", "env", "nohup",
      "setsid", "nice", "timeout", "stdbuf", "sudo", "pkexec", "xterm", "x-terminal-emulator", "gjs", "osascript",
      "wine", "mono", "dotnet", "swipl", "ocaml", "elixir", "erl", "escript", "groovy", "scala", "kotlin"};
  std::string name = Lower(BaseName(program));
  // "python3.11", "perl5.36", "lua5.4": the name without its version.
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '.'))
    name.pop_back();
  for (char const* interpreter : kInterpreters)
  {
    if (name == interpreter)
      return true;
  }
  return false;
}

constexpr int kQueryWaitMs = 2000;  // what a desktop query may take

// The desktop's default application for a MIME type, as `xdg-mime query default` answers it (a desktop
// entry file name such as "viewer.desktop"), or "" when there is none, it fails or takes too long.
std::string DefaultApplicationOf(std::string const& type)
{
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> const arguments = {"xdg-mime", "query", "default", type};
  std::vector<char*> argv;
  for (std::string const& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string answer;
  if (started)
  {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;)
    {
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      struct pollfd wait = {pipe[0], POLLIN, 0};
      if (elapsed >= kQueryWaitMs || ::poll(&wait, 1, static_cast<int>(kQueryWaitMs - elapsed)) <= 0)
      {
        if (errno == EINTR)
          continue;
        answer.clear();
        ::kill(child, SIGKILL);
        break;
      }
      char buffer[512];
      const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0)
        break;
      answer.append(buffer, static_cast<std::size_t>(count));
      if (answer.size() > 4096)
      {
        answer.clear();
        ::kill(child, SIGKILL);
        break;
      }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      answer.clear();
  }
  ::close(pipe[0]);
  answer = Trimmed(answer.substr(0, answer.find('\n')));
  return answer;
}

// The keys of the entry's [Desktop Entry] group that decide what it may open. False when it cannot be read.
bool ReadDesktopEntry(std::string const& path, SDesktopEntry& entry)
{
  std::string text;
  if (ReadRegularFile(path.c_str(), kMaxEntryBytes, text) != kReadDone)
    return false;
  std::istringstream lines(text);
  std::string line;
  bool inGroup = false;
  while (std::getline(lines, line))
  {
    line = Trimmed(line);
    if (!line.empty() && line[0] == '[')
    {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    std::size_t const equals = line.find('=');
    if (!inGroup || equals == std::string::npos)
      continue;
    std::string const key = Trimmed(line.substr(0, equals));
    std::string const value = Trimmed(line.substr(equals + 1));
    if (key == "Terminal")
      entry.mTerminal = value != "false";
    else if (key == "Exec")
    {
      std::vector<std::string> const words = ExecWords(value);
      entry.mThroughEnv = !words.empty() && BaseName(words[0]) == "env";
      entry.mProgram = ProgramOf(value);
    }
    else if (key == "MimeType")
    {
      std::istringstream types(value);
      std::string type;
      while (std::getline(types, type, ';'))
      {
        if (!Trimmed(type).empty())
          entry.mMimeTypes.push_back(Lower(Trimmed(type)));
      }
    }
  }
  return true;
}

// The MIME type the desktop gives a file name by the globs of the shared MIME database ("" when none
// matches): the highest weight wins, then the longest pattern. Patterns other than "*.suffix" and plain
// names are left out.
std::string MimeTypeOfName(std::string const& name)
{
  std::string const lowerName = Lower(name);
  std::string best;
  int bestWeight = -1;
  std::size_t bestLength = 0;
  for (std::string const& folder : DataFolders())
  {
    std::string text;
    if (ReadRegularFile((folder + "/mime/globs2").c_str(), kMaxMimeGlobBytes, text) != kReadDone)
      continue;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream fields(line);
      std::string weightText, type, glob, flags;
      if (!std::getline(fields, weightText, ':') || !std::getline(fields, type, ':') ||
          !std::getline(fields, glob, ':'))
        continue;
      std::getline(fields, flags, ':');
      const bool caseSensitive = flags.find("cs") != std::string::npos;
      std::string const& subject = caseSensitive ? name : lowerName;
      std::string const pattern = caseSensitive ? glob : Lower(glob);
      bool matches = false;
      if (pattern.size() > 1 && pattern[0] == '*' && pattern.find_first_of("*?[", 1) == std::string::npos)
        matches = EndsWith(subject, pattern.substr(1));
      else if (pattern.find_first_of("*?[") == std::string::npos)
        matches = subject == pattern;
      const int weight = std::atoi(weightText.c_str());
      if (matches && (weight > bestWeight || (weight == bestWeight && pattern.size() > bestLength)))
      {
        best = Lower(type);
        bestWeight = weight;
        bestLength = pattern.size();
      }
    }
    if (!best.empty())
      break;
  }
  return best;
}

// Types and name endings of programs, scripts, launchers and installers.
bool IsLauncherOrScriptType(std::string const& type)
{
  static char const* const kTypes[] = {
      "application/x-desktop", "application/x-sharedlib", "application/x-java-archive", "application/x-msdownload",
      "application/x-msi", "application/x-perl", "text/x-perl", "text/x-python", "text/x-python3",
      "application/x-python-code", "application/x-ruby", "text/x-ruby", "application/x-php", "text/x-php",
      "text/x-tcl", "application/x-tcl", "text/x-lua", "application/x-appimage", "application/vnd.appimage",
      "application/vnd.debian.binary-package", "application/x-deb", "application/x-rpm", "application/x-csh",
      "application/vnd.flatpak", "application/vnd.flatpak.ref", "application/vnd.flatpak.repo",
      "application/x-bat", "application/x-ms-shortcut", "application/x-desktop-launcher"};
  for (char const* known : kTypes)
  {
    if (type == known)
      return true;
  }
  std::size_t const slash = type.find('/');
  std::string const subtype = slash != std::string::npos ? type.substr(slash + 1) : type;
  return subtype.find("script") != std::string::npos || subtype.find("executable") != std::string::npos;
}

bool HasLauncherOrScriptEnding(std::string const& name)
{
  static char const* const kEndings[] = {
      ".desktop", ".sh", ".bash", ".csh", ".ksh", ".zsh", ".fish", ".py", ".pyc", ".pyw", ".pl", ".pm", ".rb",
      ".php", ".lua", ".tcl", ".js", ".mjs", ".jar", ".exe", ".com", ".bat", ".cmd", ".msi", ".run", ".bin",
      ".appimage", ".deb", ".rpm", ".flatpakref", ".command", ".ps1", ".vbs", ".so", ".elf", ".out"};
  std::string const lower = Lower(name);
  for (char const* ending : kEndings)
  {
    if (EndsWith(lower, ending))
      return true;
  }
  return false;
}

// Whether the regular file at path starts as a script ("#!") or a binary program does; reads a few bytes
// without blocking. An unreadable file counts as one.
bool StartsAsProgram(std::string const& path)
{
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    return true;
  struct stat info;
  char head[4] = {};
  const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  const ssize_t count = regular ? ::read(descriptor, head, sizeof head) : -1;
  ::close(descriptor);
  if (count < 0)
    return true;
  return (count >= 2 && head[0] == '#' && head[1] == '!') ||
         (count >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
         (count >= 2 && head[0] == 'M' && head[1] == 'Z');
}

// The scheme of a URL ("" for a path): letters, digits, "+", "-", "." before a ":" that comes before any "/".
std::string SchemeOf(std::string const& target)
{
  std::size_t const colon = target.find(':');
  if (colon == std::string::npos || colon == 0 || target.find('/') < colon)
    return "";
  if (!std::isalpha(static_cast<unsigned char>(target[0])))
    return "";
  for (std::size_t i = 0; i < colon; ++i)
  {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
      return "";
  }
  return Lower(target.substr(0, colon));
}

std::string Quoted(std::string const& text) { return "\"" + text + "\""; }

} // namespace

namespace Private {

int ReapOpenedPrograms()
{
  std::lock_guard<std::mutex> guard(gOpenedLock);
  for (std::size_t i = 0; i < gOpened.size();)
  {
    int status = 0;
    const pid_t reaped = waitpid(gOpened[i].mChild, &status, WNOHANG);
    if (reaped != 0)  // finished, or no longer ours to wait for
    {
      if (gOpened[i].mFinished)
      {
        const int exitStatus = reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        gFinished.emplace_back(std::move(gOpened[i].mFinished), exitStatus);
      }
      gOpened.erase(gOpened.begin() + static_cast<std::ptrdiff_t>(i));
    }
    else
      ++i;
  }
  if (gOpened.empty() && gFinished.empty() && gReaper != nullptr)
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

std::string OpenRefusal(char const* target, char const* application)
{
  const bool hasTarget = target != nullptr && target[0] != 0;
  const bool hasApplication = application != nullptr && application[0] != 0;
  if (!hasTarget && !hasApplication)
    return "nothing to open";
  const bool finder = hasApplication && IsFinder(application);
  SDesktopEntry entry;
  if (hasApplication && !finder)
  {
    std::string const file = DesktopEntryFile(application);
    if (file.empty())
      return Quoted(application) + " is not an installed desktop application";
    if (!ReadDesktopEntry(file, entry))
      return "the desktop entry of " + Quoted(application) + " cannot be read";
    if (entry.mTerminal)
      return Quoted(application) + " runs in a terminal";
    if (entry.mThroughEnv && (entry.mProgram.empty() || IsInterpreter(entry.mProgram)))
      return Quoted(application) + " runs " + Quoted(entry.mProgram) + " through env";
  }
  if (!hasTarget)
    return "";
  std::string const text(target);
  for (char c : text)
  {
    if (std::iscntrl(static_cast<unsigned char>(c)))
      return "the target holds control characters";
  }
  std::string const scheme = SchemeOf(text);
  if (!scheme.empty())
  {
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
      return Quoted(text) + " is neither a web or mail address nor a file";
    std::string const rest = text.substr(scheme.size() + 1);
    if (scheme == "mailto" ? rest.empty() : (rest.size() < 3 || rest.compare(0, 2, "//") != 0))
      return Quoted(text) + " is an incomplete address";
    if (finder)
      return "an address cannot be shown in the file manager";
    if (hasApplication && !entry.Declares("x-scheme-handler/" + scheme))
      return Quoted(application) + " does not open " + scheme + " addresses";
    return "";
  }
  if (text[0] != '/')
    return Quoted(text) + " is not an absolute path";
  struct stat info;
  if (::stat(text.c_str(), &info) != 0)
    return Quoted(text) + " does not exist";
  if (S_ISDIR(info.st_mode))
  {
    if (hasApplication && !finder && !entry.Declares("inode/directory"))
      return Quoted(application) + " does not open folders";
    return "";
  }
  if (!S_ISREG(info.st_mode))
    return Quoted(text) + " is not a regular file";
  if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    return Quoted(text) + " is executable";
  std::string const name = text.substr(text.find_last_of('/') + 1);
  std::string const type = MimeTypeOfName(name);
  if (HasLauncherOrScriptEnding(name) || IsLauncherOrScriptType(type) || StartsAsProgram(text))
    return Quoted(text) + " is a program, script or launcher";
  if (hasApplication && !finder && (type.empty() || !entry.Declares(type)))
    return Quoted(application) + " does not open files of this type";
  // A named application only as the desktop's own choice for the file's type.
  if (hasApplication && !finder && DefaultApplicationOf(type) != BaseName(DesktopEntryFile(application)))
    return Quoted(application) + " is not the desktop's default application for " + type + " files";
  return "";
}

bool ShellOpen(char const* target, char const* application, Finished finished)
{
  const bool hasTarget = target != nullptr && target[0] != 0;
  const bool hasApplication = application != nullptr && application[0] != 0;
  if (!hasApplication)
    return hasTarget && StartDetached({"xdg-open", AsArgument(target)}, finished);
  if (IsFinder(application))
  {
    if (hasTarget)
      return StartDetached({"xdg-open", AsArgument(FolderOf(AsArgument(target)).c_str())}, finished);
    char* documents = nullptr;
    GetUserDocumentsFolder(documents);
    std::string home = documents != nullptr ? FolderOf(documents) : "/";
    delete[] documents;
    return StartDetached({"xdg-open", home}, finished);
  }
  std::string const entry = DesktopEntryFile(application);
  SDesktopEntry keys;
  if (entry.empty() || !ReadDesktopEntry(entry, keys) || keys.mTerminal)
    return false;
  if (hasTarget)
    return StartDetached({"gio", "launch", entry, AsArgument(target)}, finished);
  return StartDetached({"gio", "launch", entry}, finished);
}

bool ShellOpen(char const* target, char const* application) { return ShellOpen(target, application, nullptr); }

} // namespace System
} // namespace Corvel
