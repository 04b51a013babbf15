#pragma once
// IAudioPluginDataPath: every file and folder the plug-in reads or writes outside the host's state. The
// data folder inside the bundle holds the model files, factory skins and presets, the manual, the about
// box and the legal texts; the settings folder in the user's preferences holds "global.pref"; the user
// folder in the user's documents holds user skins and presets. Folder paths end with "/", file paths do
// not; an accessor answers an empty text (never null) for a path that is not available (no user folders
// when the platform gives no home folder).

namespace Corvel {
namespace Audio {
namespace Plugin {

class IAudioPluginDataPath
{
public:
  virtual char const* GetModelFilePath() const = 0;
  virtual char const* GetSharedModelFilePath() const = 0;
  virtual char const* GetGlobalModelFilePath() const = 0;
  virtual char const* GetManualFilePath() const = 0;
  virtual char const* GetAboutSkinFilePath() const = 0;
  virtual char const* GetDefaultSkinFilePath() const = 0;
  virtual char const* GetFactoryPresetsFolder() const = 0;
  virtual char const* GetFactorySkinsFolder() const = 0;
  virtual char const* GetLegalFolder() const = 0;
  virtual char const* GetGlobalSettingsFilePath() const = 0;
  virtual char const* GetSettingsFolder() const = 0;
  virtual char const* GetUserFolder() const = 0;
  virtual char const* GetUserPresetsFolder() const = 0;
  virtual char const* GetUserSkinsFolder() const = 0;
  virtual ~IAudioPluginDataPath() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
