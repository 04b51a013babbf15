#pragma once
// The process-wide configuration of a loaded plug-in bundle: its data path and its global settings, made
// by the first plug-in core (CAudioPluginInternalsBase::GetStaticSettings) and shared by all instances.
// Initialize acts once: it hands the parameter infos to the settings (sizing and resetting the default
// MIDI CC assignments) and loads the settings file.

#include <memory>

#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"
#include "Corvel/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase::IStaticSettings
{
public:
  // First call only: settings get the infos, then the settings file is loaded.
  virtual void Initialize(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& inputs,
                          Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& outputs) = 0;
  virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
  virtual IAudioPluginDataPath const& GetDataPath() const = 0;
  virtual ~IStaticSettings() {}
};

template <class TPaths>
class TAudioPluginConfig : public CAudioPluginInternalsBase::IStaticSettings
{
public:
  // modulePath null: the module that holds this code.
  explicit TAudioPluginConfig(IPackageInfo const* packageInfo, char const* modulePath = nullptr)
      : mInitialized(false), mPaths(packageInfo, modulePath), mSettings(mPaths, DataFolder(modulePath).get())
  {
  }
  ~TAudioPluginConfig() override {}

  void Initialize(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& inputs,
                  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& outputs) override
  {
    if (mInitialized)
      return;
    mSettings.SetParamInfos(inputs, outputs);
    mSettings.Load();
    mInitialized = true;
  }
  CAudioPluginDefaultSettings& GetDefaultSettings() override { return mSettings; }
  IAudioPluginDataPath const& GetDataPath() const override { return mPaths; }
  bool IsInitialized() const { return mInitialized; }

private:
  static std::unique_ptr<char[]> DataFolder(char const* modulePath)
  {
    return std::unique_ptr<char[]>(GetPluginDataFolders(modulePath));
  }

  bool mInitialized;
  TPaths mPaths;
  CAudioPluginDefaultSettings mSettings;  // destroyed before mPaths
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
