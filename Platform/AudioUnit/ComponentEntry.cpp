/*
 * Turns typed host calls into parameter blocks and passes them to the instance's entry, whose
 * result comes back as the status. Nearly all of them go through Call, which checks the handle and
 * hands over the instance's storage; the version query builds its own block because its answer is
 * not a status. Storage exists between a successful open and a successful close, so the other
 * calls belong between those two. AUEventListenerNotify runs the opposite way, from the plug-in to
 * the host's services, and does not use the entry.
 */
#include "Platform/AudioUnit/ComponentEntry.h"

#include <cstring>
#include <initializer_list>

namespace {

// Carries the float's bits, not its number: 1.0f becomes 0x3F800000, and a plain conversion would
// turn 0.5f into 0. memcpy reads the bits without breaking the aliasing rules.
intptr_t FloatBits(Float32 value)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<intptr_t>(bits);
}

// Arguments must come in the order that the selector's line in ComponentEntry.h lists them. The
// block has 8 slots and there is no bounds check; the longest list passed here has 5.
OSStatus Call(ComponentInstance instance, SInt16 selector, std::initializer_list<intptr_t> arguments)
{
  if (!instance || !instance->entry)
    return paramErr;
  // Zeroing the block leaves flags and the unused slots at 0 instead of stack contents.
  ComponentParameters params{};
  params.what = selector;
  // Five arguments with an 8-byte intptr_t give 40, which fits the one-byte field.
  params.paramSize = static_cast<uint8_t>(arguments.size() * sizeof(intptr_t));
  size_t i = 0;
  for (intptr_t argument : arguments)
    params.params[i++] = argument;
  return instance->entry(&params, instance->storage);
}

template <class T>
intptr_t Arg(T* pointer)
{
  return reinterpret_cast<intptr_t>(pointer);
}

} // namespace

// The count times sizeof(intptr_t) equals the paramSize that Call writes, 5 * 8 = 40 for render. A
// new selector needs a case here that agrees with its argument list; 0 is a valid count, which is
// why unknown selectors get a negative one.
int ComponentSelectorArgumentCount(SInt16 selector)
{
  switch (selector) {
  case kComponentOpenSelect:
  case kComponentCloseSelect:
  case kComponentCanDoSelect:
    return 1;
  case kComponentVersionSelect:
  case kAudioUnitInitializeSelect:
  case kAudioUnitUninitializeSelect:
    return 0;
  case kAudioUnitGetPropertyInfoSelect:
  case kAudioUnitGetPropertySelect:
  case kAudioUnitSetPropertySelect:
  case kAudioUnitSetParameterSelect:
  case kAudioUnitRenderSelect:
    return 5;
  case kAudioUnitGetParameterSelect:
  case kMusicDeviceMIDIEventSelect:
    return 4;
  case kAudioUnitResetSelect:
  case kMusicDeviceSysExSelect:
    return 2;
  case kAudioUnitAddPropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return 3;
  default:
    return -1;
  }
}

OSStatus AudioComponentInstanceOpen(ComponentInstance instance)
{
  // The instance goes along as an argument as well, so that the plug-in can reach the record and
  // set its storage.
  return Call(instance, kComponentOpenSelect, {Arg(instance)});
}

OSStatus AudioComponentInstanceClose(ComponentInstance instance)
{
  OSStatus status = Call(instance, kComponentCloseSelect, {Arg(instance)});
  // Clearing the pointer keeps later calls from handing over storage that the plug-in has given
  // up. After a failed close it stays in place.
  if (instance && status == noErr)
    instance->storage = nullptr;
  return status;
}

OSStatus AudioComponentGetVersion(ComponentInstance instance, UInt32* outVersion)
{
  if (!outVersion)
    return paramErr;
  // Checked here and not through Call, whose paramErr for a bad handle would look like a version
  // number.
  if (!instance || !instance->entry)
    return paramErr;
  ComponentParameters params{};
  params.what = kComponentVersionSelect;
  // The version selector answers the version itself, not a status.
  *outVersion = static_cast<UInt32>(instance->entry(&params, instance->storage));
  return noErr;
}

OSStatus AudioUnitInitialize(AudioUnit unit)
{
  return Call(unit, kAudioUnitInitializeSelect, {});
}

OSStatus AudioUnitUninitialize(AudioUnit unit)
{
  return Call(unit, kAudioUnitUninitializeSelect, {});
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable)
{
  return Call(unit, kAudioUnitGetPropertyInfoSelect, {intptr_t(id), intptr_t(scope), intptr_t(element),
                                                      Arg(outDataSize), Arg(outWritable)});
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize)
{
  return Call(unit, kAudioUnitGetPropertySelect,
              {intptr_t(id), intptr_t(scope), intptr_t(element), Arg(outData), Arg(ioDataSize)});
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void const* data, UInt32 dataSize)
{
  return Call(unit, kAudioUnitSetPropertySelect,
              {intptr_t(id), intptr_t(scope), intptr_t(element), Arg(data), intptr_t(dataSize)});
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue)
{
  return Call(unit, kAudioUnitGetParameterSelect, {intptr_t(id), intptr_t(scope), intptr_t(element), Arg(outValue)});
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 bufferOffset)
{
  // The value must travel as bits through FloatBits, since the receiver reads the slot back as a
  // Float32 pattern.
  return Call(unit, kAudioUnitSetParameterSelect,
              {intptr_t(id), intptr_t(scope), intptr_t(element), FloatBits(value), intptr_t(bufferOffset)});
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element)
{
  return Call(unit, kAudioUnitResetSelect, {intptr_t(scope), intptr_t(element)});
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* refCon)
{
  return Call(unit, kAudioUnitAddPropertyListenerSelect,
              {intptr_t(id), reinterpret_cast<intptr_t>(proc), Arg(refCon)});
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* refCon)
{
  // Takes the same three values as the add call, so a registration is named by id, proc and refCon
  // together.
  return Call(unit, kAudioUnitRemovePropertyListenerWithUserDataSelect,
              {intptr_t(id), reinterpret_cast<intptr_t>(proc), Arg(refCon)});
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, AudioTimeStamp const* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData)
{
  return Call(unit, kAudioUnitRenderSelect,
              {Arg(ioActionFlags), Arg(timeStamp), intptr_t(outputBus), intptr_t(frames), Arg(ioData)});
}

OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
  return Call(unit, kMusicDeviceMIDIEventSelect,
              {intptr_t(status), intptr_t(data1), intptr_t(data2), intptr_t(offsetSampleFrame)});
}

OSStatus MusicDeviceSysEx(AudioUnit unit, UInt8 const* data, UInt32 length)
{
  // Null data is refused even with length 0, before the unit is looked at.
  if (!data)
    return paramErr;
  return Call(unit, kMusicDeviceSysExSelect, {Arg(data), intptr_t(length)});
}

OSStatus AUEventListenerNotify(void*, void*, AudioUnitEvent const* event)
{
  if (!event)
    return paramErr;
  // The unit sits in the union member that matches the event type; event types other than a
  // property change are read through mParameter.
  AudioUnit unit = event->mEventType == kAudioUnitEvent_PropertyChange ? event->mArgument.mProperty.mAudioUnit
                                                                       : event->mArgument.mParameter.mAudioUnit;
  // Without a unit, services or a callback the event is dropped and the result is still noErr, so
  // success does not prove that a listener got it.
  if (unit && unit->hostServices && unit->hostServices->eventNotify)
    unit->hostServices->eventNotify(unit->hostServices->userData, event);
  return noErr;
}
