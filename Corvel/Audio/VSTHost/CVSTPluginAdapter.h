#pragma once
// Loading hosted VST 2 plug-ins and the loaded plug-in itself.
//
//   ListPlugins (bundle)        the plug-ins a bundle offers: one for an ordinary bundle, the listed ones
//                               of a shell; leaves nothing open
//   LoadPlugin (bundle, id)     a new CVSTPluginAdapter (opened, stopped), or null
//   HostCallback                the audioMaster callback every plug-in is given
//
// CVSTPluginAdapter (IAudioPlugin) owns the code bundle, the AEffect (closed at destruction), the audio
// processor, the editor adapter and the programs as presets. The AEffect's resvd1 points to the adapter
// from the start of its construction to the start of its destruction; the host callback uses the adapter
// only once its ready flag is set.
//
// Which bundles are loaded: LoadPlugin is for a bundle the user picked on this machine; a bundle path
// read from stored data (state, preset, clipboard) goes through LoadStoredPlugin, which loads it only
// when it lies inside one of the given plug-in folders (links followed, ".." resolved).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Corvel/Audio/VSTHost/CVSTAudioProcessor.h"
#include "Corvel/Audio/VSTHost/CVSTEditorAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPreset.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Platform/VST2/VST2.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
  // Format of the state this adapter writes.
  static constexpr int kStateVersion = 2;

  // Opens effect (effOpen) and reads its texts, category, editor and programs. Takes bundle (released at
  // destruction). fallbackName names the plug-in when it gives no name.
  CVSTPluginAdapter(Platform::VST2::AEffect* effect, System::CBundle* bundle, char const* fallbackName);
  CVSTPluginAdapter(CVSTPluginAdapter const&) = delete;
  CVSTPluginAdapter& operator=(CVSTPluginAdapter const&) = delete;
  // Closes the plug-in (effClose), then releases the bundle.
  ~CVSTPluginAdapter() override;

  // State items: "version", "bypassed", "uniqueID", then "chunk" or "p0".."pN-1", "programNumber",
  // "programName".
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Plugin::IAudioProcessor& GetProcessor() override { return mProcessor; }
  Plugin::IPluginEditor* GetEditor() override { return mEditor.get(); }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return mPresets; }
  // Refuses (false) a state of another plug-in ("uniqueID") before restoring anything but the bypass.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  bool IsReady() const { return mReady.load(); }
  Platform::VST2::AEffect* GetEffect() const { return mEffect; }
  CVSTAudioProcessor& GetVSTProcessor() { return mProcessor; }
  CVSTEditorAdapter* GetVSTEditor() { return mEditor.get(); }
  int GetStateVersion() const { return mStateVersion; }

private:
  std::atomic<bool> mReady;
  DSP::CFilterProductInfo mProductInfo;
  System::CBundle* mBundle;
  Platform::VST2::AEffect* mEffect;
  CVSTAudioProcessor mProcessor;
  std::unique_ptr<CVSTEditorAdapter> mEditor;
  int mStateVersion;
  CoreUtilities::TDynamicCollection<CVSTPreset, Plugin::IPreset> mPresets;
};

// An entry of ListPlugins: shell identifier (0 for an ordinary bundle) and name.
struct CVSTPluginListEntry
{
  std::int32_t mShellID = 0;
  Core::CCharString mName;
};

// Shell bundles are asked for at most this many plug-ins, so a broken shell cannot hang a scan.
constexpr int kMaxShellPlugins = 10000;
// A plug-in declaring more programs, parameters, or inputs or outputs than these is refused at load.
constexpr int kMaxPrograms = 65536;
constexpr int kMaxParams = 65536;
constexpr int kMaxChannels = 256;

// The plug-ins the bundle offers, in the plug-in's order; empty on any failure.
// Requires: bundlePath was picked by the user, or passed System::IsLoadableBundlePath.
std::vector<CVSTPluginListEntry> ListPlugins(char const* bundlePath);

// The plug-in shellID (0 for an ordinary bundle) of the bundle (or plain ".so" plug-in), opened; owned by
// the caller. Null when the bundle does not load, exports no entry point, the entry point gives no
// plug-in, or the plug-in declares counts beyond the bounds above; refusal, when given, then receives
// the reason.
// Requires: bundlePath was picked by the user, or passed System::IsLoadableBundlePath.
CVSTPluginAdapter* LoadPlugin(char const* bundlePath, std::int32_t shellID, Core::CCharString* refusal = nullptr);

// LoadPlugin for a path read from stored data: null unless the bundle lies inside one of the count
// folders.
CVSTPluginAdapter* LoadStoredPlugin(char const* bundlePath, std::int32_t shellID, char const* const* folders,
                                    int count, Core::CCharString* refusal = nullptr);

// The audioMaster callback.
Platform::VST2::VstIntPtr HostCallback(Platform::VST2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                       Platform::VST2::VstIntPtr value, void* ptr, float opt);

// The product-info category code of a VST 2 category answer and effect flags.
int ToCategoryCode(Platform::VST2::VstIntPtr vstCategory, std::int32_t flags);

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
