/*
 * Turns section names and script paths into absolute, normalised text, decides whether a path
 * stays within a folder, and opens it there. Containment is a string comparison, so both sides
 * need the single form that WithoutTrailingSeparator produces. IsInsideFolder compares the text as
 * written and then again with links resolved. OpenInsideFolder repeats only the first comparison
 * and leaves links below the folder to the opening call itself.
 */
#include "Corvel/AngelScriptEngine/Private/ScriptPaths.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Corvel/System/AtomicFileWrite.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

namespace fs = std::filesystem;

namespace {

std::string WithoutTrailingSeparator(fs::path const& path)
{
  // Normalising keeps a final slash: "/a/b/../" becomes "/a/" and then "/a". The size test keeps
  // the root "/" from turning into an empty string.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return text;
}

bool IsLexicallyInside(std::string const& path, std::string const& folder)
{
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
    return false;
  // A shared prefix is not enough: "/data/mods" starts with "/data/mod", but the next character is
  // 's', so it is outside. The root already ends in its slash.
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

} // namespace

std::string FolderOfSection(char const* sectionName)
{
  if (sectionName == nullptr)
    return std::string();
  const std::string name(sectionName);
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  fs::path folder(slash == 0 ? std::string("/") : name.substr(0, slash));
  if (folder.is_relative())
  {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
      return std::string();
    folder = current / folder;
  }
  return WithoutTrailingSeparator(folder);
}

std::string ResolveAgainst(std::string const& path, std::string const& base)
{
  fs::path resolved(path);
  if (resolved.is_relative())
  {
    std::error_code error;
    const fs::path folder = base.empty() ? fs::current_path(error) : fs::path(base);
    if (error)
      return std::string();
    resolved = folder / resolved;
  }
  return WithoutTrailingSeparator(resolved);
}

bool IsInsideFolder(std::string const& path, std::string const& folder)
{
  if (path.empty() || path[0] != '/' || !IsLexicallyInside(path, folder))
    return false;
  // A symbolic link inside the folder must not lead out of it.
  std::error_code error;
  // The weak form also accepts a path whose last parts do not exist yet, such as a file about to
  // be created.
  const fs::path realPath = fs::weakly_canonical(path, error);
  if (error)
    return false;
  const fs::path realFolder = fs::weakly_canonical(folder, error);
  if (error)
    return false;
  return IsLexicallyInside(WithoutTrailingSeparator(realPath), WithoutTrailingSeparator(realFolder));
}

int OpenInsideFolder(std::string const& path, std::string const& folder, int flags, unsigned mode)
{
  const std::string base = WithoutTrailingSeparator(folder);
  if (path.empty() || !IsLexicallyInside(path, base))
  {
    errno = EXDEV;
    return -1;
  }
  std::error_code error;
  const std::string realFolder = WithoutTrailingSeparator(fs::canonical(base, error));
  if (error)
  {
    errno = error.value();
    return -1;
  }
  // With base "/a/b", "/a/b/c.txt" gives "c.txt". The root has no separator after it to skip, so
  // one character is dropped there.
  const std::string relative =
      path.size() == base.size() ? std::string(".") : path.substr(base == "/" ? 1 : base.size() + 1);
  return System::OpenBeneathFolder(realFolder.c_str(), relative.c_str(), flags, mode);
}

std::string BeneathRefusal(int error, std::string const& folders)
{
  if (error == EXDEV || error == ELOOP)
    return "leads outside " + folders;
  if (error == ENOSYS)
    return "files cannot be opened beneath a folder on this system";
  return std::string();
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
