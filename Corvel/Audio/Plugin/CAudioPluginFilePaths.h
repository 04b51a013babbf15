#pragma once
// The data path of a loaded plug-in bundle. CAudioPluginFilePathsBase holds the 14 paths and answers
// them; CAudioPluginDllFilePaths computes them once from the module's location and the package info, and
// creates the user's folders on the way (preferences: Library/Preferences/<manufacturer>/<module>;
// documents: Documents/<manufacturer>/<family or module>/<variant>/ with "Skins" and "Presets").
//
// Without a home folder no user folder exists: the settings and user paths stay empty, so the global
// settings and user presets report that they are unavailable instead of landing in the host's working
// folder.

#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
  // The order of IAudioPluginDataPath.
  enum EPath
  {
    kModelFile,
    kSharedModelFile,
    kGlobalModelFile,
    kManualFile,
    kAboutSkinFile,
    kDefaultSkinFile,
    kFactoryPresetsFolder,
    kFactorySkinsFolder,
    kLegalFolder,
    kGlobalSettingsFile,
    kSettingsFolder,
    kUserFolder,
    kUserPresetsFolder,
    kUserSkinsFolder,
    kPathCount
  };

  CAudioPluginFilePathsBase() = default;
  ~CAudioPluginFilePathsBase() override {}

  char const* GetModelFilePath() const override { return Get(kModelFile); }
  char const* GetSharedModelFilePath() const override { return Get(kSharedModelFile); }
  char const* GetGlobalModelFilePath() const override { return Get(kGlobalModelFile); }
  char const* GetManualFilePath() const override { return Get(kManualFile); }
  char const* GetAboutSkinFilePath() const override { return Get(kAboutSkinFile); }
  char const* GetDefaultSkinFilePath() const override { return Get(kDefaultSkinFile); }
  char const* GetFactoryPresetsFolder() const override { return Get(kFactoryPresetsFolder); }
  char const* GetFactorySkinsFolder() const override { return Get(kFactorySkinsFolder); }
  char const* GetLegalFolder() const override { return Get(kLegalFolder); }
  char const* GetGlobalSettingsFilePath() const override { return Get(kGlobalSettingsFile); }
  char const* GetSettingsFolder() const override { return Get(kSettingsFolder); }
  char const* GetUserFolder() const override { return Get(kUserFolder); }
  char const* GetUserPresetsFolder() const override { return Get(kUserPresetsFolder); }
  char const* GetUserSkinsFolder() const override { return Get(kUserSkinsFolder); }

  // The path of that order; never null.
  char const* Get(int which) const { return mPaths[which].GetText(); }

protected:
  void Set(int which, char const* path) { mPaths[which] = path != nullptr ? path : ""; }

private:
  Core::CCharString mPaths[kPathCount];
};

class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
  static constexpr char const* kDefaultManufacturer = "Quorvane Audio";

  // packageInfo may be null. modulePath null: the module that holds this code.
  explicit CAudioPluginDllFilePaths(IPackageInfo const* packageInfo, char const* modulePath = nullptr);
  ~CAudioPluginDllFilePaths() override {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
