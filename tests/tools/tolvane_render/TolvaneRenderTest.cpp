// The renderer as a user runs it: its help, its errors, one render per build, output containers and
// clipping, values in the unit the list shows, the switch threshold and stepped values it shares with the
// Audio Unit host, and the same audio from both when the music starts after digital silence.

#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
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

// The largest difference between two renders of the same length and channels; infinity otherwise.
double Difference(CAudio const& a, CAudio const& b)
{
  if (a.channels != b.channels || a.samples.size() != b.samples.size() || a.samples.empty())
    return INFINITY;
  double largest = 0.0;
  for (size_t i = 0; i < a.samples.size(); ++i)
    largest = std::max(largest, std::fabs(double(a.samples[i]) - b.samples[i]));
  return largest;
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
    {Mono("mono.wav", "out.wav") + " --set 'Slope 1-2=200'", 2, "is outside the range of \"Slope 1-2\" (6 dB/oct"},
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
  EXPECT_LE(Difference(hostOn, host("h-ramp.wav", "--automate 'B2 Mute=0.6..0.9'")), 1e-6);
  EXPECT_LE(Difference(hostOff, host("h-ramp.wav", "--automate 'B2 Mute=0.1..0.4'")), 1e-6);
}

// One render of input through the renderer and one through the Audio Unit host with the same settings.
struct CRenders
{
  CAudio renderer;
  CAudio host;
};

class TolvaneRenderAgainstHostTest : public TolvaneRenderTest
{
protected:
  CRenders Render(char const* build, std::string const& input, std::string const& settings)
  {
    static char const* const kBundles[] = {"TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"};
    const std::string name = build;
    const char* bundle = name == "mono" ? kBundles[0] : name == "dual" ? kBundles[1] : kBundles[2];
    CRenders renders;
    const CResult renderer = RunTool("--build " + name + " --in '" + Path(input) + "' --out '" + Path("r.wav") + "'" +
                                     settings);
    EXPECT_EQ(0, renderer.status) << build << settings << "\n" << renderer.output;
    const CResult host = RunTool("render --plugin '" + std::string(CORVEL_TEST_DELIVERABLES) + "/" + bundle +
                                   ".component' --in '" + Path(input) + "' --out '" + Path("h.wav") + "'" + settings,
                                 CORVEL_TEST_AU_HOST);
    EXPECT_EQ(0, host.status) << build << settings << "\n" << host.output;
    EXPECT_TRUE(Read(Path("r.wav"), renders.renderer)) << build << settings;
    EXPECT_TRUE(Read(Path("h.wav"), renders.host)) << build << settings;
    return renders;
  }
};

// 1 s of digital silence, then 0.2 s of noise and two full-scale samples (left only in two channels).
void WriteSilenceThenMusic(std::string const& path, int channels)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  const size_t frames = 57600;
  std::vector<float> samples(frames * size_t(channels), 0.0f);
  uint32_t seed = 12345u;
  for (size_t i = 48000; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = 0.25f * (float(seed >> 8) / float(1u << 24) - 0.5f);
    samples[i * size_t(channels)] = i == 48000 || i == 52800 ? 1.0f : noise;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(nullptr, file);
  sf_writef_float(file, samples.data(), sf_count_t(frames));
  sf_close(file);
}

// Settings made before a silent lead-in (bands switched on above 4 with their gains, slopes, M/S, pan and
// spread) reach the audio in the host as in the renderer: the silent blocks apply every change they carry.
TEST_F(TolvaneRenderAgainstHostTest, ChangesMadeBeforeDigitalSilenceReachTheMusicAsInTheRenderer)
{
  WriteSilenceThenMusic(Path("silent-mono.wav"), 1);
  WriteSilenceThenMusic(Path("silent-stereo.wav"), 2);
  struct Case
  {
    char const* build;
    char const* input;
    char const* settings;
  };
  const Case cases[] = {
    {"mono", "silent-mono.wav", " --set 'Bands=7' --set 'B6 Gain=-9'"},
    {"mono", "silent-mono.wav",
     " --set 'Bands=7' --set 'B5 Gain=+9' --set 'B7 Gain=-4' --set 'Slope 4-5=48' --set 'Slope 6-7=12 dB/oct'"},
    {"mono", "silent-mono.wav", " --set 'Bands=5' --set 'B5 Gain=-12' --set 'Slope 1-2=8.9'"},
    {"dual", "silent-stereo.wav", " --set 'M/S=1'"},
    {"dual", "silent-stereo.wav",
     " --set 'Bands=6' --set 'B5 Gain Ch1=-9' --set 'B6 Gain Ch2=+6' --set 'B5 Pan Ch1=30' --set 'Slope 5-6=72'"},
    {"dual", "silent-stereo.wav", " --set 'M/S=1' --set 'Bands=7' --set 'B7 Gain Ch2=-6' --set 'B6 Pan Ch2=-50'"},
    {"stereo", "silent-stereo.wav", " --set 'Bands=7' --set 'B6 Gain=-9' --set 'B5 Spread=50' --set 'B7 Pan=-40'"},
    {"stereo", "silent-stereo.wav", " --set 'Bands=6' --set 'B5 Gain=+6' --set 'B6 Spread=-100' --set 'Slope 5-6=6'"},
  };
  for (Case const& c : cases) {
    const CRenders renders = Render(c.build, c.input, c.settings);
    EXPECT_LE(Difference(renders.renderer, renders.host), 1e-6) << c.build << c.settings;
  }
}

// A stepped value typed as a number is read in the unit its text shows and goes to the nearest step, the
// same in the renderer and the host (the host's render from a silent lead-in, so that the setting is in
// place before the first sound in both).
TEST_F(TolvaneRenderAgainstHostTest, SteppedValuesTypedAsNumbersMeanTheSameInTheRendererAndTheHost)
{
  WriteSilenceThenMusic(Path("silent-mono.wav"), 1);
  struct Case
  {
    char const* typed;
    char const* shown;
  };
  const Case cases[] = {
    {"Slope 1-2=24", "Slope 1-2=24 dB/oct"},
    {"Slope 1-2=8.9", "Slope 1-2=6 dB/oct"},
    {"Slope 1-2=40", "Slope 1-2=42 dB/oct"},
    {"Bands=3.6", "Bands=4"},
    {"Bands=6.6", "Bands=7"},
    {"Bands=2.4", "Bands=2"},
  };
  for (Case const& c : cases) {
    const CRenders typed = Render("mono", "silent-mono.wav", std::string(" --set '") + c.typed + "'");
    CAudio shown;
    const CResult result =
      RunTool(Mono("silent-mono.wav", "shown.wav") + " --set '" + c.shown + "'");
    ASSERT_EQ(0, result.status) << c.shown << "\n" << result.output;
    ASSERT_TRUE(Read(Path("shown.wav"), shown));
    EXPECT_EQ(shown.samples, typed.renderer.samples) << c.typed << ": renderer";
    EXPECT_LE(Difference(typed.renderer, typed.host), 1e-6) << c.typed << ": host";
  }
}

// A unit typed after a number is read alike by the renderer and the host when the parameter shows it (its
// unit, an SI prefix before it, its step texts, its switch words), and any other text after the number is
// refused by both; so is a value beyond an end of the range, also by a little. Both refuse in the same
// words, naming the range in the parameter's own texts.
TEST_F(TolvaneRenderAgainstHostTest, UnitsTypedAfterANumberAreReadOrRefusedAlikeByTheRendererAndTheHost)
{
  struct Case
  {
    char const* typed;
    char const* plain;    // the same value without unit; null: refused
    char const* refusal;  // what both tools say after their name when it is refused
  };
  const Case cases[] = {
    {"Freq 1-2=20 kHz", "Freq 1-2=20000", nullptr},
    {"Freq 1-2=1 kHz", "Freq 1-2=1000", nullptr},
    {"Freq 1-2=1.5k", "Freq 1-2=1500", nullptr},
    {"Freq 1-2=80 Hz", "Freq 1-2=80", nullptr},
    {"Freq 1-2=50 kHz", nullptr, "50 kHz is outside the range of \"Freq 1-2\" (20 Hz .. 22000 Hz)"},
    {"Freq 1-2=100 dB", nullptr, "\"100 dB\" is not a value of \"Freq 1-2\" (20 Hz .. 22000 Hz)"},
    {"Freq 1-2=20 Hz!", nullptr, "\"20 Hz!\" is not a value of \"Freq 1-2\" (20 Hz .. 22000 Hz)"},
    {"B1 Gain=+60.0 dB", "B1 Gain=60", nullptr},
    {"B1 Gain=60.04", nullptr, "60.04 is outside the range of \"B1 Gain\" (-60.0 dB .. +60.0 dB)"},
    {"B1 Gain=-6 Hz", nullptr, "\"-6 Hz\" is not a value of \"B1 Gain\" (-60.0 dB .. +60.0 dB)"},
    {"Slope 1-2=48 dB/oct", "Slope 1-2=48", nullptr},
    {"Slope 1-2=48 dB", nullptr, "\"48 dB\" is not a value of \"Slope 1-2\" (6 dB/oct .. 96 dB/oct)"},
    {"Slope 1-2=99", nullptr, "99 is outside the range of \"Slope 1-2\" (6 dB/oct .. 96 dB/oct)"},
    {"Bands=7.5", nullptr, "7.5 is outside the range of \"Bands\" (1 .. 7)"},
    {"B2 Mute=On", "B2 Mute=1", nullptr},
    {"B2 Mute=1 dB", nullptr, "\"1 dB\" is not a value of \"B2 Mute\" (Off .. On)"},
  };
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<Case> rows = {cases[0], cases[5], cases[8]};
#else
  const std::vector<Case> rows(std::begin(cases), std::end(cases));
#endif
  for (Case const& c : rows) {
    const std::string option = std::string(" --set '") + c.typed + "'";
    if (c.plain == nullptr) {
      const CResult host = RunTool("render --plugin '" + std::string(CORVEL_TEST_DELIVERABLES) +
                                     "/TolvaneMixerMono.component' --in '" + Path("mono.wav") + "' --out '" +
                                     Path("h.wav") + "'" + option,
                                   CORVEL_TEST_AU_HOST);
      const CResult renderer = RunTool(Mono("mono.wav", "r.wav") + option);
      EXPECT_NE(std::string::npos, host.output.find(std::string("au-host: ") + c.refusal + "\n"))
        << c.typed << "\n" << host.output;
      EXPECT_NE(std::string::npos, renderer.output.find(std::string("tolvane_render: ") + c.refusal + "\n"))
        << c.typed << "\n" << renderer.output;
      for (CResult const& result : {host, renderer})
        EXPECT_EQ(2, result.status) << c.typed << "\n" << result.output;
      continue;
    }
    const CRenders typed = Render("mono", "mono.wav", option);
    EXPECT_LE(Difference(typed.renderer, typed.host), 1e-6) << c.typed;
    CAudio plain;
    ASSERT_EQ(0, RunTool(Mono("mono.wav", "plain.wav") + " --set '" + c.plain + "'").status) << c.plain;
    ASSERT_TRUE(Read(Path("plain.wav"), plain));
    EXPECT_EQ(plain.samples, typed.renderer.samples) << c.typed;
  }
}

// Values set before a render of music that starts at once (by --set or a saved state) are in place from the
// first sample in the host, as in the renderer: the host resets the unit before its first block.
TEST_F(TolvaneRenderAgainstHostTest, ValuesSetBeforeARenderAreInPlaceFromTheFirstSample)
{
  const CResult sweep = RunTool("generate '" + Path("sweep.wav") + "' 0.5 48000 2", CORVEL_TEST_AU_HOST);
  ASSERT_EQ(0, sweep.status) << sweep.output;
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<char const*> settingsList = {" --set 'Slope 1-2=96' --set 'Bands=6.6' --set 'B2 Gain=-12'"};
#else
  const std::vector<char const*> settingsList = {" --set 'Slope 1-2=8.9'", " --set 'Slope 1-2=96'", " --set 'Bands=6.6'",
                                                 " --set 'B2 Gain=-12'",
                                                 " --set 'Bands=5' --set 'B4 Gain=+9' --set 'B5 Spread=50'"};
#endif
  for (char const* settings : settingsList) {
    const CRenders renders = Render("stereo", "sweep.wav", settings);
    EXPECT_LE(Difference(renders.renderer, renders.host), 1e-6) << settings;
  }
  const std::string stereo = std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerStereo.component";
  const CResult saved = RunTool("render --plugin '" + stereo + "' --in '" + Path("sweep.wav") + "' --out '" +
                                  Path("saved.wav") + "' --set 'Slope 1-2=96' --set 'B2 Gain=-12' --save-state '" +
                                  Path("state.aupreset") + "'",
                                CORVEL_TEST_AU_HOST);
  ASSERT_EQ(0, saved.status) << saved.output;
  const CResult restored = RunTool("render --plugin '" + stereo + "' --in '" + Path("sweep.wav") + "' --out '" +
                                     Path("restored.wav") + "' --load-state '" + Path("state.aupreset") + "'",
                                   CORVEL_TEST_AU_HOST);
  ASSERT_EQ(0, restored.status) << restored.output;
  const CResult renderer = RunTool("--build stereo --in '" + Path("sweep.wav") + "' --out '" + Path("r.wav") +
                                   "' --set 'Slope 1-2=96' --set 'B2 Gain=-12'");
  ASSERT_EQ(0, renderer.status) << renderer.output;
  CAudio fromState, fromRenderer;
  ASSERT_TRUE(Read(Path("restored.wav"), fromState));
  ASSERT_TRUE(Read(Path("r.wav"), fromRenderer));
  EXPECT_LE(Difference(fromRenderer, fromState), 1e-6);
}

// A value is read alike by the renderer and the host, and refused by both with the range when it lies outside.
TEST_F(TolvaneRenderTest, ValuesOutsideTheRangeAreRefusedByTheRendererAndTheHost)
{
  const std::string dual = std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerDual.component";
  auto host = [&](std::string const& option) {
    return RunTool("render --plugin '" + dual + "' --in '" + Path("stereo.wav") + "' --out '" + Path("h.wav") + "' " +
                     option,
                   CORVEL_TEST_AU_HOST);
  };
  auto renderer = [&](std::string const& option) {
    return RunTool("--build dual --in '" + Path("stereo.wav") + "' --out '" + Path("r.wav") + "' " + option);
  };
  struct Case
  {
    char const* setting;
    char const* range;  // null: accepted
  };
  const Case cases[] = {
    {"Slope 1-2=200", "(6 dB/oct .. 96 dB/oct)"},
    {"Slope 1-2=0", "(6 dB/oct .. 96 dB/oct)"},
    {"Slope 1-2=102", "(6 dB/oct .. 96 dB/oct)"},
    {"Slope 1-2=99", "(6 dB/oct .. 96 dB/oct)"},
    {"Slope 1-2=6 dB/oct", nullptr},
    {"Bands=0", "(1 .. 7)"},
    {"Bands=7.5", "(1 .. 7)"},
    {"Bands=6.6", nullptr},
    {"Freq 1-2=100000", "22000"},
    {"Freq 1-2=19", "22000"},
    {"Freq 1-2=20", nullptr},
    {"M/S=1.5", "On)"},
    {"M/S=0.7", nullptr},
  };
#if defined(__SANITIZE_ADDRESS__)
  // Each run loads a sanitizer build's deliverable: one refused and one accepted value of each kind there.
  const std::vector<Case> rows = {cases[0], cases[4], cases[6], cases[7], cases[9], cases[10], cases[11]};
#else
  const std::vector<Case> rows(std::begin(cases), std::end(cases));
#endif
  for (Case const& c : rows) {
    const std::string option = std::string("--set '") + c.setting + "'";
    const CResult results[] = {host(option), renderer(option)};
    for (CResult const& result : results) {
      if (c.range == nullptr) {
        EXPECT_EQ(0, result.status) << c.setting << "\n" << result.output;
        continue;
      }
      EXPECT_EQ(2, result.status) << c.setting << "\n" << result.output;
      EXPECT_NE(std::string::npos, result.output.find(c.range)) << c.setting << "\n" << result.output;
    }
  }
  // Ramp ends are read as --set values are: in the unit the parameter shows, and refused outside the range.
  EXPECT_EQ(0, host("--automate 'Slope 1-2=6 dB/oct..24 dB/oct'").status);
  const CResult beyond = host("--automate 'Freq 1-2=100..100000'");
  EXPECT_EQ(2, beyond.status) << beyond.output;
  EXPECT_NE(std::string::npos, beyond.output.find("100000 is outside the range of \"Freq 1-2\" (20 Hz .. 22000 Hz)"))
    << beyond.output;

  // A switch typed as a number follows the threshold of what it drives: "M/S" runs the coders from 0.5 up,
  // "Bypass" is on only above 0.5. With the side (channel 2 under M/S) muted, M/S changes the sound.
  auto rendered = [&](bool byHost, std::string const& option) {
    CAudio audio;
    const CResult result = byHost ? host(option) : renderer(option);
    EXPECT_EQ(0, result.status) << option << "\n" << result.output;
    EXPECT_TRUE(Read(Path(byHost ? "h.wav" : "r.wav"), audio)) << option;
    return audio;
  };
  const std::string sideMuted = "--set 'Bands=1' --set 'B1 Mute Ch2=On' ";
  for (bool byHost : {true, false}) {
    const CAudio on = rendered(byHost, sideMuted + "--set 'M/S=1'");
    ASSERT_GT(Difference(on, rendered(byHost, sideMuted + "--set 'M/S=0'")), 0.01) << byHost;
    EXPECT_LE(Difference(on, rendered(byHost, sideMuted + "--set 'M/S=0.5'")), 1e-6) << byHost;
  }
  const std::string quieter = "--set 'B1 Gain Ch1=-12' ";
  const CAudio running = rendered(true, quieter + "--set 'Bypass=0'");
  ASSERT_GT(Difference(running, rendered(true, quieter + "--set 'Bypass=1'")), 0.01);
  EXPECT_LE(Difference(running, rendered(true, quieter + "--set 'Bypass=0.5'")), 1e-6);
}

} // namespace
