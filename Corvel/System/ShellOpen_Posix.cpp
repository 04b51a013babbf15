#include "Corvel/System/ShellOpen.h"

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Corvel/System/UserFolders.h"

extern char** environ;

namespace Corvel {
namespace System {

namespace {

// Runs program (found on PATH) with the arguments, no shell; true when it started and exited with 0.
bool Run(std::vector<std::string> const& arguments)
{
  std::vector<char*> argv;
  for (std::string const& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    ;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

} // namespace

bool ShellOpen(char const* target, char const* application)
{
  const bool hasTarget = target != nullptr && target[0] != 0;
  const bool hasApplication = application != nullptr && application[0] != 0;
  if (!hasApplication)
    return hasTarget && Run({"xdg-open", AsArgument(target)});
  if (std::string(application) == "Finder")
  {
    if (hasTarget)
      return Run({"xdg-open", AsArgument(FolderOf(AsArgument(target)).c_str())});
    char* documents = nullptr;
    GetUserDocumentsFolder(documents);
    std::string home = documents != nullptr ? FolderOf(documents) : "/";
    delete[] documents;
    return Run({"xdg-open", home});
  }
  if (hasTarget)
    return Run({application, AsArgument(target)});
  return Run({application});
}

} // namespace System
} // namespace Corvel
