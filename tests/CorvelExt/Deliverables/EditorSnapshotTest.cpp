// Each deliverable's editor as au-host snapshot opens it (the host view's call sequence in a headless window):
// the factory default skin loads with no message box, and the window matches the checked-in picture within 2
// a channel; with band 1's gain set to -12 dB, and after a -6 dBFS 1 kHz sine played through the instance,
// two more.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"

namespace EditorSnapshotTestUnit {
namespace {

using namespace DeliverableTestSupport;

struct SBuild
{
  char const* mName;
  int mChannels;
  char const* mBandGain;  // the band 1 gain parameter
  char const* mSize;
};

SBuild const kBuilds[] = {
    {"TolvaneMixerMono", 1, "B1 Gain", "718 x 705"},
    {"TolvaneMixerDual", 2, "B1 Gain Ch1", "1082 x 705"},
    {"TolvaneMixerStereo", 2, "B1 Gain", "878 x 705"},
};

class EditorSnapshotTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/editor-snapshot-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

  std::string mFolder;
};

TEST_F(EditorSnapshotTest, TheDefaultSkinMatchesTheReferencePictures)
{
  for (SBuild const& build : kBuilds) {
    const std::string sine = mFolder + "/sine" + std::to_string(build.mChannels) + ".wav";
    ASSERT_TRUE(WriteSine(sine, build.mChannels, 24000, std::pow(10.0, -6.0 / 20.0)));  // -6 dBFS, 0.5 s
    // After audio the analyser's spectrum differs from run to run (and between the Release and sanitizer
    // builds) by a few pixels along its line, which spans the whole logarithmic frequency axis.
    struct SVariant
    {
      char const* mSuffix;
      std::string mOptions;
      char const* mAllowedPercent;
    } const variants[] = {
        {"", "", "0"},
        {"_gain", std::string("--set \"") + build.mBandGain + "=-12\"", "0"},
        {"_play", "--play '" + sine + "'", "0.5"},
    };
    for (SVariant const& variant : variants) {
      const std::string name = std::string(build.mName) + variant.mSuffix;
      const std::string picture = mFolder + "/" + name + ".png";
      int status = -1;
      const std::string output =
          RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin '" +
                         BundlePath(CORVEL_TEST_DELIVERABLES, build.mName) + "' --out '" + picture + "' " +
                         variant.mOptions,
                     status);
      EXPECT_EQ(0, status) << name << ": " << output;
      EXPECT_EQ(std::string::npos, output.find("alert ")) << name << ": " << output;
      EXPECT_NE(std::string::npos, output.find(std::string("editor size: ") + build.mSize + "\n"))
          << name << ": " << output;
      const std::string reference = std::string(CORVEL_TEST_EDITOR_PICTURES) + "/" + name + ".png";
      const std::string compare = std::string(CORVEL_TEST_IMAGE_COMPARE) + " --png '" + picture + "' --compare '" +
                                  reference + "' --tolerance 2 --max-differing-percent " + variant.mAllowedPercent;
      const std::string differences = RunCommand(compare, status);
      EXPECT_EQ(0, status) << name << ": " << differences;
    }
  }
}

} // namespace
} // namespace EditorSnapshotTestUnit
