#pragma once
// CVST3PluginPropertyValue: the value of a band channel's plug-in slot that hosts a VST3 plug-in. Adds to
// the common slot value where the bundle lies (saved relative to the VST3 folder, without extension),
// which class of the bundle it is, loading and relocating, and the plug-in's state, which is kept
// (CVST3StateData) while the plug-in cannot be loaded, so saving loses nothing.
//
// Saved form: "ioMap", "type" = "vst3", "path", "pluginID" (32 upper-case hexadecimal digits),
// "savedState", "plugin<pluginID>" (the plug-in's state), "pluginName".
//
// Loading: LoadPlugin and Relocate take a bundle the user picked (remembered for this process); a bundle
// named by a saved form is loaded only when it lies inside the VST3 folder or is one the user picked;
// otherwise the slot stays missing, keeping its saved state. Main thread only; the folder setting and the
// picked bundles are guarded by a process-wide lock.

#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/Audio/VST3Host/CVST3StateData.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue
{
public:
  static constexpr char const* kClassID = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";
  static constexpr char const* kInterfaceID = kClassID;
  static constexpr char const* kInterfaceName = "CVST3PluginPropertyValue";

  CVST3PluginPropertyValue();
  // Shares the plug-in; copies path, name, class identifier and the saved state.
  CVST3PluginPropertyValue(CVST3PluginPropertyValue const& other);
  CVST3PluginPropertyValue& operator=(CVST3PluginPropertyValue const&) = delete;
  ~CVST3PluginPropertyValue() override;

  void* QueryInterface(char const* identifier) override;
  void const* QueryConstInterface(char const* identifier) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // The loaded plug-in's name, else the kept name, else the bundle's file name without extension.
  Core::CCharString GetPluginName() const override;
  // The VST3 folder is fixed: nothing to connect.
  void ConnectPreferences(Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // The module file of the bundle the stored "path" names, when DeSerialize would load it.
  void GetStoredModules(Serialization::IReadDataStream const& stream, std::vector<std::string>& modules) const override;

  // Loads class classID of the bundle the user picked and installs it; true when a plug-in is loaded.
  bool LoadPlugin(char const* path, Steinberg::FUID const& classID);
  // Loads the same class from another bundle the user picked; true when it was installed (else nothing
  // changes).
  bool Relocate(char const* path);

  // The VST3 folder for stored paths (process-wide): folder, or the default folder for null or empty.
  static void SetPluginsFolder(char const* folder);
  // The VST3 folder in use, normalised.
  static Core::CCharString GetPluginsFolder();
  // The path as saved: relative to folder when inside it (letter case ignored), without the bundle
  // extension, with forward slashes.
  static Core::CCharString ToStoredPath(char const* path, char const* folder);
  // The 16 bytes of id as 32 upper-case hexadecimal digits.
  static Core::CCharString ToHexText(Steinberg::FUID const& id);
  // Parses exactly 32 hexadecimal digits (either letter case); false otherwise.
  static bool ParseHexText(char const* text, Steinberg::FUID& id);

  Core::CCharString const& GetPath() const { return mPath; }
  Steinberg::FUID const& GetPluginClassID() const { return mClassID; }
  CVST3StateData const* GetSavedState() const { return mSavedState; }
  // The loaded plug-in, or null.
  CVST3PluginAdapter* GetAdapter() const;

private:
  // Installs adapter (owned from now on), or records a class that could not be loaded.
  void SetPlugin(CVST3PluginAdapter* adapter, char const* path, Steinberg::FUID const& classID);
  // The class-identifier and name rules of LoadPlugin, then SetPlugin.
  bool Install(CVST3PluginAdapter* adapter, char const* path, Steinberg::FUID const& classID);

  Core::CCharString mPath;
  Core::CCharString mPluginName;
  Steinberg::FUID mClassID;
  CVST3StateData* mSavedState;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
