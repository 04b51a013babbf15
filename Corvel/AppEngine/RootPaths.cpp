/*
 * Splits root folder lists, turns paths between relative and absolute against them, and keeps two
 * process-wide folder lists. SplitRootPaths normalises the parts it appends, and
 * MakeRelativeToRoots relies on such roots because it compares their text with a normalised path.
 * The setters pass their folders through the same splitting, and the getters hand out copies.
 */
#include "Corvel/AppEngine/RootPaths.h"

#include <cstring>
#include <mutex>

#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/PathConfinement.h"

namespace Corvel {
namespace AppEngine {

void SplitRootPaths(std::vector<std::string>& roots, char const* text)
{
  if (text == nullptr)
    return;
  std::string const all = text;
  std::size_t start = 0;
  // With <= the part after a final ";" is visited too: "a;" has size 2 and comes back here with
  // start at 2. Taking end as the size then moves start past it and ends the loop.
  while (start <= all.size())
  {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos)
      end = all.size();
    System::CFilePath part(all.substr(start, end - start).c_str());
    part.Normalize();
    if (part.GetLength() > 0)
      roots.push_back(part.GetText());
    start = end + 1;
  }
}

namespace {

std::string Joined(std::string const& root, std::string const& path)
{
  System::CFilePath joined(path.c_str());
  joined.MakeAbsolute(root.c_str());
  return joined.GetText();
}

} // namespace

int ResolveRootPath(std::vector<std::string> const& roots, std::string& path, bool mustExist, int preferred)
{
  if (System::CFilePath(path.c_str()).IsAbsolute())
    return -1;
  const int count = static_cast<int>(roots.size());
  // An index out of range, such as -1 for no preference, goes straight to the search in list
  // order.
  if (preferred >= 0 && preferred < count)
  {
    std::string const joined = Joined(roots[preferred], path);
    if (!mustExist || System::FileExists(joined.c_str()))
    {
      path = joined;
      return preferred;
    }
  }
  for (int i = 0; i < count; ++i)
  {
    std::string const joined = Joined(roots[i], path);
    if (!mustExist || System::FileExists(joined.c_str()))
    {
      path = joined;
      return i;
    }
  }
  return -1;
}

int MakeRelativeToRoots(std::vector<std::string> const& roots, std::string& path)
{
  System::CFilePath normal(path.c_str());
  normal.Normalize();
  std::string const text = normal.GetText();
  for (std::size_t i = 0; i < roots.size(); ++i)
  {
    std::string prefix = roots[i];
    if (prefix.empty())
      continue;
    // With the slash, root "/skins" does not match "/skins2/a".
    if (prefix.back() != '/')
      prefix += '/';
    // A path equal to the root is skipped too, as nothing would remain of it.
    if (text.size() <= prefix.size() || std::strncmp(text.c_str(), prefix.c_str(), prefix.size()) != 0)
      continue;
    // The text can match while a link leads elsewhere, so the folder test has to agree.
    if (!System::IsPathInsideFolder(text.c_str(), roots[i].c_str()))
      continue;
    path = text.substr(prefix.size());
    return static_cast<int>(i);
  }
  return -1;
}

bool IsInsideRoots(std::vector<std::string> const& roots, std::string const& path)
{
  if (!System::CFilePath(path.c_str()).IsAbsolute())
    return false;
  for (std::string const& root : roots)
  {
    if (System::IsPathInsideFolder(path.c_str(), root.c_str()))
      return true;
  }
  return false;
}

namespace {

std::mutex gUserDataLock;
std::vector<std::string> gUserDataFolders;     // guarded by gUserDataLock
std::vector<std::string> gProductDataFolders;  // guarded by gUserDataLock

} // namespace

void SetUserDataFolders(std::vector<std::string> const& folders)
{
  std::vector<std::string> kept;
  for (std::string const& folder : folders)
    SplitRootPaths(kept, folder.c_str());
  // The list is built before the lock is taken, so it is held just for the copy.
  std::lock_guard<std::mutex> guard(gUserDataLock);
  gUserDataFolders = kept;
}

std::vector<std::string> GetUserDataFolders()
{
  // The copy is made under the lock, so callers can walk it while a setter replaces the list.
  std::lock_guard<std::mutex> guard(gUserDataLock);
  return gUserDataFolders;
}

void SetProductDataFolders(std::vector<std::string> const& folders)
{
  std::vector<std::string> kept;
  for (std::string const& folder : folders)
    SplitRootPaths(kept, folder.c_str());
  std::lock_guard<std::mutex> guard(gUserDataLock);
  gProductDataFolders = kept;
}

std::vector<std::string> GetProductDataFolders()
{
  std::lock_guard<std::mutex> guard(gUserDataLock);
  return gProductDataFolders;
}

} // namespace AppEngine
} // namespace Corvel
