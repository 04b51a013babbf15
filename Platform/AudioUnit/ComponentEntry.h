#pragma once
// The component entry boundary between an Audio Unit host and a plug-in module. The host calls the module's
// exported entry (ComponentEntryProc) with a parameter block naming the selector and its arguments, and the
// instance storage that the open selector set. The AudioUnit... calls below build that block and call the
// entry; a plug-in uses the same calls to reach its own instance as the host does.
//
// Argument block: params[i] holds argument i in the order the selector lists it (pointers and integers as
// intptr_t, a float as its bit pattern); paramSize is the byte count of the arguments given.

#include <cstddef>
#include <cstdint>

#include "Platform/AudioUnit/AudioUnitTypes.h"

enum : SInt16 {
  kComponentOpenSelect = -1,          // (ComponentInstance)
  kComponentCloseSelect = -2,         // (ComponentInstance)
  kComponentCanDoSelect = -3,         // (selector)
  kComponentVersionSelect = -4,       // ()
  kAudioUnitInitializeSelect = 1,     // ()
  kAudioUnitUninitializeSelect = 2,   // ()
  kAudioUnitGetPropertyInfoSelect = 3,  // (id, scope, element, UInt32* outSize, Boolean* outWritable)
  kAudioUnitGetPropertySelect = 4,    // (id, scope, element, void* outData, UInt32* ioDataSize)
  kAudioUnitSetPropertySelect = 5,    // (id, scope, element, void const* data, UInt32 dataSize)
  kAudioUnitGetParameterSelect = 6,   // (id, scope, element, Float32* outValue)
  kAudioUnitSetParameterSelect = 7,   // (id, scope, element, Float32 value, UInt32 bufferOffset)
  kAudioUnitResetSelect = 9,          // (scope, element)
  kAudioUnitAddPropertyListenerSelect = 10,     // (id, AudioUnitPropertyListenerProc, void* refCon)
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 18,  // (id, proc, refCon)
  kAudioUnitRenderSelect = 14,        // (flags*, AudioTimeStamp const*, bus, frames, AudioBufferList*)
  kMusicDeviceMIDIEventSelect = 0x0101,  // (status, data1, data2, offsetSampleFrame)
  kMusicDeviceSysExSelect = 0x0102,      // (UInt8 const* data, UInt32 length)
};

struct ComponentParameters
{
  uint8_t flags;
  uint8_t paramSize;  // bytes of params in use
  SInt16 what;        // the selector
  intptr_t params[8];
};

typedef OSStatus (*ComponentEntryProc)(ComponentParameters* params, void* storage);

// Services an instance's host offers to the plug-in (parameter listeners). Any entry may be null.
struct AUHostServices
{
  void* userData;
  // Receives the plug-in's parameter events (AUEventListenerNotify).
  void (*eventNotify)(void* userData, AudioUnitEvent const* event);
};

// One open instance: filled by the host before the open selector; the plug-in sets storage when it opens.
struct ComponentInstanceRecord
{
  ComponentEntryProc entry;
  void* storage;
  AudioComponentDescription description;
  AUHostServices const* hostServices;
};

// The entry's argument count for a selector; -1 for a selector this layer does not know.
int ComponentSelectorArgumentCount(SInt16 selector);

// Host calls: each builds the argument block and calls the instance's entry.
OSStatus AudioComponentInstanceOpen(ComponentInstance instance);
OSStatus AudioComponentInstanceClose(ComponentInstance instance);
OSStatus AudioComponentGetVersion(ComponentInstance instance, UInt32* outVersion);
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void const* data, UInt32 dataSize);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 bufferOffset);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* refCon);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* refCon);
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, AudioTimeStamp const* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData);
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
// A system-exclusive (or any longer) MIDI message of length bytes.
OSStatus MusicDeviceSysEx(AudioUnit unit, UInt8 const* data, UInt32 length);

// Sends a parameter event to the listeners of the instance the event names (through its host services).
// The sending listener and object are not used by this layer.
OSStatus AUEventListenerNotify(void* sendingListener, void* sendingObject, AudioUnitEvent const* event);
