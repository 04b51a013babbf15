// The command-line host's render verb over the stereo deliverable: the summary, input errors with exit
// status 2, and a state saved by one render and loaded by another giving the same audio.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Bundle()
{
  return std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerStereo.component";
}

struct CResult
{
  int status;
  std::string output;
};

CResult RunHost(std::string const& arguments)
{
  CResult result{-1, {}};
  const std::string command = std::string(CORVEL_TEST_AU_HOST) + " " + arguments + " 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
      result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::string ReadFile(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The samples of a WAV file written by the host (its header holds a time stamp).
std::string Samples(std::string const& path)
{
  const std::string bytes = ReadFile(path);
  const size_t data = bytes.find("data");
  return data == std::string::npos ? std::string() : bytes.substr(data);
}

class RenderCommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/au-render-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    ASSERT_EQ(0, RunHost("generate " + Path("stereo.wav") + " 0.5 48000 2").status);
    ASSERT_EQ(0, RunHost("generate " + Path("mono.wav") + " 0.5 48000 1").status);
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }
  std::string Path(char const* name) const { return mFolder + "/" + name; }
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
  for (char const* line : {"rendering TolvaneMixerStereo: 100%", "real-time factor: ", "latency: 0 samples",
                           "tail: ", "meters:", "B1 Peak(L) = "})
    EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
  EXPECT_GT(ReadFile(Path("out.wav")).size(), 48000u * 2 * 4 / 2);
}

TEST_F(RenderCommandTest, InputErrorsExitWithStatusTwoAndAMessage)
{
  std::ofstream(Path("damaged.state"), std::ios::binary) << "AUSTATE1\x05";
  struct Case
  {
    std::string arguments;
    char const* message;
  };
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
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("a.wav")) + " --set 'B1 Gain=-6' --set 'B3 Mute=On' --save-state " +
                   Path("s.state"))
                 .status);
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("b.wav")) + " --load-state " + Path("s.state")).status);
  ASSERT_EQ(0, RunHost(Render(Path("stereo.wav"), Path("c.wav"))).status);
  ASSERT_FALSE(Samples(Path("a.wav")).empty());
  EXPECT_TRUE(Samples(Path("a.wav")) == Samples(Path("b.wav")));
  EXPECT_FALSE(Samples(Path("a.wav")) == Samples(Path("c.wav"))) << "the settings matter";
}

// The peak resident memory of one run of the host, in KiB.
long PeakMemoryOfRun(std::string const& arguments)
{
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl("/bin/sh", "sh", "-c", (std::string(CORVEL_TEST_AU_HOST) + " " + arguments).c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  struct rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

TEST_F(RenderCommandTest, TheHostStreamsTheFilesInsteadOfHoldingThemWhole)
{
  ASSERT_EQ(0, RunHost("generate " + Path("long.wav") + " 10 48000 2").status);
  const long shortRun = PeakMemoryOfRun(Render(Path("stereo.wav"), Path("out-short.wav")));
  const long longRun = PeakMemoryOfRun(Render(Path("long.wav"), Path("out-long.wav")));
  ASSERT_GT(shortRun, 0);
  ASSERT_GT(longRun, 0);
  // Held whole, 10 s of stereo in and out would add 7.3 MiB.
  EXPECT_LT(longRun - shortRun, 3 * 1024) << shortRun << " KiB for 0.5 s, " << longRun << " KiB for 10 s";
  EXPECT_EQ(ReadFile(Path("long.wav")).size(), ReadFile(Path("out-long.wav")).size());
  const CResult same = RunHost(Render(Path("long.wav"), Path("long.wav")));
  EXPECT_EQ(2, same.status) << same.output;
  EXPECT_NE(std::string::npos, same.output.find("is an input file")) << same.output;
}

} // namespace
