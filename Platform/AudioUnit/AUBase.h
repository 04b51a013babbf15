#pragma once
// Audio Unit base-class stand-in: the SDK classes an Audio Unit derives from. ComponentBase receives the
// entry's selectors, AUBase keeps the scopes and their elements (stream formats, buffers, names, parameter
// values), the host's callbacks and property listeners and dispatches properties, parameters and render
// calls to virtual operations; AUEffectBase adds the bypass flag and a one-bus effect's render; AUMIDIBase
// dispatches MIDI events; AUMIDIEffectBase joins them. Status codes may be thrown as OSStatus inside the
// layer; the dispatcher returns them to the host.
//
// Thread use: properties, initialisation and elements on the host's main thread; Render and MIDI on the
// host's render thread; global parameter values are atomic.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/AudioUnit/AudioUnitTypes.h"
#include "Platform/AudioUnit/ComponentEntry.h"

class AUBase;

// Holds zero or more parameters of a scope, indexed from 0, and a name.
class AUElement
{
public:
  explicit AUElement(AUBase& audioUnit);
  AUElement(AUElement const&) = delete;
  AUElement& operator=(AUElement const&) = delete;
  virtual ~AUElement();

  AUBase& GetAudioUnit() const { return mAudioUnit; }

  // Makes the element hold count parameters with identifiers 0..count-1, all at 0.
  void UseIndexedParameters(UInt32 count);
  UInt32 GetNumberOfParameters() const { return mParameterCount; }
  bool HasParameterID(AudioUnitParameterID id) const { return id < mParameterCount; }
  // Throws kAudioUnitErr_InvalidParameter for an unknown identifier.
  AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
  void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

  // The element's name (retained); null when it has none.
  CFStringRef GetName() const { return mName; }
  void SetName(CFStringRef name);
  bool HasName() const { return mName != nullptr; }

  virtual bool IsIOElement() const { return false; }

private:
  AUBase& mAudioUnit;
  std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mParameters;
  UInt32 mParameterCount = 0;
  CFStringRef mName = nullptr;
};

// An input or output bus: a stream format (linear PCM float, non-interleaved by default), a buffer list and a
// channel layout.
class AUIOElement : public AUElement
{
public:
  explicit AUIOElement(AUBase& audioUnit);
  ~AUIOElement() override;

  bool IsIOElement() const override { return true; }

  AudioStreamBasicDescription const& GetStreamFormat() const { return mStreamFormat; }
  // Sets the format; the buffers follow at the next allocation.
  virtual OSStatus SetStreamFormat(AudioStreamBasicDescription const& format);
  UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }
  bool IsInterleaved() const { return (mStreamFormat.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0; }

  // (Re)allocates the element's own buffers for at most maxFrames frames.
  void AllocateBuffer(UInt32 maxFrames);
  void DeallocateBuffer();
  bool HasBuffers() const { return !mBufferMemory.empty(); }
  // Points the buffer list at the element's own buffers, sized for frames. Throws
  // kAudioUnitErr_TooManyFramesToProcess beyond the allocation, -10851 without buffers.
  AudioBufferList& PrepareBuffer(UInt32 frames);
  // Points the buffer list at outside buffers (in-place processing); the list's buffer count must fit.
  AudioBufferList& SetBufferList(AudioBufferList const& buffers);
  AudioBufferList& GetBufferList() { return *reinterpret_cast<AudioBufferList*>(mBufferList.data()); }
  Float32* GetChannelData(UInt32 channel);

  // Channel layouts: the tags this element accepts (none: layouts are not supported).
  virtual std::vector<AudioChannelLayoutTag> GetChannelLayoutTags();
  // The layout's size in bytes (0: none); copies it to layout when given.
  virtual UInt32 GetAudioChannelLayout(AudioChannelLayout* layout, Boolean& writable);
  virtual OSStatus SetAudioChannelLayout(AudioChannelLayout const& layout);
  virtual OSStatus RemoveAudioChannelLayout();

  // The buffer list's byte size for count buffers.
  UInt32 BufferListCapacity() const { return mBufferListCapacity; }

protected:
  AudioStreamBasicDescription mStreamFormat;

private:
  void SizeBufferList(UInt32 count);

  std::vector<unsigned char> mBufferList;  // AudioBufferList storage, aligned by use of AudioBuffer members
  UInt32 mBufferListCapacity = 0;
  std::vector<Float32> mBufferMemory;
  UInt32 mAllocatedFrames = 0;
};

class AUInputElement : public AUIOElement
{
public:
  explicit AUInputElement(AUBase& audioUnit);

  void SetInputCallback(AURenderCallback proc, void* refCon);
  // Whether the host connected a render callback.
  bool HasConnection() const { return mCallback.inputProc != nullptr; }
  bool IsActive() const { return HasConnection(); }
  // Asks the host's callback for frames of this bus into the element's buffers (or, with ioBuffers null from
  // the host, the host's buffers). Answers the callback's status; kAudioUnitErr_NoConnection without one.
  OSStatus PullInput(AudioUnitRenderActionFlags& ioFlags, AudioTimeStamp const& timeStamp, AudioUnitElement element,
                     UInt32 frames);

private:
  AURenderCallbackStruct mCallback{nullptr, nullptr};
};

class AUOutputElement : public AUIOElement
{
public:
  explicit AUOutputElement(AUBase& audioUnit);
};

// The elements of one scope.
class AUScope
{
public:
  void Initialize(AUBase* audioUnit, AudioUnitScope scope, UInt32 count);
  UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
  // Null for an element the scope does not have.
  AUElement* GetElement(UInt32 index) const { return index < mElements.size() ? mElements[index].get() : nullptr; }
  // Throws kAudioUnitErr_InvalidElement for an element the scope does not have.
  AUElement* SafeGetElement(UInt32 index) const;
  AUIOElement* GetIOElement(UInt32 index) const;
  void SetNumberOfElements(UInt32 count);
  AudioUnitScope GetScope() const { return mScope; }

private:
  AUBase* mAudioUnit = nullptr;
  AudioUnitScope mScope = kAudioUnitScope_Global;
  std::vector<std::unique_ptr<AUElement>> mElements;
};

class AUElementCreator
{
public:
  virtual ~AUElementCreator() = default;
  // A new element of the scope; the base layer's choice for input and output scopes is AUInputElement and
  // AUOutputElement, a plain AUElement elsewhere.
  virtual AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) = 0;
};

// Receives the entry's selectors for one instance.
class ComponentBase
{
public:
  explicit ComponentBase(ComponentInstance instance);
  virtual ~ComponentBase();
  // Runs right after construction (AUBase creates its elements here) and right before deletion.
  virtual void PostConstructor() {}
  virtual void PreDestructor() {}
  virtual OSStatus Version() { return 0; }

  ComponentInstance GetComponentInstance() const { return mComponentInstance; }
  AudioComponentDescription GetComponentDescription() const;

  // Handles one selector; status codes thrown inside come back as the answer. Null or undersized
  // arguments give paramErr, an unknown selector badComponentSelector.
  OSStatus ComponentEntryDispatch(ComponentParameters const* params);

protected:
  virtual OSStatus DispatchSelector(SInt16 selector, ComponentParameters const& params) = 0;
  virtual bool CanDo(SInt16 selector) const;

private:
  ComponentInstance mComponentInstance;
};

class AUBase : public ComponentBase, public AUElementCreator
{
public:
  AUBase(ComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements);
  ~AUBase() override;

  void PostConstructor() override { CreateElements(); }

  // Creates the elements of every scope once (later calls do nothing).
  void CreateElements();
  AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) override;

  // Lifecycle operations, on the host's main thread.
  virtual OSStatus Initialize() { return noErr; }
  virtual void Cleanup() {}
  virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) { return noErr; }
  bool IsInitialized() const { return mInitialized; }
  OSStatus DoInitialize();
  void DoCleanup();

  // Properties of the adapter's own; the base layer's table is consulted when these answer
  // kAudioUnitErr_InvalidProperty.
  virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   UInt32& outDataSize, Boolean& outWritable);
  virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData);
  virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               void const* data, UInt32 dataSize);
  virtual OSStatus RemovePropertyValue(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

  // Parameters. SetParameter stores the value in the element; hosts' writes arrive here.
  virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue value, UInt32 bufferOffset);
  virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue& outValue);
  virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo);
  // The ids of the scope's parameters; returns the count, fills ids when given.
  virtual UInt32 GetParameterList(AudioUnitScope scope, AudioUnitParameterID* ids);

  // Render: the host's call for one output bus. Answers the status of RenderBus, whose default renders
  // bus 0 through Render.
  virtual OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp,
                             UInt32 bus, UInt32 frames);
  virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 frames);
  OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                    UInt32 frames, AudioBufferList& ioData);

  // Factory presets: the host's choice of a preset (kAudioUnitProperty_PresentPreset).
  virtual OSStatus NewFactoryPresetSet(AUPreset const& preset) { return kAudioUnitErr_InvalidProperty; }
  // The preset the host sees as current (retains the name).
  void SetAFactoryPresetAsCurrent(AUPreset const& preset);
  AUPreset const& GetCurrentPreset() const { return mCurrentPreset; }

  // Host state (kAudioUnitProperty_ClassInfo). SaveState makes a new dictionary (the caller releases it)
  // with "version" 0, the component's "type", "subtype" and "manufacturer", the current preset's "name" and
  // the global parameters as "data" (identifier and value pairs, 32 bits each). RestoreState takes such a
  // dictionary: anything else, another version or another component answers -10851 and changes nothing;
  // the parameters are written to the global element (non-finite values and unknown identifiers skipped).
  virtual OSStatus SaveState(CFPropertyListRef* outData);
  virtual OSStatus RestoreState(CFPropertyListRef data);
  // Factory presets (kAudioUnitProperty_FactoryPresets): a new array whose items point at AUPreset records
  // the unit owns; the caller releases the array. Without presets: kAudioUnitErr_InvalidProperty.
  virtual OSStatus GetPresets(CFArrayRef* outData) { return kAudioUnitErr_InvalidProperty; }

  virtual Float64 GetLatency() { return 0.0; }
  virtual Float64 GetTailTime() { return 0.0; }
  virtual bool SupportsTail() { return false; }

  virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element) { return !IsInitialized(); }
  // The supported (input, output) channel pairs; returns their count and sets pairs (null when none).
  virtual UInt32 SupportedNumChannels(AUChannelInfo const** outPairs);
  virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                      AudioStreamBasicDescription const& previous,
                                      AudioStreamBasicDescription const& format);
  virtual bool BusCountWritable(AudioUnitScope scope) { return false; }
  // Sets a scope's element count while uninitialised: -10849 once initialised, -10866 for a scope
  // other than input and output.
  OSStatus SetBusCount(AudioUnitScope scope, UInt32 count);

  // MIDI events from the host; the MIDI side of a derived class handles them.
  virtual OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
  {
    return badComponentSelector;
  }
  // Longer MIDI messages (system exclusive) from the host.
  virtual OSStatus SysEx(UInt8 const* data, UInt32 length) { return badComponentSelector; }
  // The value strings of an indexed parameter (kAudioUnitProperty_ParameterValueStrings): a new array of
  // CFStrings the caller releases, set only when outStrings is given. Without strings:
  // kAudioUnitErr_InvalidProperty.
  virtual OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings)
  {
    return kAudioUnitErr_InvalidProperty;
  }

  // Scopes and elements.
  AUScope& GetScope(AudioUnitScope scope);
  AUScope& Globals() { return mGlobal; }
  AUScope& Inputs() { return mInputs; }
  AUScope& Outputs() { return mOutputs; }
  AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);
  // Throws -10866 for an unknown scope, -10877 for a missing element.
  AUElement* SafeGetElement(AudioUnitScope scope, AudioUnitElement element);
  AUIOElement* GetIOElement(AudioUnitScope scope, AudioUnitElement element);
  AUInputElement* GetInput(AudioUnitElement element);
  AUOutputElement* GetOutput(AudioUnitElement element);

  // The sample rate of output 0 (input 0 without outputs).
  Float64 GetSampleRate();
  // Rates the layer accepts (kAudioUnitProperty_SampleRate answers -10851 for others, a stream format
  // with another rate -10868): finite, 1 Hz to 1.536 MHz.
  static constexpr Float64 kMinSampleRate = 1.0;
  static constexpr Float64 kMaxSampleRate = 1536000.0;
  static bool IsUsableSampleRate(Float64 rate);
  UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

  // Notifies the property's listeners.
  void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

  // Host callbacks; each answers kAudioUnitErr_CannotDoInCurrentContext when the host gave none.
  OSStatus CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo);
  OSStatus CallHostMusicalTimeLocation(UInt32* outDeltaSampleOffsetToNextBeat, Float32* outTimeSigNumerator,
                                       UInt32* outTimeSigDenominator, Float64* outCurrentMeasureDownBeat);
  OSStatus CallHostTransportState(Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                  Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                  Float64* outCycleStartBeat, Float64* outCycleEndBeat);

  // Removes the channel layout of an input or output element.
  OSStatus RemoveAudioChannelLayout(AudioUnitScope scope, AudioUnitElement element);

  // The channel count of a format change under the SDK's rule for packed formats.
  static void ChangeNumberChannels(AudioStreamBasicDescription& format, UInt32 channels);
  // The default format: float, non-interleaved, 44100 Hz, channels.
  static AudioStreamBasicDescription DefaultStreamFormat(UInt32 channels);

protected:
  OSStatus DispatchSelector(SInt16 selector, ComponentParameters const& params) override;

  OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   UInt32& outDataSize, Boolean& outWritable);
  OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               void* outData);
  OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               void const* data, UInt32 dataSize);

private:
  struct PropertyListener
  {
    AudioUnitPropertyID id;
    AudioUnitPropertyListenerProc proc;
    void* refCon;
  };

  void ReallocateBuffers();

  AUScope mGlobal;
  AUScope mInputs;
  AUScope mOutputs;
  UInt32 mInitialInputs;
  UInt32 mInitialOutputs;
  bool mElementsCreated = false;
  bool mInitialized = false;
  UInt32 mMaxFramesPerSlice = 1156;
  AUPreset mCurrentPreset{-1, nullptr};
  HostCallbackInfo mHostCallbacks{};
  // Listeners are held in place, so announcing a change (also from the render thread, after a block)
  // copies them without allocating.
  static constexpr int kMaxPropertyListeners = 64;
  std::mutex mListenersLock;  // guards mListeners and mListenersCount
  std::array<PropertyListener, kMaxPropertyListeners> mListeners{};
  int mListenersCount = 0;
};

// A one-bus effect: the bypass flag, and a render that pulls input 0 into output 0 through
// ProcessBufferLists (in place when asked). The bypass property (kAudioUnitProperty_BypassEffect) exists only
// for a unit that acts on ShouldBypassEffect and says so (SetActsOnBypassEffect); a host bypasses the others
// itself.
class AUEffectBase : public AUBase
{
public:
  AUEffectBase(ComponentInstance instance, bool processesInPlace = true);

  virtual void SetBypassEffect(bool bypass) { mBypassEffect = bypass; }
  bool ShouldBypassEffect() const { return mBypassEffect; }
  bool ProcessesInPlace() const { return mProcessesInPlace; }
  void SetProcessesInPlace(bool inPlace) { mProcessesInPlace = inPlace; }

  OSStatus Initialize() override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       void* outData) override;
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void const* data,
                       UInt32 dataSize) override;
  OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 frames) override;

  // One block from input to output; the base copies (bypass).
  virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, AudioBufferList const& input,
                                      AudioBufferList& output, UInt32 frames);

protected:
  // Called by a unit whose render acts on ShouldBypassEffect, before a host opens it.
  void SetActsOnBypassEffect(bool acts) { mActsOnBypassEffect = acts; }

private:
  bool mBypassEffect = false;
  bool mActsOnBypassEffect = false;
  bool mProcessesInPlace;
};

// MIDI dispatch: a channel message goes to HandleMidiEvent, which by default calls the per-message handlers.
class AUMIDIBase
{
public:
  explicit AUMIDIBase(AUBase& audioUnit) : mAudioUnit(audioUnit) {}
  virtual ~AUMIDIBase() = default;

  OSStatus HandleMIDIEventDispatch(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
  virtual OSStatus HandleSysEx(UInt8 const* data, UInt32 length) { return noErr; }

protected:
  virtual OSStatus HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                                   UInt32 startFrame);
  virtual OSStatus HandleNoteOn(uint8_t channel, uint8_t note, uint8_t velocity, UInt32 startFrame) { return noErr; }
  virtual OSStatus HandleNoteOff(uint8_t channel, uint8_t note, uint8_t velocity, UInt32 startFrame) { return noErr; }
  virtual OSStatus HandleControlChange(uint8_t channel, uint8_t controller, uint8_t value, UInt32 startFrame)
  {
    return noErr;
  }
  virtual OSStatus HandleProgramChange(uint8_t channel, uint8_t program) { return noErr; }
  virtual OSStatus HandlePitchWheel(uint8_t channel, uint8_t lsb, uint8_t msb, UInt32 startFrame) { return noErr; }

  AUBase& mAudioUnit;
};

class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase
{
public:
  AUMIDIEffectBase(ComponentInstance instance, bool processesInPlace = false);

  OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) override
  {
    return HandleMIDIEventDispatch(status, data1, data2, offsetSampleFrame);
  }
  OSStatus SysEx(UInt8 const* data, UInt32 length) override { return HandleSysEx(data, length); }
};

// The entry body for an Audio Unit class: the open selector creates a T for the instance and stores it,
// close deletes it, every other selector goes to the instance.
template <class T>
struct AUComponentEntry
{
  static OSStatus Dispatch(ComponentParameters* params, void* storage)
  {
    if (!params)
      return paramErr;
    if (params->what == kComponentOpenSelect || params->what == kComponentCloseSelect) {
      if (params->paramSize < sizeof(intptr_t))
        return paramErr;
      ComponentInstance instance = reinterpret_cast<ComponentInstance>(params->params[0]);
      if (!instance)
        return paramErr;
      if (params->what == kComponentOpenSelect)
        return Open(instance);
      T* self = static_cast<T*>(static_cast<ComponentBase*>(instance->storage));
      if (instance->storage != storage || !self)
        return paramErr;
      self->PreDestructor();
      delete self;
      instance->storage = nullptr;
      return noErr;
    }
    if (!storage)
      return params->what == kComponentVersionSelect ? 0 : paramErr;
    return static_cast<ComponentBase*>(storage)->ComponentEntryDispatch(params);
  }

private:
  static OSStatus Open(ComponentInstance instance)
  {
    if (instance->storage)
      return paramErr;
    try {
      std::unique_ptr<T> self(new T(instance));
      self->PostConstructor();
      instance->storage = static_cast<ComponentBase*>(self.release());
      return noErr;
    } catch (OSStatus status) {
      return status;
    } catch (...) {
      return kAudioUnitErr_FailedInitialization;
    }
  }
};
