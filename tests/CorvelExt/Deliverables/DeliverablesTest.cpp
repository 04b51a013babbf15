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

std::string BundlePath(char const* name)
{
  return std::string(CORVEL_TEST_DELIVERABLES) + "/" + name + ".component";
}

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
  EXPECT_NE(std::string::npos, error.find("undefined symbol")) << error;
  skipReason = error;
  return false;
}

TEST(DeliverablesTest, EachIsABundleExportingOnlyTheEntry)
{
  for (char const* name : {"TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"}) {
    const std::string module = CAUBundle::ModulePathOf(BundlePath(name));
    ASSERT_EQ(BundlePath(name) + "/Contents/MacOS/" + name + ".so", module);
    EXPECT_EQ("CAUPlugEntry\n", RunCommand("nm -D --defined-only '" + module + "' | awk '{print $3}'")) << name;
    const std::string data = BundlePath(name) + "/Contents/Resources/" + name + " data";
    for (char const* folder : {"Presets", "Skins", "Model", "About", "Legal"})
      EXPECT_EQ("yes\n", RunCommand("test -d '" + data + "/" + folder + "' && echo yes")) << data << folder;
  }
}

TEST(DeliverablesTest, TwoBuildsInOneProcessAreIndependent)
{
  CAUBundle mono, stereo;
  std::string reason;
  if (!LoadOrSkip(mono, "TolvaneMixerMono", reason) || !LoadOrSkip(stereo, "TolvaneMixerStereo", reason))
    GTEST_SKIP() << reason;
  CAUHostInstance a(mono), b(stereo), c(mono);
  ASSERT_EQ(noErr, a.Open());
  ASSERT_EQ(noErr, b.Open());
  ASSERT_EQ(noErr, c.Open());
  UInt32 version = 0;
  ASSERT_EQ(noErr, AudioComponentGetVersion(a.Unit(), &version));
  EXPECT_EQ(0x00020504u, version);
  ASSERT_EQ(noErr, AudioUnitSetParameter(a.Unit(), 0, kAudioUnitScope_Global, 0, 1.0f, 0));
  for (CAUHostInstance* other : {&b, &c}) {
    AudioUnitParameterValue value = -1.0f;
    ASSERT_EQ(noErr, AudioUnitGetParameter(other->Unit(), 0, kAudioUnitScope_Global, 0, &value));
    EXPECT_EQ(0.0f, value);
  }
  std::vector<AUChannelInfo> pairs;
  ASSERT_EQ(noErr, b.GetSupportedChannels(pairs));
  EXPECT_EQ(2u, pairs.size());
}

} // namespace
