/*
 * Builds the per-module folder paths of a plug-in: its name, its data folder, and subfolders of
 * the user's preferences and documents folders. The user-folder functions pass through
 * CreateNestedFolders, which makes the folders on disk, while the data folder path is only
 * computed. Returned texts are new arrays that the caller frees with delete[].
 */
#include "Corvel/Audio/Plugin/PluginFolders.h"

#include <cstring>
#include <memory>

#include "Corvel/System/CFilePath.h"
#include "Corvel/System/CModuleInfo.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/UserFolders.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

typedef std::unique_ptr<char[]> Text;

// The given module path, or the path of the module that holds this code.
Core::CCharString ModulePath(char const* modulePath)
{
  if (modulePath != nullptr)
    return Core::CCharString(modulePath);
  System::CModuleInfo module(nullptr);
  return Core::CCharString(module.GetPath());
}

bool IsEmptyText(char const* text)
{
  return text == nullptr || text[0] == '\0';
}

// Takes ownership of base and frees it once the nested path has been built; a null base gives a
// null result.
char* SubFolder(char* base, char const* first, char const* second)
{
  Text owned(base);
  return CreateNestedFolders(owned.get(), first, second);
}

} // namespace

char* GetPluginModuleName(char const* modulePath)
{
  System::CFilePath path(ModulePath(modulePath).GetText());
  return path.GetFileNameWithoutExtension();
}

// A module "/X/Foo.dll" gives "/X/Foo data"; a bundled "/X/Foo.bundle/Contents/MacOS/Foo" gives
// "/X/Foo.bundle/Contents/Resources/Foo data".
char* GetPluginDataFolders(char const* modulePath)
{
  const Core::CCharString module = ModulePath(modulePath);
  System::CFilePath path(module.GetText());
  Text name(path.GetFileNameWithoutExtension());
  Core::CCharString folderName(name.get());
  folderName.Append(" data", false);

  Text parent(path.GetParentFolder());
  System::CFilePath base(parent.get());

  System::CFilePath up(module.GetText());
  up.MoveToParentFolder();
  Text last(up.GetFileName());
  // Stepping over "MacOS" alone changes nothing: base moves only if "Contents" follows, otherwise
  // the module's own parent folder stays in use.
  if (std::strcmp(last.get(), "MacOS") == 0)
  {
    up.MoveToParentFolder();
    last.reset(up.GetFileName());
  }
  if (std::strcmp(last.get(), "Contents") == 0)
  {
    base = up;
    base.Append("Resources");
  }
  base.Append(folderName.GetText());
  return base.Duplicate();
}

// Returns null and creates nothing for a null or empty base. An empty first or second is skipped,
// and the results of the creation calls do not affect the returned path.
char* CreateNestedFolders(char const* base, char const* first, char const* second)
{
  if (IsEmptyText(base))
    return nullptr;
  System::CFilePath path(base);
  // The platform's base folder may lack parents here (a home without "Library"): make them too.
  System::CreateFolders(path.GetText());
  if (!IsEmptyText(first))
  {
    path.Append(first);
    System::CreateFolder(path.GetText());
  }
  if (!IsEmptyText(second))
  {
    path.Append(second);
    System::CreateFolder(path.GetText());
  }
  return path.Duplicate();
}

char* GetUserPreferencesSubFolder(char const* first, char const* second)
{
  // Stays null if the lookup sets nothing, and the result is then null too.
  char* base = nullptr;
  System::GetUserPreferencesFolder(base);
  return SubFolder(base, first, second);
}

char* GetUserDocumentsSubFolder(char const* first, char const* second)
{
  char* base = nullptr;
  System::GetUserDocumentsFolder(base);
  return SubFolder(base, first, second);
}

// The module name becomes the inner level: first "A" and module "Foo.dll" end in "A/Foo".
char* GetUserPreferencesModuleFolder(char const* first, char const* modulePath)
{
  Text name(GetPluginModuleName(modulePath));
  return GetUserPreferencesSubFolder(first, name.get());
}

char* GetUserDocumentsModuleFolder(char const* first, char const* modulePath)
{
  Text name(GetPluginModuleName(modulePath));
  return GetUserDocumentsSubFolder(first, name.get());
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
