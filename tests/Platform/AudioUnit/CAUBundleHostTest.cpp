// The host side: loading bundles with dlopen(RTLD_LOCAL), driving them only through CAUPlugEntry, and the
// command-line host's answers to paths that are not deliverables.

#include "Platform/AudioUnit/Host/CAUBundleHost.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Platform {
namespace AUHost {
namespace {

// Loads test bundles in this process and also runs the command-line host as a child process,
// checking that bad input ends in a message or exit status 2 and not in a crash. Broken bundles
// are written into a scratch folder, either from made-up bytes or from altered copies of a working
// module. The last tests load intact bundles, open instances, set gains and render, to show what
// is shared within a module and what belongs to one instance. The property id here must equal the
// one in the gain unit.
constexpr AudioUnitPropertyID kLastHostGainProperty = 64001;

std::string BundlePath(char const* name)
{
  return std::string(CORVEL_TEST_AU_BUNDLES) + "/" + name + ".component";
}

// A failed read is reported as a test failure and returns 0.0, which differs from the -1 of a
// module that has seen no write.
Float32 LastHostGain(CAUHostInstance& instance)
{
  Float32 gain = 0.0f;
  UInt32 size = sizeof gain;
  EXPECT_EQ(noErr, AudioUnitGetProperty(instance.Unit(), kLastHostGainProperty, kAudioUnitScope_Global, 0, &gain,
                                        &size));
  return gain;
}

// A scratch folder removed with its contents at the end of the test.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a literal.
    char pattern[] = "/tmp/au-host-test-XXXXXX";
    mPath = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + mPath + "'").c_str()); }
  std::string const& Path() const { return mPath; }

private:
  std::string mPath;
};

// A bundle folder whose module file holds the given bytes.
std::string MakeFakeBundle(std::string const& folder, std::string const& name, std::string const& bytes)
{
  // The folder and the module share one name: "Damaged" gives
  // Damaged.component/Contents/MacOS/Damaged.so.
  const std::string bundle = folder + "/" + name + ".component";
  // mkdir makes one level at a time, so parents come first.
  mkdir(bundle.c_str(), 0700);
  mkdir((bundle + "/Contents").c_str(), 0700);
  mkdir((bundle + "/Contents/MacOS").c_str(), 0700);
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the caller loads it.
  std::ofstream(bundle + "/Contents/MacOS/" + name + ".so", std::ios::binary) << bytes;
  return bundle;
}

TEST(AUBundleTest, RefusesWhatIsNotADeliverableWithAClearMessage)
{
  ScratchFolder scratch;
  const std::string plainFile = scratch.Path() + "/notes.txt";
  std::ofstream(plainFile) << "text";
  mkdir((scratch.Path() + "/Empty.component").c_str(), 0700);
  // The literal is split because \x7fE would be read as one longer hex escape. The result is 207
  // bytes, more than a 64-byte ELF header, with the right magic but filler in the file type field.
  const std::string damaged = MakeFakeBundle(scratch.Path(), "Damaged", std::string("\x7f" "ELF\x02\x01\x01", 7) +
                                                                           std::string(200, '\xAB'));
  // Just 17 bytes, so it fails on length, unlike the damaged module above.
  const std::string garbage = MakeFakeBundle(scratch.Path(), "Garbage", "this is no module");

  struct Case
  {
    std::string path;
    char const* message;
  };
  // Each path goes wrong at a different stage, from the folder name through the module file to the
  // entry symbol, and the message has to say which.
  const Case cases[] = {
    {plainFile, "not an Audio Unit bundle"},
    {scratch.Path(), "not an Audio Unit bundle"},
    {scratch.Path() + "/Missing.component", "not an Audio Unit bundle"},
    {scratch.Path() + "/Empty.component", "has no module"},
    {damaged, "not a 64-bit shared object"},
    {garbage, "too short"},
    {BundlePath("TestNoEntry"), "no component entry CAUPlugEntry"},
  };
  for (Case const& c : cases) {
    // A fresh bundle and error string for each case, so no text from an earlier failure can
    // satisfy the check.
    CAUBundle bundle;
    std::string error;
    EXPECT_FALSE(bundle.Load(c.path, error)) << c.path;
    EXPECT_NE(std::string::npos, error.find(c.message)) << c.path << ": " << error;
    EXPECT_FALSE(bundle.IsLoaded());
  }
}

TEST(AUBundleTest, CommandLineHostAnswersBadPathsWithAnErrorNotACrash)
{
  ScratchFolder scratch;
  const std::string damaged = MakeFakeBundle(scratch.Path(), "Damaged", "garbage");
  for (std::string const& path : {scratch.Path(), damaged, BundlePath("TestNoEntry")}) {
    const std::string command = std::string(CORVEL_TEST_AU_HOST) + " info '" + path + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // A crash shows either as a signal or, when the shell reports it, as status 128 plus the
    // signal number, 139 for SIGSEGV. Asking for a normal exit with exactly 2 rules out both.
    ASSERT_TRUE(WIFEXITED(status)) << path;
    EXPECT_EQ(2, WEXITSTATUS(status)) << path;
  }
}

// Units that fault or hang when an instance is created are refused by the module check, which opens an
// instance; the host goes on. The command-line host answers the faulting one with status 2, and loads a good
// unit when its parent ignores SIGCHLD.
TEST(AUBundleTest, UnitsThatFaultOrHangWhenOpenedAreRefusedAndTheHostGoesOn)
{
  // The "3 s" in the second reason has to match the time limit set below.
  struct Case
  {
    char const* name;
    char const* reason;
  } const cases[] = {
    {"TestCrashingUnit", "the module crashed (Segmentation fault) while being opened"},
    {"TestHangingUnit", "the module did not answer within 3 s while being opened"},
  };
  // Room for a loaded machine to load the unit and the platform library under the sanitizers.
  SetModuleCheckTimeLimit(3.0);
  for (Case const& c : cases) {
    CAUBundle bundle;
    std::string error;
    EXPECT_FALSE(bundle.Load(BundlePath(c.name), error)) << c.name;
    // Position 0 means that the message must begin with the reason, not merely contain it.
    EXPECT_EQ(0u, error.find(c.reason)) << error;
  }
  SetModuleCheckTimeLimit(0.0);
  struct Run
  {
    char const* name;
    bool ignoreChildren;  // started by a parent that ignores SIGCHLD (exec keeps it ignored)
    int status;
  } const runs[] = {
    {"TestCrashingUnit", false, 2},
    {"TestGainA", true, 0},
  };
  for (Run const& run : runs) {
    const std::string host = std::string(CORVEL_TEST_AU_HOST) + " info '" + BundlePath(run.name) + "'";
    // An ignored SIGCHLD makes the system discard the exit status of children, which a host that
    // waits for a checking process must cope with. The exec replaces bash, so the host itself
    // inherits the ignored signal.
    const std::string command =
        (run.ignoreChildren ? "bash -c \"trap '' CHLD; exec " + host + "\"" : host) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << run.name << ": ended by a signal";
    EXPECT_EQ(run.status, WEXITSTATUS(status)) << run.name;
  }
}

// Copies of a real module, cut short or with damaged program headers, are refused before they are loaded
// (loading them faults inside the loader), by the class and by every verb of the command-line host.
TEST(AUBundleTest, TruncatedOrDamagedModulesAreRefusedBeforeLoading)
{
  ScratchFolder scratch;
  std::ifstream source(CAUBundle::ModulePathOf(BundlePath("TestGainA")), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string module((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  // Makes sure there is a full header to copy below, and enough bytes for the cuts to differ.
  ASSERT_GT(module.size(), 4096u);
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof header);
  // Returns a copy of the module with one program header changed; the original bytes stay intact
  // for the next case. Entries are 56 bytes, so with a table at offset 64, index 2 starts at 64 +
  // 2 * 56 = 176.
  auto withSegment = [&](int index, auto change) {
    std::string bytes = module;
    Elf64_Phdr segment;
    const size_t at = size_t(header.e_phoff) + size_t(index) * sizeof segment;
    // Copied out and back with memcpy because the string gives no alignment guarantee for the
    // struct.
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    change(segment);
    std::memcpy(&bytes[at], &segment, sizeof segment);
    return bytes;
  };
  int load = -1;
  // Picks the first loadable segment that does not start at file offset 0; load stays -1 if there
  // is none, and the assertion below then stops the test.
  for (int i = 0; i < header.e_phnum && load < 0; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD && segment.p_offset > 0)
      load = i;
  }
  ASSERT_GE(load, 0);
  std::string badTable = module;
  Elf64_Ehdr moved = header;
  // Leaves 8 bytes after the table's start, less than a single 56-byte entry, so the table runs
  // past the end of the file.
  moved.e_phoff = module.size() - 8;
  std::memcpy(&badTable[0], &moved, sizeof moved);
  struct Case
  {
    char const* name;
    std::string bytes;
  };
  // The offset case points far beyond the file. The size case is 2^64 - 17, chosen so that offset
  // plus size wraps: 0x1000 plus that size gives 0xFEF, which looks as if it lay inside the file.
  const Case cases[] = {
    {"Cut1", module.substr(0, module.size() / 100)},
    {"Cut30", module.substr(0, module.size() * 30 / 100)},
    {"Cut60", module.substr(0, module.size() * 60 / 100)},
    {"SegmentOffset", withSegment(load, [](Elf64_Phdr& s) { s.p_offset = 0x7FFFFFFFFFFFull; })},
    {"SegmentSize", withSegment(load, [](Elf64_Phdr& s) { s.p_filesz = ~0ull - 16; })},
    {"HeaderTable", badTable},
  };
  for (Case const& c : cases) {
    const std::string bundle = MakeFakeBundle(scratch.Path(), c.name, c.bytes);
    CAUBundle loaded;
    std::string error;
    EXPECT_FALSE(loaded.Load(bundle, error)) << c.name;
    EXPECT_NE(std::string::npos, error.find("damaged or truncated")) << c.name << ": " << error;
    // Each verb is run on each damaged copy, since all of them have to refuse the module before
    // loading it.
    for (char const* verb : {"info", "validate", "render"}) {
      const std::string command = std::string(CORVEL_TEST_AU_HOST) + " " + verb + " '" + bundle + "' 2>/dev/null";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << c.name << " " << verb << ": ended by a signal";
      EXPECT_EQ(2, WEXITSTATUS(status)) << c.name << " " << verb;
    }
  }
}

// Returns the command's standard output and puts the raw wait status into status. If the pipe
// cannot be opened, status is left alone, so callers preset it to -1 to make that failure visible.
std::string RunHost(std::string const& command, int& status)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char buffer[512];
  // Lines longer than 511 characters arrive in pieces and are joined again. Reading to the end
  // comes before pclose, so the command is not cut off while it is writing.
  while (fgets(buffer, sizeof buffer, pipe))
    output += buffer;
  status = pclose(pipe);
  return output;
}

TEST(AUBundleTest, EveryVerbAnswersHelpAndAMissingBundleWithStatusTwo)
{
  ScratchFolder scratch;
  struct Case
  {
    char const* verb;
    std::vector<char const*> options;
  };
  // Lists words that the help text of each verb must mention; validate is checked for its usage
  // line alone.
  const Case cases[] = {
    {"info", {"--channels"}},
    {"render", {"--plugin", "--in", "--out", "--sidechain", "--set", "--automate", "--midi", "--cc", "--block",
                "--save-state", "--load-state", "--preset", "--channels"}},
    {"validate", {}},
    {"generate", {"OUT.wav", "seconds", "rate", "channels"}},
  };
  for (Case const& c : cases) {
    int status = -1;
    // Runs inside the scratch folder, so that a verb that took --help for an output name would
    // leave its file there, where the stat below looks. The host's own path must therefore not
    // depend on the working directory.
    const std::string help =
      RunHost("cd '" + scratch.Path() + "' && " + CORVEL_TEST_AU_HOST + " " + c.verb + " --help", status);
    EXPECT_EQ(0, status) << c.verb;
    EXPECT_NE(std::string::npos, help.find(std::string("usage: au-host ") + c.verb)) << help;
    for (char const* option : c.options)
      EXPECT_NE(std::string::npos, help.find(option)) << c.verb << " " << option;
  }
  struct stat info;
  EXPECT_NE(0, stat((scratch.Path() + "/--help").c_str(), &info)) << "help writes no file";

  const std::string missing = scratch.Path() + "/Missing.component";
  // Covers render both with a plain bundle path and with --plugin; generate is absent because its
  // arguments name no bundle.
  for (std::string const& arguments :
       {"info '" + missing + "'", "render '" + missing + "'", "validate '" + missing + "'",
        "render --plugin '" + missing + "' --in '" + scratch.Path() + "/in.wav' --out '" + scratch.Path() +
          "/out.wav'"}) {
    int status = -1;
    RunHost(std::string(CORVEL_TEST_AU_HOST) + " " + arguments + " 2>/dev/null", status);
    ASSERT_TRUE(WIFEXITED(status)) << arguments;
    EXPECT_EQ(2, WEXITSTATUS(status)) << arguments;
  }
}

TEST(AUBundleTest, CommandLineHostPrintsInfoAndRenders)
{
  for (char const* verb : {"info", "render"}) {
    const std::string command = std::string(CORVEL_TEST_AU_HOST) + " " + verb + " '" + BundlePath("TestGainA") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
      output += buffer;
    // The raw status is 0 only for a normal exit with code 0, so this also catches a host ended by
    // a signal.
    EXPECT_EQ(0, pclose(pipe)) << verb << "\n" << output;
    if (std::string(verb) == "info") {
      EXPECT_NE(std::string::npos, output.find("version: 0x00010203")) << output;
      EXPECT_NE(std::string::npos, output.find("0: \"Gain\" range 0..2 default 1")) << output;
    } else {
      // Matches the leading digits, so a peak from 0.49 up to just below 0.50 passes.
      EXPECT_NE(std::string::npos, output.find("output channel 1 peak: 0.49")) << output;
    }
  }
}

// Uses two bundles because loading one file twice in a process would give the same module and so
// the same statics.
TEST(AUBundleTest, TwoDeliverablesInOneProcessKeepSeparateStatics)
{
  CAUBundle a, b;
  std::string error;
  ASSERT_TRUE(a.Load(BundlePath("TestGainA"), error)) << error;
  ASSERT_TRUE(b.Load(BundlePath("TestGainB"), error)) << error;
  // Declared after the bundles, so the instances are destroyed before the modules whose code they
  // run.
  CAUHostInstance first(a), second(b);
  ASSERT_EQ(noErr, first.Open());
  ASSERT_EQ(noErr, second.Open());
  ASSERT_EQ(noErr, AudioUnitSetParameter(first.Unit(), 0, kAudioUnitScope_Global, 0, 0.25f, 0));
  EXPECT_FLOAT_EQ(0.25f, LastHostGain(first));
  // -1 is the static's starting value, which also shows that opening the second unit did not count
  // as a host write.
  EXPECT_FLOAT_EQ(-1.0f, LastHostGain(second)) << "the other module's static is untouched";
}

TEST(AUBundleTest, OneDeliverableOpenedTwiceGivesIndependentInstances)
{
  CAUBundle bundle;
  std::string error;
  ASSERT_TRUE(bundle.Load(BundlePath("TestGainB"), error)) << error;
  CAUHostInstance first(bundle), second(bundle);
  ASSERT_EQ(noErr, first.Open());
  ASSERT_EQ(noErr, second.Open());
  EXPECT_NE(first.Unit()->storage, second.Unit()->storage);
  ASSERT_EQ(noErr, AudioUnitSetParameter(first.Unit(), 0, kAudioUnitScope_Global, 0, 0.5f, 0));
  AudioUnitParameterValue value = 0.0f;
  ASSERT_EQ(noErr, AudioUnitGetParameter(second.Unit(), 0, kAudioUnitScope_Global, 0, &value));
  // Still the value set by the constructor: the parameter lives in the instance, although both
  // come from one module.
  EXPECT_FLOAT_EQ(1.0f, value);

  // Both render on their own: the first at half gain, the second at unity.
  for (CAUHostInstance* instance : {&first, &second}) {
    // A constant input of 1.0 makes each output sample equal to the instance's gain.
    ASSERT_EQ(noErr, instance->ConnectInputs([](UInt32, UInt32, UInt32 frames, Float32* out) {
      for (UInt32 i = 0; i < frames; ++i)
        out[i] = 1.0f;
    }));
    ASSERT_EQ(noErr, AudioUnitInitialize(instance->Unit()));
  }
  std::vector<std::vector<Float32>> out1, out2;
  ASSERT_EQ(noErr, first.RenderBlock(0, 64, out1));
  ASSERT_EQ(noErr, second.RenderBlock(0, 64, out2));
  ASSERT_EQ(2u, out1.size());
  // Indexed by channel, then frame: the last of 64 frames on the second channel, which shows that
  // the gain reached the whole block and not just channel 0.
  EXPECT_FLOAT_EQ(0.5f, out1[1][63]);
  EXPECT_FLOAT_EQ(1.0f, out2[1][63]);
  EXPECT_EQ(noErr, first.Close());
  EXPECT_FALSE(first.IsOpen());
  // Closing one instance must leave the other, from the same module, able to answer.
  EXPECT_EQ(noErr, AudioUnitGetParameter(second.Unit(), 0, kAudioUnitScope_Global, 0, &value));
}

} // namespace
} // namespace AUHost
} // namespace Platform
