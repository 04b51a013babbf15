/*
 * Loads an Audio Unit bundle into this process and drives instances of it as a host would. Load
 * derives the module path, opens the module through the module check, takes the component codes
 * from the Info.plist and finds the entry point; an instance copies entry and codes into its
 * component record. After Open, properties are set and inputs connected, and RenderBlock then
 * pulls output while the unit calls back for input. The static callbacks find their instance
 * through a stored pointer, so it must stay at one address. Instances must be gone before the
 * bundle unloads, since their code lies in the module.
 */
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Platform {
namespace AUHost {

namespace {

constexpr char kBundleSuffix[] = ".component";

bool IsDirectory(std::string const& path)
{
  // stat follows symbolic links, so a link to a folder counts as a folder, and a path that can't
  // be read counts as not being one.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(std::string const& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A four-character code from a text: its first four characters from the most significant byte down, a
// shorter text padded with zero bytes.
OSType CodeFromText(char const* text)
{
  OSType code = 0;
  for (int i = 0; i < 4; ++i) {
    // The pointer stops at the terminator, so a short text yields zeros from there on and a null
    // text gives code 0. "aufx" becomes 0x61756678 and "ab" becomes 0x61620000. The unsigned cast
    // keeps bytes above 127 from spreading their sign bit over the code.
    const unsigned char c = text && text[0] ? static_cast<unsigned char>(*text++) : 0;
    code = (code << 8) | c;
  }
  return code;
}

// Decides which entries ReadComponent may choose. ReadComponents doesn't apply it, so the full
// list can hold other types as well.
bool IsListedType(OSType type)
{
  for (char const* known : {"aufx", "aumf", "aumi", "aumu", "augn", "aupn"})
    if (type == CodeFromText(known))
      return true;
  return false;
}

} // namespace

bool CAUBundle::ReadComponent(std::string const& document, AudioComponentDescription& description,
                              std::string& name, std::string& error)
{
  std::string reason;
  CFPropertyListRef list =
      CFPropertyListCreateFromBytes(reinterpret_cast<UInt8 const*>(document.data()), document.size(), nullptr, reason);
  if (list == nullptr || CFGetTypeID(list) != kCFDictionaryTypeID) {
    error = "Info.plist is not a usable property list (" + (list == nullptr ? reason : "not a dictionary") + ")";
    CFRelease(list);
    return false;
  }
  // Description and name are filled by value, so the parsed list can be released right after this
  // call.
  const bool found = ReadComponent(static_cast<CFDictionaryRef>(list), description, name, error);
  CFRelease(list);
  return found;
}

// Collects the entries in their listed order. An AudioComponents value that is not an array gives
// an empty result, and an entry that is not a dictionary or has no type is passed over without an
// error.
std::vector<CAUBundle::SComponent> CAUBundle::ReadComponents(CFDictionaryRef info)
{
  std::vector<SComponent> components;
  CFTypeRef list = CFDictionaryValueOfKey(info, "AudioComponents");
  if (CFGetTypeID(list) != kCFArrayTypeID)
    return components;
  auto array = static_cast<CFArrayRef>(list);
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef entry = static_cast<CFTypeRef>(CFArrayGetValueAtIndex(array, i));
    if (CFGetTypeID(entry) != kCFDictionaryTypeID)
      continue;
    const OSType type = CodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "type")));
    if (type == 0)
      continue;
    // A missing subtype or manufacturer becomes code 0 and the entry is still kept; only the type
    // is required.
    const OSType subType = CodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "subtype")));
    const OSType manufacturer = CodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "manufacturer")));
    char const* text = CFStringText(CFDictionaryValueOfKey(entry, "name"));
    components.push_back({AudioComponentDescription{type, subType, manufacturer, 0, 0}, text ? text : ""});
  }
  return components;
}

// Picks the first entry with a listed type. When there is none it sets the error and leaves
// description and name as they were.
bool CAUBundle::ReadComponent(CFDictionaryRef info, AudioComponentDescription& description, std::string& name,
                              std::string& error)
{
  for (SComponent const& component : ReadComponents(info)) {
    if (!IsListedType(component.mDescription.componentType))
      continue;
    description = component.mDescription;
    name = component.mName;
    // The part up to the first colon is dropped along with the blanks after it: "Maker: Delay"
    // gives "Delay", "Maker:" gives an empty name, and a name without a colon stays whole.
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
      const size_t start = name.find_first_not_of(" \t\r\n", colon + 1);
      name = start == std::string::npos ? std::string() : name.substr(start);
    }
    return true;
  }
  error = "Info.plist lists no Audio Unit component";
  return false;
}

bool CAUBundle::CheckModuleFile(std::string const& path, std::string& error)
{
  // The qualified name reaches the function in the namespace. Without it the lookup would find
  // this member first and call it without end.
  return Platform::CheckModuleFile(path, error);
}

CAUBundle::~CAUBundle()
{
  Unload();
}

// Turns a bundle folder into the path of its module, or an empty string when the path is not a
// folder with the bundle suffix. "/x/Foo.component/" gives
// "/x/Foo.component/Contents/MacOS/Foo.so". Whether the module exists is left to Load.
std::string CAUBundle::ModulePathOf(std::string const& path)
{
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  // sizeof counts the terminating zero, so one is taken off, leaving 10 characters. The length
  // test that follows also keeps the subtraction in compare from wrapping around on a short path.
  const size_t suffix = sizeof kBundleSuffix - 1;
  if (folder.size() <= suffix || folder.compare(folder.size() - suffix, suffix, kBundleSuffix) != 0 ||
      !IsDirectory(folder))
    return {};
  const size_t slash = folder.find_last_of('/');
  const std::string file = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string name = file.substr(0, file.size() - suffix);
  // A folder called just ".component" inside another folder passes the suffix test above, but
  // leaves no name for the module.
  if (name.empty())
    return {};
  return folder + "/Contents/MacOS/" + name + ".so";
}

bool CAUBundle::Load(std::string const& path, std::string& error)
{
  // The old module goes first and the members are filled only once all steps have succeeded, so a
  // failed Load leaves the bundle empty rather than half changed.
  Unload();
  const std::string module = ModulePathOf(path);
  if (module.empty()) {
    error = "not an Audio Unit bundle (expected a <Name>.component folder): " + path;
    return false;
  }
  if (!IsRegularFile(module)) {
    error = "the bundle has no module " + module;
    return false;
  }
  // A truncated, damaged or hostile module would fault or hang inside this process: it passes the module
  // check first, which takes the bundle's Info.plist with it.
  Platform::SModuleInfoDocument document;
  // Until the handle is stored in mHandle at the end, this function owns it, so each failure from
  // here on has to close it before returning.
  void* handle = OpenCheckedModule(module, error, &document);
  if (!handle)
    return false;
  // The component codes the host hands the instance come from the Info.plist the check read, when there is
  // one.
  AudioComponentDescription description{};
  std::string componentName;
  std::vector<SComponent> components;
  const std::string plist = path + "/Contents/Info.plist";
  std::string reason;
  // A bundle without an Info.plist still loads, with all codes zero; the instance constructor then
  // supplies a type. One that is present must parse and list a usable component, or the load
  // fails.
  if (document.mPresent) {
    CFDictionaryRef info = CFBundleCopyInfoDictionaryFromDocument(plist, document.mBytes, reason);
    const bool found = info != nullptr && ReadComponent(info, description, componentName, reason);
    if (info != nullptr) {
      // ReadComponent stops at its first match, so the dictionary is read again for the whole list
      // before it is released.
      components = ReadComponents(info);
      CFRelease(info);
    }
    if (!found) {
      dlclose(handle);
      // Without a dictionary the reason stands alone. When the dictionary was read but held no
      // component, the path of the Info.plist is added to the message.
      error = info == nullptr ? reason : reason + ": " + plist;
      return false;
    }
  }
  void* entry = dlsym(handle, "CAUPlugEntry");
  if (!entry) {
    dlclose(handle);
    error = "the module has no component entry CAUPlugEntry: " + module;
    return false;
  }
  mHandle = handle;
  mEntry = reinterpret_cast<ComponentEntryProc>(entry);
  mModulePath = module;
  mDescription = description;
  mComponentName = componentName;
  mComponents = std::move(components);
  const size_t slash = module.find_last_of('/');
  // The module path ends in ".so", whose three characters are cut. With the last slash at 20 and a
  // length of 27, 27 - 20 - 1 - 3 = 3 characters remain, as in "Foo" from "Foo.so".
  mName = module.substr(slash + 1, module.size() - slash - 1 - 3);
  return true;
}

// The entry pointer leads into the module, so it is cleared together with the handle. Nulling the
// handle lets a second call, such as the one from the destructor, pass without closing twice.
void CAUBundle::Unload()
{
  if (mHandle)
    dlclose(mHandle);
  mHandle = nullptr;
  mEntry = nullptr;
  mName.clear();
  mModulePath.clear();
  mDescription = AudioComponentDescription{};
  mComponentName.clear();
  mComponents.clear();
}

// The delegated constructor wires up the record, then the description is replaced. A nonzero
// componentType wins, then the type from the bundle, then the music effect type; subtype and
// manufacturer come from the bundle in each case.
CAUHostInstance::CAUHostInstance(CAUBundle const& bundle, OSType componentType)
  : CAUHostInstance(bundle.GetEntry(), kAudioUnitType_MusicEffect)
{
  AudioComponentDescription description = bundle.GetDescription();
  if (componentType != 0)
    description.componentType = componentType;
  else if (description.componentType == 0)
    description.componentType = kAudioUnitType_MusicEffect;
  mRecord.description = description;
}

CAUHostInstance::CAUHostInstance(ComponentEntryProc entry, OSType componentType)
{
  // The record points to mServices, and mServices points back to this object, so a copy made
  // member by member would still refer to the first instance.
  mServices.userData = this;
  mServices.eventNotify = &CAUHostInstance::EventNotify;
  mRecord.entry = entry;
  mRecord.storage = nullptr;
  mRecord.description = AudioComponentDescription{componentType, 0, 0, 0, 0};
  mRecord.hostServices = &mServices;
}

CAUHostInstance::~CAUHostInstance()
{
  if (IsOpen())
    Close();
}

OSStatus CAUHostInstance::Open()
{
  if (!mRecord.entry)
    return paramErr;
  Platform::FillStackBeforeModuleEntry();
  const OSStatus status = AudioComponentInstanceOpen(&mRecord);
  // Channel counts remembered from an earlier opening may not fit the new instance, so they are
  // dropped.
  mOutputChannels.clear();
  // Without change reports the formats are read on every block.
  mFormatsNotified = status == noErr && AudioUnitAddPropertyListener(&mRecord, kAudioUnitProperty_StreamFormat,
                                                                     &CAUHostInstance::FormatChanged, this) == noErr;
  return status;
}

void CAUHostInstance::FormatChanged(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
  // The listener only raises a counter and leaves the cached counts alone, because a change may be
  // reported on a thread other than the rendering one. RenderBlock notices the new number and
  // clears the cache itself.
  static_cast<CAUHostInstance*>(refCon)->mFormatChanges.fetch_add(1, std::memory_order_release);
}

OSStatus CAUHostInstance::Close()
{
  if (!IsOpen())
    return noErr;
  // The unit is uninitialized before it is closed. That status is dropped, and the caller sees
  // only the result of closing.
  AudioUnitUninitialize(&mRecord);
  return AudioComponentInstanceClose(&mRecord);
}

OSStatus CAUHostInstance::InstallHostCallbacks()
{
  // A group of callbacks that mTransport doesn't offer is passed as null. The choice is made here,
  // so changing an offer flag later needs another call, while beat, tempo and position are read
  // from mTransport each time the unit asks.
  HostCallbackInfo info{};
  info.hostUserData = this;
  info.beatAndTempoProc = mTransport.offerBeatAndTempo ? &CAUHostInstance::BeatAndTempo : nullptr;
  info.musicalTimeLocationProc = mTransport.offerMusicalTime ? &CAUHostInstance::MusicalTime : nullptr;
  info.transportStateProc = mTransport.offerTransportState ? &CAUHostInstance::TransportState : nullptr;
  return AudioUnitSetProperty(&mRecord, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &info,
                              sizeof info);
}

OSStatus CAUHostInstance::ConnectInputs(InputGenerator generator)
{
  // The generator is stored before the callbacks are set, so it is in place if the unit pulls
  // input straight away. It replaces the earlier one for all buses.
  mGenerator = std::move(generator);
  UInt32 count = 0;
  OSStatus status = GetElementCount(kAudioUnitScope_Input, count);
  if (status != noErr)
    return status;
  AURenderCallbackStruct callback{&CAUHostInstance::InputCallback, this};
  // The same callback serves each bus and tells them apart by its bus argument. The first refusal
  // ends the loop, and buses before it keep their callback.
  for (UInt32 bus = 0; bus < count; ++bus) {
    status = AudioUnitSetProperty(&mRecord, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus,
                                  &callback, sizeof callback);
    if (status != noErr)
      return status;
  }
  return noErr;
}

OSStatus CAUHostInstance::RenderBlock(UInt32 bus, UInt32 frames, std::vector<std::vector<Float32>>& channels)
{
  // The counter is read before the format. A change that arrives after this line makes the number
  // differ from mFormatChangesSeen at the next block, so it is picked up then and not lost.
  const unsigned changes = mFormatChanges.load(std::memory_order_acquire);
  if (!mFormatsNotified || changes != mFormatChangesSeen) {
    mOutputChannels.clear();
    mFormatChangesSeen = changes;
  }
  // Zero means that the count is not known yet. The unit is then asked for its format, and the
  // answer is kept only if changes will be reported.
  UInt32 count = bus < mOutputChannels.size() ? mOutputChannels[bus] : 0;
  if (count == 0) {
    AudioStreamBasicDescription format{};
    OSStatus status = GetStreamFormat(kAudioUnitScope_Output, bus, format);
    if (status != noErr)
      return status;
    count = format.mChannelsPerFrame;
    if (mFormatsNotified) {
      if (bus >= mOutputChannels.size())
        mOutputChannels.resize(bus + 1, 0);
      mOutputChannels[bus] = count;
    }
  }
  // Kept between calls: a host allocates nothing per block once the sizes settle.
  channels.resize(count);
  for (auto& channel : channels)
    channel.resize(frames);  // the unit writes every sample of the block
  // The storage has room for at least one buffer even when there are no channels, since
  // AudioBufferList itself declares one.
  mListStorage.resize(AudioBufferListSize(count ? count : 1));
  auto* list = reinterpret_cast<AudioBufferList*>(mListStorage.data());
  list->mNumberBuffers = count;
  for (UInt32 c = 0; c < count; ++c)
    list->mBuffers[c] = AudioBuffer{1, static_cast<UInt32>(frames * sizeof(Float32)), channels[c].data()};
  // Each channel gets its own mono buffer, 2048 bytes for 512 frames, and only the sample time in
  // the stamp is marked valid.
  AudioTimeStamp timeStamp{};
  timeStamp.mSampleTime = mSampleTime;
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus status = AudioUnitRender(&mRecord, &flags, &timeStamp, bus, frames, list);
  if (status == noErr) {
    // A unit may point the list at its own memory instead of filling the buffers it was given.
    // Those samples are copied over, so that the caller finds them in channels either way.
    for (UInt32 c = 0; c < count; ++c)
      if (list->mBuffers[c].mData != channels[c].data() && list->mBuffers[c].mData)
        std::memcpy(channels[c].data(), list->mBuffers[c].mData, frames * sizeof(Float32));
    // Time moves on only after a successful render, so a refused block leaves the stamp where it
    // was and the next block starts there.
    mSampleTime += frames;
  }
  return status;
}

OSStatus CAUHostInstance::GetElementCount(AudioUnitScope scope, UInt32& count)
{
  UInt32 size = sizeof count;
  return AudioUnitGetProperty(&mRecord, kAudioUnitProperty_ElementCount, scope, 0, &count, &size);
}

OSStatus CAUHostInstance::GetElementName(AudioUnitScope scope, AudioUnitElement element, std::string& name)
{
  CFStringRef string = nullptr;
  UInt32 size = sizeof string;
  OSStatus status = AudioUnitGetProperty(&mRecord, kAudioUnitProperty_ElementName, scope, element, &string, &size);
  // The name is emptied even on a failure, so the caller never sees an old one. A string that is
  // returned belongs to the caller and is released after copying.
  name.clear();
  if (status == noErr && string) {
    name = string->mText;
    CFRelease(string);
  }
  return status;
}

OSStatus CAUHostInstance::GetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                          AudioStreamBasicDescription& format)
{
  UInt32 size = sizeof format;
  return AudioUnitGetProperty(&mRecord, kAudioUnitProperty_StreamFormat, scope, element, &format, &size);
}

// Reads the current format, changes what depends on the channel count and writes it back, so
// sample rate and sample type stay as the unit had them.
OSStatus CAUHostInstance::SetChannelCount(AudioUnitScope scope, AudioUnitElement element, UInt32 channels)
{
  AudioStreamBasicDescription format{};
  OSStatus status = GetStreamFormat(scope, element, format);
  if (status != noErr)
    return status;
  const UInt32 sampleBytes = format.mBitsPerChannel / 8;
  format.mChannelsPerFrame = channels;
  // In a non-interleaved format each buffer carries one channel, so a 32-bit sample takes 4 bytes
  // per frame however many channels there are. Interleaved stereo would take 8.
  format.mBytesPerFrame = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) ? sampleBytes
                                                                                   : sampleBytes * channels;
  format.mBytesPerPacket = format.mBytesPerFrame;
  format.mFramesPerPacket = 1;
  return AudioUnitSetProperty(&mRecord, kAudioUnitProperty_StreamFormat, scope, element, &format, sizeof format);
}

OSStatus CAUHostInstance::GetSupportedChannels(std::vector<AUChannelInfo>& pairs)
{
  // Emptied first, so a unit that doesn't support the property leaves no old pairs behind.
  pairs.clear();
  UInt32 size = 0;
  Boolean writable = false;
  OSStatus status = AudioUnitGetPropertyInfo(&mRecord, kAudioUnitProperty_SupportedNumChannels,
                                             kAudioUnitScope_Global, 0, &size, &writable);
  if (status != noErr)
    return status;
  pairs.resize(size / sizeof(AUChannelInfo));
  // The size is worked out again from the whole entries, so the unit is never offered more bytes
  // than the vector holds.
  size = static_cast<UInt32>(pairs.size() * sizeof(AUChannelInfo));
  return AudioUnitGetProperty(&mRecord, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                              pairs.data(), &size);
}

OSStatus CAUHostInstance::GetFloat64Property(AudioUnitPropertyID id, Float64& value)
{
  UInt32 size = sizeof value;
  return AudioUnitGetProperty(&mRecord, id, kAudioUnitScope_Global, 0, &value, &size);
}

void CAUHostInstance::EventNotify(void* userData, AudioUnitEvent const* event)
{
  auto* self = static_cast<CAUHostInstance*>(userData);
  // The event argument is a union, so the type decides which identifier may be read. The event is
  // recorded before the observer runs, so an observer that looks at mEvents already finds it
  // there.
  self->mEvents.push_back({event->mEventType, event->mEventType == kAudioUnitEvent_PropertyChange
                                                  ? event->mArgument.mProperty.mPropertyID
                                                  : event->mArgument.mParameter.mParameterID});
  if (self->mEventObserver)
    self->mEventObserver(*event);
}

OSStatus CAUHostInstance::InputCallback(void* refCon, AudioUnitRenderActionFlags*, AudioTimeStamp const*,
                                        UInt32 bus, UInt32 frames, AudioBufferList* data)
{
  auto* self = static_cast<CAUHostInstance*>(refCon);
  if (!data)
    return paramErr;
  // Each buffer is one channel, handed to the generator in rising order. An interleaved, missing
  // or too short buffer ends the call with paramErr, though buffers before it are already filled.
  for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
    AudioBuffer& buffer = data->mBuffers[b];
    if (!buffer.mData || buffer.mNumberChannels != 1 || buffer.mDataByteSize < frames * sizeof(Float32))
      return paramErr;
    auto* samples = static_cast<Float32*>(buffer.mData);
    if (self->mGenerator)
      self->mGenerator(bus, b, frames, samples);
    else
      std::memset(samples, 0, frames * sizeof(Float32));
  }
  return noErr;
}

OSStatus CAUHostInstance::BeatAndTempo(void* userData, Float64* beat, Float64* tempo)
{
  auto* self = static_cast<CAUHostInstance*>(userData);
  // The call is counted even if the unit passes only null pointers; each result is written only
  // where it gave a place for it.
  ++self->mTransport.beatAndTempoCalls;
  if (beat)
    *beat = self->mTransport.beat;
  if (tempo)
    *tempo = self->mTransport.tempo;
  return noErr;
}

OSStatus CAUHostInstance::MusicalTime(void* userData, UInt32* delta, Float32* numerator, UInt32* denominator,
                                      Float64* downBeat)
{
  auto* self = static_cast<CAUHostInstance*>(userData);
  ++self->mTransport.musicalTimeCalls;
  if (delta)
    *delta = 0;
  if (numerator)
    *numerator = self->mTransport.numerator;
  if (denominator)
    *denominator = self->mTransport.denominator;
  if (downBeat)
    *downBeat = self->mTransport.measureDownBeat;
  return noErr;
}

OSStatus CAUHostInstance::TransportState(void* userData, Boolean* playing, Boolean* changed, Float64* sample,
                                         Boolean* cycling, Float64* cycleStart, Float64* cycleEnd)
{
  auto* self = static_cast<CAUHostInstance*>(userData);
  CAUHostTransport& t = self->mTransport;
  ++t.transportStateCalls;
  if (playing)
    *playing = t.playing;
  if (changed)
    *changed = false;
  if (sample)
    *sample = t.samplePosition;
  if (cycling)
    *cycling = t.cycling;
  if (cycleStart)
    *cycleStart = t.cycleStart;
  if (cycleEnd)
    *cycleEnd = t.cycleEnd;
  return noErr;
}

} // namespace AUHost
} // namespace Platform
