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
#include "Corvel/Audio/Plugin/CAudioPluginInternals.h"
#include "Corvel/Core/TCommand.h"
#include "CorvelExt/AUPlugin/CAUParamAdapter.h"
#include "Platform/AudioUnit/AUBase.h"

namespace CorvelExt {
namespace AUPlugin {

// The body of the bundle's component entry: hands the selector to the base layer's dispatcher for CAUPlug.
OSStatus CAUPlugEntry(ComponentParameters* params, void* storage);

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

  // ---- Properties ----
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData) override;
  Float64 GetLatency() override;
  Float64 GetTailTime() override;
  bool SupportsTail() override { return true; }

  // ---- Render and MIDI ----
  OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                     UInt32 frames) override;
  OSStatus ProcessBlock(AudioUnitRenderActionFlags& ioActionFlags, UInt32 frames);
  OSStatus HandleMIDIEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, UInt32 startFrame);
  // The core's output command: re-reads latency and tail and sends the output values to the host.
  void RefreshLatencyAndOutputs();

  // Index of the configuration that best matches the elements' channel counts, or -1.
  int FindBestIOConfiguration();
  // The input and output channel counts of configuration index for the current elements.
  void GetConfigurationChannelCounts(int index, int& inputs, int& outputs);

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
  int GetParameterCount() const { return mInputParams.GetCount() + mOutputParams.GetCount(); }
  void AnnounceLatency(int latency);
  void SetName(AudioUnitScope scope, AudioUnitElement element, char const* name);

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
  std::atomic<int32_t> mTail{0};
  bool mInPlace = false;
  bool mRendered = false;  // a block ran since Initialize (mTimeStamp is meaningful)
};

} // namespace AUPlugin
} // namespace CorvelExt
