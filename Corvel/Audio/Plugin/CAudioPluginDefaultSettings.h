#pragma once
// CAudioPluginDefaultSettings: the global settings of the plug-in in memory, kept in "global.pref" in the
// plug-in's folder of the user's preferences: XML, root "GlobalSettings", scalars as attributes. Items:
//
//   "version"               4
//   "skinFile"              relative to the data folder when inside it, else absolute
//   "inputCCSettings"       "itemCount", "item0", ... (one MIDI CC setting each)
//   "outputCCSettings"      the same
//   "outputRefreshRate"     Hz (since version 3)
//   "programChangeChannel"  -1 off, 0 any, 1 to 16 (since version 4)
//
// The file is outside input: a relative skin path that leaves the data folder, a refresh rate that is not
// a positive finite number up to 1000 Hz and a program change channel outside -1..16 are refused (the
// value stays) and the read reports it.
//
// Locks: the skin file, the input CC settings and the output CC settings have one lock each, taken by
// every access to that member; the CC change events fire under their lock. The refresh rate and the
// program change channel are atomics. No operation holds two locks at once.

#include <atomic>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                   public virtual IAudioPluginDefaultSettings
{
public:
  typedef CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> Settings;
  typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
      ParamInfos;

  static constexpr int kVersion = 4;
  static constexpr double kMaxRefreshRate = 1000.0;

  // dataFolder: the base of relative skin paths; null: the plug-in's data folder (GetPluginDataFolders).
  explicit CAudioPluginDefaultSettings(IAudioPluginDataPath const& dataPath, char const* dataFolder = nullptr);
  ~CAudioPluginDefaultSettings() override;
  CAudioPluginDefaultSettings(CAudioPluginDefaultSettings const&) = delete;
  CAudioPluginDefaultSettings& operator=(CAudioPluginDefaultSettings const&) = delete;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  bool Load() override;
  bool Save() override;
  void SetSkinFile(char const* path) override;
  void SetInputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) override;
  void SetOutputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) override;
  void SetOutputRefreshRate(double rate) override;
  void SetProgramChangeChannel(int channel) override;
  void GetSkinFile(char*& out) const override;
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetOutputRefreshRate() const override { return mOutputRefreshRate.load(); }
  int GetProgramChangeChannel() const override { return mProgramChangeChannel.load(); }
  void GetDefaultSkinFile(char*& out) const override;
  void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  // Stores the default rate; no event.
  void SetDefaultOutputRefreshRate(double rate) { mDefaultOutputRefreshRate.store(rate); }
  double GetDefaultOutputRefreshRate() const override { return mDefaultOutputRefreshRate.load(); }
  Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mInputChangedEvent; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mOutputChangedEvent; }
  Core::IEventProvider& GetOtherChangedEvent() override { return mOtherChangedEvent; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mRefreshRateChangedEvent; }

  // Keeps copies of the plug-in's parameter infos, sizes both CC lists to them and resets them.
  void SetParamInfos(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& inputs,
                     Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& outputs);

  char const* GetDataFolder() const { return mDataFolder.GetText(); }

private:
  // Requires: the matching lock is held.
  static void CopySettings(Containers::IConstVector<IMIDICCSetting> const& from,
                           Containers::IVector<IMIDICCSetting>& to);
  void ResetDefaults();

  Settings mInputCCSettings;   // guarded by mInputLock
  Settings mOutputCCSettings;  // guarded by mOutputLock
  Core::CCharString mSkinFile; // guarded by mSkinLock
  IAudioPluginDataPath const& mDataPath;
  std::atomic<int> mProgramChangeChannel;
  System::CMTEventProvider mInputChangedEvent;
  System::CMTEventProvider mOutputChangedEvent;
  System::CMTEventProvider mOtherChangedEvent;
  System::CMTEventProvider mRefreshRateChangedEvent;
  ParamInfos mInputInfos;      // guarded by mInputLock
  ParamInfos mOutputInfos;     // guarded by mOutputLock
  mutable System::CCriticalSection mInputLock;
  mutable System::CCriticalSection mOutputLock;
  mutable System::CCriticalSection mSkinLock;
  Core::CCharString mDataFolder;
  std::atomic<double> mOutputRefreshRate;
  std::atomic<double> mDefaultOutputRefreshRate;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
