#pragma once
// Opening VST3 plug-in bundles and the loaded plug-in.
//
//   GetModuleClasses (bundle)        the "Audio Module Class" classes the bundle's factory offers, in factory
//                                    order; leaves nothing open
//   CreatePluginAdapter (bundle, id) a new CVST3PluginAdapter for class id (component and controller created,
//                                    initialised and connected), or null
//
// A module is opened as: load the bundle ("<Name>.vst3/Contents/x86_64-linux/<Name>.so", or the
// "Contents/MacOS" layout), call its optional "ModuleEntry" (with the code's handle; else "bundleEntry"; false
// refuses the module), then "GetPluginFactory". Each opened module is closed with its optional "ModuleExit"
// (else "bundleExit") before the bundle is released (not after a refused entry). A created plug-in keeps
// its module open until it is destroyed.
//
// Bounds: a plug-in with more than kMaxAudioBuses audio buses or kMaxEventBuses event buses in a direction,
// more than kMaxBusChannels channels in a bus, or more than kMaxParams parameters is refused at creation
// (null, with the reason); a program list is read up to kMaxPrograms programs.
//
// The controller of a component is the component itself (a single-component plug-in) or an instance of the
// controller class the component names; a component naming none has no controller (no parameters,
// presets, handler or editor). A single-component plug-in is initialised and terminated once.
//
// Which bundles are loaded: GetModuleClasses and CreatePluginAdapter take a bundle the user picked; a bundle
// path read from stored data goes through CreateStoredPluginAdapter, which loads it only when it lies inside
// one of the given plug-in folders.
//
// Threads: created and destroyed on the thread that loads or releases the slot; no lock here.

#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Corvel/Audio/VST3Host/CVST3AudioProcessor.h"
#include "Corvel/Audio/VST3Host/CVST3ComponentHandler.h"
#include "Corvel/Audio/VST3Host/CVST3EditorAdapter.h"
#include "Corvel/Audio/VST3Host/CVST3HostApplication.h"
#include "Corvel/Audio/VST3Host/CVST3Preset.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Platform/VST3/IEditController.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

// A module's optional exit function ("ModuleExit" or "bundleExit").
typedef bool (*BundleExitProc)();

class CVST3PluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
  // Format of the state this adapter writes.
  static constexpr int kStateVersion = 1;

  // Adds its own references to component, processor and controller (null: none; may be the component
  // itself), connects component and controller, hands the component's state to the controller, creates
  // the processor adapter, the component handler, the editor and the presets. Takes hostApplication (one
  // reference), bundle and the module's exit function (called before the bundle is released).
  CVST3PluginAdapter(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor,
                     Steinberg::Vst::IEditController* controller, CVST3HostApplication* hostApplication,
                     System::CBundle* bundle, BundleExitProc bundleExit, DSP::CFilterProductInfo const& productInfo);
  CVST3PluginAdapter(CVST3PluginAdapter const&) = delete;
  CVST3PluginAdapter& operator=(CVST3PluginAdapter const&) = delete;
  // Undoes the construction: disconnect, detach processor, close the editor, detach the handler, terminate
  // controller and component, exit the module, release the bundle.
  ~CVST3PluginAdapter() override;

  // State items: "version", "bypassed", "chunk" (component state), "controllerChunk" (controller state).
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Plugin::IAudioProcessor& GetProcessor() override { return *mProcessor; }
  Plugin::IPluginEditor* GetEditor() override { return mEditor; }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return mPresets; }
  // True when "version", "bypassed" and "chunk" were found, else the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  CVST3AudioProcessor& GetVST3Processor() { return *mProcessor; }
  CVST3EditorAdapter* GetVST3Editor() { return mEditor; }
  CVST3ComponentHandler* GetComponentHandler() { return mHandler; }
  Steinberg::Vst::IComponent* GetComponent() const { return mComponent; }
  Steinberg::Vst::IEditController* GetController() const { return mController; }
  CVST3Preset const& GetPreset(int index) const { return mPresets.GetElement(index); }

private:
  void BuildPresets();

  DSP::CFilterProductInfo mProductInfo;
  System::CBundle* mBundle;
  BundleExitProc mBundleExit;
  Steinberg::Vst::IComponent* mComponent;
  Steinberg::Vst::IEditController* mController;
  // The controller is the component itself.
  bool mSingleComponent;
  std::unique_ptr<CVST3AudioProcessor> mProcessor;
  CVST3EditorAdapter* mEditor;
  CVST3HostApplication* mHostApplication;
  CVST3ComponentHandler* mHandler;
  CoreUtilities::TDynamicCollection<CVST3Preset, Plugin::IPreset> mPresets;
};

// An entry of GetModuleClasses.
struct CVST3ModuleClass
{
  Steinberg::FUID mClassID;
  Core::CCharString mName;
};

// The audio module classes of the bundle in factory order; empty on any failure.
// Requires: bundlePath was picked by the user, or passed System::IsLoadableBundlePath.
std::vector<CVST3ModuleClass> GetModuleClasses(char const* bundlePath);

constexpr int kMaxAudioBuses = 16;
constexpr int kMaxEventBuses = 16;
constexpr int kMaxBusChannels = 64;
constexpr int kMaxParams = 65536;
constexpr int kMaxPrograms = 65536;

// The plug-in of class classID in the bundle, owned by the caller; null on any failure. A plug-in beyond
// the bounds is refused; refusal, when given, receives the reason.
// Requires: bundlePath was picked by the user, or passed System::IsLoadableBundlePath.
CVST3PluginAdapter* CreatePluginAdapter(char const* bundlePath, Steinberg::FUID const& classID,
                                        Core::CCharString* refusal = nullptr);

// CreatePluginAdapter for a path read from stored data: null unless the bundle lies inside one of the
// count folders.
CVST3PluginAdapter* CreateStoredPluginAdapter(char const* bundlePath, Steinberg::FUID const& classID,
                                              char const* const* folders, int count,
                                              Core::CCharString* refusal = nullptr);

// The product-info category code of a class's sub-categories ("Fx|Reverb|Room" gives 7, "Fx" 2, others
// 14; null gives 13).
int ToCategoryCode(char const* subCategories);

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
