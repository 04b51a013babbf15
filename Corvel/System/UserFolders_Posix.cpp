#include "Corvel/System/UserFolders.h"

#include <string>

#include "Corvel/System/CFilePath.h"
#include "Platform/CoreFoundation/HomeFolder.h"

namespace Corvel {
namespace System {

namespace {

bool gHasOverride = false;
std::string gOverride;

} // namespace

std::string GetUserHomeFolder()
{
  return gHasOverride ? gOverride : Platform::GetHomeFolder();
}

namespace {

// home joined with the components, or null without a home folder.
char* JoinHome(char const* first, char const* second)
{
  const std::string home = GetUserHomeFolder();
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
