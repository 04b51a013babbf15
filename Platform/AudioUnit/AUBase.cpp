/*
 * Runs an audio unit behind one component entry point: a call arrives as a selector with
 * pointer-sized arguments, is checked and decoded, and ends in property, parameter, render or MIDI
 * handling. Global, input and output scopes hold the elements; bus elements own a stream format
 * and sample memory, which a render fills and then copies or lends to the host. CreateElements has
 * to run before the scopes are used, and DoInitialize before rendering, because it allocates that
 * memory. Lookups report bad ids, scopes and elements by throwing an OSStatus, which
 * ComponentEntryDispatch turns into a return value.
 */
#include "Platform/AudioUnit/AUBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- AUElement ----

AUElement::AUElement(AUBase& audioUnit) : mAudioUnit(audioUnit) {}

// The element holds its own retain on the name, taken in SetName, and gives it back here.
AUElement::~AUElement()
{
  if (mName)
    CFRelease(mName);
}

// Parameter ids are plain indices from 0 to count - 1. Calling this again discards the old values
// and starts from zero; a count of 0 leaves the element without parameters.
void AUElement::UseIndexedParameters(UInt32 count)
{
  mParameters.reset(count ? new std::atomic<AudioUnitParameterValue>[count] : nullptr);
  // The array form of new need not give the atomics a value, so each one is stored explicitly
  // before anything can load it.
  for (UInt32 i = 0; i < count; ++i)
    mParameters[i].store(0.0f, std::memory_order_relaxed);
  mParameterCount = count;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const
{
  // Ids are unsigned, so this one comparison covers the whole range, including an element that
  // never had parameters set up.
  if (id >= mParameterCount)
    throw OSStatus(kAudioUnitErr_InvalidParameter);
  // Relaxed order is enough for a single value read on one thread and written on another: the
  // float arrives whole, but nothing is promised about the order in which two different parameters
  // become visible.
  return mParameters[id].load(std::memory_order_relaxed);
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
  if (id >= mParameterCount)
    throw OSStatus(kAudioUnitErr_InvalidParameter);
  mParameters[id].store(value, std::memory_order_relaxed);
}

void AUElement::SetName(CFStringRef name)
{
  // Retaining the new name before releasing the old one keeps the string alive when both are the
  // same object. A null name simply clears the current one.
  if (name)
    CFRetain(name);
  if (mName)
    CFRelease(mName);
  mName = name;
}

// ---- AUIOElement ----

AUIOElement::AUIOElement(AUBase& audioUnit)
  : AUElement(audioUnit), mStreamFormat(AUBase::DefaultStreamFormat(2))
{
  // Gives a new element a valid, empty buffer list for the default stereo format. Sample memory
  // comes later, from AllocateBuffer.
  SizeBufferList(2);
}

AUIOElement::~AUIOElement() = default;

// Stores the format without checking it or resizing memory. DispatchSetProperty validates what the
// host sends, and ChangeStreamFormat reallocates when the unit is already initialized. An override
// may return an error to refuse a format.
OSStatus AUIOElement::SetStreamFormat(AudioStreamBasicDescription const& format)
{
  mStreamFormat = format;
  return noErr;
}

void AUIOElement::SizeBufferList(UInt32 count)
{
  // AudioBufferList has one AudioBuffer built in, so the list is never sized below that, even for
  // a format with no channels.
  if (count == 0)
    count = 1;
  // Capacity only grows. Going from 2 buffers to 1 and back to 2 reuses the same storage, while
  // growth replaces it and invalidates references to the earlier list.
  if (count > mBufferListCapacity) {
    // The extra alignof(AudioBuffer) bytes leave room for an aligned start inside the byte
    // storage.
    mBufferList.assign(AudioBufferListSize(count) + alignof(AudioBuffer), 0);
    mBufferListCapacity = count;
  }
  // A resized list describes no buffers until PrepareBuffer or SetBufferList fills it in.
  GetBufferList().mNumberBuffers = 0;
}

// Sizes the list and the sample memory for the current format, so it has to run again whenever
// channel count, interleaving or the frame limit changes. Old samples are replaced with silence.
void AUIOElement::AllocateBuffer(UInt32 maxFrames)
{
  const UInt32 channels = NumberChannels();
  const UInt32 buffers = IsInterleaved() ? 1 : channels;
  SizeBufferList(buffers);
  // The cast makes the product a size_t computation. Two channels of 1024 frames take 2048 floats,
  // whether they are interleaved or not.
  mBufferMemory.assign(static_cast<size_t>(channels) * maxFrames, 0.0f);
  mAllocatedFrames = maxFrames;
  // Preparing zero frames sets buffer count, channel counts and data pointers while leaving the
  // byte sizes at 0, so the list already has its proper shape before the first render.
  PrepareBuffer(0);
}

void AUIOElement::DeallocateBuffer()
{
  mBufferMemory.clear();
  // clear alone keeps the vector's capacity; this asks for the memory to be given back.
  mBufferMemory.shrink_to_fit();
  mAllocatedFrames = 0;
  // Dropping the count keeps the list from exposing pointers into the memory just released.
  GetBufferList().mNumberBuffers = 0;
}

// Rebuilds the list from the element's own memory for this many frames. That also undoes any
// redirection left by SetBufferList or by a callback that replaced the data pointers in an earlier
// cycle.
AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames)
{
  // Empty memory means AllocateBuffer has not run since construction or since the last
  // DeallocateBuffer.
  if (mBufferMemory.empty() && NumberChannels() > 0)
    throw OSStatus(kAudioUnitErr_InvalidPropertyValue);
  if (frames > mAllocatedFrames)
    throw OSStatus(kAudioUnitErr_TooManyFramesToProcess);
  const UInt32 channels = NumberChannels();
  const bool interleaved = IsInterleaved();
  // Interleaved audio uses one buffer carrying all channels; otherwise there is one single-channel
  // buffer per channel.
  const UInt32 buffers = interleaved ? 1 : channels;
  const UInt32 perBuffer = interleaved ? channels : 1;
  AudioBufferList& list = GetBufferList();
  list.mNumberBuffers = buffers;
  for (UInt32 b = 0; b < buffers; ++b) {
    list.mBuffers[b].mNumberChannels = perBuffer;
    // The size covers the requested frames, not the allocation. For 512 stereo frames this is 512
    // * 2 * 4 = 4096 bytes in one interleaved buffer, or 512 * 1 * 4 = 2048 bytes in each of two.
    list.mBuffers[b].mDataByteSize = frames * perBuffer * sizeof(Float32);
    // Buffers are spaced by the allocated frame count, so their addresses stay put when the slice
    // length varies. With 1024 frames allocated and two separate channels, buffer 1 starts at
    // float 1024 even for a 512-frame slice.
    list.mBuffers[b].mData = mBufferMemory.data() + static_cast<size_t>(b) * perBuffer * mAllocatedFrames;
  }
  return list;
}

// Makes this element describe someone else's memory. Only the AudioBuffer records are copied, not
// samples, so the source memory has to outlive the use of this list; the next PrepareBuffer points
// it back to the element's own memory.
AudioBufferList& AUIOElement::SetBufferList(AudioBufferList const& buffers)
{
  // The capacity was fixed by SizeBufferList, and writing more records than that would run past
  // the list's storage.
  if (buffers.mNumberBuffers > mBufferListCapacity)
    throw OSStatus(-1);
  AudioBufferList& list = GetBufferList();
  list.mNumberBuffers = buffers.mNumberBuffers;
  for (UInt32 b = 0; b < buffers.mNumberBuffers; ++b)
    list.mBuffers[b] = buffers.mBuffers[b];
  return list;
}

// Returns the first sample of a channel in whatever memory the list currently describes. The
// stride depends on the format: interleaved data must be stepped by the channel count, separate
// buffers by one. For interleaved stereo, channel 1 starts one float into buffer 0.
Float32* AUIOElement::GetChannelData(UInt32 channel)
{
  AudioBufferList& list = GetBufferList();
  if (IsInterleaved())
    return list.mNumberBuffers ? static_cast<Float32*>(list.mBuffers[0].mData) + channel : nullptr;
  return channel < list.mNumberBuffers ? static_cast<Float32*>(list.mBuffers[channel].mData) : nullptr;
}

// An empty result means the bus has no channel layouts, and DispatchGetPropertyInfo then reports
// both layout properties as unsupported. A subclass with layouts overrides this together with the
// getter and setter below.
std::vector<AudioChannelLayoutTag> AUIOElement::GetChannelLayoutTags()
{
  return {};
}

// Returns the layout's size in bytes, and callers read 0 as no layout set. DispatchGetPropertyInfo
// passes a null layout to ask for the size alone, so an override has to accept null.
UInt32 AUIOElement::GetAudioChannelLayout(AudioChannelLayout*, Boolean& writable)
{
  writable = false;
  return 0;
}

OSStatus AUIOElement::SetAudioChannelLayout(AudioChannelLayout const&)
{
  return kAudioUnitErr_InvalidProperty;
}

// With no layout stored there is nothing to remove, so this succeeds.
OSStatus AUIOElement::RemoveAudioChannelLayout()
{
  return noErr;
}

// ---- AUInputElement, AUOutputElement ----

AUInputElement::AUInputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

// The callback and its refCon belong together: PullInput hands the refCon back as the first
// argument.
void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon)
{
  mCallback.inputProc = proc;
  mCallback.inputProcRefCon = refCon;
}

// Points the input at its own memory, then lets the callback fill it. The callback receives the
// list itself and may change its pointers, so readers should take the data from GetBufferList
// afterwards instead of assuming it lies in the element's memory.
OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioFlags, AudioTimeStamp const& timeStamp,
                                   AudioUnitElement element, UInt32 frames)
{
  if (!HasConnection())
    return kAudioUnitErr_NoConnection;
  AudioBufferList& list = PrepareBuffer(frames);
  return mCallback.inputProc(mCallback.inputProcRefCon, &ioFlags, &timeStamp, element, frames, &list);
}

AUOutputElement::AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

// ---- AUScope ----

void AUScope::Initialize(AUBase* audioUnit, AudioUnitScope scope, UInt32 count)
{
  // The owner and scope must be set before SetNumberOfElements, which uses both to create
  // elements. Clearing first means a repeated call builds fresh elements instead of keeping old
  // ones.
  mAudioUnit = audioUnit;
  mScope = scope;
  mElements.clear();
  SetNumberOfElements(count);
}

// The throwing form of GetElement, for callers that cannot go on without the element.
AUElement* AUScope::SafeGetElement(UInt32 index) const
{
  AUElement* element = GetElement(index);
  if (!element)
    throw OSStatus(kAudioUnitErr_InvalidElement);
  return element;
}

AUIOElement* AUScope::GetIOElement(UInt32 index) const
{
  AUElement* element = SafeGetElement(index);
  // The check is what makes the cast below valid, since a scope may also hold plain elements, as
  // the global one does.
  if (!element->IsIOElement())
    throw OSStatus(kAudioUnitErr_InvalidElement);
  return static_cast<AUIOElement*>(element);
}

// Elements below the new count survive with their format, name and parameters. Shrinking drops the
// ones at the end, so pointers to those must not be kept.
void AUScope::SetNumberOfElements(UInt32 count)
{
  if (count < mElements.size()) {
    mElements.resize(count);
    return;
  }
  // The current size is also the index of the next element. Growing from 1 to 3 creates elements 1
  // and 2.
  while (mElements.size() < count)
    mElements.emplace_back(mAudioUnit->CreateElement(mScope, static_cast<AudioUnitElement>(mElements.size())));
}

// ---- ComponentBase ----

ComponentBase::ComponentBase(ComponentInstance instance) : mComponentInstance(instance) {}

ComponentBase::~ComponentBase() = default;

AudioComponentDescription ComponentBase::GetComponentDescription() const
{
  // Without an instance the description is all zeros.
  return mComponentInstance ? mComponentInstance->description : AudioComponentDescription{};
}

// Support is read from the argument-count table: a negative count marks an unknown selector.
// ComponentEntryDispatch uses the same table, so the two agree on which selectors are known.
bool ComponentBase::CanDo(SInt16 selector) const
{
  return ComponentSelectorArgumentCount(selector) >= 0;
}

// Entry for calls from the host. It validates the argument block before anything reads it, answers
// the generic component selectors itself and passes the others to DispatchSelector.
OSStatus ComponentBase::ComponentEntryDispatch(ComponentParameters const* params)
{
  if (!params)
    return paramErr;
  const int count = ComponentSelectorArgumentCount(params->what);
  if (count < 0)
    return badComponentSelector;
  // paramSize is in bytes. A selector with five arguments needs 40 bytes where intptr_t is 8 bytes
  // wide; a shorter block would have the handlers read past its end.
  if (params->paramSize < count * sizeof(intptr_t))
    return paramErr;
  // The host calls through a C interface, so no exception may leave this function. A thrown
  // OSStatus becomes the result, and anything else, such as a failed allocation, becomes -1.
  try {
    switch (params->what) {
    case kComponentCanDoSelect:
      return CanDo(static_cast<SInt16>(params->params[0])) ? 1 : 0;
    case kComponentVersionSelect:
      return Version();
    case kComponentOpenSelect:
    case kComponentCloseSelect:
      return paramErr;  // handled by the entry
    default:
      return DispatchSelector(params->what, *params);
    }
  } catch (OSStatus status) {
    return status;
  } catch (...) {
    return -1;
  }
}

// ---- AUBase ----

AUBase::AUBase(ComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements)
  : ComponentBase(instance), mInitialInputs(numInputElements), mInitialOutputs(numOutputElements)
{
}

// Balances the retain taken by SetAFactoryPresetAsCurrent.
AUBase::~AUBase()
{
  if (mCurrentPreset.presetName)
    CFRelease(mCurrentPreset.presetName);
}

// The constructor only records the bus counts; this builds the elements from them. Later calls do
// nothing, so elements already configured by the host are kept.
void AUBase::CreateElements()
{
  if (mElementsCreated)
    return;
  mElementsCreated = true;
  mGlobal.Initialize(this, kAudioUnitScope_Global, 1);
  mInputs.Initialize(this, kAudioUnitScope_Input, mInitialInputs);
  mOutputs.Initialize(this, kAudioUnitScope_Output, mInitialOutputs);
}

// An override has to return an AUInputElement for the input scope and an AUOutputElement for the
// output scope, because GetInput and GetOutput cast to those types without checking further.
AUElement* AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement)
{
  switch (scope) {
  case kAudioUnitScope_Input:
    return new AUInputElement(*this);
  case kAudioUnitScope_Output:
    return new AUOutputElement(*this);
  default:
    return new AUElement(*this);
  }
}

// Initializing twice is harmless. Initialize comes first so that a subclass can refuse the current
// formats before memory is allocated, and the flag is set last, so a refusal or a throwing
// allocation leaves the unit uninitialized.
OSStatus AUBase::DoInitialize()
{
  if (mInitialized)
    return noErr;
  OSStatus status = Initialize();
  if (status != noErr)
    return status;
  ReallocateBuffers();
  mInitialized = true;
  return noErr;
}

void AUBase::DoCleanup()
{
  if (!mInitialized)
    return;
  // The subclass cleans up while the bus buffers still exist; they are released right after.
  Cleanup();
  for (AUScope* scope : {&mInputs, &mOutputs})
    for (UInt32 i = 0; i < scope->GetNumberOfElements(); ++i)
      scope->GetIOElement(i)->DeallocateBuffer();
  mInitialized = false;
}

// Gives each bus room for the largest slice, so that rendering only has to point into existing
// memory and need not allocate.
void AUBase::ReallocateBuffers()
{
  for (AUScope* scope : {&mInputs, &mOutputs})
    for (UInt32 i = 0; i < scope->GetNumberOfElements(); ++i)
      scope->GetIOElement(i)->AllocateBuffer(mMaxFramesPerSlice);
}

AUScope& AUBase::GetScope(AudioUnitScope scope)
{
  switch (scope) {
  case kAudioUnitScope_Global:
    return mGlobal;
  case kAudioUnitScope_Input:
    return mInputs;
  case kAudioUnitScope_Output:
    return mOutputs;
  // Scopes other than these three are not modelled. The throw reaches the host as an error code
  // through ComponentEntryDispatch.
  default:
    throw OSStatus(kAudioUnitErr_InvalidScope);
  }
}

// Returns null for a missing element but still throws for an unknown scope; SafeGetElement throws
// for both.
AUElement* AUBase::GetElement(AudioUnitScope scope, AudioUnitElement element)
{
  return GetScope(scope).GetElement(element);
}

AUElement* AUBase::SafeGetElement(AudioUnitScope scope, AudioUnitElement element)
{
  return GetScope(scope).SafeGetElement(element);
}

AUIOElement* AUBase::GetIOElement(AudioUnitScope scope, AudioUnitElement element)
{
  // Rejecting the global scope here gives the host an invalid-scope error, not the invalid-element
  // error that the scope's own check would give.
  if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
    throw OSStatus(kAudioUnitErr_InvalidScope);
  return GetScope(scope).GetIOElement(element);
}

AUInputElement* AUBase::GetInput(AudioUnitElement element)
{
  return static_cast<AUInputElement*>(mInputs.GetIOElement(element));
}

AUOutputElement* AUBase::GetOutput(AudioUnitElement element)
{
  return static_cast<AUOutputElement*>(mOutputs.GetIOElement(element));
}

// Both limits are inclusive. NaN and infinities are refused, so a stored rate can be used in
// arithmetic without further checks.
bool AUBase::IsUsableSampleRate(Float64 rate)
{
  return std::isfinite(rate) && rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// The first output decides the unit's rate, then the first input. A unit with no buses at all
// falls back to 44100.
Float64 AUBase::GetSampleRate()
{
  if (mOutputs.GetNumberOfElements())
    return GetOutput(0)->GetStreamFormat().mSampleRate;
  if (mInputs.GetNumberOfElements())
    return GetInput(0)->GetStreamFormat().mSampleRate;
  return 44100.0;
}

OSStatus AUBase::SetBusCount(AudioUnitScope scope, UInt32 count)
{
  // Buses added after initialization would have no sample memory, since DoInitialize allocates for
  // the buses that exist at that moment.
  if (mInitialized)
    return kAudioUnitErr_Initialized;
  if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
    throw OSStatus(kAudioUnitErr_InvalidScope);
  GetScope(scope).SetNumberOfElements(count);
  return noErr;
}

namespace {

// The dictionary retains key and value, so the local references are released here. Values are
// widened to 64 bits, which keeps a four-byte code with its top bit set positive and lets
// NumberMatches compare it directly.
void SetNumber(CFMutableDictionaryRef dictionary, char const* key, int64_t value)
{
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
  CFDictionarySetValue(dictionary, name, number);
  CFRelease(number);
  CFRelease(name);
}

// The result is borrowed from the dictionary: callers must not release it, and must retain it to
// keep it longer than the dictionary.
void const* GetValue(CFDictionaryRef dictionary, char const* key)
{
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  void const* value = CFDictionaryGetValue(dictionary, name);
  CFRelease(name);
  return value;
}

// True when the key is absent or holds a number equal to expected.
bool NumberMatches(CFDictionaryRef dictionary, char const* key, int64_t expected, bool required)
{
  CFTypeRef value = static_cast<CFTypeRef>(GetValue(dictionary, key));
  if (!value)
    return !required;
  // A value of another type, or a number that does not convert exactly, counts as a mismatch. The
  // type test has to come first, because CFNumberGetValue expects a number.
  int64_t number = 0;
  return CFGetTypeID(value) == kCFNumberTypeID &&
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) && number == expected;
}

} // namespace

// Builds a dictionary holding the component's identity, the preset name and the global parameters.
// The caller owns the result and has to release it. Parameters on input and output elements are
// not part of it.
OSStatus AUBase::SaveState(CFPropertyListRef* outData)
{
  if (!outData)
    return paramErr;
  const AudioComponentDescription description = GetComponentDescription();
  CFMutableDictionaryRef dictionary =
    CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  SetNumber(dictionary, "version", 0);
  SetNumber(dictionary, "type", description.componentType);
  SetNumber(dictionary, "subtype", description.componentSubType);
  SetNumber(dictionary, "manufacturer", description.componentManufacturer);
  CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "name", kCFStringEncodingUTF8);
  // Both branches yield a reference that has to be released: the existing name is retained to
  // match the freshly created fallback.
  CFStringRef name = mCurrentPreset.presetName
                       ? static_cast<CFStringRef>(CFRetain(mCurrentPreset.presetName))
                       : CFStringCreateWithCString(kCFAllocatorDefault, "Untitled", kCFStringEncodingUTF8);
  CFDictionarySetValue(dictionary, key, name);
  CFRelease(name);
  CFRelease(key);

  AUElement* globals = mGlobal.GetElement(0);
  std::vector<UInt8> bytes;
  const UInt32 count = globals ? globals->GetNumberOfParameters() : 0;
  bytes.reserve(count * 8u);
  // Each parameter becomes 8 bytes, a 4-byte id followed by a 4-byte float, both in the machine's
  // byte order. Three parameters give 24 bytes, with parameter 2 starting at offset 16.
  // RestoreState reads the same layout.
  for (UInt32 id = 0; id < count; ++id) {
    const AudioUnitParameterValue value = globals->GetParameter(id);
    UInt8 pair[8];
    std::memcpy(pair, &id, 4);
    std::memcpy(pair + 4, &value, 4);
    bytes.insert(bytes.end(), pair, pair + 8);
  }
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
  key = CFStringCreateWithCString(kCFAllocatorDefault, "data", kCFStringEncodingUTF8);
  CFDictionarySetValue(dictionary, key, data);
  CFRelease(key);
  CFRelease(data);
  *outData = dictionary;
  return noErr;
}

// All checks come before the first change, so a rejected state leaves parameters and preset as
// they were. The version is mandatory; the identity numbers are compared only when present.
OSStatus AUBase::RestoreState(CFPropertyListRef state)
{
  if (CFGetTypeID(state) != kCFDictionaryTypeID)
    return kAudioUnitErr_InvalidPropertyValue;
  CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(state);
  const AudioComponentDescription description = GetComponentDescription();
  if (!NumberMatches(dictionary, "version", 0, true) ||
      !NumberMatches(dictionary, "type", description.componentType, false) ||
      !NumberMatches(dictionary, "subtype", description.componentSubType, false) ||
      !NumberMatches(dictionary, "manufacturer", description.componentManufacturer, false))
    return kAudioUnitErr_InvalidPropertyValue;
  CFTypeRef data = static_cast<CFTypeRef>(GetValue(dictionary, "data"));
  // Missing data is accepted, but data that is present must be whole 8-byte pairs. A length of 20
  // is refused, since 20 % 8 leaves 4.
  if (data && (CFGetTypeID(data) != kCFDataTypeID || CFDataGetLength(static_cast<CFDataRef>(data)) % 8 != 0))
    return kAudioUnitErr_InvalidPropertyValue;
  CFTypeRef name = static_cast<CFTypeRef>(GetValue(dictionary, "name"));
  if (name && CFGetTypeID(name) != kCFStringTypeID)
    return kAudioUnitErr_InvalidPropertyValue;

  AUElement* globals = mGlobal.GetElement(0);
  if (data && globals) {
    UInt8 const* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(data));
    const CFIndex length = CFDataGetLength(static_cast<CFDataRef>(data));
    // memcpy is used because the byte array need not be aligned for the id or the float.
    for (CFIndex offset = 0; bytes && offset + 8 <= length; offset += 8) {
      AudioUnitParameterID id;
      AudioUnitParameterValue value;
      std::memcpy(&id, bytes + offset, 4);
      std::memcpy(&value, bytes + offset + 4, 4);
      // Pairs with an unknown id or a non-finite value are skipped without failing the restore.
      // Parameters that the data does not mention keep their current values.
      if (globals->HasParameterID(id) && std::isfinite(value))
        globals->SetParameter(id, value);
    }
  }
  if (name) {
    // The number -1 marks a restored preset as not being a factory one; DispatchSetProperty
    // accepts only numbers from 0 up when the host picks a preset. Without a name the current
    // preset stays.
    AUPreset preset{-1, static_cast<CFStringRef>(name)};
    SetAFactoryPresetAsCurrent(preset);
  }
  return noErr;
}

void AUBase::SetAFactoryPresetAsCurrent(AUPreset const& preset)
{
  // Retain comes before release so that setting the preset already current does not free its name
  // midway. The struct copy afterwards takes over the new reference.
  if (preset.presetName)
    CFRetain(preset.presetName);
  if (mCurrentPreset.presetName)
    CFRelease(mCurrentPreset.presetName);
  mCurrentPreset = preset;
}

// Returning 0 means no explicit channel list: the property is then reported as unsupported, and
// AUEffectBase::Initialize falls back to requiring equal channel counts.
UInt32 AUBase::SupportedNumChannels(AUChannelInfo const** outPairs)
{
  if (outPairs)
    *outPairs = nullptr;
  return 0;
}

// The unnamed argument is the previous format, supplied for overrides that need to compare.
// DispatchSetProperty calls this only after validation and only for a real change.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    AudioStreamBasicDescription const&, AudioStreamBasicDescription const& format)
{
  AUIOElement* io = GetIOElement(scope, element);
  OSStatus status = io->SetStreamFormat(format);
  // A new format can change channel count or interleaving, so an initialized bus needs its memory
  // laid out again. Before initialization DoInitialize takes care of that.
  if (status == noErr && mInitialized)
    io->AllocateBuffer(mMaxFramesPerSlice);
  return status;
}

OSStatus AUBase::RemoveAudioChannelLayout(AudioUnitScope scope, AudioUnitElement element)
{
  return GetIOElement(scope, element)->RemoveAudioChannelLayout();
}

// Recomputes the size fields that depend on the channel count and leaves rate, flags and sample
// width alone. In a non-interleaved format a frame counts one channel's sample: 32-bit stereo
// gives 4 bytes per frame, against 8 when interleaved.
void AUBase::ChangeNumberChannels(AudioStreamBasicDescription& format, UInt32 channels)
{
  const UInt32 sampleBytes = format.mBitsPerChannel / 8;
  const bool interleaved = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
  if (interleaved || format.mFormatID != kAudioFormatLinearPCM)
    format.mBytesPerFrame = sampleBytes * channels;
  else
    format.mBytesPerFrame = sampleBytes;
  format.mBytesPerPacket = format.mBytesPerFrame;
  format.mFramesPerPacket = 1;
  format.mChannelsPerFrame = channels;
}

// 32-bit float, one buffer per channel, at 44100. The flags and bit depth must be set before
// ChangeNumberChannels, which derives the byte sizes from them.
AudioStreamBasicDescription AUBase::DefaultStreamFormat(UInt32 channels)
{
  AudioStreamBasicDescription format{};
  format.mSampleRate = 44100.0;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBitsPerChannel = 32;
  ChangeNumberChannels(format, channels);
  return format;
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
  std::array<PropertyListener, kMaxPropertyListeners> listeners;
  int count = 0;
  {
    // The list is copied under the lock and the callbacks run after it is released. A listener may
    // therefore add or remove listeners from its callback without deadlocking on the mutex; such
    // changes take effect from the next notification.
    std::lock_guard<std::mutex> lock(mListenersLock);
    count = mListenersCount;
    std::copy_n(mListeners.begin(), count, listeners.begin());
  }
  for (int i = 0; i < count; ++i)
    if (listeners[i].id == id)
      listeners[i].proc(listeners[i].refCon, GetComponentInstance(), id, scope, element);
}

OSStatus AUBase::CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo)
{
  // The host is free to leave out any callback, so each one is tested before use. The record is
  // filled through the HostCallbacks property.
  if (!mHostCallbacks.beatAndTempoProc)
    return kAudioUnitErr_CannotDoInCurrentContext;
  return mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, outCurrentBeat, outCurrentTempo);
}

OSStatus AUBase::CallHostMusicalTimeLocation(UInt32* outDeltaSampleOffsetToNextBeat, Float32* outTimeSigNumerator,
                                             UInt32* outTimeSigDenominator, Float64* outCurrentMeasureDownBeat)
{
  if (!mHostCallbacks.musicalTimeLocationProc)
    return kAudioUnitErr_CannotDoInCurrentContext;
  return mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, outDeltaSampleOffsetToNextBeat,
                                                outTimeSigNumerator, outTimeSigDenominator,
                                                outCurrentMeasureDownBeat);
}

OSStatus AUBase::CallHostTransportState(Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                        Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                        Float64* outCycleStartBeat, Float64* outCycleEndBeat)
{
  if (!mHostCallbacks.transportStateProc)
    return kAudioUnitErr_CannotDoInCurrentContext;
  return mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, outIsPlaying, outTransportStateChanged,
                                           outCurrentSampleInTimeLine, outIsCycling, outCycleStartBeat,
                                           outCycleEndBeat);
}

// Hook for subclasses. Here, and in GetProperty and SetProperty, kAudioUnitErr_InvalidProperty
// means not handled and makes the dispatcher go on to its built-in properties; any other status is
// final.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&)
{
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*)
{
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void const*, UInt32)
{
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::RemovePropertyValue(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
  return kAudioUnitErr_InvalidPropertyValue;
}

// The last argument, a frame offset within the buffer, is ignored: the value takes effect at once.
// A subclass that wants sample-accurate changes has to override this.
OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32)
{
  SafeGetElement(scope, element)->SetParameter(id, value);
  return noErr;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& outValue)
{
  outValue = SafeGetElement(scope, element)->GetParameter(id);
  return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
  return kAudioUnitErr_InvalidParameter;
}

// Ids equal indices, as set up by UseIndexedParameters, so the list is simply 0, 1, 2 and so on. A
// null array asks for the count alone, and element 0 stands for the whole scope.
UInt32 AUBase::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* ids)
{
  AUElement* element = GetScope(scope).GetElement(0);
  const UInt32 count = element ? element->GetNumberOfParameters() : 0;
  for (UInt32 i = 0; ids && i < count; ++i)
    ids[i] = i;
  return count;
}

OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                           UInt32 frames)
{
  return bus == 0 ? Render(ioActionFlags, timeStamp, frames) : noErr;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, AudioTimeStamp const&, UInt32)
{
  return noErr;
}

// Renders one bus and delivers the result to the host's buffers. The checks all come before
// RenderBus, so a malformed request fails without advancing the unit's processing.
OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                          UInt32 frames, AudioBufferList& ioData)
{
  if (!mInitialized)
    return kAudioUnitErr_Uninitialized;
  if (frames > mMaxFramesPerSlice)
    return kAudioUnitErr_TooManyFramesToProcess;
  AUOutputElement* output = GetOutput(bus);
  // Has to precede RenderBus: it points the output list at the bus's own memory and sets the byte
  // sizes that processing writes to.
  AudioBufferList& own = output->PrepareBuffer(frames);
  if (ioData.mNumberBuffers != own.mNumberBuffers)
    return paramErr;
  // PrepareBuffer gives all buffers of a bus the same size, so the first one stands for them all.
  // For 512 frames in separate channels, a host buffer below 2048 bytes is refused.
  const UInt32 bytes = own.mNumberBuffers ? own.mBuffers[0].mDataByteSize : 0;
  // A null data pointer is allowed and skips the size test, because the unit will supply its own
  // memory for it.
  for (UInt32 b = 0; b < ioData.mNumberBuffers; ++b)
    if (ioData.mBuffers[b].mData && ioData.mBuffers[b].mDataByteSize < bytes)
      return paramErr;
  OSStatus status = RenderBus(ioActionFlags, timeStamp, bus, frames);
  if (status != noErr)
    return status;
  // The list is read after rendering because an in-place effect may have pointed it at the input's
  // memory.
  AudioBufferList& rendered = output->GetBufferList();
  for (UInt32 b = 0; b < ioData.mNumberBuffers && b < rendered.mNumberBuffers; ++b) {
    AudioBuffer& dest = ioData.mBuffers[b];
    AudioBuffer const& source = rendered.mBuffers[b];
    // A host that passed no memory is lent the unit's. It should use or copy the samples before
    // the next render, which writes to the same place. If host and unit already share the memory,
    // no copy is made.
    if (!dest.mData) {
      dest.mData = source.mData;
    } else if (dest.mData != source.mData && source.mData) {
      // memmove tolerates partly overlapping memory, and the smaller of the two sizes bounds the
      // copy.
      std::memmove(dest.mData, source.mData, std::min(dest.mDataByteSize, source.mDataByteSize));
    }
    dest.mDataByteSize = source.mDataByteSize;
    dest.mNumberChannels = source.mNumberChannels;
  }
  return noErr;
}

OSStatus AUBase::DispatchSelector(SInt16 selector, ComponentParameters const& params)
{
  // Arguments are read by position, which is only valid because ComponentEntryDispatch has
  // compared the block's size with the selector's argument count.
  intptr_t const* p = params.params;
  switch (selector) {
  case kAudioUnitInitializeSelect:
    return DoInitialize();
  case kAudioUnitUninitializeSelect:
    DoCleanup();
    return noErr;
  case kAudioUnitGetPropertyInfoSelect: {
    UInt32 size = 0;
    Boolean writable = false;
    OSStatus status = DispatchGetPropertyInfo(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), size, writable);
    if (status != noErr)
      return status;
    // Both results are optional: a host that wants only one of them passes null for the other.
    if (auto* outSize = reinterpret_cast<UInt32*>(p[3]))
      *outSize = size;
    if (auto* outWritable = reinterpret_cast<Boolean*>(p[4]))
      *outWritable = writable;
    return noErr;
  }
  // Serves two kinds of call. With a null data pointer only the size is returned; otherwise the
  // host's buffer is checked against that size, filled, and the size actually used is written
  // back.
  case kAudioUnitGetPropertySelect: {
    auto* ioSize = reinterpret_cast<UInt32*>(p[4]);
    if (!ioSize)
      return paramErr;
    UInt32 size = 0;
    Boolean writable = false;
    OSStatus status = DispatchGetPropertyInfo(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), size, writable);
    if (status != noErr)
      return status;
    void* outData = reinterpret_cast<void*>(p[3]);
    if (!outData) {
      *ioSize = size;
      return noErr;
    }
    // DispatchGetProperty is not told how large the buffer is, so this is the only check that
    // protects it from overflowing.
    if (*ioSize < size)
      return kAudioUnitErr_InvalidPropertyValue;
    status = DispatchGetProperty(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), outData);
    if (status == noErr)
      *ioSize = size;
    return status;
  }
  case kAudioUnitSetPropertySelect: {
    void const* data = reinterpret_cast<void const*>(p[3]);
    // A null data pointer means that the host wants the value removed, not set.
    if (!data)
      return RemovePropertyValue(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]));
    const OSStatus status = DispatchSetProperty(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), data, UInt32(p[4]));
    // Hosts that keep a bus's format learn of every accepted change.
    if (status == noErr && UInt32(p[0]) == kAudioUnitProperty_StreamFormat)
      PropertyChanged(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]));
    return status;
  }
  case kAudioUnitGetParameterSelect: {
    auto* outValue = reinterpret_cast<AudioUnitParameterValue*>(p[3]);
    if (!outValue)
      return paramErr;
    return GetParameter(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), *outValue);
  }
  case kAudioUnitSetParameterSelect: {
    // The float travels as raw bits in an integer slot, so it is copied, not converted. The slot
    // 0x3F800000 yields 1.0, whereas a numeric cast would give 1065353216.
    const uint32_t bits = static_cast<uint32_t>(p[3]);
    AudioUnitParameterValue value;
    std::memcpy(&value, &bits, sizeof value);
    return SetParameter(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), value, UInt32(p[4]));
  }
  case kAudioUnitResetSelect:
    return Reset(UInt32(p[0]), UInt32(p[1]));
  case kAudioUnitAddPropertyListenerSelect: {
    auto proc = reinterpret_cast<AudioUnitPropertyListenerProc>(p[1]);
    if (!proc)
      return paramErr;
    std::lock_guard<std::mutex> lock(mListenersLock);
    // The listener array has a fixed size, and a full one refuses the newcomer. The same listener
    // may be added twice and is then called twice.
    if (mListenersCount == kMaxPropertyListeners)
      return kAudioUnitErr_CannotDoInCurrentContext;
    mListeners[mListenersCount++] = {UInt32(p[0]), proc, reinterpret_cast<void*>(p[2])};
    return noErr;
  }
  case kAudioUnitRemovePropertyListenerWithUserDataSelect: {
    auto proc = reinterpret_cast<AudioUnitPropertyListenerProc>(p[1]);
    void* refCon = reinterpret_cast<void*>(p[2]);
    std::lock_guard<std::mutex> lock(mListenersLock);
    auto const end = mListeners.begin() + mListenersCount;
    // Id, function and refCon must all match, and each matching entry goes. remove_if keeps the
    // order of the rest: removing A from A, B, A, C leaves B, C and a count of 2.
    auto const kept = std::remove_if(mListeners.begin(), end, [&](PropertyListener const& l) {
      return l.id == UInt32(p[0]) && l.proc == proc && l.refCon == refCon;
    });
    mListenersCount = static_cast<int>(kept - mListeners.begin());
    return noErr;
  }
  case kAudioUnitRenderSelect: {
    auto* flags = reinterpret_cast<AudioUnitRenderActionFlags*>(p[0]);
    auto* timeStamp = reinterpret_cast<AudioTimeStamp const*>(p[1]);
    auto* ioData = reinterpret_cast<AudioBufferList*>(p[4]);
    // DoRender takes these by reference, so null has to be caught here.
    if (!flags || !timeStamp || !ioData)
      return paramErr;
    return DoRender(*flags, *timeStamp, UInt32(p[2]), UInt32(p[3]), *ioData);
  }
  case kMusicDeviceMIDIEventSelect:
    return MIDIEvent(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), UInt32(p[3]));
  case kMusicDeviceSysExSelect: {
    auto const* data = reinterpret_cast<UInt8 const*>(p[0]);
    if (!data)
      return paramErr;
    return SysEx(data, UInt32(p[1]));
  }
  default:
    return badComponentSelector;
  }
}

// Reports size and writability, and doubles as validation: DispatchSelector asks it before each
// read, so a scope or element refused here never reaches DispatchGetProperty. A subclass is asked
// first.
OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& outDataSize, Boolean& outWritable)
{
  OSStatus status = GetPropertyInfo(id, scope, element, outDataSize, outWritable);
  if (status != kAudioUnitErr_InvalidProperty)
    return status;
  // Reset because the hook may have touched it; cases that do not mention it below are read-only.
  outWritable = false;
  switch (id) {
  case kAudioUnitProperty_SampleRate:
    // The returned pointer is dropped on purpose. The lookup is made for its throw, which rejects
    // a bus that does not exist; other cases below do the same.
    if (scope != kAudioUnitScope_Global)
      GetIOElement(scope, element);
    outDataSize = sizeof(Float64);
    outWritable = !mInitialized;
    return noErr;
  case kAudioUnitProperty_ParameterList:
    outDataSize = static_cast<UInt32>(GetParameterList(scope, nullptr) * sizeof(AudioUnitParameterID));
    return noErr;
  case kAudioUnitProperty_ParameterInfo:
    outDataSize = sizeof(AudioUnitParameterInfo);
    return noErr;
  case kAudioUnitProperty_ParameterValueStrings:
    // For this property the element argument carries a parameter id, not a bus. The null pointer
    // asks only whether the strings exist, so overrides of GetParameterValueStrings must accept
    // it.
    status = GetParameterValueStrings(scope, element, nullptr);
    if (status != noErr)
      return status;
    outDataSize = sizeof(CFArrayRef);
    return noErr;
  case kAudioUnitProperty_StreamFormat:
    GetIOElement(scope, element);
    outDataSize = sizeof(AudioStreamBasicDescription);
    outWritable = StreamFormatWritable(scope, element);
    return noErr;
  case kAudioUnitProperty_ElementCount:
    GetScope(scope);
    outDataSize = sizeof(UInt32);
    outWritable = BusCountWritable(scope);
    return noErr;
  case kAudioUnitProperty_Latency:
  case kAudioUnitProperty_TailTime:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    if (id == kAudioUnitProperty_TailTime && !SupportsTail())
      return kAudioUnitErr_InvalidProperty;
    outDataSize = sizeof(Float64);
    return noErr;
  case kAudioUnitProperty_SupportedNumChannels: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    const UInt32 count = SupportedNumChannels(nullptr);
    if (count == 0)
      return kAudioUnitErr_InvalidProperty;
    outDataSize = count * sizeof(AUChannelInfo);
    return noErr;
  }
  case kAudioUnitProperty_MaximumFramesPerSlice:
    outDataSize = sizeof(UInt32);
    outWritable = !mInitialized;
    return noErr;
  case kAudioUnitProperty_AudioChannelLayout: {
    AUIOElement* io = GetIOElement(scope, element);
    // No tags means that layouts are unsupported on this bus, while a size of 0 below means
    // supported but not set. The host gets a different error for each.
    if (io->GetChannelLayoutTags().empty())
      return kAudioUnitErr_InvalidProperty;
    outDataSize = io->GetAudioChannelLayout(nullptr, outWritable);
    return outDataSize ? noErr : kAudioUnitErr_PropertyNotInUse;
  }
  case kAudioUnitProperty_SupportedChannelLayoutTags: {
    const size_t count = GetIOElement(scope, element)->GetChannelLayoutTags().size();
    if (count == 0)
      return kAudioUnitErr_InvalidProperty;
    outDataSize = static_cast<UInt32>(count * sizeof(AudioChannelLayoutTag));
    return noErr;
  }
  case kAudioUnitProperty_SetRenderCallback:
    if (scope != kAudioUnitScope_Input)
      return kAudioUnitErr_InvalidScope;
    GetInput(element);
    outDataSize = sizeof(AURenderCallbackStruct);
    outWritable = true;
    return noErr;
  case kAudioUnitProperty_HostCallbacks:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    outDataSize = sizeof(HostCallbackInfo);
    outWritable = true;
    return noErr;
  case kAudioUnitProperty_ElementName:
    SafeGetElement(scope, element);
    outDataSize = sizeof(CFStringRef);
    return noErr;
  case kAudioUnitProperty_PresentPreset:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    outDataSize = sizeof(AUPreset);
    outWritable = true;
    return noErr;
  case kAudioUnitProperty_ClassInfo:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    outDataSize = sizeof(CFPropertyListRef);
    outWritable = true;
    return noErr;
  case kAudioUnitProperty_FactoryPresets:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    status = GetPresets(nullptr);
    if (status != noErr)
      return status;
    outDataSize = sizeof(CFArrayRef);
    return noErr;
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// Writes the value to outData, which must have at least the size given by DispatchGetPropertyInfo.
// Values are mostly copied with memcpy, so the host's buffer need not be aligned for them.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* outData)
{
  OSStatus status = GetProperty(id, scope, element, outData);
  if (status != kAudioUnitErr_InvalidProperty)
    return status;
  switch (id) {
  case kAudioUnitProperty_SampleRate: {
    Float64 rate = scope == kAudioUnitScope_Global ? GetSampleRate()
                                                   : GetIOElement(scope, element)->GetStreamFormat().mSampleRate;
    std::memcpy(outData, &rate, sizeof rate);
    return noErr;
  }
  case kAudioUnitProperty_ParameterList:
    GetParameterList(scope, static_cast<AudioUnitParameterID*>(outData));
    return noErr;
  case kAudioUnitProperty_ParameterInfo: {
    AudioUnitParameterInfo info{};
    // The element argument is the parameter id here, as with the value strings. The record is
    // built locally and copied only on success, so a failure leaves the host's buffer untouched.
    status = GetParameterInfo(scope, element, info);
    if (status == noErr)
      std::memcpy(outData, &info, sizeof info);
    return status;
  }
  case kAudioUnitProperty_ParameterValueStrings: {
    CFArrayRef strings = nullptr;
    status = GetParameterValueStrings(scope, element, &strings);
    if (status == noErr)
      std::memcpy(outData, &strings, sizeof strings);
    return status;
  }
  case kAudioUnitProperty_StreamFormat: {
    AudioStreamBasicDescription format = GetIOElement(scope, element)->GetStreamFormat();
    std::memcpy(outData, &format, sizeof format);
    return noErr;
  }
  case kAudioUnitProperty_ElementCount: {
    UInt32 count = GetScope(scope).GetNumberOfElements();
    std::memcpy(outData, &count, sizeof count);
    return noErr;
  }
  case kAudioUnitProperty_Latency: {
    Float64 latency = GetLatency();
    std::memcpy(outData, &latency, sizeof latency);
    return noErr;
  }
  case kAudioUnitProperty_TailTime: {
    Float64 tail = GetTailTime();
    std::memcpy(outData, &tail, sizeof tail);
    return noErr;
  }
  case kAudioUnitProperty_SupportedNumChannels: {
    AUChannelInfo const* pairs = nullptr;
    const UInt32 count = SupportedNumChannels(&pairs);
    if (count && pairs)
      std::memcpy(outData, pairs, count * sizeof(AUChannelInfo));
    return noErr;
  }
  case kAudioUnitProperty_MaximumFramesPerSlice:
    std::memcpy(outData, &mMaxFramesPerSlice, sizeof mMaxFramesPerSlice);
    return noErr;
  case kAudioUnitProperty_AudioChannelLayout: {
    Boolean writable = false;
    return GetIOElement(scope, element)->GetAudioChannelLayout(static_cast<AudioChannelLayout*>(outData), writable)
               ? noErr
               : kAudioUnitErr_PropertyNotInUse;
  }
  case kAudioUnitProperty_SupportedChannelLayoutTags: {
    std::vector<AudioChannelLayoutTag> tags = GetIOElement(scope, element)->GetChannelLayoutTags();
    std::memcpy(outData, tags.data(), tags.size() * sizeof(AudioChannelLayoutTag));
    return noErr;
  }
  case kAudioUnitProperty_SetRenderCallback:
    return kAudioUnitErr_InvalidPropertyValue;  // write-only
  case kAudioUnitProperty_HostCallbacks:
    std::memcpy(outData, &mHostCallbacks, sizeof mHostCallbacks);
    return noErr;
  case kAudioUnitProperty_ElementName: {
    CFStringRef name = SafeGetElement(scope, element)->GetName();
    if (!name)
      return kAudioUnitErr_PropertyNotInUse;
    CFRetain(name);  // the caller releases it
    std::memcpy(outData, &name, sizeof name);
    return noErr;
  }
  case kAudioUnitProperty_PresentPreset: {
    AUPreset preset = mCurrentPreset;
    if (preset.presetName)
      CFRetain(preset.presetName);  // the caller releases it
    std::memcpy(outData, &preset, sizeof preset);
    return noErr;
  }
  case kAudioUnitProperty_ClassInfo: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    // SaveState creates the dictionary, and its single reference passes to the host.
    CFPropertyListRef state = nullptr;
    status = SaveState(&state);
    if (status == noErr)
      std::memcpy(outData, &state, sizeof state);
    return status;
  }
  case kAudioUnitProperty_FactoryPresets: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    CFArrayRef presets = nullptr;
    status = GetPresets(&presets);
    if (status == noErr)
      std::memcpy(outData, &presets, sizeof presets);
    return status;
  }
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// Applies a value from the host after a subclass has had its turn. The subclass hook runs before
// any size check, so an override has to test dataSize itself before reading the data.
OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void const* data, UInt32 dataSize)
{
  OSStatus status = SetProperty(id, scope, element, data, dataSize);
  if (status != kAudioUnitErr_InvalidProperty)
    return status;
  switch (id) {
  case kAudioUnitProperty_SampleRate: {
    if (dataSize != sizeof(Float64))
      return kAudioUnitErr_InvalidPropertyValue;
    Float64 rate;
    std::memcpy(&rate, data, sizeof rate);
    if (!AUBase::IsUsableSampleRate(rate))
      return kAudioUnitErr_InvalidPropertyValue;
    if (scope == kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    AUIOElement* io = GetIOElement(scope, element);
    AudioStreamBasicDescription format = io->GetStreamFormat();
    // Sending the rate already in use succeeds even when the format may not be changed now, so
    // this test must stay ahead of the writable check.
    if (format.mSampleRate == rate)
      return noErr;
    if (!StreamFormatWritable(scope, element))
      return kAudioUnitErr_PropertyNotWritable;
    AudioStreamBasicDescription previous = format;
    format.mSampleRate = rate;
    return ChangeStreamFormat(scope, element, previous, format);
  }
  case kAudioUnitProperty_StreamFormat: {
    if (dataSize != sizeof(AudioStreamBasicDescription))
      return kAudioUnitErr_InvalidPropertyValue;
    AudioStreamBasicDescription format;
    std::memcpy(&format, data, sizeof format);
    AUIOElement* io = GetIOElement(scope, element);
    // Accepts 32-bit float linear PCM with 1 to 64 channels only, which matches the Float32 memory
    // that the bus elements allocate.
    if (format.mFormatID != kAudioFormatLinearPCM || !(format.mFormatFlags & kAudioFormatFlagIsFloat) ||
        format.mBitsPerChannel != 32 || format.mChannelsPerFrame == 0 || format.mChannelsPerFrame > 64 ||
        !AUBase::IsUsableSampleRate(format.mSampleRate))
      return kAudioUnitErr_FormatNotSupported;
    AudioStreamBasicDescription previous = io->GetStreamFormat();
    // A byte comparison, so a difference in any field counts as a change, including the reserved
    // one.
    if (std::memcmp(&previous, &format, sizeof format) == 0)
      return noErr;
    if (!StreamFormatWritable(scope, element))
      return kAudioUnitErr_PropertyNotWritable;
    return ChangeStreamFormat(scope, element, previous, format);
  }
  case kAudioUnitProperty_ElementCount: {
    if (dataSize != sizeof(UInt32))
      return kAudioUnitErr_InvalidPropertyValue;
    if (!BusCountWritable(scope))
      return kAudioUnitErr_PropertyNotWritable;
    UInt32 count;
    std::memcpy(&count, data, sizeof count);
    return SetBusCount(scope, count);
  }
  case kAudioUnitProperty_MaximumFramesPerSlice: {
    if (dataSize != sizeof(UInt32))
      return kAudioUnitErr_InvalidPropertyValue;
    // Bus memory is sized from this limit in DoInitialize, so the limit is frozen from then until
    // DoCleanup.
    if (mInitialized)
      return kAudioUnitErr_Initialized;
    UInt32 frames;
    std::memcpy(&frames, data, sizeof frames);
    // The range is 1 to 1048576 frames. With at most 64 channels, the byte size of one interleaved
    // buffer reaches 64 * 1048576 * 4 = 268435456, which still fits the UInt32 size field.
    if (frames == 0 || frames > 1u << 20)
      return kAudioUnitErr_InvalidPropertyValue;
    mMaxFramesPerSlice = frames;
    return noErr;
  }
  case kAudioUnitProperty_AudioChannelLayout: {
    AUIOElement* io = GetIOElement(scope, element);
    // The fixed header has to be present before its description count can be read; only then can
    // the full size be checked. Capping the count at 64 first keeps that size calculation small.
    if (dataSize < AudioChannelLayoutSize(0))
      return kAudioUnitErr_InvalidPropertyValue;
    auto const* layout = static_cast<AudioChannelLayout const*>(data);
    if (layout->mNumberChannelDescriptions > 64 ||
        dataSize < AudioChannelLayoutSize(layout->mNumberChannelDescriptions))
      return kAudioUnitErr_InvalidPropertyValue;
    return io->SetAudioChannelLayout(*layout);
  }
  case kAudioUnitProperty_SetRenderCallback: {
    if (scope != kAudioUnitScope_Input)
      return kAudioUnitErr_InvalidScope;
    if (dataSize != sizeof(AURenderCallbackStruct))
      return kAudioUnitErr_InvalidPropertyValue;
    AURenderCallbackStruct callback;
    std::memcpy(&callback, data, sizeof callback);
    GetInput(element)->SetInputCallback(callback.inputProc, callback.inputProcRefCon);
    return noErr;
  }
  case kAudioUnitProperty_HostCallbacks: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    // Hosts that know fewer callbacks hand a shorter record; the rest stays empty.
    if (dataSize > sizeof(HostCallbackInfo))
      return kAudioUnitErr_InvalidPropertyValue;
    // Clearing first removes callbacks left from an earlier, longer record, which a shorter copy
    // would not overwrite.
    mHostCallbacks = HostCallbackInfo{};
    std::memcpy(&mHostCallbacks, data, dataSize);
    return noErr;
  }
  case kAudioUnitProperty_PresentPreset: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    if (dataSize != sizeof(AUPreset))
      return kAudioUnitErr_InvalidPropertyValue;
    AUPreset preset;
    std::memcpy(&preset, data, sizeof preset);
    // Only factory presets, numbered from 0, can be selected this way, and the subclass decides
    // whether the number exists.
    return preset.presetNumber >= 0 ? NewFactoryPresetSet(preset) : kAudioUnitErr_InvalidPropertyValue;
  }
  case kAudioUnitProperty_ClassInfo: {
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidScope;
    if (dataSize != sizeof(CFPropertyListRef))
      return kAudioUnitErr_InvalidPropertyValue;
    CFPropertyListRef state;
    std::memcpy(&state, data, sizeof state);
    return RestoreState(state);
  }
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// ---- AUEffectBase ----

AUEffectBase::AUEffectBase(ComponentInstance instance, bool processesInPlace)
  : AUBase(instance, 1, 1), mProcessesInPlace(processesInPlace)
{
}

// Decides whether the channel counts of bus 0 can be processed. Without a list from
// SupportedNumChannels, input and output must be equal; with one, some pair must match both
// counts. Mono to stereo, for example, needs the pair {1, 2}.
OSStatus AUEffectBase::Initialize()
{
  // The host may have removed a bus through the element count, and GetInput or GetOutput would
  // throw on a missing one.
  if (Inputs().GetNumberOfElements() == 0 || Outputs().GetNumberOfElements() == 0)
    return kAudioUnitErr_FormatNotSupported;
  const SInt16 inputs = static_cast<SInt16>(GetInput(0)->NumberChannels());
  const SInt16 outputs = static_cast<SInt16>(GetOutput(0)->NumberChannels());
  AUChannelInfo const* pairs = nullptr;
  const UInt32 count = SupportedNumChannels(&pairs);
  if (count == 0 || !pairs)
    return inputs == outputs ? noErr : kAudioUnitErr_FormatNotSupported;
  for (UInt32 i = 0; i < count; ++i)
    if (pairs[i].inChannels == inputs && pairs[i].outChannels == outputs)
      return noErr;
  return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& outDataSize, Boolean& outWritable)
{
  // Bypass exists only for effects that declare they act on it. For others the request falls
  // through to the base and ends as an unknown property.
  if (id == kAudioUnitProperty_BypassEffect && scope == kAudioUnitScope_Global && mActsOnBypassEffect) {
    outDataSize = sizeof(UInt32);
    outWritable = true;
    return noErr;
  }
  return AUBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void* outData)
{
  if (id == kAudioUnitProperty_BypassEffect && scope == kAudioUnitScope_Global && mActsOnBypassEffect) {
    UInt32 flag = mBypassEffect ? 1 : 0;
    std::memcpy(outData, &flag, sizeof flag);
    return noErr;
  }
  return AUBase::GetProperty(id, scope, element, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void const* data, UInt32 dataSize)
{
  if (id == kAudioUnitProperty_BypassEffect && scope == kAudioUnitScope_Global && mActsOnBypassEffect) {
    if (dataSize != sizeof(UInt32))
      return kAudioUnitErr_InvalidPropertyValue;
    UInt32 flag;
    std::memcpy(&flag, data, sizeof flag);
    const bool bypass = flag != 0;
    // Only a real change has an effect, so a host that repeats the current value does not trigger
    // another reset.
    if (bypass != mBypassEffect) {
      // Reset runs on leaving bypass, before the flag changes, and only once the unit is
      // initialized.
      if (!bypass && IsInitialized())
        Reset(kAudioUnitScope_Global, 0);
      SetBypassEffect(bypass);
    }
    return noErr;
  }
  return AUBase::SetProperty(id, scope, element, data, dataSize);
}

// Pulls bus 0's input, then processes it into output bus 0. A failed pull ends the cycle before
// any processing.
OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp,
                              UInt32 frames)
{
  AUInputElement* input = GetInput(0);
  if (!input->HasConnection())
    return kAudioUnitErr_NoConnection;
  OSStatus status = input->PullInput(ioActionFlags, timeStamp, 0, frames);
  if (status != noErr)
    return status;
  AUOutputElement* output = GetOutput(0);
  // Processing in place points the output at the input's samples without copying them, which
  // requires equal channel counts. Otherwise the output keeps its own memory, prepared by
  // DoRender.
  if (mProcessesInPlace && input->NumberChannels() == output->NumberChannels())
    output->SetBufferList(input->GetBufferList());
  return ProcessBufferLists(ioActionFlags, input->GetBufferList(), output->GetBufferList(), frames);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags&, AudioBufferList const& input,
                                          AudioBufferList& output, UInt32)
{
  // The default passes audio through unchanged. Buffers that share memory are skipped, since the
  // samples are already there and memcpy must not be given overlapping ranges.
  for (UInt32 b = 0; b < output.mNumberBuffers && b < input.mNumberBuffers; ++b)
    if (output.mBuffers[b].mData && input.mBuffers[b].mData && output.mBuffers[b].mData != input.mBuffers[b].mData)
      std::memcpy(output.mBuffers[b].mData, input.mBuffers[b].mData,
                  std::min(output.mBuffers[b].mDataByteSize, input.mBuffers[b].mDataByteSize));
  return noErr;
}

// ---- AUMIDIBase ----

OSStatus AUMIDIBase::HandleMIDIEventDispatch(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
  // A MIDI status byte has its top bit set; a data byte in its place is refused.
  if ((status & 0x80) == 0)
    return kAudioUnitErr_InvalidPropertyValue;
  // Splits the status into message type and channel and limits data to 7 bits. Status 0x93 becomes
  // type 0x90 on channel 3, with channels counted from 0.
  return HandleMidiEvent(static_cast<uint8_t>(status & 0xF0), static_cast<uint8_t>(status & 0x0F),
                         static_cast<uint8_t>(data1 & 0x7F), static_cast<uint8_t>(data2 & 0x7F), offsetSampleFrame);
}

OSStatus AUMIDIBase::HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                                     UInt32 startFrame)
{
  switch (status) {
  case 0x90:
    // By MIDI convention a note-on with velocity 0 is a note-off. 0x93, 60, 0 therefore ends note
    // 60 on channel 3 with a release velocity of 0.
    return data2 ? HandleNoteOn(channel, data1, data2, startFrame) : HandleNoteOff(channel, data1, 0, startFrame);
  case 0x80:
    return HandleNoteOff(channel, data1, data2, startFrame);
  case 0xB0:
    return HandleControlChange(channel, data1, data2, startFrame);
  case 0xC0:
    return HandleProgramChange(channel, data1);
  case 0xE0:
    return HandlePitchWheel(channel, data1, data2, startFrame);
  // Other message types, such as aftertouch, are accepted and ignored, so a host sending them sees
  // no error.
  default:
    return noErr;
  }
}

// Hands the MIDI part a reference to this same object as its audio unit, so both halves work on
// one set of elements and parameters.
AUMIDIEffectBase::AUMIDIEffectBase(ComponentInstance instance, bool processesInPlace)
  : AUEffectBase(instance, processesInPlace), AUMIDIBase(*static_cast<AUBase*>(this))
{
}
