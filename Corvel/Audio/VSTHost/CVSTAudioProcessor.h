#pragma once
// CVSTAudioProcessor: the audio side of a hosted VST 2 plug-in (IAudioProcessor over one AEffect).
//
//   Init:    stop; sample rate; block size (1024 when none is given); speaker arrangements; start
//   Process: [buffers grow if the plug-in raised its channel counts] -> time info -> hand queued MIDI
//            output to the block's target -> host-side bypass (latency-aligned dry signal) or
//            processReplacing in slices of at most the block size, each slice preceded by its own MIDI
//            input (<= 2048 events per block), offsets inside the slice
//            -> copy strided outputs back -> drop the block's MIDI target
//
// Threads: Process runs on the audio thread; Init, Start, Stop, SetBypass and SetParamValue on the thread
// that applies the slot's set-up and on the user interface; the plug-in may send MIDI
// (ProcessPluginEvents) and ask for the time information from any thread. The MIDI output lock guards
// the current MIDI output target, the queue and the writing of the time record; flags and the settings
// the host callback reads are atomic. Nothing is allocated per block unless a block is longer than the
// scratch buffers or the plug-in raises its channel counts.

#include <atomic>
#include <vector>

#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Audio/VSTHost/CVSTHostParamsAdapter.h"
#include "Corvel/System/CCriticalSection.h"
#include "Platform/VST2/VST2.h"

namespace Corvel {
namespace Audio {
namespace DSP {
class ITransportInfo;
}
namespace VSTHost {

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
  // Events per block in either direction.
  static constexpr int kMaxEvents = 2048;
  // Frames per processReplacing call when no maximum block size was given.
  static constexpr int kDefaultBlockSize = 1024;
  // The host bypass delay line holds at least this many samples, so a latency the plug-in reports only
  // once it processes is followed without allocating; a longer one is followed once the line has grown
  // between blocks (ReserveLatencyRoom), up to the line's size until then.
  static constexpr int kMinBypassDelayRoom = 32768;

  CVSTAudioProcessor(Platform::VST2::AEffect* effect, Platform::VST2::HostCallbackProc callback);
  CVSTAudioProcessor(CVSTAudioProcessor const&) = delete;
  CVSTAudioProcessor& operator=(CVSTAudioProcessor const&) = delete;
  ~CVSTAudioProcessor() override;

  DSP::IProcessInfo const& GetIOInfo() const override { return mIOInfo; }
  DSP::IIOConfiguration const& GetIOConfiguration() const override { return mCurrentConfig; }
  // effGetTailSize: 0 (not told) gives -1, 1 (none) gives 0.
  int GetTailSamples() const override;
  int GetLatencySamples() const override;
  void Init(Plugin::ProcessorSetup const& setup, double sampleRate) override;
  void Start() override;
  void Process(DSP::CProcessContext const& context) override;
  void Reserved() override {}
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool GetBypass() const override { return mBypass.load(); }
  Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Containers::IVector<CParam>& GetParams() override { return mParams; }
  void SetParamValue(int index, double value) override;
  // Grows the host bypass delay line to the latency the plug-in reports now (from silence).
  void ReserveLatencyRoom() override;

  // For the host callback.
  // The time record handed to the plug-in; asking for it turns on its updates.
  Platform::VST2::VstTimeInfo* GetTimeInfo();
  // audioMasterProcessEvents: MIDI events to the running block's target, or to the queue between
  // blocks. True when every MIDI event was taken.
  bool ProcessPluginEvents(Platform::VST2::VstEvents const* events);
  // The maximum block size of the last Init, or 1024 when none was given.
  int GetBlockSize() const;
  double GetSampleRate() const { return mSampleRate.load(); }
  // The last Init's host renders offline.
  bool IsOffline() const { return mOffline.load(); }
  CVSTHostParamsAdapter& GetParamsAdapter() { return mParams; }
  bool WantsTimeInfo() const { return mWantsTimeInfo.load(); }
  bool IsRunning() const { return mRunning.load(); }

private:
  void UpdateBuffers();
  // Hands the plug-in the block's MIDI input timed in [start, start + count), offsets relative to start;
  // events before the block go to the first slice, events after it to the last.
  void SendSliceEvents(DSP::CProcessContext const& context, int start, int count, bool first, bool last);
  // Requires: the MIDI output lock is held.
  void UpdateTimeInfo(DSP::ITransportInfo* transport);
  int GetProcessSliceSize() const;

  CVSTHostParamsAdapter mParams;
  Platform::VST2::AEffect* mEffect;
  DSP::CProcessInfo mIOInfo;
  DSP::CIOConfiguration mCurrentConfig;
  std::atomic<double> mSampleRate;
  std::atomic<bool> mOffline{false};
  DSP::CDelayCompensator mDelayLine;
  std::vector<float*> mInputPointers;
  std::vector<float*> mOutputPointers;
  std::vector<DSP::CDynamicAudioStream> mScratch;
  int mCurrentInputs;
  int mCurrentOutputs;
  std::atomic<int> mMaxBlockSize;
  // VstEvents with room for kMaxEvents pointers, and the records they point to.
  std::vector<unsigned char> mEventBlockMemory;
  Platform::VST2::VstEvents* mEventBlock;
  std::vector<Platform::VST2::VstMidiEvent> mMidiEvents;
  std::atomic<bool> mRunning;
  std::atomic<bool> mBypass;
  // Guards mMIDITarget, mBlockRunning, mMIDIQueue and the writing of mTimeInfo.
  System::CCriticalSection mMIDILock;
  MIDI::IMIDITarget* mMIDITarget;
  bool mBlockRunning;
  MIDI::CBufferMIDITarget mMIDIQueue;
  std::atomic<bool> mCanBypass;
  std::atomic<bool> mWantsTimeInfo;
  Platform::VST2::VstTimeInfo mTimeInfo;
};

// The VST frame rate of a transport frame-rate code; false (rate 0) for "none" and unknown codes.
bool ToVSTFrameRate(int transportCode, int& vstFrameRate);

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
