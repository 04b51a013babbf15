// A small Audio Unit built on the base classes and packaged like a deliverable, for the host tests: one
// "Gain" parameter applied to every channel, MIDI control changes counted, and private properties that show
// the module's own statics. TEST_UNIT_CRASH: the unit faults (SIGSEGV) when an instance is created;
// TEST_UNIT_HANG: it never returns from creating one.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "Platform/AudioUnit/AUBase.h"

namespace {

// Scales audio by one global parameter and keeps two counters at module level, so a host can tell
// whether two loaded modules really have separate data. Host writes pass through SetParameter and
// MIDI control changes through HandleControlChange; both update the module's atomics, which
// GetProperty reads back under two private ids. Instances from the same module share these values,
// while each keeps its own gain in its global element.
constexpr AudioUnitPropertyID kLastHostGainProperty = 64001;  // Float32, the module's last host gain write
constexpr AudioUnitPropertyID kControlChangesProperty = 64002;  // UInt32, the module's control changes

// Starts outside the 0..2 range, so "no host write yet" cannot be mistaken for a gain.
std::atomic<float> sLastHostGain{-1.0f};
std::atomic<UInt32> sControlChanges{0};

class CTestGainUnit : public AUMIDIEffectBase
{
public:
  // The initial 1.0 is written straight to the element and not through the override below, so
  // creating a unit leaves sLastHostGain at -1.
  explicit CTestGainUnit(ComponentInstance instance) : AUMIDIEffectBase(instance, true)
  {
#ifdef TEST_UNIT_CRASH
    std::raise(SIGSEGV);
#endif
#ifdef TEST_UNIT_HANG
    // pause returns after a handled signal, hence the loop around it.
    for (;;)
      pause();
#endif
    CreateElements();
    Globals().GetElement(0)->UseIndexedParameters(1);
    Globals().GetElement(0)->SetParameter(0, 1.0f);
  }

  // The bytes read as version 1.2.3; the info test expects exactly this number in the output.
  OSStatus Version() override { return 0x00010203; }

  // Records the value only after the base class has accepted it, so a refused write leaves the
  // static as it was.
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                        AudioUnitParameterValue value, UInt32 bufferOffset) override
  {
    OSStatus status = AUBase::SetParameter(id, scope, element, value, bufferOffset);
    if (status == noErr && scope == kAudioUnitScope_Global && id == 0)
      sLastHostGain = value;
    return status;
  }

  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override
  {
    if (scope != kAudioUnitScope_Global || id != 0)
      return kAudioUnitErr_InvalidParameter;
    std::strcpy(info.name, "Gain");
    info.minValue = 0.0f;
    info.maxValue = 2.0f;
    info.defaultValue = 1.0f;
    info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    return noErr;
  }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override
  {
    if (scope == kAudioUnitScope_Global && (id == kLastHostGainProperty || id == kControlChangesProperty)) {
      // Holds for both properties, as Float32 and UInt32 are each four bytes.
      size = 4;
      writable = false;
      return noErr;
    }
    return AUMIDIEffectBase::GetPropertyInfo(id, scope, element, size, writable);
  }

  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override
  {
    if (scope == kAudioUnitScope_Global && id == kLastHostGainProperty) {
      // Takes a plain copy first, so memcpy works on an ordinary float and not on the atomic
      // object.
      const Float32 gain = sLastHostGain;
      std::memcpy(data, &gain, sizeof gain);
      return noErr;
    }
    if (scope == kAudioUnitScope_Global && id == kControlChangesProperty) {
      const UInt32 count = sControlChanges;
      std::memcpy(data, &count, sizeof count);
      return noErr;
    }
    return AUMIDIEffectBase::GetProperty(id, scope, element, data);
  }

  // Uses one gain for the whole block and covers the smaller of the two buffer counts.
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, AudioBufferList const& input, AudioBufferList& output,
                              UInt32 frames) override
  {
    const Float32 gain = Globals().GetElement(0)->GetParameter(0);
    for (UInt32 b = 0; b < output.mNumberBuffers && b < input.mNumberBuffers; ++b) {
      auto const* in = static_cast<Float32 const*>(input.mBuffers[b].mData);
      auto* out = static_cast<Float32*>(output.mBuffers[b].mData);
      for (UInt32 i = 0; i < frames; ++i)
        out[i] = in[i] * gain;
    }
    return noErr;
  }

protected:
  // Counts the message whatever its channel, controller or value; the gain is not affected.
  OSStatus HandleControlChange(uint8_t, uint8_t, uint8_t, UInt32) override
  {
    ++sControlChanges;
    return noErr;
  }
};

} // namespace

#ifndef TEST_UNIT_WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) OSStatus CAUPlugEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CTestGainUnit>::Dispatch(params, storage);
}
#else
// The same unit under another exported name: the module is intact, but a lookup of CAUPlugEntry
// finds nothing.
extern "C" __attribute__((visibility("default"))) OSStatus SomeOtherEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CTestGainUnit>::Dispatch(params, storage);
}
#endif
