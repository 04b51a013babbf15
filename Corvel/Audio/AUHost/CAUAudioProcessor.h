#pragma once
// CAUAudioProcessor: the audio side of a hosted Audio Unit behind the framework's IAudioProcessor. It owns
// the unit instance (closed with CloseComponent), describes the unit's channel configurations, sets the
// unit up for a rate, block size and configuration (stream formats per bus), and renders each block through
// the unit's output buses with an input render callback that feeds the block's inputs, MIDI with sample
// offsets, host callbacks for tempo, musical position and transport, and the unit's MIDI output collected for
// the block's target. A unit without its own bypass property is bypassed on the host side: inputs delayed by
// its latency.
//
//   Init (stop, rate, maximum frames, configuration, stream formats, start) -> Process per block:
//     transport snapshot -> queued MIDI output to the target -> bypass -> per slice of at most the
//     declared maximum: MIDI in, AudioUnitRender per output bus -> strided outputs copied back
//
// A unit that refused a stream format or failed to initialize gets no call while processing; its outputs
// are silence, as are the outputs of a bus whose render failed.
//
// Threads: Process, RenderInput and the unit's MIDI output (while rendering) on the audio thread; Init,
// Start, Stop, SetBypass and SetParamValue from the set-up thread or the user interface. The MIDI output lock
// guards the current MIDI target and the queue; Process takes it only for the hand-over at the start and
// the end of a block, never around AudioUnitRender. Flags read by the audio thread are atomic.

#include <atomic>
#include <vector>

#include "Corvel/Audio/AUHost/CAUHostParamsAdapter.h"
#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/System/CCriticalSection.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
  // Room of the MIDI output queue (events the unit sends while no block runs).
  static constexpr int kMIDIQueueSize = 2048;
  // Frames per render call when the set-up gives no block size.
  static constexpr int kDefaultSliceSize = 1024;
  // Room for the unit's supported channel pairs.
  static constexpr int kMaxChannelPairs = 128;
  // Bounds on what the unit reports: buses per scope, channels per bus (and the magnitude of a negative
  // pair), the configurations listed and their channel entries all together.
  static constexpr int kMaxBuses = 64;
  static constexpr int kMaxChannels = 64;
  static constexpr int kMaxConfigurations = 8192;
  static constexpr int kMaxConfigurationEntries = 1 << 19;
  // The longest host-side bypass delay, in samples.
  static constexpr int kMaxBypassDelay = 1 << 20;

  // Takes ownership of unit (opened with the Component Manager; null: a processor that does nothing).
  explicit CAUAudioProcessor(AudioUnit unit);
  // Detaches the parameters, stops and closes the unit.
  ~CAUAudioProcessor() override;
  CAUAudioProcessor(CAUAudioProcessor const&) = delete;
  CAUAudioProcessor& operator=(CAUAudioProcessor const&) = delete;

  DSP::IProcessInfo const& GetIOInfo() const override { return mIOInfo; }
  DSP::IIOConfiguration const& GetIOConfiguration() const override;
  int GetTailSamples() const override;
  int GetLatencySamples() const override;
  void Init(Plugin::ProcessorSetup const& setup, double sampleRate) override;
  void Start() override;
  void Process(DSP::CProcessContext const& context) override;
  void Reserved() override {}
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool GetBypass() const override;
  Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Containers::IVector<CParam>& GetParams() override { return mParams; }
  void SetParamValue(int index, double value) override;

  AudioUnit GetUnit() const { return mUnit; }
  CAUHostParamsAdapter& GetParamsAdapter() { return mParams; }
  bool IsBypassSupported() const { return mBypassSupported; }
  bool AreFormatsAccepted() const { return mFormatsAccepted.load(); }
  // Frames per render call since the last Init.
  int GetSliceSize() const { return mSliceSize; }
  AudioTimeStamp const& GetRenderTimeStamp() const { return mTimeStamp; }
  System::CCriticalSection& GetMIDIOutputLock() { return mMIDILock; }

  // The unit's callbacks (the processor is their user data).
  static OSStatus RenderInput(void* refCon, AudioUnitRenderActionFlags* ioActionFlags, AudioTimeStamp const* timeStamp,
                              UInt32 busNumber, UInt32 frames, AudioBufferList* ioData);
  static OSStatus ReceiveMIDIOutput(void* userData, AudioTimeStamp const* timeStamp, UInt32 outputNumber,
                                    MIDIPacketList const* packets);
  static OSStatus GetBeatAndTempo(void* userData, Float64* outCurrentBeat, Float64* outCurrentTempo);
  static OSStatus GetMusicalTimeLocation(void* userData, UInt32* outDeltaSampleOffsetToNextBeat,
                                         Float32* outTimeSigNumerator, UInt32* outTimeSigDenominator,
                                         Float64* outCurrentMeasureDownBeat);
  static OSStatus GetTransportState(void* userData, Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat);

private:
  struct STransport
  {
    double mTempo = 0.0;
    double mBeat = 0.0;
    int32_t mNumerator = 0;
    int32_t mDenominator = 0;
    double mDownBeat = 0.0;
    bool mPlaying = false;
    bool mPlayingReported = false;
    double mSamplePosition = 0.0;
    bool mCycling = false;
    double mCycleStart = 0.0;
    double mCycleEnd = 0.0;
  };

  void ReadIOConfigurations();
  // Adds a configuration with these channels per active bus, counting its channel entries; false once
  // the list is full.
  bool AddConfiguration(std::vector<DSP::CIOConfiguration>& list, std::vector<int> const& inputs,
                        std::vector<int> const& outputs, int& entries) const;
  // Adds one configuration per combination of active buses.
  bool AddPerCombination(std::vector<DSP::CIOConfiguration>& list, int inputChannels, int outputChannels,
                         int& entries) const;
  void UpdateBuffers();
  void UpdateTransport(DSP::ITransportInfo* transport);
  int SecondsToSamples(AudioUnitPropertyID id, bool negativeIsUnknown) const;
  void SendMIDIInput(DSP::CProcessContext const& context, int start, int frames, int total);
  void SilenceOutputs(DSP::CProcessContext const& context, int frames);

  CAUHostParamsAdapter mParams;
  AudioUnit mUnit;
  DSP::CProcessInfo mIOInfo;
  double mSampleRate;
  DSP::CDelayCompensator mBypassDelay;
  std::vector<unsigned char> mInputListStorage;
  AudioBufferList* mInputList;
  std::vector<std::vector<unsigned char>> mOutputListStorage;
  std::vector<AudioBufferList*> mOutputLists;
  AudioTimeStamp mTimeStamp;
  std::vector<DSP::CDynamicAudioStream> mScratch;
  int mMaxBlockSize;
  int mSliceSize;
  std::atomic<bool> mStarted;
  std::atomic<bool> mBypass;
  STransport mTransport;
  System::CCriticalSection mMIDILock;
  MIDI::IMIDITarget* mMIDITarget;  // under mMIDILock
  bool mBlockRunning;              // under mMIDILock
  MIDI::CBufferMIDITarget mMIDIQueue;
  bool mBypassSupported;
  int mInputBusCount;
  int mOutputBusCount;
  std::atomic<bool> mFormatsAccepted;
  int mSelected;

  // The configuration in use, as UpdateBuffers read it.
  int mInputChannels;
  int mOutputChannels;
  std::vector<int> mInputBusFirst;
  std::vector<int> mOutputBusFirst;
  std::vector<int> mOutputBusChannels;
  // Per input and output channel: where the block's data starts (the slices advance from there).
  std::vector<float*> mInputData;
  std::vector<float*> mOutputData;
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
