#include "Corvel/AppEngine/SkinFileGate.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/System/AtomicFileWrite.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/PathConfinement.h"
#include "Corvel/System/UserFolders.h"

namespace Corvel {
namespace AppEngine {

namespace {

constexpr char const* kSkinDataFolder = "Skin Data";

std::string Canonical(std::string const& path)
{
  std::unique_ptr<char[]> const resolved(System::ResolveCanonicalPath(path.c_str(), nullptr));
  return resolved != nullptr ? resolved.get() : "";
}

std::string WithoutTrailingSlash(std::string path)
{
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Whether canonical path is folder or lies inside it (both canonical).
bool Within(std::string const& path, std::string const& folder)
{
  if (folder.empty() || path.empty())
    return false;
  if (folder == "/")
    return true;
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool IsUserSkinFolder(std::string const& folder)
{
  for (std::string const& product : GetProductDataFolders())
  {
    if (Within(folder, Canonical(product)))
      return false;
  }
  for (std::string const& user : GetUserDataFolders())
  {
    if (Within(Canonical(user), folder))
      return false;
  }
  return !folder.empty();
}

std::string Quoted(std::string const& text) { return "\"" + text + "\""; }

} // namespace

void CSkinFileGrants::Grant(std::string const& path)
{
  std::string const canonical = Canonical(path);
  if (!canonical.empty())
    mPaths.push_back(canonical);
}

bool CSkinFileGrants::Holds(std::string const& path) const
{
  std::string const canonical = Canonical(path);
  for (std::string const& granted : mPaths)
  {
    if (canonical == granted || (System::IsDirectory(granted.c_str()) && Within(canonical, granted)))
      return true;
  }
  return false;
}

void CSkinFileGrants::GrantReading(std::string const& file)
{
  std::string const canonical = Canonical(file);
  if (!canonical.empty() && !System::IsDirectory(canonical.c_str()) &&
      std::find(mReadFiles.begin(), mReadFiles.end(), canonical) == mReadFiles.end())
    mReadFiles.push_back(canonical);
}

bool CSkinFileGrants::HoldsForReading(std::string const& path) const
{
  if (Holds(path))
    return true;
  std::string const canonical = Canonical(path);
  return !canonical.empty() && std::find(mReadFiles.begin(), mReadFiles.end(), canonical) != mReadFiles.end();
}

std::string SkinDataFolder(std::string const& skinFolder)
{
  std::vector<std::string> const users = GetUserDataFolders();
  std::string const folder = WithoutTrailingSlash(skinFolder);
  std::string const name = folder.substr(folder.find_last_of('/') + 1);
  if (users.empty() || name.empty() || name == "." || name == "..")
    return "";
  return WithoutTrailingSlash(users.front()) + "/" + kSkinDataFolder + "/" + name;
}

std::string SkinReadRefusal(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                            std::string const& path, bool font)
{
  std::vector<std::string> folders;
  for (std::string const& skinFolder : skinFolders)
  {
    folders.push_back(skinFolder);
    folders.push_back(SkinDataFolder(skinFolder));
  }
  for (std::string const& product : GetProductDataFolders())
    folders.push_back(product);
  if (font)
  {
    for (char const* system : {"/usr/share/fonts", "/usr/local/share/fonts"})
      folders.push_back(system);
    std::string const home = System::GetUserHomeFolder();
    char const* const data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
      folders.push_back(std::string(data) + "/fonts");
    if (!home.empty())
    {
      folders.push_back(home + "/.local/share/fonts");
      folders.push_back(home + "/.fonts");
    }
  }
  for (std::string const& folder : folders)
  {
    if (!folder.empty() && System::IsPathInsideFolder(path.c_str(), folder.c_str()))
      return "";
  }
  if (grants != nullptr && grants->HoldsForReading(path))
    return "";
  return path + ": lies outside the skin's folders; not read";
}

CSkinWriteTarget::CSkinWriteTarget(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                                   std::string const& path)
{
  std::size_t const slash = path.find_last_of('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos)
  {
    mRefusal = Quoted(path) + " is not an absolute path";
    return;
  }
  std::string const name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
  {
    mRefusal = Quoted(path) + " names no file";
    return;
  }
  // The data folder is made when a write goes into it.
  std::string const resolved = Canonical(path);
  for (std::string const& skinFolder : skinFolders)
  {
    std::string const data = SkinDataFolder(skinFolder);
    std::string const resolvedData = data.empty() ? "" : Canonical(data);
    if (!resolvedData.empty() && resolved != resolvedData && Within(resolved, resolvedData))
      System::CreateFolders(data.c_str());
  }
  std::string const parent = Canonical(slash == 0 ? "/" : path.substr(0, slash));
  if (parent.empty() || !System::IsDirectory(parent.c_str()))
  {
    mRefusal = "the folder of " + Quoted(path) + " does not exist";
    return;
  }
  std::string base;
  if (grants != nullptr && grants->Holds(parent + "/" + name))
    base = parent;
  for (std::string const& skinFolder : skinFolders)
  {
    for (std::string const& allowed : {IsUserSkinFolder(Canonical(skinFolder)) ? Canonical(skinFolder) : "",
                                       Canonical(SkinDataFolder(skinFolder))})
    {
      if (base.empty() && !allowed.empty() && System::IsDirectory(allowed.c_str()) && Within(parent, allowed))
        base = allowed;
    }
  }
  if (base.empty())
  {
    mRefusal = Quoted(path) + " lies outside the skin's own folder and its data folder";
    return;
  }
  struct stat existing;
  std::string const target = parent + "/" + name;
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
  {
    mRefusal = Quoted(path) + " is not a regular file";
    return;
  }
  mFolder = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (mFolder < 0)
  {
    mRefusal = "the folder " + Quoted(base) + " cannot be opened";
    return;
  }
  mRelative = parent == base ? name : parent.substr(base == "/" ? 1 : base.size() + 1) + "/" + name;
}

CSkinWriteTarget::~CSkinWriteTarget()
{
  if (mFolder >= 0)
    ::close(mFolder);
}

bool CSkinWriteTarget::Write(void const* data, std::size_t size) const
{
  if (mFolder < 0 || !mRefusal.empty())
  {
    errno = EACCES;
    return false;
  }
  return System::WriteFileAtomicallyBeneath(mFolder, mRelative.c_str(), data, size);
}

} // namespace AppEngine
} // namespace Corvel
