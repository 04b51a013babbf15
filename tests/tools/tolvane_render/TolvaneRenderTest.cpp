// The renderer as a user runs it: its help, its errors, one render per build, output containers and
// clipping, values in the unit the list shows, and the switch threshold it shares with the Audio Unit host.

#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct CResult
{
  int status = -1;
  std::string output;  // standard output and standard error
};

CResult RunTool(std::string const& arguments, char const* program = CORVEL_TEST_RENDERER)
{
  CResult result;
  FILE* pipe = popen((std::string(program) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe)
    return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe))
    result.output += buffer;
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

struct CAudio
{
  int channels = 0;
  int rate = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved
};

bool Read(std::string const& path, CAudio& audio)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    return false;
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.format = info.format;
  audio.samples.assign(static_cast<size_t>(info.frames * info.channels), 0.0f);
  const sf_count_t read = sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return read == info.frames;
}

// A 1 kHz tone of the given amplitude, 0.5 s at 48 kHz, the same on every channel.
void WriteTone(std::string const& path, int channels, double amplitude)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> samples(24000 * size_t(channels));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(amplitude * std::sin(2.0 * M_PI * 1000.0 * double(i / size_t(channels)) / 48000.0));
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(nullptr, file);
  sf_writef_float(file, samples.data(), 24000);
  sf_close(file);
}

double Energy(CAudio const& audio)
{
  double sum = 0.0;
  for (float sample : audio.samples)
    sum += double(sample) * sample;
  return sum;
}

class TolvaneRenderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/tolvane-render-test-XXXXXX";
    mFolder = mkdtemp(pattern);
    WriteTone(Path("mono.wav"), 1, 0.5);
    WriteTone(Path("stereo.wav"), 2, 0.5);
    WriteTone(Path("loud.wav"), 1, 0.9);
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }
  std::string Path(std::string const& name) const { return mFolder + "/" + name; }
  // The renderer's arguments for a render of input into output with the mono build.
  std::string Mono(std::string const& input, std::string const& output) const
  {
    return "--build mono --in '" + Path(input) + "' --out '" + Path(output) + "'";
  }

  std::string mFolder;
};

TEST_F(TolvaneRenderTest, HelpListsEveryOption)
{
  const CResult help = RunTool("--help");
  EXPECT_EQ(0, help.status);
  for (char const* option : {"--build", "--in", "--out", "--set", "--block", "--list", "--help", ".flac"})
    EXPECT_NE(std::string::npos, help.output.find(option)) << option << "\n" << help.output;
}

TEST_F(TolvaneRenderTest, UsageAndInputErrorsExitWithTheirStatusAndAMessage)
{
  struct Case
  {
    std::string arguments;
    int status;
    char const* message;
  };
  const Case cases[] = {
    {"", 1, "usage"},
    {"--build quad --list", 1, "--build takes mono, dual or stereo"},
    {"--build mono --in", 1, "needs a value"},
    {"--build mono --frobnicate 3", 1, "unknown option"},
    {Mono("mono.wav", "out.wav") + " --block 0", 1, "--block takes"},
    {Mono("missing.wav", "out.wav"), 2, "cannot read"},
    {Mono("mono.wav", "mono.wav"), 2, "is the input file"},
    {"--build dual --in '" + Path("mono.wav") + "' --out '" + Path("out.wav") + "'", 2, "cannot take 1 channel"},
    {Mono("mono.wav", "out.wav") + " --set 'B9 Gain=1'", 2, "unknown parameter"},
    {Mono("mono.wav", "out.wav") + " --set 'B1 Gain=99'", 2, "outside the range"},
    {Mono("mono.wav", "out.wav") + " --set 'B1 Gain=loud'", 2, "is not a value"},
    {Mono("mono.wav", "out.wav") + " --set 'Slope 1-2=4'", 2, "is not a value of \"Slope 1-2\" (6 dB/oct"},
    {Mono("mono.wav", "missing-folder/out.wav"), 2, "cannot write"},
  };
  for (Case const& c : cases) {
    const CResult result = RunTool(c.arguments);
    EXPECT_EQ(c.status, result.status) << c.arguments << "\n" << result.output;
    EXPECT_NE(std::string::npos, result.output.find(c.message)) << c.arguments << "\n" << result.output;
  }
}

TEST_F(TolvaneRenderTest, EachBuildRendersItsChannels)
{
  struct Case
  {
    char const* build;
    char const* input;
    int channels;
  };
  for (Case const& c : {Case{"mono", "mono.wav", 1}, Case{"dual", "stereo.wav", 2}, Case{"stereo", "stereo.wav", 2}}) {
    const std::string out = Path(std::string("out-") + c.build + ".wav");
    const CResult result = RunTool(std::string("--build ") + c.build + " --in '" + Path(c.input) + "' --out '" + out + "'");
    ASSERT_EQ(0, result.status) << c.build << "\n" << result.output;
    CAudio input, output;
    ASSERT_TRUE(Read(Path(c.input), input));
    ASSERT_TRUE(Read(out, output)) << c.build;
    EXPECT_EQ(c.channels, output.channels) << c.build;
    EXPECT_EQ(48000, output.rate) << c.build;
    EXPECT_EQ(input.samples.size() / size_t(input.channels), output.samples.size() / size_t(output.channels));
    // At unity the bands sum to the input's level.
    EXPECT_NEAR(0.0, 10.0 * std::log10(Energy(output) / Energy(input)), 0.2) << c.build;
  }
}

TEST_F(TolvaneRenderTest, TheMonoBuildSaysWhenItLeavesTheSecondChannelOut)
{
  const CResult result = RunTool(Mono("stereo.wav", "out.wav"));
  EXPECT_EQ(0, result.status) << result.output;
  EXPECT_NE(std::string::npos, result.output.find("channel 2 goes to the side chain only")) << result.output;
  EXPECT_EQ(std::string::npos, RunTool(Mono("mono.wav", "out.wav")).output.find("channel 2")) << "a mono file: no notice";
}

TEST_F(TolvaneRenderTest, TheOutputContainerFollowsTheExtensionAndFLACIsClippedToFullScale)
{
  std::string gains;
  for (char const* band : {"B1", "B2", "B3", "B4"})
    gains += std::string(" --set '") + band + " Gain=+12'";
  struct Case
  {
    char const* name;
    int container;
    bool clipped;
  };
  for (Case const& c : {Case{"out.flac", SF_FORMAT_FLAC, true}, Case{"out.wav", SF_FORMAT_WAV, false},
                        Case{"out.aiff", SF_FORMAT_AIFF, false}}) {
    const CResult result = RunTool(Mono("loud.wav", c.name) + gains);
    ASSERT_EQ(0, result.status) << c.name << "\n" << result.output;
    EXPECT_EQ(c.clipped, result.output.find("clipped") != std::string::npos) << c.name << "\n" << result.output;
    CAudio output;
    ASSERT_TRUE(Read(Path(c.name), output)) << c.name << ": the file is readable";
    EXPECT_EQ(c.container, output.format & SF_FORMAT_TYPEMASK) << c.name;
    EXPECT_EQ(24000u, output.samples.size()) << c.name;
    float peak = 0.0f;
    for (float sample : output.samples)
      peak = std::max(peak, std::fabs(sample));
    if (c.clipped)
      EXPECT_LE(peak, 1.0f) << c.name;
    else
      EXPECT_GT(peak, 2.0f) << c.name << ": float files keep what lies above full scale";
  }
}

TEST_F(TolvaneRenderTest, ASlopeIsSetInTheUnitTheListShows)
{
  const CResult list = RunTool("--build mono --list");
  EXPECT_NE(std::string::npos, list.output.find("Slope 1-2              6 dB/oct .. 96 dB/oct")) << list.output;
  CAudio number, text;
  ASSERT_EQ(0, RunTool(Mono("mono.wav", "number.wav") + " --set 'Slope 1-2=48'").status);
  ASSERT_EQ(0, RunTool(Mono("mono.wav", "text.wav") + " --set 'Slope 1-2=48 dB/oct'").status);
  ASSERT_TRUE(Read(Path("number.wav"), number));
  ASSERT_TRUE(Read(Path("text.wav"), text));
  EXPECT_EQ(number.samples, text.samples);
}

// "B2 Mute=0.7" means the same to the renderer and to the Audio Unit host: on above 0.5.
TEST_F(TolvaneRenderTest, ASwitchHasOneThresholdInTheRendererAndTheHost)
{
  const std::string plugin = std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerMono.component";
  auto host = [&](std::string const& name, std::string const& option) {
    CAudio audio;
    const CResult result = RunTool("render --plugin '" + plugin + "' --in '" + Path("mono.wav") + "' --out '" +
                                 Path(name) + "' " + option,
                               CORVEL_TEST_AU_HOST);
    EXPECT_EQ(0, result.status) << option << "\n" << result.output;
    EXPECT_TRUE(Read(Path(name), audio)) << option;
    return audio;
  };
  auto renderer = [&](std::string const& name, std::string const& value) {
    CAudio audio;
    const CResult result = RunTool(Mono("mono.wav", name) + " --set 'B2 Mute=" + value + "'");
    EXPECT_EQ(0, result.status) << value << "\n" << result.output;
    EXPECT_TRUE(Read(Path(name), audio)) << value;
    return audio;
  };
  const CAudio rendererOn = renderer("r-on.wav", "On"), rendererOff = renderer("r-off.wav", "Off");
  const CAudio hostOn = host("h-on.wav", "--set 'B2 Mute=On'"), hostOff = host("h-off.wav", "--set 'B2 Mute=Off'");
  ASSERT_NE(rendererOn.samples, rendererOff.samples);
  struct Case
  {
    char const* value;
    bool on;
  };
  for (Case const& c : {Case{"0.7", true}, Case{"0.51", true}, Case{"0.5", false}, Case{"0.2", false}}) {
    EXPECT_EQ((c.on ? rendererOn : rendererOff).samples, renderer("r.wav", c.value).samples) << c.value;
    EXPECT_EQ((c.on ? hostOn : hostOff).samples, host("h.wav", std::string("--set 'B2 Mute=") + c.value + "'").samples)
      << c.value;
  }
  // A ramp through the threshold switches where it passes 0.5, and a ramp above it is on throughout.
  EXPECT_EQ(hostOn.samples, host("h-ramp.wav", "--automate 'B2 Mute=0.6..0.9'").samples);
  EXPECT_EQ(hostOff.samples, host("h-ramp.wav", "--automate 'B2 Mute=0.1..0.4'").samples);
}

} // namespace
