// The three deliverables as a host sees them: bundle shape, the only exported symbol, and (once every
// symbol they need is built) loading two of them into one process through CAUPlugEntry.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace {

using Platform::AUHost::CAUBundle;
using Platform::AUHost::CAUHostInstance;

// The folder comes from the CORVEL_TEST_DELIVERABLES macro. The same name recurs inside the
// bundle, as the module's file name and as the prefix of its data folder.
std::string BundlePath(char const* name)
{
  return std::string(CORVEL_TEST_DELIVERABLES) + "/" + name + ".component";
}

// Collects standard output only and drops the exit status, so callers compare the exact text,
// final newline included. A command that cannot start or prints nothing gives an empty string.
std::string RunCommand(std::string const& command)
{
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
      output += buffer;
    pclose(pipe);
  }
  return output;
}

// Loads a deliverable; skips the test while the module still needs symbols of parts not yet built.
bool LoadOrSkip(CAUBundle& bundle, char const* name, std::string& skipReason)
{
  std::string error;
  if (bundle.Load(BundlePath(name), error))
    return true;
  // Every load failure returns false and so ends in a skip, but one that does not mention an
  // undefined symbol is also recorded as a test failure here, and gtest then reports the test as
  // failed.
  EXPECT_NE(std::string::npos, error.find("undefined symbol")) << error;
  skipReason = error;
  return false;
}

TEST(DeliverablesTest, EachIsABundleExportingOnlyTheEntry)
{
  for (char const* name : {"TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"}) {
    const std::string module = CAUBundle::ModulePathOf(BundlePath(name));
    ASSERT_EQ(BundlePath(name) + "/Contents/MacOS/" + name + ".so", module);
    // nm prints address, type and name, and awk keeps the name; a second exported symbol would add
    // a line and break the equality.
    EXPECT_EQ("CAUPlugEntry\n", RunCommand("nm -D --defined-only '" + module + "' | awk '{print $3}'")) << name;
    const std::string data = BundlePath(name) + "/Contents/Resources/" + name + " data";
    // The quotes hold the space in "TolvaneMixerMono data" together; a missing folder prints
    // nothing, which differs from "yes\n".
    for (char const* folder : {"Presets", "Skins", "Model", "About", "Legal"})
      EXPECT_EQ("yes\n", RunCommand("test -d '" + data + "/" + folder + "' && echo yes")) << data << folder;
  }
}

TEST(DeliverablesTest, TwoBuildsInOneProcessAreIndependent)
{
  // Declared before the instances, so the bundles are destroyed after the instances built on them.
  CAUBundle mono, stereo;
  std::string reason;
  if (!LoadOrSkip(mono, "TolvaneMixerMono", reason) || !LoadOrSkip(stereo, "TolvaneMixerStereo", reason))
    GTEST_SKIP() << reason;
  // a and c share one module while b comes from another, so the checks below cover separation
  // within a build and between builds.
  CAUHostInstance a(mono), b(stereo), c(mono);
  ASSERT_EQ(noErr, a.Open());
  ASSERT_EQ(noErr, b.Open());
  ASSERT_EQ(noErr, c.Open());
  UInt32 version = 0;
  ASSERT_EQ(noErr, AudioComponentGetVersion(a.Unit(), &version));
  // The version packs major, minor and fix as 0xMMMMmmff: 2.5.4 here.
  EXPECT_EQ(0x00020504u, version);
  ASSERT_EQ(noErr, AudioUnitSetParameter(a.Unit(), 0, kAudioUnitScope_Global, 0, 1.0f, 0));
  for (CAUHostInstance* other : {&b, &c}) {
    // Starts at -1 so that a read that leaves it untouched cannot pass for the expected 0.
    AudioUnitParameterValue value = -1.0f;
    ASSERT_EQ(noErr, AudioUnitGetParameter(other->Unit(), 0, kAudioUnitScope_Global, 0, &value));
    EXPECT_EQ(0.0f, value);
  }
  std::vector<AUChannelInfo> pairs;
  ASSERT_EQ(noErr, b.GetSupportedChannels(pairs));
  EXPECT_EQ(2u, pairs.size());
}

TEST(DeliverablesTest, EachHasItsOwnComponentCodesAndRefusesTheStateOfAnother)
{
  struct Build
  {
    char const* name;
    // An OSType packs four ASCII characters, high byte first: 0x54764D6F is 'TvMo'.
    OSType subType;
    char const* componentName;
  };
  const Build builds[] = {{"TolvaneMixerMono", 0x54764D6F, "QV Tolvane Mixer 2 (Mono)"},
                          {"TolvaneMixerDual", 0x54764475, "QV Tolvane Mixer 2 (Dual)"},
                          {"TolvaneMixerStereo", 0x54765374, "QV Tolvane Mixer 2 (Stereo)"}};
  CAUBundle bundles[3];
  std::string reason;
  for (int i = 0; i < 3; ++i) {
    if (!LoadOrSkip(bundles[i], builds[i].name, reason))
      GTEST_SKIP() << reason;
    AudioComponentDescription const& description = bundles[i].GetDescription();
    EXPECT_EQ(kAudioUnitType_MusicEffect, description.componentType) << builds[i].name;
    EXPECT_EQ(builds[i].subType, description.componentSubType) << builds[i].name;
    EXPECT_EQ(0x51767261u, description.componentManufacturer) << builds[i].name;  // 'Qvra'
    EXPECT_EQ(builds[i].componentName, bundles[i].GetComponentName());
  }
  // The mono build's "Freq 1-2" at 80 Hz is not the stereo build's "B1 Pan".
  for (int from = 0; from < 3; ++from)
    for (int to = 0; to < 3; ++to) {
      // New instances for each of the nine pairs, so no pair inherits values set by an earlier
      // one.
      CAUHostInstance source(bundles[from]), target(bundles[to]);
      ASSERT_EQ(noErr, source.Open());
      ASSERT_EQ(noErr, target.Open());
      for (AudioUnitParameterID id = 1; id < 12; ++id)
        ASSERT_EQ(noErr, AudioUnitSetParameter(source.Unit(), id, kAudioUnitScope_Global, 0, 0.9f, 0));
      CFPropertyListRef state = nullptr;
      UInt32 size = sizeof state;
      ASSERT_EQ(noErr, AudioUnitGetProperty(source.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                            &state, &size));
      std::vector<AudioUnitParameterValue> before(12), after(12);
      for (AudioUnitParameterID id = 0; id < 12; ++id)
        AudioUnitGetParameter(target.Unit(), id, kAudioUnitScope_Global, 0, &before[id]);
      // The status is kept and checked later rather than asserted here, since an early return
      // would skip the CFRelease of the state this test owns.
      const OSStatus status = AudioUnitSetProperty(target.Unit(), kAudioUnitProperty_ClassInfo,
                                                   kAudioUnitScope_Global, 0, &state, sizeof state);
      CFRelease(state);
      for (AudioUnitParameterID id = 0; id < 12; ++id)
        AudioUnitGetParameter(target.Unit(), id, kAudioUnitScope_Global, 0, &after[id]);
      // The diagonal is the control: a build takes its own state and its values move. Elsewhere
      // the refusal must also leave all twelve values as they were, so a partly applied state
      // fails.
      if (from == to) {
        EXPECT_EQ(noErr, status) << builds[from].name;
        EXPECT_NE(before, after) << builds[from].name;
      } else {
        EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue, status) << builds[from].name << " into " << builds[to].name;
        EXPECT_EQ(before, after) << builds[from].name << " into " << builds[to].name;
      }
    }
}

} // namespace
