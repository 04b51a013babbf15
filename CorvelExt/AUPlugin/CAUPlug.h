#pragma once
// CAUPlug: the Audio Unit the host opens. It derives from the base layer's AUMIDIEffectBase, owns the
// plug-in core and translates between the host's Audio Unit world and the core: buses and stream formats,
// channel pairs, initialisation, parameters, render and MIDI, transport. CAUPlugEntry is the body of the
// bundle's component entry.
//
// Threads: construction, properties, Initialize, Reset and destruction on the host's main thread; RenderBus
// and MIDI on the host's render thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/MIDI/IMIDITarget.h"
#include "Corvel/Audio/Plugin/CAudioPluginInternals.h"
#include "Corvel/Core/TCommand.h"
#include "CorvelExt/AUPlugin/CAUParamAdapter.h"
#include "Platform/AudioUnit/AUBase.h"

namespace CorvelExt {
namespace AUPlugin {

// The body of the bundle's component entry: hands the selector to the base layer's dispatcher for CAUPlug.
OSStatus CAUPlugEntry(ComponentParameters* params, void* storage);

// MIDI events the DSP sends during a block, each passed to the host's MIDI output callback as a one-packet
// list of 268 bytes (data beyond the list is cut) stamped with the block's sample time plus its offset.
class CAUMIDITarget : public Corvel::Audio::MIDI::IMIDITarget
{
public:
  CAUMIDITarget(AUMIDIOutputCallbackStruct const& output, AudioTimeStamp const& blockTime)
    : mOutput(output), mBlockTime(blockTime)
  {
  }
  // False without a host callback or when the callback fails.
  bool SendEvent(Corvel::Audio::MIDI::IConstMIDIEvent const& event) override;
  // Stops at the first failure.
  bool SendEvents(Corvel::Containers::IConstVector<Corvel::Audio::MIDI::IConstMIDIEvent> const& events) override;

private:
  AUMIDIOutputCallbackStruct mOutput;
  AudioTimeStamp const& mBlockTime;
};

class CAUPlug : public AUMIDIEffectBase
{
public:
  explicit CAUPlug(ComponentInstance instance);
  ~CAUPlug() override;
  CAUPlug(CAUPlug const&) = delete;
  CAUPlug& operator=(CAUPlug const&) = delete;

  // ---- Lifecycle ----
  OSStatus Version() override;
  OSStatus Initialize() override;
  void Cleanup() override;
  OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
  UInt32 SupportedNumChannels(AUChannelInfo const** outPairs) override;
  OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                              AudioStreamBasicDescription const& previous,
                              AudioStreamBasicDescription const& format) override;
  AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) override;
  bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element) override { return !IsInitialized(); }
  bool BusCountWritable(AudioUnitScope scope) override { return false; }

  // ---- Parameters ----
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                        AudioUnitParameterValue value, UInt32 bufferOffset) override;
  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo) override;
  void SetBypassEffect(bool bypass) override;
  // Fills a parameter's name, unit, range and default (normalised); the 52-byte name field stays empty
  // when the name does not fit.
  static void FillParameterInfo(AudioUnitParameterInfo& outInfo, char const* prefix,
                                Corvel::DataModel::Objects::IConstParamInfo const& info, double defaultValue);

  // ---- Properties ----
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData) override;
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void const* data,
                       UInt32 dataSize) override;
  Float64 GetLatency() override;
  Float64 GetTailTime() override;
  bool SupportsTail() override { return true; }
  // The folder of the module holding this code, one level up, "Resources", then the view bundle's name.
  static std::string GetCocoaViewBundlePath();
  // Whether that folder exists: without it, kAudioUnitProperty_CocoaUI answers fnfErr (-43).
  static bool HasCocoaViewBundle();

  // ---- Factory presets and host state ----
  OSStatus GetPresets(CFArrayRef* outData) override;
  OSStatus NewFactoryPresetSet(AUPreset const& preset) override;
  // Adds the plug-in state document under "QVA_PluginState"; an error status (and a log line) when it
  // could not be added.
  OSStatus SaveState(CFPropertyListRef* outData) override;
  // Loads the document under "QVA_PluginState" when present. A state of another component (its codes are
  // not this build's) or a document that does not parse or load is refused with -10851 and leaves the
  // instance as it was: parameters, the host's values and the current preset.
  OSStatus RestoreState(CFPropertyListRef data) override;

  // ---- Render and MIDI ----
  OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                     UInt32 frames) override;
  OSStatus ProcessBlock(AudioUnitRenderActionFlags& ioActionFlags, UInt32 frames);
  OSStatus HandleMIDIEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, UInt32 startFrame);
  // The core's output command: re-reads the latency and sends the output values to the host.
  void RefreshLatencyAndOutputs();
  // Render thread: the DSP's output values to the output parameters and the host's MIDI output.
  void PublishOutputParams();

  // Index of the configuration that best matches the elements' channel counts, or -1.
  int FindBestIOConfiguration();
  // The input and output channel counts of configuration index for the current elements.
  void GetConfigurationChannelCounts(int index, int& inputs, int& outputs);

  // Blocks the DSP ran, and how many of them went through the tail entry (silent input).
  struct CBlockStats
  {
    std::atomic<uint64_t> blocks{0};
    std::atomic<uint64_t> tailBlocks{0};
    std::atomic<bool> bypassed{false};  // the last block's bypass decision
  };
  CBlockStats const& GetBlockStats() const { return mBlockStats; }
  // MIDI events queued for the next block.
  int GetQueuedMIDIEventCount() const { return static_cast<int>(mMIDIQueue.size()); }

  Corvel::Audio::Plugin::CAudioPluginInternals& GetCore() { return mCore; }
  CAUParamsAdapter& GetInputParams() { return mInputParams; }
  CConstAUParamsAdapter& GetOutputParams() { return mOutputParams; }
  AudioTimeStamp const& GetTimeStamp() const { return mTimeStamp; }

  // Whether the host's executable file name begins with "live" or "Live".
  static bool IsLiveHost();
  // The host executable path IsLiveHost reads; empty: the process's own executable (tests set others).
  static void SetHostExecutablePathForTesting(std::string const& path);
  // The version number of a version text: "2.54" gives 0x00020504, "1.2.3" 0x00010203, "" 0.
  static UInt32 VersionFromText(char const* text);

  // Input and output elements for hosts that need channel layouts (the "Live" quirk).
  class CAUPlugInputElement;
  class CAUPlugOutputElement;

protected:
  OSStatus HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, UInt32 startFrame) override;
  OSStatus HandleControlChange(uint8_t, uint8_t, uint8_t, UInt32) override { return noErr; }

private:
  static Corvel::Audio::Plugin::CAudioPluginCreationInfo MakeCreationInfo();
  Corvel::Audio::DSP::IProcessInfo const& GetProcessInfo() const;
  void SizeChannelRecords(int inputs, int outputs);
  // The current configuration's bus channels and the host's bus elements, read once per set-up instead of
  // once per block (rendering needs an initialised unit, whose buses stay).
  void CacheBusChannels();
  int GetParameterCount() const { return mInputParams.GetCount() + mOutputParams.GetCount(); }
  void AnnounceLatency(int latency);
  void SetName(AudioUnitScope scope, AudioUnitElement element, char const* name);
  // The adapter of a parameter identifier (inputs, then outputs), or null.
  CAUParamAdapter* FindAdapter(AudioUnitParameterID id);
  // The global element's values follow the adapters' (after a restore).
  void SyncHostValues();

  Corvel::Audio::Plugin::CAudioPluginInternals mCore;
  std::vector<AUChannelInfo> mChannelPairs;
  std::vector<AudioChannelLayoutTag> mInputLayoutTags;
  std::vector<AudioChannelLayoutTag> mOutputLayoutTags;
  CAUParamsAdapter mInputParams;
  CConstAUParamsAdapter mOutputParams;
  float mSilentInput = 0.0f;
  float mScratchOutput = 0.0f;
  std::vector<AUPreset> mFactoryPresets;
  std::vector<double> mStoredValues;
  std::vector<Corvel::Audio::DSP::CAudioStream> mInputRecords;
  std::vector<Corvel::Audio::DSP::CAudioStream> mOutputRecords;
  AUMIDIOutputCallbackStruct mMIDIOutput{nullptr, nullptr};
  AudioTimeStamp mTimeStamp{};
  std::vector<Corvel::Audio::MIDI::CMIDIEvent> mMIDIQueue;
  Corvel::Audio::MIDI::CMIDIEvent mOutputEvent;
  Corvel::Audio::MIDI::CMIDIEvent mInputEvent;
  Corvel::Core::TCommand<CAUPlug> mOutputCommand;
  std::atomic<int32_t> mLatency{0};
  std::atomic<bool> mRetryRefresh{false};
  CBlockStats mBlockStats;  // an output refresh failed: retried after the next block
  bool mInPlace = false;
  // Per bus of the current configuration: its channel count (inputs: at least 0).
  std::vector<int> mInputBusChannels;
  std::vector<int> mOutputBusChannels;
  std::vector<AUInputElement*> mInputElements;
  std::vector<AUOutputElement*> mOutputElements;
  // The bypass last handed to the bypass manager (-1: none since set-up or reset); handed again on a change.
  std::atomic<int> mBypassSent{-1};
  std::atomic<bool> mRendered{false};  // a block ran since Initialize or Reset (mTimeStamp is meaningful)
  // Set by a host that renders offline: the core's deferred work runs at block boundaries.
  std::atomic<UInt32> mOfflineRender{0};
};

} // namespace AUPlugin
} // namespace CorvelExt
