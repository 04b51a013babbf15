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

namespace EditorSnapshotTestUnit {
namespace {

std::string RunCommand(std::string const& command, int& status)
{
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe))
    output += buffer;
  const int result = pclose(pipe);
  status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// A 32-bit float WAV file of a 1 kHz sine at -6 dBFS, 0.5 s at 48 kHz, the same on every channel.
void WriteSine(std::string const& path, int channels)
{
  const uint32_t rate = 48000, frames = 24000;
  const double amplitude = std::pow(10.0, -6.0 / 20.0);
  std::vector<float> samples;
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / rate)));
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * sizeof(float));
  const uint16_t format = 3, channelCount = static_cast<uint16_t>(channels);
  const uint16_t align = static_cast<uint16_t>(4 * channels), bits = 32;
  const uint32_t byteRate = rate * align, formatSize = 16, riffSize = 4 + 8 + formatSize + 8 + dataSize;
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  auto put = [file](void const* data, size_t size) { std::fwrite(data, 1, size, file); };
  put("RIFF", 4);
  put(&riffSize, 4);
  put("WAVEfmt ", 8);
  put(&formatSize, 4);
  put(&format, 2);
  put(&channelCount, 2);
  put(&rate, 4);
  put(&byteRate, 4);
  put(&align, 2);
  put(&bits, 2);
  put("data", 4);
  put(&dataSize, 4);
  put(samples.data(), dataSize);
  std::fclose(file);
}

struct SBuild
{
  char const* mName;
  int mChannels;
  char const* mBandGain;  // the band 1 gain parameter
  char const* mSize;
};

SBuild const kBuilds[] = {
    {"TolvaneMixerMono", 1, "B1 Gain", "540 x 596"},
    {"TolvaneMixerDual", 2, "B1 Gain Ch1", "904 x 596"},
    {"TolvaneMixerStereo", 2, "B1 Gain", "700 x 596"},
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
    WriteSine(sine, build.mChannels);
    // After audio the analyser's spectrum differs from run to run by a few pixels along its line.
    struct SVariant
    {
      char const* mSuffix;
      std::string mOptions;
      char const* mAllowedPercent;
    } const variants[] = {
        {"", "", "0"},
        {"_gain", std::string("--set \"") + build.mBandGain + "=-12\"", "0"},
        {"_play", "--play '" + sine + "'", "0.1"},
    };
    for (SVariant const& variant : variants) {
      const std::string name = std::string(build.mName) + variant.mSuffix;
      const std::string picture = mFolder + "/" + name + ".png";
      int status = -1;
      const std::string output = RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin '" +
                                         CORVEL_TEST_DELIVERABLES + "/" + build.mName + ".component' --out '" +
                                         picture + "' " + variant.mOptions,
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
