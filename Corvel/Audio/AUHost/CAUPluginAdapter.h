#pragma once
// Finding Audio Unit components and opening one as a hosted plug-in.
//
//   GetBundleComponents (bundle path)   the bundle's registered components of the six hosted types, in
//                                       Info.plist order (else through its 'thng' resources)
//   CreatePlugin (type, sub-type, maker) the first registered component with those codes, opened and
//                                       wrapped as a CAUPluginAdapter; null when none or it does not open
//
// CAUPluginAdapter is the IAudioPlugin of an opened unit: product information (maker and name from the
// component name "Maker: Product", category by type), the processor (owning the unit), the factory presets
// and the saved state: "version" 1, "bypassed", "auId.type", "auId.subType", "auId.manufacturer" and
// "chunk", the unit's class info as a binary property list. Units with a Cocoa view have an editor
// (CAUEditorAdapter); others none.
//
// Threads: created, saved, restored and destroyed on the thread that loads or releases the slot.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"
#include "Corvel/Audio/AUHost/CAUEditorAdapter.h"
#include "Corvel/Audio/AUHost/CAUPreset.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

// One entry of a bundle's component list.
struct ComponentInfo
{
  UInt32 componentType = 0;
  UInt32 componentSubType = 0;
  UInt32 componentManufacturer = 0;
  Core::CCharString name;
};

// The initial folder of the "Load AU..." file dialog.
char const* GetDefaultComponentsFolder();
// The registered components a bundle's Info.plist lists; empty for a null or empty path, a path that is not
// a bundle, or a bundle without a usable component. A bundle whose Info.plist cannot be used gives the reason
// into refusal when given, else on the standard error stream.
std::vector<ComponentInfo> GetBundleComponents(char const* path, std::string* refusal = nullptr);
// Whether type is one of 'aufx', 'aumf', 'aumi', 'aumu', 'augn', 'aupn'.
bool IsHostedComponentType(UInt32 type);
// The product-info category code of a component type.
int ToCategoryCode(UInt32 componentType);

class CAUPluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
  static constexpr int kStateVersion = 1;

  // Takes ownership of unit (opened with the Component Manager).
  CAUPluginAdapter(AudioUnit unit, char const* name, char const* maker, UInt32 componentType,
                   UInt32 componentSubType, UInt32 componentManufacturer);
  CAUPluginAdapter(CAUPluginAdapter const&) = delete;
  CAUPluginAdapter& operator=(CAUPluginAdapter const&) = delete;
  // The editor, then the presets, then the processor (which closes the unit), then the product information.
  ~CAUPluginAdapter() override;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Plugin::IAudioProcessor& GetProcessor() override { return *mProcessor; }
  Plugin::IPluginEditor* GetEditor() override { return mEditor.get(); }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return mPresets; }
  // False, changing nothing but the bypass, for a state of another component; a chunk that is not a
  // property list is skipped.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  CAUAudioProcessor& GetAUProcessor() { return *mProcessor; }
  AudioUnit GetUnit() const { return mUnit; }
  int GetStateVersion() const { return mStateVersion; }
  UInt32 GetComponentType() const { return mComponentType; }
  UInt32 GetComponentSubType() const { return mComponentSubType; }
  UInt32 GetComponentManufacturer() const { return mComponentManufacturer; }
  CAUPreset const& GetPreset(int index) const { return mPresets.GetElement(index); }

private:
  DSP::CFilterProductInfo mProductInfo;
  AudioUnit mUnit;
  UInt32 mComponentType;
  UInt32 mComponentSubType;
  UInt32 mComponentManufacturer;
  std::unique_ptr<CAUAudioProcessor> mProcessor;
  int mStateVersion = kStateVersion;
  CoreUtilities::TDynamicCollection<CAUPreset, Plugin::IPreset> mPresets;
  std::unique_ptr<CAUEditorAdapter> mEditor;  // null without a usable Cocoa view
};

// The first registered component with the three codes, opened; owned by the caller. Null for codes all 0,
// no such component, a failing open, or a unit with more than kMaxParams parameters (refused with a message).
// refusal, when given, then receives the reason where one is known: the module's refusal when it does not
// open, the bundles of the component folders refused for their Info.plist when no component has the codes.
CAUPluginAdapter* CreatePlugin(UInt32 componentType, UInt32 componentSubType, UInt32 componentManufacturer,
                               std::string* refusal = nullptr);
// The unit, opened with the Component Manager and owned from now on, wrapped as CreatePlugin wraps it, its
// maker and name from componentName ("Maker: Product"); null, the unit closed, for more than kMaxParams
// parameters (refused with a message).
CAUPluginAdapter* AdaptOpenedUnit(AudioUnit unit, char const* componentName, UInt32 componentType,
                                  UInt32 componentSubType, UInt32 componentManufacturer);

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
