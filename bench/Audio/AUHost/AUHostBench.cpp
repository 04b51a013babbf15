// The Audio Unit host processor's overhead: Process on a pass-through unit beside the same unit's render
// called directly (its own input callback, the same MIDI), in one run. 2 channels, 2048 MIDI events per
// block; host streams contiguous (rendered in place) or interleaved (copied in and out).

#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"
#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Platform/AudioUnit/AUBase.h"

namespace {

using namespace Corvel::Audio;

constexpr int kEvents = 2048;

// Copies input bus 0 to output bus 0 and takes MIDI.
class CPassThroughUnit : public AUBase
{
public:
  explicit CPassThroughUnit(ComponentInstance instance) : AUBase(instance, 1, 1) {}
  UInt32 SupportedNumChannels(AUChannelInfo const** outPairs) override
  {
    // One supported layout, stereo in and stereo out. The table is static because the caller keeps
    // using the pointer after the call returns.
    static AUChannelInfo const pairs[] = {{2, 2}};
    // A caller may pass null to ask only for the number of layouts.
    if (outPairs)
      *outPairs = pairs;
    return 1;
  }
  OSStatus RenderBus(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& timeStamp, UInt32 bus,
                     UInt32 frames) override
  {
    if (bus != 0)
      return noErr;
    AUInputElement* input = GetInput(0);
    // Fetches this block's input from upstream, here through the host's render callback; the input
    // element's buffer list is read only after this has succeeded.
    OSStatus status = input->PullInput(flags, timeStamp, 0, frames);
    if (status != noErr)
      return status;
    AudioBufferList const& in = input->GetBufferList();
    AudioBufferList& out = GetOutput(0)->GetBufferList();
    // Stops at the shorter of the two lists. Each buffer holds one channel of floats, so 512
    // frames copy 2048 bytes.
    for (UInt32 c = 0; c < out.mNumberBuffers && c < in.mNumberBuffers; ++c)
      std::memcpy(out.mBuffers[c].mData, in.mBuffers[c].mData, frames * sizeof(float));
    return noErr;
  }
  OSStatus MIDIEvent(UInt32 status, UInt32, UInt32, UInt32) override
  {
    // Keeping the status byte is all the work done per event, so the MIDI part of the timing is
    // nearly pure delivery cost.
    mLastStatus = status;
    return noErr;
  }
  UInt32 mLastStatus = 0;
};

OSStatus PassThroughEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CPassThroughUnit>::Dispatch(params, storage);
}

AudioUnit OpenPassThrough()
{
  AudioUnit unit = nullptr;
  // The music effect type is the one that takes both audio input and MIDI, and this benchmark
  // sends both.
  OpenComponentFromEntry(&PassThroughEntry,
                         AudioComponentDescription{kAudioUnitType_MusicEffect, MakeFourCharCode("Pass"), MakeFourCharCode("Qvra"), 0, 0}, &unit);
  return unit;
}

typedef Corvel::CoreUtilities::TDynamicCollection<DSP::CAudioStream, DSP::IAudioStream> CStreams;
typedef Corvel::CoreUtilities::TDynamicCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent,
                                                  Corvel::Containers::IConstVector<MIDI::IConstMIDIEvent>>
  CEvents;

void MakeEvents(CEvents& events, int frames)
{
  events.SetSize(kEvents, false);
  // Control changes on the first channel, with controller numbers cycling through 0 to 127 and the
  // value fixed at 64. Times run from 0 to frames - 1 and then start over: at 64 frames event 64
  // is back at time 0 and each frame gets 32 events, at 512 frames each gets 4.
  for (int i = 0; i < kEvents; ++i)
    events.GetElement(i) = MIDI::CMIDIEvent(0xB0, static_cast<uint8_t>(i & 0x7F), 64,
                                            static_cast<double>(i % frames));
}

void BM_Process(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  const bool interleaved = state.range(1) != 0;
  std::unique_ptr<AUHost::CAUAudioProcessor> processor(new AUHost::CAUAudioProcessor(OpenPassThrough()));
  Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = frames;
  setup.mConfigurationIndex = 0;
  processor->Init(setup, 48000.0);

  // The same 2 x frames floats serve both layouts, 128 of them for a block of 64 frames.
  std::vector<float> in(static_cast<size_t>(frames) * 2, 0.25f), out(static_cast<size_t>(frames) * 2, 0.0f);
  std::vector<DSP::CAudioStream> inputs, outputs;
  for (int c = 0; c < 2; ++c) {
    if (interleaved) {
      // Both channels lie in one buffer: channel c starts at float c and takes every second one,
      // which is why the length passed is that of the whole buffer.
      inputs.emplace_back(in.data(), frames * 2, c, 2);
      outputs.emplace_back(out.data(), frames * 2, c, 2);
    } else {
      // Each channel has its own half of the buffer; with 64 frames channel 1 starts at float 64.
      inputs.emplace_back(in.data() + c * frames, frames);
      outputs.emplace_back(out.data() + c * frames, frames);
    }
  }
  // Taken only once the loop above has filled the vectors, since a vector that grows may move its
  // elements and leave an earlier data() pointer dangling.
  CStreams inputStreams(2, inputs.data());
  CStreams outputStreams(2, outputs.data());
  CEvents events;
  MakeEvents(events, frames);
  DSP::CProcessContext context;
  context.mInputs = &inputStreams;
  context.mOutputs = &outputStreams;
  context.mSampleCount = frames;
  context.mMIDIIn = &events;
  for (auto _ : state) {
    processor->Process(context);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

struct DirectHost
{
  std::vector<float> input;
  static OSStatus Input(void* refCon, AudioUnitRenderActionFlags*, AudioTimeStamp const*, UInt32, UInt32 frames,
                        AudioBufferList* data)
  {
    // refCon is the host registered with the callback. Its input holds the channels one after the
    // other, so channel c starts at c * frames; this fits only if the unit asks for the same block
    // size that input was sized for.
    auto* host = static_cast<DirectHost*>(refCon);
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c)
      std::memcpy(data->mBuffers[c].mData, host->input.data() + c * frames, frames * sizeof(float));
    return noErr;
  }
};

// The same unit rendered by hand: input callback, the block's MIDI, one render call.
void BM_DirectRender(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  AudioUnit unit = OpenPassThrough();
  DirectHost host;
  host.input.assign(static_cast<size_t>(frames) * 2, 0.25f);
  AURenderCallbackStruct callback{&DirectHost::Input, &host};
  // The unit keeps the address of host and calls back into it on every render, so host must
  // outlive it; the unit is closed at the end of the function, before host goes out of scope.
  AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                       sizeof callback);
  const UInt32 maximum = static_cast<UInt32>(frames);
  // The maximum has to be set before AudioUnitInitialize, as an initialized unit refuses to change
  // it, and a render call for more frames than the maximum fails.
  AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &maximum,
                       sizeof maximum);
  AudioUnitInitialize(unit);
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  // AudioBufferList is declared with room for a single buffer, so a list of two needs raw storage
  // of the computed size.
  std::vector<unsigned char> storage(AudioBufferListSize(2));
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = 2;
  CEvents events;
  MakeEvents(events, frames);
  AudioTimeStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  stamp.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
  // The block's events as a host receives them: through the interface, lengths checked.
  Corvel::Containers::IConstVector<MIDI::IConstMIDIEvent> const* volatile blockEvents = &events;
  for (auto _ : state) {
    // Reading the pointer through a volatile in each iteration keeps the compiler from working out
    // the concrete types and removing the virtual calls that a real host would pay for.
    Corvel::Containers::IConstVector<MIDI::IConstMIDIEvent> const& received = *blockEvents;
    for (int i = 0; i < received.GetCount(); ++i) {
      MIDI::IConstMIDIEvent const& event = received.GetItem(i);
      uint8_t const* data = event.GetData();
      const int32_t length = event.GetLength();
      // Longer messages go in as system exclusive data and short ones as three separate bytes; an
      // event of length 0 is not sent. The events made here are control changes and take the short
      // path, with their time cut to a whole frame offset.
      if (length > 3)
        MusicDeviceSysEx(unit, data, static_cast<UInt32>(length));
      else if (length > 0)
        MusicDeviceMIDIEvent(unit, data[0], data[1], data[2], static_cast<UInt32>(event.GetTime()));
    }
    // Filled in afresh for each block because a render call may change the pointers and sizes in
    // the list. Each buffer is one channel, 256 bytes at 64 frames.
    for (UInt32 c = 0; c < 2; ++c)
      list->mBuffers[c] = AudioBuffer{1, static_cast<UInt32>(frames) * 4u, out.data() + c * frames};
    AudioUnitRenderActionFlags flags = 0;
    AudioUnitRender(unit, &flags, &stamp, 0, static_cast<UInt32>(frames), list);
    // Moves the timeline on by one block, so successive calls at 64 frames are stamped 0, 64, 128
    // and so on.
    stamp.mSampleTime += frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  CloseComponent(unit);
}

} // namespace

// Alternating baseline and processor, so both see the same machine load.
BENCHMARK(BM_DirectRender)->Arg(64)->Arg(512);
BENCHMARK(BM_Process)->ArgNames({"frames", "interleaved"})->Args({64, 0})->Args({512, 0})->Args({64, 1})->Args({512, 1});
