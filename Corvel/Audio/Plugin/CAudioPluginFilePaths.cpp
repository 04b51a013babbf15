/*
 * Works out the plug-in's file and folder paths once, in the constructor, and stores them by key.
 * Paths below the data folder come first, then the user's folders, which are also created on disk,
 * and last the preferences paths. The order matters because several paths are built from ones
 * already stored.
 */
#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"

#include <memory>

#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// The folder functions return arrays the caller must free; this frees them on scope exit.
typedef std::unique_ptr<char[]> Text;

bool IsEmpty(char const* text)
{
  return text == nullptr || text[0] == '\0';
}

// base joined with the components (files: no normalisation).
Core::CCharString JoinFile(char const* base, char const* first, char const* second = nullptr)
{
  System::CFilePath path(base);
  path.Append(first);
  if (second != nullptr)
    path.Append(second);
  return Core::CCharString(path.GetText());
}

// base joined with component, normalised and ending in "/".
Core::CCharString JoinFolder(char const* base, char const* component)
{
  System::CFilePath path(base);
  path.Append(component);
  path.Normalize();
  path.EnsureTrailingSeparator();
  return Core::CCharString(path.GetText());
}

} // namespace

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(IPackageInfo const* packageInfo, char const* modulePath)
{
  Text dataFolder(GetPluginDataFolders(modulePath));

  // The default name stands when there is no package information or its manufacturer is null or
  // empty. It must be settled before the preferences and documents folders are looked up, as both
  // depend on it.
  char const* manufacturer = kDefaultManufacturer;
  if (packageInfo != nullptr && !IsEmpty(packageInfo->GetManufacturer()))
    manufacturer = packageInfo->GetManufacturer();

  Text settingsBase(GetUserPreferencesModuleFolder(manufacturer, modulePath));

  Set(kModelFile, JoinFile(dataFolder.get(), "Model", "model.model"));
  Set(kSharedModelFile, JoinFile(dataFolder.get(), "Model", "shared.model"));
  Set(kGlobalModelFile, JoinFile(dataFolder.get(), "Model", "global.model"));
  Set(kManualFile, JoinFile(dataFolder.get(), "manual.pdf"));
  Set(kAboutSkinFile, JoinFile(dataFolder.get(), "About", "about.xml"));
  Set(kLegalFolder, JoinFolder(dataFolder.get(), "Legal"));
  Set(kFactorySkinsFolder, JoinFolder(dataFolder.get(), "Skins"));
  // Reads back the folder stored just above, so these two lines cannot be swapped.
  Set(kDefaultSkinFile, JoinFile(Get(kFactorySkinsFolder), "default.xml"));
  Set(kFactoryPresetsFolder, JoinFolder(dataFolder.get(), "Presets"));

  char const* family = "";
  char const* variant = "";
  if (packageInfo != nullptr)
  {
    // A null name becomes empty text, so that Append is not handed a null variant.
    family = packageInfo->GetProductName() != nullptr ? packageInfo->GetProductName() : "";
    variant = packageInfo->GetVariant() != nullptr ? packageInfo->GetVariant() : "";
  }
  // Without a product name the folder is derived from the module; otherwise it is the product's
  // own folder under the manufacturer.
  Text userBase(IsEmpty(family) ? GetUserDocumentsModuleFolder(manufacturer, modulePath)
                                : GetUserDocumentsSubFolder(manufacturer, family));
  // If no documents folder is found, the user paths are not set and nothing is created.
  if (!IsEmpty(userBase.get()))
  {
    Set(kUserFolder, JoinFolder(userBase.get(), variant));
    // The parent is created before the Skins and Presets folders inside it.
    System::CreateFolder(Get(kUserFolder));
    Set(kUserSkinsFolder, JoinFolder(Get(kUserFolder), "Skins"));
    System::CreateFolder(Get(kUserSkinsFolder));
    Set(kUserPresetsFolder, JoinFolder(Get(kUserFolder), "Presets"));
    System::CreateFolder(Get(kUserPresetsFolder));
  }
  if (!IsEmpty(settingsBase.get()))
  {
    Set(kGlobalSettingsFile, JoinFile(settingsBase.get(), "global.pref"));
    // Nothing is appended; JoinFolder is used for the normalised form with a trailing "/" that the
    // other folders have.
    Set(kSettingsFolder, JoinFolder(settingsBase.get(), ""));
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
