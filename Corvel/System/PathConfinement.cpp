/*
 * Turns a path into canonical absolute text and decides from that text whether it lies in a
 * folder. Resolve makes the path absolute against a base, and ResolveAbsolute then walks it
 * component by component against the file system. Both public functions go through Resolve, so the
 * containment test compares two paths of the same form. No state is kept between calls.
 */
#include "Corvel/System/PathConfinement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Corvel {
namespace System {

namespace {

std::string WithForwardSlashes(char const* text)
{
  std::string result = text != nullptr ? text : "";
  for (char& c : result)
  {
    if (c == '\\')
      c = '/';
  }
  return result;
}

bool CurrentFolder(std::string& folder)
{
  std::vector<char> buffer(4096);
  for (;;)
  {
    if (getcwd(buffer.data(), buffer.size()) != nullptr)
    {
      folder = buffer.data();
      return true;
    }
    // ERANGE means the buffer was too small, so it doubles from 4096 bytes up to a last try at 2
    // MiB; other errors fail at once.
    if (errno != ERANGE || buffer.size() > (1u << 20))
      return false;
    buffer.resize(buffer.size() * 2);
  }
}

// Resolves an absolute path (forward slashes) into resolved; see ResolveCanonicalPath.
bool ResolveAbsolute(std::string const& path, std::string& resolved)
{
  std::string current;                // canonical existing part; empty stands for "/"
  std::vector<std::string> missing;   // components below current that do not exist
  std::size_t position = 0;
  while (position <= path.size())
  {
    std::size_t end = path.find('/', position);
    if (end == std::string::npos)
      end = path.size();
    const std::string component = path.substr(position, end - position);
    position = end + 1;

    if (component.empty() || component == ".")
      continue;
    if (component == "..")
    {
      // Missing components are dropped before current is shortened, and at "/" nothing happens.
      // With /a present and x absent, "/a/x/../b" drops x and looks up /a/b on disk again.
      if (!missing.empty())
        missing.pop_back();
      else if (!current.empty())
        current.erase(current.rfind('/'));
      continue;
    }
    if (!missing.empty())
    {
      missing.push_back(component);
      continue;
    }

    const std::string candidate = current + "/" + component;
    struct stat status;
    if (lstat(candidate.c_str(), &status) != 0)
    {
      if (errno != ENOENT)
        return false;
      missing.push_back(component);
      continue;
    }
    if (!S_ISLNK(status.st_mode))
    {
      current = candidate;
      continue;
    }
    char* target = realpath(candidate.c_str(), nullptr);
    if (target == nullptr)
      return false;
    // Continuing from the link's target makes a later ".." go to the target's parent, not the
    // link's. "/" is stored as empty because components are appended with their own slash.
    current = std::strcmp(target, "/") == 0 ? std::string() : std::string(target);
    std::free(target);
  }

  resolved = current;
  for (std::string const& component : missing)
    resolved += "/" + component;
  if (resolved.empty())
    resolved = "/";
  return true;
}

bool Resolve(char const* path, char const* baseFolder, std::string& resolved)
{
  std::string text = WithForwardSlashes(path);
  // An empty path becomes the base plus "/", which resolves to the base itself.
  if (text.empty() || text[0] != '/')
  {
    std::string base = WithForwardSlashes(baseFolder);
    if (base.empty() || base[0] != '/')
    {
      std::string folder;
      if (!CurrentFolder(folder))
        return false;
      base = base.empty() ? folder : folder + "/" + base;
    }
    text = base + "/" + text;
  }
  return ResolveAbsolute(text, resolved);
}

} // namespace

char* ResolveCanonicalPath(char const* path, char const* baseFolder)
{
  std::string resolved;
  if (path == nullptr || !Resolve(path, baseFolder, resolved))
    return nullptr;
  char* result = new char[resolved.size() + 1];
  std::memcpy(result, resolved.c_str(), resolved.size() + 1);
  return result;
}

bool IsPathInsideFolder(char const* path, char const* rootFolder)
{
  std::string root;
  std::string resolved;
  // The root must be resolved first, as it is the base for a relative path.
  if (path == nullptr || rootFolder == nullptr || rootFolder[0] == '\0' || !Resolve(rootFolder, nullptr, root) || !Resolve(path, root.c_str(), resolved))
    return false;
  if (root == "/" || resolved == root)
    return true;
  // The slash check keeps /srv/skins-old out of /srv/skins, though the prefix matches.
  return resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0
      && resolved[root.size()] == '/';
}

} // namespace System
} // namespace Corvel
