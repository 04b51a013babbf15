#include "Corvel/AngelScriptEngine/Private/ScriptPaths.h"

#include <filesystem>
#include <system_error>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

namespace fs = std::filesystem;

namespace {

std::string WithoutTrailingSeparator(fs::path const& path)
{
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return text;
}

bool IsLexicallyInside(std::string const& path, std::string const& folder)
{
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
    return false;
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
  const fs::path realPath = fs::weakly_canonical(path, error);
  if (error)
    return false;
  const fs::path realFolder = fs::weakly_canonical(folder, error);
  if (error)
    return false;
  return IsLexicallyInside(WithoutTrailingSeparator(realPath), WithoutTrailingSeparator(realFolder));
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
