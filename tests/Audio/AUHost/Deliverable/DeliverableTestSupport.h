#pragma once
// Hosted deliverables' parameters reached as a host reaches them: by name, set from display text; a fixture
// that makes the built deliverables the only components found.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace CorvelTest {
namespace AUHostTest {

// The hosted unit's global parameter named name; -1 when none.
inline long FindParameter(AudioUnit unit, char const* name)
{
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable))
    return -1;
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size);
  for (AudioUnitParameterID id : ids) {
    AudioUnitParameterInfo info{};
    UInt32 infoSize = sizeof info;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &infoSize))
      continue;
    std::string text = info.cfNameString ? info.cfNameString->mText : std::string(info.name, strnlen(info.name, sizeof info.name));
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    if (text == name)
      return static_cast<long>(id);
  }
  return -1;
}

// Sets the hosted unit's parameter from its display text (the unit's own conversion).
inline bool SetFromText(AudioUnit unit, long id, char const* text)
{
  AudioUnitParameterValueFromString conversion{static_cast<AudioUnitParameterID>(id),
                                               CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8), 0.0f};
  UInt32 size = sizeof conversion;
  const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueFromString,
                                               kAudioUnitScope_Global, 0, &conversion, &size);
  CFRelease(conversion.inString);
  return status == noErr && AudioUnitSetParameter(unit, static_cast<AudioUnitParameterID>(id), kAudioUnitScope_Global,
                                                  0, conversion.outValue, 0) == noErr;
}

// The component registry searches the built deliverables' folder for the test's time.
class CDeliverablesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv(kComponentsPathVariable, CORVEL_TEST_DELIVERABLES, 1);
    ResetComponentRegistry();
  }
  void TearDown() override
  {
    unsetenv(kComponentsPathVariable);
    ResetComponentRegistry();
  }
};

} // namespace AUHostTest
} // namespace CorvelTest
