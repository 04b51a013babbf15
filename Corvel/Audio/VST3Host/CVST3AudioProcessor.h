#pragma once
// CVST3AudioProcessor: the audio side of a hosted VST3 plug-in behind the framework's IAudioProcessor. It
// describes the plug-in's bus layouts as I/O configurations (tried once, at construction), sets the plug-in
// up (process set-up, bus arrangements and activation), and runs each block as VST3 process calls with
// parameter changes, events and a process context, translating MIDI both ways.
//
//   Process (block):  parameter values changed since the last block -> points at offset 0
//                     block split into sub-blocks of the set-up maximum (1024 when none was given)
//                     per sub-block: MIDI in -> events / mapped parameter points, process, MIDI out
//
// While the host stops calling Process (1.5 s without activity) an idle tick on the process-wide
// message-loop thread keeps sending parameter changes in zero-sample process calls, so edits made in the
// plug-in's editor still reach its processor. A plug-in without a bypass parameter is bypassed on the host
// side: inputs delayed by the plug-in's latency.
//
// Threads: Process on the audio thread, Init on the thread that sets up the slot, the idle tick on the
// message-loop thread; all three take the processing lock (the tick only by try-lock). The activity and
// audio-running flags are atomic.

#include <atomic>
#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Audio/VST3Host/CVST3HostParamsAdapter.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/System/CLockableBool.h"
#include "Corvel/System/CMessageLoopThread.h"
#include "Corvel/System/ITimerProvider.h"
#include "Platform/VST3/HostClasses.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

// The standard speaker arrangement of a channel count: 0 empty, 1 mono (0x80000), 2 stereo (0x3), 3 to 14
// and 24 the standard surround layouts, any other count its first n speakers ((1 << n) - 1).
Steinberg::Vst::SpeakerArrangement GetSpeakerArrangement(int channels);

class CVST3AudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
  // The idle tick's period.
  static constexpr int kIdleTickMs = 150;
  // Idle ticks without activity after which audio counts as stopped (more than 1499 ms).
  static constexpr int kIdleTicksToStop = 10;
  // Capacity of each event list; further events of a block are dropped.
  static constexpr int kMaxEvents = 2048;
  // The block size used when Init is given none.
  static constexpr int kDefaultBlockSize = 1024;
  // The host bypass delay line holds at least this many samples, so a latency the plug-in reports only
  // once it processes is followed without allocating; a longer one is followed up to the line's size
  // until the next Init.
  static constexpr int kMinBypassDelayRoom = 32768;

  // Holds one reference to each interface (processor and component required for processing; controller
  // may be null). timerProvider runs the idle tick; null: the process-wide message-loop thread.
  CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IComponent* component,
                      Steinberg::Vst::IEditController* controller,
                      System::ITimerProvider* timerProvider = nullptr);
  // Detaches when that was not done.
  ~CVST3AudioProcessor() override;
  CVST3AudioProcessor(CVST3AudioProcessor const&) = delete;
  CVST3AudioProcessor& operator=(CVST3AudioProcessor const&) = delete;

  DSP::IProcessInfo const& GetIOInfo() const override { return mIOInfo; }
  DSP::IIOConfiguration const& GetIOConfiguration() const override;
  int GetTailSamples() const override;
  int GetLatencySamples() const override;
  void Init(Plugin::ProcessorSetup const& setup, double sampleRate) override;
  void Start() override;
  void Process(DSP::CProcessContext const& context) override;
  void Reserved() override {}
  void Stop() override;
  // With a bypass parameter the plug-in bypasses itself (its exposed parameter set to its maximum or
  // minimum); the flag is stored either way.
  void SetBypass(bool bypassed) override;
  bool GetBypass() const override;
  Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Containers::IVector<CParam>& GetParams() override { return mParams; }
  void SetParamValue(int index, double value) override;

  // Stops the idle tick and cuts the parameters and this processor from the plug-in's interfaces, which
  // are released. Called before the plug-in is terminated.
  void Detach();
  // The idle tick (run by the timer every kIdleTickMs).
  void OnIdleTick();

  CVST3HostParamsAdapter& GetParamsAdapter() { return mParams; }
  int GetBypassParamIndex() const { return mBypassIndex; }
  int GetProgramChangeParamIndex() const { return mProgramChangeIndex; }

private:
  struct SBusArrangement
  {
    bool mActive;
    Steinberg::Vst::SpeakerArrangement mArrangement;
  };
  // One entry per audio input bus, then per audio output bus.
  typedef std::vector<SBusArrangement> ArrangementSet;

  void BuildIOInfo();
  // Adds configuration (with its arrangement set) unless an equal one is listed.
  void AddConfiguration(std::vector<DSP::CIOConfiguration>& configurations, DSP::CIOConfiguration const& configuration,
                        ArrangementSet const& set);
  DSP::CIOConfiguration ReadConfiguration(int activeInputs, int activeOutputs);
  // Adds a point at offset 0 for each parameter whose value changed since it was last sent; returns
  // whether there was any.
  bool CollectParameterChanges();
  void FillProcessContext(DSP::CProcessContext const& context);
  void AdvanceProcessContext(int frames);
  void ConvertMIDIInput(DSP::CProcessContext const& context, int start, int frames, int eventsCount);
  void AddMappedParameterPoint(int channel, int controller, int offset, double value);
  void SendMIDIOutput(DSP::CProcessContext const& context, int start);
  // A zero-sample process call carrying the input parameter changes.
  void ProcessParameterChangesOnly(bool withTransport);

  CVST3HostParamsAdapter mParams;
  DSP::CProcessInfo mIOInfo;
  int mChosenConfiguration;
  Steinberg::Vst::IAudioProcessor* mProcessor;
  Steinberg::Vst::IEditController* mController;
  Steinberg::Vst::IComponent* mComponent;
  Steinberg::Vst::IMidiMapping* mMidiMapping;
  Steinberg::Vst::EventList* mInputEvents;
  Steinberg::Vst::EventList* mOutputEvents;
  Steinberg::Vst::ParameterChanges* mInputChanges;
  Steinberg::Vst::ParameterChanges* mOutputChanges;
  std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuffers;
  std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuffers;
  std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuffersEmpty;
  std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuffersEmpty;
  std::vector<std::vector<float*>> mInputPointers;
  std::vector<std::vector<float*>> mOutputPointers;
  // Per global output channel: whether the plug-in writes into the scratch stream.
  std::vector<bool> mOutputToScratch;
  int mAudioInputs;
  int mAudioOutputs;
  int mEventInputs;
  int mEventOutputs;
  int mTotalInputs;
  int mTotalOutputs;
  std::vector<ArrangementSet> mArrangementSets;
  std::vector<Steinberg::Vst::SpeakerArrangement> mInputArrangements;
  std::vector<Steinberg::Vst::SpeakerArrangement> mOutputArrangements;
  int mBypassIndex;
  int mProgramChangeIndex;
  Steinberg::Vst::ParamID mProgramChangeID;
  int mProgramChangeSteps;
  double mSampleRate;
  int mBlockSize;
  // Real-time or offline, as the last Init set the plug-in up; every process call says the same.
  Steinberg::int32 mProcessMode = Steinberg::Vst::kRealtime;
  DSP::CDelayCompensator mBypassDelay;
  std::vector<DSP::CDynamicAudioStream> mScratch;
  std::atomic<bool> mStarted;
  mutable std::atomic<bool> mBypassed;
  std::atomic<bool> mInitialised;
  std::vector<double> mLastSent;
  Steinberg::Vst::ProcessContext mProcessContext;
  Steinberg::Vst::ProcessData mProcessData;
  System::CModelThreadHolder mLoopThread;
  System::ITimerProvider* mTimerProvider;
  Core::TCommand<CVST3AudioProcessor>* mTimerCommand;
  mutable System::CLockableBool mProcessingLock;
  std::atomic<bool> mActivitySeen;
  std::atomic<bool> mAudioRunning;
  int mIdleTicks;  // message-loop thread only
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
