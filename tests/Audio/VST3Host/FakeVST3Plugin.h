/*
 * Stands in for a real plug-in so that tests can drive host code without a module on disk. A test
 * fills the configuration fields, hands the object to the host, and afterwards reads the record
 * fields that the interface methods appended to. Bus methods share the two bus lists, so an
 * accepted arrangement shows up in later bus queries, and the controller methods share mParams
 * through FindParam. The test owns the object, and its lifetime does not depend on the reference
 * count. Apart from that atomic count nothing is synchronized, so records should be read when the
 * host is not calling in.
 */
#pragma once
// An in-process VST3 plug-in for the hosting tests: one object that is component, audio processor, edit
// controller and MIDI mapping, configured by the test and recording every call it receives (set-up, bus
// arrangements and activation, processing with its events and parameter points, parameter sets).
// Processing copies input channel min(c, inputs - 1) of bus 0 to every output channel c of bus 0.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/VST3/IEditController.h"

namespace VST3Test {

using namespace Steinberg;

// The output must have room for 128 units, the size of a String128: at most 127 characters are
// copied and a terminating zero follows. Longer text is cut without notice. Each byte goes through
// unsigned char so that values above 127 are not sign-extended, for example 0xE9 becomes 0x00E9
// and not 0xFFE9.
inline void CopyText(std::string const& text, char16* out)
{
  size_t i = 0;
  for (; i < text.size() && i < 127; ++i)
    out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}

// Stops at the terminator or after 128 units, so an unterminated String128 is not overrun. Units
// above 255 lose their high byte, which makes this suitable for plain ASCII text.
inline std::string ToASCII(char16 const* text)
{
  std::string out;
  for (int i = 0; i < 128 && text[i] != 0; ++i)
    out += static_cast<char>(text[i]);
  return out;
}

struct SFakeBus
{
  // Starts as configured and is overwritten when setBusArrangements accepts a non-zero arrangement
  // for this bus.
  int mChannels;
  bool mDefaultActive;
  std::string mName;
};

// The current value is held in normalized form; mMin and mMax serve to convert to and from plain
// values.
struct SFakeParam
{
  Vst::ParamID mID;
  std::string mTitle;
  int32 mSteps;
  int32 mFlags;
  double mMin;
  double mMax;
  double mNormalized;
};

struct SEventRecord
{
  uint16 mType;
  int32 mOffset;
  int16 mChannel;
  int16 mPitch;
  // Velocity for note events and pressure for poly pressure; other event types leave it, the
  // channel and the pitch at zero.
  float mValue;
};

// Points are listed queue by queue, so they are grouped by parameter and are not sorted by offset
// across parameters.
struct SPointRecord
{
  Vst::ParamID mID;
  int32 mOffset;
  double mValue;
};

// Starts zeroed for each process call. Without a process context the state and time fields stay
// zero, which looks the same as a context that holds zeros.
struct SProcessRecord
{
  int32 mSamples;
  int32 mProcessMode;
  bool mNullBuffers;
  bool mHasParamChanges;
  bool mHasOutputEvents;
  uint32 mContextState;
  double mProjectTimeMusic;
  double mBarPosition;
  int64 mProjectTimeSamples;
  std::vector<SEventRecord> mEvents;
  std::vector<SPointRecord> mPoints;
};

// The four interfaces each bring their own FUnknown base, but the single addRef and release below
// override all of them, so references taken through different interfaces share one count.
class CFakeVST3Plugin : public Vst::IComponent,
                        public Vst::IAudioProcessor,
                        public Vst::IEditController,
                        public Vst::IMidiMapping
{
public:
  // Configuration
  std::vector<SFakeBus> mInputBuses{{2, true, "Main In"}};
  std::vector<SFakeBus> mOutputBuses{{2, true, "Main Out"}};
  // Affects the bus count alone: getBusInfo answers for audio buses and returns kInvalidArgument
  // for event buses.
  int mEventInputs = 1;
  std::vector<SFakeParam> mParams;
  std::map<std::pair<int, int>, Vst::ParamID> mMidiMap;  // (channel 0-15, controller) -> parameter
  // Set to false to make queryInterface deny the mapping, as a plug-in without MIDI mapping would.
  bool mHasMidiMapping = true;
  uint32 mLatency = 0;
  // Returns whether a bus arrangement is accepted (default: 1 or 2 speakers on every used bus).
  std::function<bool(std::vector<Vst::SpeakerArrangement> const&, std::vector<Vst::SpeakerArrangement> const&)>
      mAcceptArrangements;
  // Called inside setParamNormalized.
  std::function<void(Vst::ParamID, double)> mOnSetParam;
  // Events the processor emits in its next process call with samples.
  std::vector<Vst::Event> mEventsToSend;

  // Records
  std::atomic<int> mRefCount{1};
  // This and the next three lists grow together by one entry per setupProcessing call, so the same
  // index describes the same call.
  std::vector<int32> mSetupBlockSizes;
  std::vector<double> mSetupRates;
  std::vector<int32> mSetupModes;      // processMode of each setupProcessing
  std::vector<bool> mActiveAtSetup;    // whether the component was active at each setupProcessing
  bool mActive = false;
  std::vector<bool> mProcessingStates;
  std::vector<bool> mActiveStates;
  // Audio buses only; event bus activations succeed but are not recorded.
  std::vector<std::vector<int>> mActivations;  // (direction, index, state)
  std::vector<SProcessRecord> mCalls;
  // A plain pointer with no reference taken, so it is usable just as long as the host keeps its
  // handler alive.
  Vst::IComponentHandler* mHandler = nullptr;

  CFakeVST3Plugin()
  {
    mAcceptArrangements = [](std::vector<Vst::SpeakerArrangement> const& ins,
                             std::vector<Vst::SpeakerArrangement> const& outs) {
      // An arrangement of 0 passes as an unused bus. One bus with more than two speakers refuses
      // the whole request, even if the others would fit.
      for (auto const* side : {&ins, &outs})
        for (Vst::SpeakerArrangement a : *side)
          if (a != 0 && Vst::GetSpeakerCount(a) > 2)
            return false;
      return true;
    };
  }
  virtual ~CFakeVST3Plugin() {}

  // Identifiers are not checked for duplicates; FindParam would return the first one added.
  void AddParam(Vst::ParamID id, std::string title, int32 steps, int32 flags, double min, double max,
                double normalized)
  {
    mParams.push_back({id, std::move(title), steps, flags, min, max, normalized});
  }
  // Returns null for an unknown identifier. The pointer leads into mParams, so a later AddParam
  // may invalidate it.
  SFakeParam* FindParam(Vst::ParamID id)
  {
    for (SFakeParam& p : mParams)
      if (p.mID == id)
        return &p;
    return nullptr;
  }

  // FUnknown
  tresult queryInterface(TUID const _iid, void** obj) override
  {
    // FUnknown is reached through IComponent every time, because the base is ambiguous here and
    // COM identity needs one constant address. The other casts matter too: each interface sits at
    // its own offset within the object.
    if (IIDEqual(_iid, Vst::IComponent::iid) || IIDEqual(_iid, IPluginBase::iid) || IIDEqual(_iid, FUnknown::iid))
      *obj = static_cast<Vst::IComponent*>(this);
    else if (IIDEqual(_iid, Vst::IAudioProcessor::iid))
      *obj = static_cast<Vst::IAudioProcessor*>(this);
    else if (IIDEqual(_iid, Vst::IEditController::iid))
      *obj = static_cast<Vst::IEditController*>(this);
    else if (IIDEqual(_iid, Vst::IMidiMapping::iid) && mHasMidiMapping)
      *obj = static_cast<Vst::IMidiMapping*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    // Counted on success only; a refused query returns a null pointer and leaves the count alone.
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return ++mRefCount; }
  // Does not delete at zero, since the test owns the object. The count starts at 1, so a return to
  // 1 means the host has given back every reference it took.
  uint32 release() override { return --mRefCount; }

  // IPluginBase
  tresult initialize(FUnknown*) override { return kResultOk; }
  tresult terminate() override { return kResultOk; }

  // IComponent
  tresult getControllerClassId(TUID) override { return kResultFalse; }
  tresult setIoMode(Vst::IoMode) override { return kResultOk; }
  int32 getBusCount(Vst::MediaType type, Vst::BusDirection dir) override
  {
    // Event buses exist on the input side only, and all other media types fall through to the
    // audio lists.
    if (type == Vst::kEvent)
      return dir == Vst::kInput ? mEventInputs : 0;
    return static_cast<int32>(dir == Vst::kInput ? mInputBuses.size() : mOutputBuses.size());
  }
  tresult getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
  {
    std::vector<SFakeBus> const& buses = dir == Vst::kInput ? mInputBuses : mOutputBuses;
    if (type != Vst::kAudio || index < 0 || index >= static_cast<int32>(buses.size()))
      return kInvalidArgument;
    bus.mediaType = type;
    bus.direction = dir;
    bus.channelCount = buses[static_cast<size_t>(index)].mChannels;
    CopyText(buses[static_cast<size_t>(index)].mName, bus.name);
    // The first bus of each direction is the main one and all later ones are auxiliary.
    bus.busType = index == 0 ? Vst::kMain : Vst::kAux;
    bus.flags = buses[static_cast<size_t>(index)].mDefaultActive ? Vst::BusInfo::kDefaultActive : 0;
    return kResultOk;
  }
  tresult getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }
  tresult activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
  {
    if (type == Vst::kAudio)
      mActivations.push_back({dir, index, state});
    return kResultOk;
  }
  tresult setActive(TBool state) override
  {
    mActiveStates.push_back(state != 0);
    // mActive is the present state, which setupProcessing copies into mActiveAtSetup;
    // mActiveStates above keeps the history, repeated calls included.
    mActive = state != 0;
    return kResultOk;
  }
  tresult setState(IBStream*) override { return kResultOk; }
  tresult getState(IBStream*) override { return kResultOk; }

  // IAudioProcessor
  tresult setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                             int32 numOuts) override
  {
    std::vector<Vst::SpeakerArrangement> ins(inputs, inputs + numIns);
    std::vector<Vst::SpeakerArrangement> outs(outputs, outputs + numOuts);
    // Decided before a bus is touched, so a refusal leaves the channel counts as they were.
    if (!mAcceptArrangements(ins, outs))
      return kResultFalse;
    // A zero arrangement keeps the bus's old channel count. For example, a stereo bus given a
    // one-speaker arrangement reports one channel from getBusInfo afterwards. Arrangements beyond
    // the configured buses are ignored.
    for (int32 i = 0; i < numIns && i < static_cast<int32>(mInputBuses.size()); ++i)
      if (ins[static_cast<size_t>(i)] != 0)
        mInputBuses[static_cast<size_t>(i)].mChannels = Vst::GetSpeakerCount(ins[static_cast<size_t>(i)]);
    for (int32 i = 0; i < numOuts && i < static_cast<int32>(mOutputBuses.size()); ++i)
      if (outs[static_cast<size_t>(i)] != 0)
        mOutputBuses[static_cast<size_t>(i)].mChannels = Vst::GetSpeakerCount(outs[static_cast<size_t>(i)]);
    return kResultOk;
  }
  tresult getBusArrangement(Vst::BusDirection, int32, Vst::SpeakerArrangement&) override { return kResultFalse; }
  tresult canProcessSampleSize(int32 size) override { return size == Vst::kSample32 ? kResultOk : kResultFalse; }
  uint32 getLatencySamples() override { return mLatency; }
  tresult setupProcessing(Vst::ProcessSetup& setup) override
  {
    mSetupBlockSizes.push_back(setup.maxSamplesPerBlock);
    mSetupRates.push_back(setup.sampleRate);
    mSetupModes.push_back(setup.processMode);
    mActiveAtSetup.push_back(mActive);
    return kResultOk;
  }
  tresult setProcessing(TBool state) override
  {
    mProcessingStates.push_back(state != 0);
    return kResultOk;
  }
  tresult process(Vst::ProcessData& data) override
  {
    SProcessRecord record{};
    record.mSamples = data.numSamples;
    record.mProcessMode = data.processMode;
    // Looks at input bus 0 only. The count is tested first, so without inputs the flag is false
    // and the array is not read.
    record.mNullBuffers = data.numInputs > 0 && data.inputs[0].channelBuffers32 == nullptr;
    record.mHasParamChanges = data.inputParameterChanges != nullptr;
    record.mHasOutputEvents = data.outputEvents != nullptr;
    if (data.processContext != nullptr)
    {
      record.mContextState = data.processContext->state;
      record.mProjectTimeMusic = data.processContext->projectTimeMusic;
      record.mBarPosition = data.processContext->barPositionMusic;
      record.mProjectTimeSamples = data.processContext->projectTimeSamples;
    }
    if (data.inputEvents != nullptr)
      for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i)
      {
        Vst::Event e;
        data.inputEvents->getEvent(i, e);
        // Fallback for event types not handled below: type and offset are kept, the rest is zero.
        SEventRecord r{e.type, e.sampleOffset, 0, 0, 0.0f};
        if (e.type == Vst::Event::kNoteOnEvent)
          r = {e.type, e.sampleOffset, e.noteOn.channel, e.noteOn.pitch, e.noteOn.velocity};
        else if (e.type == Vst::Event::kNoteOffEvent)
          r = {e.type, e.sampleOffset, e.noteOff.channel, e.noteOff.pitch, e.noteOff.velocity};
        else if (e.type == Vst::Event::kPolyPressureEvent)
          r = {e.type, e.sampleOffset, e.polyPressure.channel, e.polyPressure.pitch, e.polyPressure.pressure};
        record.mEvents.push_back(r);
      }
    if (data.inputParameterChanges != nullptr)
      for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q)
      {
        Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
          int32 offset = 0;
          double value = 0.0;
          queue->getPoint(p, offset, value);
          record.mPoints.push_back({queue->getParameterId(), offset, value});
        }
      }
    // A call with zero samples, as a host uses to pass on parameters alone, writes no audio and
    // leaves mEventsToSend waiting for a later call.
    if (data.numSamples > 0 && data.numOutputs > 0)
    {
      Vst::AudioBusBuffers& out = data.outputs[0];
      for (int32 c = 0; c < out.numChannels; ++c)
        for (int32 i = 0; i < data.numSamples; ++i)
        {
          // Stays zero without an input, so the output is silent rather than left unwritten. With
          // a mono input and c = 1, min(1, 0) picks channel 0, which puts the same signal on both
          // outputs.
          float value = 0.0f;
          if (data.numInputs > 0 && data.inputs[0].numChannels > 0)
            value = data.inputs[0].channelBuffers32[std::min(c, data.inputs[0].numChannels - 1)][i];
          out.channelBuffers32[c][i] = value;
        }
      if (data.outputEvents != nullptr)
        for (Vst::Event& e : mEventsToSend)
          data.outputEvents->addEvent(e);
      // Cleared even if the host passed no output event list, so unsent events do not surface in a
      // later call.
      mEventsToSend.clear();
    }
    mCalls.push_back(record);
    return kResultOk;
  }
  uint32 getTailSamples() override { return 0; }

  // IEditController
  tresult setComponentState(IBStream*) override { return kResultOk; }
  int32 getParameterCount() override { return static_cast<int32>(mParams.size()); }
  tresult getParameterInfo(int32 index, Vst::ParameterInfo& info) override
  {
    if (index < 0 || index >= getParameterCount())
      return kInvalidArgument;
    SFakeParam const& p = mParams[static_cast<size_t>(index)];
    info.id = p.mID;
    CopyText(p.mTitle, info.title);
    CopyText(p.mTitle, info.shortTitle);
    CopyText("dB", info.units);
    info.stepCount = p.mSteps;
    // Fixed for all parameters and independent of mNormalized, so the default and the current
    // value can differ.
    info.defaultNormalizedValue = 0.5;
    info.unitId = 0;
    info.flags = p.mFlags;
    return kResultOk;
  }
  tresult getParamStringByValue(Vst::ParamID id, Vst::ParamValue normalized, String128 string) override
  {
    SFakeParam* p = FindParam(id);
    if (p == nullptr)
      return kResultFalse;
    char text[64];
    // With limits -60 and 12, a normalized 0.5 gives -60 + 0.5 * 72 = -24 and the text "-24.0 dB".
    std::snprintf(text, sizeof(text), "%.1f dB", normalizedParamToPlain(id, normalized));
    CopyText(text, string);
    return kResultOk;
  }
  tresult getParamValueByString(Vst::ParamID id, TChar* string, Vst::ParamValue& normalized) override
  {
    std::string text = ToASCII(string);
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number, so "-24.0 dB" reads as
    // -24 and the text made above can be parsed back. If end has not moved there was no number,
    // and the output value is left untouched.
    const double plain = std::strtod(text.c_str(), &end);
    if (FindParam(id) == nullptr || end == text.c_str())
      return kResultFalse;
    normalized = plainParamToNormalized(id, plain);
    return kResultOk;
  }
  Vst::ParamValue normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue normalized) override
  {
    SFakeParam* p = FindParam(id);
    // Not clamped, so a normalized value outside 0 to 1 gives a plain value outside the limits.
    return p != nullptr ? p->mMin + normalized * (p->mMax - p->mMin) : 0.0;
  }
  Vst::ParamValue plainParamToNormalized(Vst::ParamID id, Vst::ParamValue plain) override
  {
    SFakeParam* p = FindParam(id);
    // Equal limits would divide by zero below, so they give 0, as does an unknown identifier.
    if (p == nullptr || p->mMax == p->mMin)
      return 0.0;
    // Plain values beyond the limits are clamped: with limits -60 and 12, a plain 20 gives 80 / 72
    // and is returned as 1.
    return std::min(1.0, std::max(0.0, (plain - p->mMin) / (p->mMax - p->mMin)));
  }
  Vst::ParamValue getParamNormalized(Vst::ParamID id) override
  {
    SFakeParam* p = FindParam(id);
    return p != nullptr ? p->mNormalized : 0.0;
  }
  tresult setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override
  {
    SFakeParam* p = FindParam(id);
    if (p == nullptr)
      return kResultFalse;
    // Stored as given, without clamping, and before the callback runs, so a callback that reads
    // the parameter back sees the new value. An unknown identifier returns earlier and triggers no
    // callback.
    p->mNormalized = value;
    if (mOnSetParam)
      mOnSetParam(id, value);
    return kResultOk;
  }
  tresult setComponentHandler(Vst::IComponentHandler* handler) override
  {
    mHandler = handler;
    return kResultOk;
  }
  IPlugView* createView(FIDString) override { return nullptr; }

  // IMidiMapping
  tresult getMidiControllerAssignment(int32 busIndex, int16 channel, Vst::CtrlNumber number,
                                      Vst::ParamID& id) override
  {
    // Only event bus 0 has a mapping. On refusal here or below, id is left unchanged.
    if (busIndex != 0)
      return kResultFalse;
    // Channel and controller must both match: an entry for {0, 74} answers channel 0 but not
    // channel 1.
    auto found = mMidiMap.find({channel, number});
    if (found == mMidiMap.end())
      return kResultFalse;
    id = found->second;
    return kResultOk;
  }
};

} // namespace VST3Test
