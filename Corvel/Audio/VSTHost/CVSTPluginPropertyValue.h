#pragma once
// CVSTPluginPropertyValue: the value of a band channel's plug-in slot that hosts a VST 2 plug-in. Adds to
// the common slot value where the bundle lies (saved relative to the user's VST folder, without
// extension), which plug-in of a shell bundle it is, loading and relocating, and the plug-in's state,
// which is kept (CVSTStateData) while the plug-in cannot be loaded, so saving loses nothing.
//
// Saved form: "ioMap", "type" = "vst", "path", "pluginID", "savedState", "plugin<pluginID>" (the
// plug-in's state), "pluginName".
//
// Loading: Load and Relocate take a bundle the user picked; a bundle named by a saved form is loaded only
// when it lies inside the VST folder in use or a default VST folder, or the user picked it in this
// process; otherwise the slot stays missing, keeping its saved state. A saved path names "<path>.vst",
// else "<path>.so". Main thread only; the folder lock guards reading the folder preference.

#include <cstdint>

#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTStateData.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue
{
public:
  static constexpr char const* kClassID = "{37B3E375-2258-4189-8507-350088B68F4C}";
  static constexpr char const* kInterfaceID = kClassID;
  static constexpr char const* kInterfaceName = "CVSTPluginPropertyValue";

  typedef Core::MTRefCountItem<DataModel::Objects::ICaptureString*, Core::OwnedPtr<DataModel::Objects::ICaptureString>>
      CFolderPreferenceHolder;

  CVSTPluginPropertyValue();
  // Shares the plug-in and the folder preference; copies the saved state.
  CVSTPluginPropertyValue(CVSTPluginPropertyValue const& other);
  CVSTPluginPropertyValue& operator=(CVSTPluginPropertyValue const&) = delete;
  ~CVSTPluginPropertyValue() override;

  void* QueryInterface(char const* identifier) override;
  void const* QueryConstInterface(char const* identifier) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // The loaded plug-in's name, else the kept name, else the bundle's file name without extension.
  Core::CCharString GetPluginName() const override;
  // Looks up "vst_plugins_path" (then "vst_plugins_path_x64") unless a preference is held.
  void ConnectPreferences(Runtime::INamedObjectsFactory& preferences) override;
  void DisconnectPreferences() override;
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // The module file of the bundle the stored "path" names, when DeSerialize would load it.
  void GetStoredModules(Serialization::IReadDataStream const& stream, std::vector<std::string>& modules) const override;

  // Loads plug-in shellID of the bundle (or plain ".so" plug-in) the user picked and installs it; true when a
  // plug-in is loaded. A refused plug-in's reason goes to refusal when given. The pick is remembered for
  // the rest of the process, so a stored path naming it loads again.
  bool Load(char const* path, std::int32_t shellID, Core::CCharString* refusal = nullptr);
  // Loads the same plug-in (pluginID) from another bundle the user picked; true when it was installed.
  bool Relocate(char const* path, Core::CCharString* refusal = nullptr);
  // Installs a loaded adapter (owned from now on), or records a plug-in that could not be loaded.
  void SetPlugin(CVSTPluginAdapter* adapter, char const* path, std::int32_t id);
  // The VST folder for stored paths: the preference, else the default folder; normalised.
  Core::CCharString GetPluginsFolder() const;
  // The path as saved: relative to folder when inside it, without the bundle extension.
  static Core::CCharString ToStoredPath(char const* path, char const* folder);

  Core::CCharString const& GetPath() const { return mPath; }
  std::int32_t GetPluginID() const { return mPluginID; }
  CVSTStateData const* GetSavedState() const { return mSavedState; }
  // The loaded plug-in, or null.
  CVSTPluginAdapter* GetAdapter() const;

private:
  // LoadPlugin / LoadStoredPlugin + the id and name rules shared by Load and DeSerialize.
  bool Install(CVSTPluginAdapter* adapter, char const* path, std::int32_t shellID);

  Core::CCharString mPath;
  Core::CCharString mPluginName;
  std::int32_t mPluginID;
  CFolderPreferenceHolder* mFolderPreference;
  mutable System::CCriticalSection mFolderLock;
  CVSTStateData* mSavedState;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
