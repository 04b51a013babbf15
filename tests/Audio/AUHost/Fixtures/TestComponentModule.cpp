// The module of the fixture component bundles: a gain effect with one parameter ("Gain", 0 to 2, default
// 1) and three factory presets numbered 5, 6 and 7 ("Five", "Six", "Seven"). Every component of a bundle
// opens as this unit; its class info carries the codes the host opened it with. A class info holding only
// "nest" (a number) is handed to the host's function CorvelAUHostTestNest, as a unit whose state restores
// slots of its own would do. A component with the sub-type 'Crsh' faults (SIGSEGV) when it processes a block;
// one with 'Stak', when opened, reads through a pointer from a stack slot it never wrote, in which the open of
// any other leaves an address. One whose sub-type begins "Slw" takes TEST_AU_OPEN_MS milliseconds to open,
// and 'Hang' never returns from its open.

#include <dlfcn.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "Platform/AudioUnit/AUBase.h"
#include "tests/Audio/UnwrittenStackSlot.h"

namespace {

class CFixtureGainUnit : public AUEffectBase
{
public:
  explicit CFixtureGainUnit(ComponentInstance instance) : AUEffectBase(instance, false)
  {
    for (int i = 0; i < 3; ++i) {
      static char const* const kNames[] = {"Five", "Six", "Seven"};
      mPresets[i].presetNumber = 5 + i;
      mPresets[i].presetName = CFStringCreateWithCString(nullptr, kNames[i], kCFStringEncodingUTF8);
    }
  }
  ~CFixtureGainUnit() override
  {
    for (AUPreset& preset : mPresets)
      CFRelease(preset.presetName);
  }

  void PostConstructor() override
  {
    AUEffectBase::PostConstructor();
    Globals().GetElement(0)->UseIndexedParameters(1);
    Globals().GetElement(0)->SetParameter(0, 1.0f);
  }

  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo) override
  {
    if (scope != kAudioUnitScope_Global || id != 0)
      return kAudioUnitErr_InvalidParameter;
    std::memset(&outInfo, 0, sizeof outInfo);
    std::strcpy(outInfo.name, "Gain");
    outInfo.minValue = 0.0f;
    outInfo.maxValue = 2.0f;
    outInfo.defaultValue = 1.0f;
    outInfo.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    return noErr;
  }

  OSStatus GetPresets(CFArrayRef* outData) override
  {
    if (!outData)
      return noErr;
    CFMutableArrayRef presets = CFArrayCreateMutable(nullptr, 3, nullptr);
    for (AUPreset const& preset : mPresets)
      CFArrayAppendValue(presets, &preset);
    *outData = presets;
    return noErr;
  }

  OSStatus RestoreState(CFPropertyListRef data) override
  {
    if (CFGetTypeID(data) == kCFDictionaryTypeID) {
      CFStringRef key = CFStringCreateWithCString(nullptr, "nest", kCFStringEncodingUTF8);
      auto level = static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(data), key));
      CFRelease(key);
      int value = 0;
      if (CFGetTypeID(level) == kCFNumberTypeID && CFNumberGetValue(level, kCFNumberSInt32Type, &value)) {
        if (auto nest = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "CorvelAUHostTestNest")))
          nest(value);
        return noErr;
      }
    }
    return AUEffectBase::RestoreState(data);
  }

  OSStatus NewFactoryPresetSet(AUPreset const& preset) override
  {
    SetAFactoryPresetAsCurrent(preset);
    return noErr;
  }

  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, AudioBufferList const& input, AudioBufferList& output,
                              UInt32 frames) override
  {
    if (GetComponentDescription().componentSubType == MakeFourCharCode("Crsh") && frames > 0)
      std::raise(SIGSEGV);
    const float gain = Globals().GetElement(0)->GetParameter(0);
    for (UInt32 b = 0; b < output.mNumberBuffers && b < input.mNumberBuffers; ++b) {
      auto const* in = static_cast<float const*>(input.mBuffers[b].mData);
      auto* out = static_cast<float*>(output.mBuffers[b].mData);
      for (UInt32 i = 0; i < frames; ++i)
        out[i] = in[i] * gain;
    }
    return noErr;
  }

private:
  AUPreset mPresets[3];
};

} // namespace

extern "C" __attribute__((visibility("default"))) OSStatus CAUPlugEntry(ComponentParameters* params, void* storage)
{
  if (params != nullptr && params->what == kComponentOpenSelect && params->params[0] != 0) {
    if (reinterpret_cast<ComponentInstance>(params->params[0])->description.componentSubType ==
        MakeFourCharCode("Stak"))
      CorvelTest::ReadThroughUnwrittenStackSlot();
    else
      CorvelTest::LeaveAPointerOnTheStack();
  }
  if (params != nullptr && params->what == kComponentOpenSelect && params->params[0] != 0) {
    const OSType subType = reinterpret_cast<ComponentInstance>(params->params[0])->description.componentSubType;
    char const* const slow = std::getenv("TEST_AU_OPEN_MS");
    if ((subType & 0xFFFFFF00u) == (MakeFourCharCode("Slw0") & 0xFFFFFF00u) && slow != nullptr)
      usleep(static_cast<useconds_t>(std::atol(slow)) * 1000);
    while (subType == MakeFourCharCode("Hang"))
      pause();
  }
  return AUComponentEntry<CFixtureGainUnit>::Dispatch(params, storage);
}
