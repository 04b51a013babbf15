#include "Corvel/System/UserFolders.h"

#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace System {

namespace {

bool gHasOverride = false;
std::string gOverride;

// The home folder of the process's user; empty when there is none.
std::string GetHomeFolder()
{
  if (gHasOverride)
    return gOverride;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry;
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      result->pw_dir == nullptr)
    return std::string();
  return result->pw_dir;
}

// home joined with the components, or null without a home folder.
char* JoinHome(char const* first, char const* second)
{
  const std::string home = GetHomeFolder();
  // A home folder must be absolute; anything else would land relative to the host's working folder.
  if (home.empty() || home[0] != '/')
    return nullptr;
  CFilePath path(home.c_str());
  path.Append(first);
  if (second != nullptr)
    path.Append(second);
  return path.Duplicate();
}

} // namespace

void GetUserPreferencesFolder(char*& out)
{
  out = JoinHome("Library", "Preferences");
}

void GetUserDocumentsFolder(char*& out)
{
  out = JoinHome("Documents", nullptr);
}

void GetProgramFilesFolder(char*& out)
{
  out = CFilePath("/opt").Duplicate();
}

void GetProgramFilesX64Folder(char*& out)
{
  GetProgramFilesFolder(out);
}

void GetProgramFilesX86Folder(char*& out)
{
  GetProgramFilesFolder(out);
}

void SetUserHomeFolderOverride(char const* homeFolder)
{
  gHasOverride = homeFolder != nullptr;
  gOverride = homeFolder != nullptr ? homeFolder : "";
}

} // namespace System
} // namespace Corvel
