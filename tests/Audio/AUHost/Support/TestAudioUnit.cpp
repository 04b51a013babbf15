/*
 * Implements a unit whose behaviour is scripted by a TestUnitSetup and which records what its host
 * does to it. OpenTestUnit parks the set-up in a file-level pointer, the constructor copies it
 * during the open, and from then on the unit works from its own copy. Property and parameter calls
 * answer from that copy where the set-up asks for it and otherwise fall through to AUBase. Render,
 * MIDI and format calls append to public records that a test reads through TestUnitOf. The View
 * and Send methods work in the other direction, raising events and packets towards the host.
 */
#include "Audio/AUHost/Support/TestAudioUnit.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/ComponentManager/ComponentManager.h"
#include "Platform/CoreFoundation/CFBundle.h"

namespace CorvelTest {
namespace AUHostTest {

namespace {

// Carries the set-up into the constructor, which receives nothing but the instance. It is borrowed
// from OpenTestUnit's caller and set only during that call, so two opens must not overlap.
TestUnitSetup const* gNextSetup = nullptr;

// With no set-up pending, a default one is used: one input bus and one output bus.
TestUnitSetup const& NextSetup()
{
  static TestUnitSetup const empty;
  return gNextSetup ? *gNextSetup : empty;
}

OSStatus TestUnitEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CTestAudioUnit>::Dispatch(params, storage);
}

// With channels {1}, bus 0 gets 1 channel and bus 1 gets 2.
UInt32 ChannelsOf(std::vector<UInt32> const& channels, size_t bus)
{
  return bus < channels.size() ? channels[bus] : 2;
}

} // namespace

// The bases are built before mSetup exists, so the bus counts come from the pending set-up. mSetup
// is a copy, which lets the caller's object go once the open has returned.
CTestAudioUnit::CTestAudioUnit(ComponentInstance instance)
  : AUBase(instance, static_cast<UInt32>(NextSetup().mInputBuses), static_cast<UInt32>(NextSetup().mOutputBuses)),
    AUMIDIBase(*static_cast<AUBase*>(this)), mSetup(NextSetup())
{
}

CTestAudioUnit::~CTestAudioUnit()
{
  for (CFStringRef name : mUnitNames)
    CFRelease(name);
}

void CTestAudioUnit::PostConstructor()
{
  // The base goes first, as in the SDK, where this call creates the elements that the lines below
  // configure.
  AUBase::PostConstructor();
  // Room for the records, so a block records without allocating.
  mRenders.reserve(1 << 16);
  mMIDI.reserve(1 << 16);
  // One name is stored for each parameter, even where the unit is not custom, so that a
  // parameter's ID is also its index in mUnitNames.
  for (TestParameter const& parameter : mSetup.mParameters)
    mUnitNames.push_back(CFStringCreateWithCString(nullptr, parameter.mUnitName.c_str(), kCFStringEncodingUTF8));
  // The parameter table is sized before the defaults are stored in it; IDs run from 0 to the
  // parameter count less one.
  Globals().GetElement(0)->UseIndexedParameters(static_cast<UInt32>(mSetup.mParameters.size()));
  for (size_t i = 0; i < mSetup.mParameters.size(); ++i)
    Globals().GetElement(0)->SetParameter(static_cast<AudioUnitParameterID>(i), mSetup.mParameters[i].mDefault);
  for (UInt32 bus = 0; bus < Inputs().GetNumberOfElements(); ++bus)
    GetInput(bus)->SetStreamFormat(DefaultStreamFormat(ChannelsOf(mSetup.mInputChannels, bus)));
  for (UInt32 bus = 0; bus < Outputs().GetNumberOfElements(); ++bus)
    GetOutput(bus)->SetStreamFormat(DefaultStreamFormat(ChannelsOf(mSetup.mOutputChannels, bus)));
}

OSStatus CTestAudioUnit::Initialize()
{
  // Counted and recorded before the result is chosen, so a failed attempt shows up too and
  // mOfflineAtInitialize has one entry per call.
  ++mInitializeCalls;
  mOfflineAtInitialize.push_back(mOfflineRender);
  return mSetup.mFailInitialize ? kAudioUnitErr_FailedInitialization : noErr;
}

OSStatus CTestAudioUnit::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& outDataSize, Boolean& outWritable)
{
  if (scope == kAudioUnitScope_Global) {
    if (id == kAudioUnitProperty_BypassEffect && mSetup.mBypassProperty) {
      outDataSize = sizeof(UInt32);
      outWritable = true;
      return noErr;
    }
    if (id == kAudioUnitProperty_MIDIOutputCallback) {
      outDataSize = sizeof(AUMIDIOutputCallbackStruct);
      outWritable = true;
      return noErr;
    }
    if (id == kAudioUnitProperty_CocoaUI && !mSetup.mCocoaViewURL.empty()) {
      // The size covers one URL followed by one string reference per class: with two classes and
      // 8-byte pointers, 24 bytes. GetProperty writes exactly this much, so the two must change
      // together.
      outDataSize = static_cast<UInt32>(sizeof(CFURLRef) + sizeof(CFStringRef) * mSetup.mCocoaViewClasses.size());
      outWritable = false;
      return noErr;
    }
    if (mSetup.mStringConversion && id == kAudioUnitProperty_ParameterStringFromValue) {
      outDataSize = sizeof(AudioUnitParameterStringFromValue);
      outWritable = false;
      return noErr;
    }
    if (mSetup.mStringConversion && id == kAudioUnitProperty_ParameterValueFromString) {
      outDataSize = sizeof(AudioUnitParameterValueFromString);
      outWritable = false;
      return noErr;
    }
  }
  return AUBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus CTestAudioUnit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* outData)
{
  // Lets the unit report a count that differs from its real elements. 0 is a valid override, and
  // -1, also used for the other scopes, leaves the answer to AUBase.
  if (id == kAudioUnitProperty_ElementCount) {
    const int reported = scope == kAudioUnitScope_Input ? mSetup.mReportedInputBuses
                         : scope == kAudioUnitScope_Output ? mSetup.mReportedOutputBuses
                                                          : -1;
    if (reported >= 0) {
      const UInt32 count = static_cast<UInt32>(reported);
      std::memcpy(outData, &count, sizeof count);
      return noErr;
    }
  }
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_CocoaUI && !mSetup.mCocoaViewURL.empty()) {
    CFStringRef text = CFStringCreateWithCString(nullptr, mSetup.mCocoaViewURL.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr);
    CFRelease(text);
    // The URL and the class names are not released here; the references pass to whoever reads the
    // property.
    std::memcpy(outData, &url, sizeof url);
    for (size_t i = 0; i < mSetup.mCocoaViewClasses.size(); ++i) {
      CFStringRef name = CFStringCreateWithCString(nullptr, mSetup.mCocoaViewClasses[i].c_str(), kCFStringEncodingUTF8);
      // Class name i sits right after the URL and the names before it: at bytes 8, 16 and so on
      // with 8-byte pointers.
      std::memcpy(static_cast<char*>(outData) + sizeof url + i * sizeof name, &name, sizeof name);
    }
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_BypassEffect && mSetup.mBypassProperty) {
    const UInt32 flag = mBypass ? 1 : 0;
    std::memcpy(outData, &flag, sizeof flag);
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && mSetup.mStringConversion &&
      id == kAudioUnitProperty_ParameterStringFromValue) {
    // The structure carries the request in and the answer out, so it is copied from outData first
    // and written back whole.
    AudioUnitParameterStringFromValue request;
    std::memcpy(&request, outData, sizeof request);
    // A null inValue asks for the text of the parameter's current value. A value of 0.5 gives
    // "0.5u", in a string the caller then owns.
    const float value = request.inValue ? *request.inValue : Globals().GetElement(0)->GetParameter(request.inParamID);
    char text[64];
    std::snprintf(text, sizeof text, "%gu", static_cast<double>(value));
    request.outString = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    std::memcpy(outData, &request, sizeof request);
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && mSetup.mStringConversion &&
      id == kAudioUnitProperty_ParameterValueFromString) {
    AudioUnitParameterValueFromString request;
    std::memcpy(&request, outData, sizeof request);
    char text[64] = {0};
    // Text that is null or does not fit 64 bytes with its terminator is refused.
    if (!request.inString || !CFStringGetCString(request.inString, text, sizeof text, kCFStringEncodingUTF8))
      return kAudioUnitErr_InvalidPropertyValue;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Needs a number directly followed by 'u': "0.5u" gives 0.5, while "0.5" and "u" are refused.
    // What follows the 'u' is not looked at, and the value is not held to the parameter's range.
    if (end == text || *end != 'u')
      return kAudioUnitErr_InvalidPropertyValue;
    request.outValue = static_cast<float>(value);
    std::memcpy(outData, &request, sizeof request);
    return noErr;
  }
  return AUBase::GetProperty(id, scope, element, outData);
}

OSStatus CTestAudioUnit::SaveState(CFPropertyListRef* outData)
{
  // The scripted error comes before the base is asked, so outData is left untouched.
  if (mSetup.mClassInfoError != noErr)
    return mSetup.mClassInfoError;
  const OSStatus status = AUBase::SaveState(outData);
  if (status != noErr || mSetup.mClassInfoBytes == 0 || !outData)
    return status;
  const std::vector<UInt8> extra(mSetup.mClassInfoBytes, 0x5A);
  CFDataRef data = CFDataCreate(nullptr, extra.data(), CFIndex(extra.size()));
  CFStringRef key = CFStringCreateWithCString(nullptr, "extra", kCFStringEncodingUTF8);
  // The cast relies on the base having built a mutable dictionary. The key and data are released
  // just below, so the dictionary's own references keep them alive.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(*outData)), key, data);
  CFRelease(key);
  CFRelease(data);
  return noErr;
}

OSStatus CTestAudioUnit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void const* data, UInt32 dataSize)
{
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_BypassEffect && mSetup.mBypassProperty) {
    // The size is checked before the copy, so a short buffer is never read past its end.
    if (dataSize != sizeof(UInt32))
      return kAudioUnitErr_InvalidPropertyValue;
    UInt32 flag;
    std::memcpy(&flag, data, sizeof flag);
    mBypass = flag != 0;
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_OfflineRender) {
    if (dataSize != sizeof(UInt32))
      return kAudioUnitErr_InvalidPropertyValue;
    UInt32 flag;
    std::memcpy(&flag, data, sizeof flag);
    // Only recorded: rendering does not depend on it, and Initialize notes the value in force at
    // that moment.
    mOfflineRender = flag != 0;
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_MIDIOutputCallback) {
    if (dataSize != sizeof(AUMIDIOutputCallbackStruct))
      return kAudioUnitErr_InvalidPropertyValue;
    // Replaces the earlier callback. A structure with a null function disconnects the output,
    // after which SendMIDIPackets answers kAudioUnitErr_NoConnection.
    std::memcpy(&mMIDIOutput, data, sizeof mMIDIOutput);
    return noErr;
  }
  return AUBase::SetProperty(id, scope, element, data, dataSize);
}

OSStatus CTestAudioUnit::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                          AudioUnitParameterInfo& outInfo)
{
  if (scope != kAudioUnitScope_Global || id >= mSetup.mParameters.size())
    return kAudioUnitErr_InvalidParameter;
  TestParameter const& parameter = mSetup.mParameters[id];
  // Clearing comes first because the flags below are added with |= and the name field may be only
  // partly filled.
  std::memset(&outInfo, 0, sizeof outInfo);
  if (parameter.mCFName) {
    // Each call makes a new string, and the release flag tells the host to drop it; without that
    // flag it would leak.
    outInfo.cfNameString = CFStringCreateWithCString(nullptr, parameter.mName.c_str(), kCFStringEncodingUTF8);
    outInfo.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
  }
  // The fixed field holds what fits; a longer name fills it without a terminator.
  std::memcpy(outInfo.name, parameter.mName.c_str(), std::min(parameter.mName.size(), sizeof outInfo.name));
  outInfo.unit = parameter.mUnit;
  // The unit keeps its unit names; the host does not release them.
  if (parameter.mUnit == kAudioUnitParameterUnit_CustomUnit)
    outInfo.unitName = mUnitNames[id];
  outInfo.minValue = parameter.mMin;
  outInfo.maxValue = parameter.mMax;
  outInfo.defaultValue = parameter.mDefault;
  outInfo.flags |= kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
  if (parameter.mLogarithmic)
    outInfo.flags |= kAudioUnitParameterFlag_DisplayLogarithmic;
  return noErr;
}

OSStatus CTestAudioUnit::GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings)
{
  if (scope != kAudioUnitScope_Global || id >= mSetup.mParameters.size() ||
      mSetup.mParameters[id].mValueStrings.empty())
    return kAudioUnitErr_InvalidProperty;
  // A null outStrings only asks whether there are strings, and success is the answer.
  if (outStrings) {
    CFMutableArrayRef strings = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (std::string const& text : mSetup.mParameters[id].mValueStrings) {
      CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
      CFArrayAppendValue(strings, string);
      // The array retains its entries through kCFTypeArrayCallBacks, so this reference can go; the
      // array itself passes to the caller.
      CFRelease(string);
    }
    *outStrings = strings;
  }
  return noErr;
}

UInt32 CTestAudioUnit::SupportedNumChannels(AUChannelInfo const** outPairs)
{
  // The pointer leads into mSetup, so it stays valid as long as the unit does. Without pairs the
  // count returned is 0.
  if (outPairs)
    *outPairs = mSetup.mPairs.empty() ? nullptr : mSetup.mPairs.data();
  return static_cast<UInt32>(mSetup.mPairs.size());
}

OSStatus CTestAudioUnit::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                            AudioStreamBasicDescription const& previous,
                                            AudioStreamBasicDescription const& format)
{
  if (mSetup.mRefuseFormats)
    return kAudioUnitErr_FormatNotSupported;
  // Recorded only after the base accepts, so refused formats do not reach mFormatsSet.
  const OSStatus status = AUBase::ChangeStreamFormat(scope, element, previous, format);
  if (status == noErr)
    mFormatsSet.push_back(format);
  return status;
}

OSStatus CTestAudioUnit::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp,
                                   UInt32 bus, UInt32 frames)
{
  // Recorded before the scripted error is returned, so failing calls count as well. A host that
  // renders two output buses adds two records per block.
  mRenders.push_back({bus, frames, timeStamp.mSampleTime});
  if (mSetup.mRenderError != noErr)
    return mSetup.mRenderError;
  AudioBufferList& output = GetOutput(bus)->GetBufferList();
  AudioBufferList const* input = nullptr;
  // With one input and two outputs, output 1 falls back to input 0, which is then pulled again for
  // that bus.
  const UInt32 inputBus = bus < Inputs().GetNumberOfElements() ? bus : 0;
  // An unconnected input or a failed pull leaves input null, which renders silence and still
  // returns noErr.
  if (Inputs().GetNumberOfElements() > 0 && GetInput(inputBus)->HasConnection() &&
      GetInput(inputBus)->PullInput(ioActionFlags, timeStamp, inputBus, frames) == noErr)
    input = &GetInput(inputBus)->GetBufferList();
  const float gain = mSetup.mBypassProperty && mBypass ? 1.0f : mSetup.mGain;
  for (UInt32 c = 0; c < output.mNumberBuffers; ++c) {
    auto* out = static_cast<float*>(output.mBuffers[c].mData);
    if (!out)
      continue;
    // A mono input under a stereo output fills channel 0 and leaves channel 1 silent.
    auto const* in = input && c < input->mNumberBuffers ? static_cast<float const*>(input->mBuffers[c].mData) : nullptr;
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = in ? in[i] * gain : 0.0f;
  }
  return noErr;
}

OSStatus CTestAudioUnit::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
  // The count of render calls places the event between blocks: one that arrives after two calls
  // and before the third holds 2.
  mMIDI.push_back({status, data1, data2, offsetSampleFrame, static_cast<int>(mRenders.size())});
  return noErr;
}

OSStatus CTestAudioUnit::SysEx(UInt8 const* data, UInt32 length)
{
  // The bytes are copied, so the host's buffer need not outlive the call.
  mSysEx.emplace_back(data, data + length);
  return noErr;
}

OSStatus CTestAudioUnit::SendMIDIPackets(std::vector<std::vector<uint8_t>> const& messages)
{
  if (!mMIDIOutput.midiOutputCallback)
    return kAudioUnitErr_NoConnection;
  // The list type already includes one packet, so this leaves room for one more full packet than
  // there are messages. Each message must fit a packet's 256-byte data field. An empty set still
  // sends a list, with no packets.
  std::vector<uint8_t> storage(sizeof(MIDIPacketList) + messages.size() * sizeof(MIDIPacket), 0);
  auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
  list->numPackets = static_cast<UInt32>(messages.size());
  // Packets follow each other unaligned.
  uint8_t* packet = storage.data() + offsetof(MIDIPacketList, packet);
  for (size_t i = 0; i < messages.size(); ++i) {
    // The time stamp is the message's index, 0, 1, 2, so a receiver can check the order.
    const MIDITimeStamp time = i;
    const UInt16 length = static_cast<UInt16>(messages[i].size());
    std::memcpy(packet + offsetof(MIDIPacket, timeStamp), &time, sizeof time);
    std::memcpy(packet + offsetof(MIDIPacket, length), &length, sizeof length);
    std::memcpy(packet + offsetof(MIDIPacket, data), messages[i].data(), length);
    // Advances by the bytes used, not by sizeof(MIDIPacket): a 3-byte message takes 8 for the
    // time, 2 for the length and 3 for data, so the next packet starts 13 bytes on.
    packet += offsetof(MIDIPacket, data) + length;
  }
  AudioTimeStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  // The list lives in local storage, so the callback must copy what it wants to keep. Its status
  // is passed back.
  return mMIDIOutput.midiOutputCallback(mMIDIOutput.userData, &stamp, 0, list);
}

void CTestAudioUnit::Announce(UInt32 type, AudioUnitParameterID id)
{
  AudioUnitEvent event{};
  event.mEventType = type;
  event.mArgument.mParameter = AudioUnitParameter{GetComponentInstance(), id, kAudioUnitScope_Global, 0};
  // With no sending listener or object named, no listener is left out of the notification.
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void CTestAudioUnit::ViewSetValue(AudioUnitParameterID id, float value)
{
  // Stored before it is announced, so a listener that reads the parameter back on the event gets
  // the new value.
  Globals().GetElement(0)->SetParameter(id, value);
  Announce(kAudioUnitEvent_ParameterValueChange, id);
}

void CTestAudioUnit::ViewGesture(AudioUnitParameterID id, std::vector<float> const& values)
{
  // Values {0.2, 0.6} give four events: begin, two changes, end. With no values, begin and end are
  // still sent.
  Announce(kAudioUnitEvent_BeginParameterChangeGesture, id);
  for (float value : values)
    ViewSetValue(id, value);
  Announce(kAudioUnitEvent_EndParameterChangeGesture, id);
}

AudioUnit OpenTestUnit(TestUnitSetup const& setup)
{
  // The set-up must live until this function returns, no longer.
  gNextSetup = &setup;
  ComponentInstance instance = nullptr;
  const OSStatus status = OpenComponentFromEntry(
    &TestUnitEntry, AudioComponentDescription{kAudioUnitType_MusicEffect, MakeFourCharCode("Test"),
                                              MakeFourCharCode("Qvra"), 0, 0},
    &instance);
  // Cleared whether or not the open succeeded, so no later construction reads a set-up that may be
  // gone.
  gNextSetup = nullptr;
  return status == noErr ? instance : nullptr;
}

CTestAudioUnit& TestUnitOf(AudioUnit unit)
{
  // Goes through ComponentBase because a cast from untyped storage is valid only to the type that
  // was stored; the second cast then finds the derived object. Neither is checked, so the unit
  // must be open and come from OpenTestUnit.
  return *static_cast<CTestAudioUnit*>(static_cast<ComponentBase*>(unit->storage));
}

} // namespace AUHostTest
} // namespace CorvelTest
