// The command-line host's render verb over the stereo deliverable: the summary, input errors with exit
// status 2, and a state saved by one render and loaded by another giving the same audio.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"
#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace {

// The folder is a macro set by the build. Render wraps the result in single quotes for the shell,
// so the path may hold spaces but not a single quote.
std::string Bundle()
{
  return std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerStereo.component";
}

struct CResult
{
  // The exit status of the command, or -1 if the shell could not be started or did not exit
  // normally, so neither case can pass for the 0 or 2 the tests expect.
  int status;
  std::string output;
};

// environment: assignments put before the command ("HOME=...").
CResult RunHost(std::string const& arguments, std::string const& environment = std::string())
{
  CResult result{-1, {}};
  // The whole line goes through the shell, so callers quote values with spaces themselves. Without
  // 2>&1 the messages the host writes to standard error would be missing from the output the tests
  // search.
  const std::string command = environment + " " + CORVEL_TEST_AU_HOST + " " + arguments + " 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    // Read to the end before pclose, or a host with much output could block on a full pipe. A line
    // longer than 511 characters arrives in pieces, which the appending joins again.
    while (fgets(buffer, sizeof buffer, pipe))
      result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::string ReadFile(std::string const& path)
{
  // A file that cannot be opened gives an empty string, not an error, so callers that compare
  // contents have to rule out empty results.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The samples of a WAV file written by the host (its header holds a time stamp).
std::string Samples(std::string const& path)
{
  const std::string bytes = ReadFile(path);
  // The cut starts at the chunk name itself, so the chunk's size field is compared along with the
  // samples.
  const size_t data = bytes.find("data");
  return data == std::string::npos ? std::string() : bytes.substr(data);
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder with a fresh
// stereo and mono input, and no test sees another's output.
class RenderCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/au-render-XXXXXX";
    // mkdtemp replaces the six X's in place, which is why the pattern is a writable array. mFolder
    // has to be set before the first call of Path.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    ASSERT_EQ(0, RunHost("generate " + Path("stereo.wav") + " 0.5 48000 2").status);
    ASSERT_EQ(0, RunHost("generate " + Path("mono.wav") + " 0.5 48000 1").status);
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }
  std::string Path(char const* name) const { return mFolder + "/" + name; }
  // The file paths go in unquoted, which works because the folder and file names used here have no
  // spaces. Tests append further options to the returned text.
  std::string Render(std::string const& in, std::string const& out) const
  {
    return "render --plugin '" + Bundle() + "' --in " + in + " --out " + out;
  }
  std::string mFolder;
};

TEST_F(RenderCommandTest, RendersAndPrintsTheSummary)
{
  const CResult result = RunHost(Render(Path("stereo.wav"), Path("out.wav")) +
                             " --set 'B1 Gain=-6' --automate 'B2 Gain=0..-12' --cc '1:7=100@0.1' --block 64");
  ASSERT_EQ(0, result.status) << result.output;
  // Only the labels of machine-dependent figures such as the real-time factor are searched for,
  // while the latency is checked with its value.
  for (char const* line : {"rendering TolvaneMixerStereo: 100%", "real-time factor: ", "latency: 0 samples",
                           "tail: ", "meters:", "B1 Peak(L) = "})
    EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
  // Half a second of 48000 frames with 2 channels of 4 bytes is 192000 bytes. The header comes on
  // top, so a complete file is strictly larger.
  EXPECT_GT(ReadFile(Path("out.wav")).size(), 48000u * 2 * 4 / 2);
}

TEST_F(RenderCommandTest, InputErrorsExitWithStatusTwoAndAMessage)
{
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // host reads them.
  std::ofstream(Path("damaged.state"), std::ios::binary) << "AUSTATE1\x05";
  struct Case
  {
    std::string arguments;
    char const* message;
  };
  // Apart from the last, each case breaks one thing in an otherwise valid command, so the message
  // shows which check fired. In the last, both the plug-in and the input are missing, and the
  // audio file must be the one reported.
  for (Case const& c : {Case{Render(Path("missing.wav"), Path("o.wav")), "cannot read audio file"},
                        Case{Render(Path("mono.wav"), Path("o.wav")), "wrong channel count"},
                        Case{Render(Path("stereo.wav"), Path("o.wav")) + " --set 'No Such=1'", "unknown parameter"},
                        Case{Render(Path("stereo.wav"), Path("o.wav")) + " --set 'B1 Gain=loud'", "is not a value"},
                        Case{Render(Path("stereo.wav"), Path("o.wav")) + " --load-state " + Path("damaged.state"),
                             "damaged state file"},
                        Case{Render(Path("stereo.wav"), Path("o.wav")) + " --preset 9999", "no factory preset"},
                        Case{Render(Path("stereo.wav"), Path("o.wav")) + " --cc '17:7=1@0'", "--cc takes"},
                        Case{"render --plugin /nonexistent.component --in x --out y", "cannot read audio file"}}) {
    const CResult result = RunHost(c.arguments);
    EXPECT_EQ(2, result.status) << c.arguments << "\n" << result.output;
    EXPECT_NE(std::string::npos, result.output.find(c.message)) << c.arguments << "\n" << result.output;
  }
}

TEST_F(RenderCommandTest, AStateSavedByOneRenderGivesTheSameAudioInAnother)
{
  // Render a sets two parameters and saves them, b only loads that state, and c keeps the defaults
  // as a control.
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("a.wav")) + " --set 'B1 Gain=-6' --set 'B3 Mute=On' --save-state " +
                   Path("s.state"))
                 .status);
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("b.wav")) + " --load-state " + Path("s.state")).status);
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("c.wav"))).status);
  // Samples returns an empty string for a missing file, and two empty strings would count as the
  // same audio.
  ASSERT_FALSE(Samples(Path("a.wav")).empty());
  EXPECT_TRUE(Samples(Path("a.wav")) == Samples(Path("b.wav")));
  EXPECT_FALSE(Samples(Path("a.wav")) == Samples(Path("c.wav"))) << "the settings matter";
}

// The text of the plug-in state document held in a state file written by the host.
std::string PluginStateDocument(std::string const& path)
{
  std::string error;
  CFDictionaryRef const state = Platform::AUHost::LoadStateFile(path, error);
  if (state == nullptr)
    return std::string();
  CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  // The value is borrowed from the dictionary, so its bytes must be copied into text before state
  // is released. The type is checked before the data is read, since the cast proves nothing.
  auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(state, key));
  CFRelease(key);
  std::string text;
  if (document != nullptr && CFGetTypeID(document) == CFDataGetTypeID())
    text.assign(reinterpret_cast<char const*>(CFDataGetBytePtr(document)), size_t(CFDataGetLength(document)));
  CFRelease(state);
  // Going through c_str() ends the text at the first zero byte, so a terminator stored with the
  // document does not reach the preset file.
  return text.c_str();
}

// A bank select (user group 1) and a program change (its first preset, band 4 muted) in a MIDI file: in a
// render, at any block size, band 4 is heard until the event's block and muted from the next one on.
TEST_F(RenderCommandTest, AProgramChangeInAMIDIFileTakesEffectInTheNextBlockAtAnyBlockSize)
{
  // A home inside the test folder keeps the user's own preferences and presets out of the renders,
  // and TearDown removes it with the rest.
  const std::string home = Path("home");
  const std::string environment = "HOME=" + DeliverableTestSupport::ShellQuoted(home);
  const std::string preferences = home + "/Library/Preferences/Quorvane Audio/TolvaneMixerStereo";
  const std::string presets = home + "/Documents/Quorvane Audio/Quorvane's Tolvane Mixer 2/Stereo/Presets";
  // ofstream does not create folders, so both must exist first. The presets path holds an
  // apostrophe, which plain single quotes would not survive.
  ASSERT_EQ(0, std::system(("mkdir -p " + DeliverableTestSupport::ShellQuoted(preferences) + " " +
                            DeliverableTestSupport::ShellQuoted(presets))
                               .c_str()));
  // Program changes on every channel.
  std::ofstream(preferences + "/global.pref")
      << "<GlobalSettings version=\"4\" skinFile=\"Skins/default.xml\" outputRefreshRate=\"50\" "
         "programChangeChannel=\"0\"><inputCCSettings/><outputCCSettings/></GlobalSettings>";

  // 6 kHz (band 4 of four), 0.5 s.
  std::vector<float> tone;
  for (int i = 0; i < 24000; ++i)
    for (int c = 0; c < 2; ++c)
      tone.push_back(static_cast<float>(0.5 * std::sin(2.0 * M_PI * 6000.0 * i / 48000.0)));
  ASSERT_TRUE(DeliverableTestSupport::WriteFloatWav(Path("tone.wav"), 2, tone));
  // The two references, band 4 open and band 4 muted, use the same environment as the later MIDI
  // renders, so only the program change can make a difference.
  ASSERT_EQ(0, RunHost(Render(Path("tone.wav"), Path("open.wav")), environment).status);
  const CResult muted = RunHost(Render(Path("tone.wav"), Path("muted.wav")) + " --set 'B4 Mute=On' --save-state " +
                                    Path("muted.state"),
                                environment);
  ASSERT_EQ(0, muted.status) << muted.output;
  const std::string document = PluginStateDocument(Path("muted.state"));
  ASSERT_NE(std::string::npos, document.find("<Preset")) << document;
  // The saved state of the muted render becomes the preset the program change selects, so it must
  // be written before the renders with the MIDI file.
  std::ofstream(presets + "/Band 4 Muted.preset") << document;

  // At 0.25 s (frame 12000): CC 0 = 0, CC 32 = 1, program 0 (480 ticks a quarter at 120 bpm: 240 ticks).
  const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 16,
                                0x81, 0x70, 0xB0, 0, 0, 0, 0xB0, 32, 1, 0, 0xC0, 0, 0, 0xFF, 0x2F, 0};
  // The length is passed explicitly because the data contains zero bytes, at which text output
  // would stop.
  std::ofstream(Path("change.mid"), std::ios::binary).write(reinterpret_cast<char const*>(midi), sizeof midi);
  // 240 of 480 ticks is half a quarter note. At 120 bpm a quarter lasts 0.5 s, so the event falls
  // at 0.25 s, and 0.25 * 48000 = 12000.
  const size_t event = 12000;

  int channels = 0;
  const std::vector<float> open = DeliverableTestSupport::ReadFloatWav(Path("open.wav"), channels);
  const std::vector<float> quiet = DeliverableTestSupport::ReadFloatWav(Path("muted.wav"), channels);
  // The lambda below stops quietly at the shorter render, so equal lengths are needed for its
  // result to cover the whole range.
  ASSERT_EQ(tone.size(), open.size());
  ASSERT_EQ(tone.size(), quiet.size());
  // The largest difference of two renders over frames [from, to).
  auto difference = [](std::vector<float> const& a, std::vector<float> const& b, size_t from, size_t to) {
    double largest = 0.0;
    // Frames become indices of interleaved stereo samples: frame 12000 starts at index 24000.
    for (size_t i = 2 * from; i < 2 * to && i < a.size() && i < b.size(); ++i)
      largest = std::max(largest, std::fabs(double(a[i]) - double(b[i])));
    return largest;
  };
  // If the references were nearly alike, the comparisons below could not tell which of the two a
  // render follows.
  ASSERT_GT(difference(open, quiet, event, 24000), 0.1) << "band 4 carries the tone";
  for (size_t block : {512, 1}) {
    const std::string out = Path("change.wav");
    const CResult result = RunHost(Render(Path("tone.wav"), out) + " --midi " + Path("change.mid") + " --block " +
                                       std::to_string(block),
                                   environment);
    ASSERT_EQ(0, result.status) << result.output;
    const std::vector<float> changed = DeliverableTestSupport::ReadFloatWav(out, channels);
    ASSERT_EQ(tone.size(), changed.size());
    // Band 4 is heard up to the event's block and muted from the next one on (its mute fades over 10 ms).
    const size_t next = (event / block + 1) * block;
    EXPECT_LE(difference(changed, open, 0, event / block * block), 1e-6) << "block " << block;
    EXPECT_GT(difference(changed, open, next, next + 480), 0.1) << "block " << block;
    // The check starts 960 frames (20 ms) into the next block, twice the length of the fade, at
    // frame 13248 for blocks of 512.
    EXPECT_LE(difference(changed, quiet, next + 960, 24000), 1e-6) << "block " << block;
  }
}

// The peak resident memory of one run of the host, in KiB.
long PeakMemoryOfRun(std::string const& arguments)
{
  // fork and wait4 replace RunHost here because wait4 reports the resource usage of exactly this
  // child.
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl("/bin/sh", "sh", "-c", (std::string(CORVEL_TEST_AU_HOST) + " " + arguments).c_str(), nullptr);
    // Reached only if execl fails. _exit keeps the forked copy from running the test program's
    // exit handlers, and the nonzero status makes the parent return -1.
    _exit(127);
  }
  int status = 0;
  struct rusage usage{};
  // A failed fork must be caught before wait4, where a process id of -1 would mean any child.
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

TEST_F(RenderCommandTest, TheHostStreamsTheFilesInsteadOfHoldingThemWhole)
{
  ASSERT_EQ(0, RunHost("generate " + Path("long.wav") + " 10 48000 2").status);
  // The short run is the baseline: subtracting it removes the memory the host and plug-in need
  // whatever the length of the file.
  const long shortRun = PeakMemoryOfRun(Render(Path("stereo.wav"), Path("out-short.wav")));
  const long longRun = PeakMemoryOfRun(Render(Path("long.wav"), Path("out-long.wav")));
  ASSERT_GT(shortRun, 0);
  ASSERT_GT(longRun, 0);
  // Held whole, 10 s of stereo in and out would add 7.3 MiB.
  EXPECT_LT(longRun - shortRun, 3 * 1024) << shortRun << " KiB for 0.5 s, " << longRun << " KiB for 10 s";
  // A low peak proves little if audio was dropped, so the output must also be as large as the
  // input.
  EXPECT_EQ(ReadFile(Path("long.wav")).size(), ReadFile(Path("out-long.wav")).size());
  const CResult same = RunHost(Render(Path("long.wav"), Path("long.wav")));
  EXPECT_EQ(2, same.status) << same.output;
  EXPECT_NE(std::string::npos, same.output.find("is an input file")) << same.output;
}

} // namespace
