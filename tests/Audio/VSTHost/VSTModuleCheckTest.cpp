// Plug-in files are outside input: damaged copies of a real plug-in, and plug-ins that fault or hang when
// opened, are refused by the module check (Platform/ModuleCheck) and the host goes on.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTStateData.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/System/UserFolders.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/DamageCampaign.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"

namespace {

using namespace Corvel::Audio::VSTHost;
using Corvel::Serialization::CMemDataObject;

constexpr char const* kLSPPlugin = "/usr/lib/vst/lsp-plugins/compressor-mono.so";

std::string ReadFile(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(std::string const& path, std::string const& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// count bytes changed at random offsets after the first 4 KB, from a fixed seed: the same copy every run.
std::string DamagedRelocations(std::string bytes, unsigned seed, int count)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> offset(4096, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (int i = 0; i < count; ++i)
    bytes[offset(random)] = static_cast<char>(value(random));
  return bytes;
}

// Loads the plug-in at path through the host's own call in a child process: the child's wait status (exit
// status 0 when it loaded, 2 when it was refused).
int LoadInChildProcess(std::string const& path)
{
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0)
    _exit(LoadPlugin(path.c_str(), 0) != nullptr ? 0 : 2);
  int status = -1;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

class VSTModuleCheckTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vst-module-check-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    Platform::SetModuleCheckTimeLimit(0.0);
  }
  void TearDown() override
  {
    Platform::SetModuleCheckTimeLimit(0.0);
    Corvel::System::SetUserHomeFolderOverride(nullptr);
    std::system(("rm -rf '" + mFolder + "'").c_str());
  }
  std::string mFolder;
};

TEST_F(VSTModuleCheckTest, PlugInsThatFaultOrHangWhenOpenedAreRefusedAndTheHostGoesOn)
{
  struct SCase
  {
    char const* mName;
    char const* mReason;
  } const cases[] = {
      {"Faulty/Crashing", "the module crashed"},
      {"Faulty/Hanging", "the module did not answer within 1 s while being opened"},
  };
  Platform::SetModuleCheckTimeLimit(1.0);
  for (SCase const& row : cases) {
    const std::string path = CorvelTest::VSTPath(row.mName);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ListPlugins(path.c_str()).empty()) << row.mName;
    std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(path.c_str(), 0));
    EXPECT_EQ(nullptr, plugin) << row.mName;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0) << row.mName;
    std::string reason;
    EXPECT_FALSE(Platform::CheckModule(path + "/Contents/MacOS/" + (std::string(row.mName).substr(7)) + ".so", reason));
    EXPECT_EQ(0u, reason.find(row.mReason)) << reason;
  }
}

// Plug-ins whose modules end badly, each loaded through "Load VST..." in a process of its own that then ends
// normally (its exit handlers run): none takes the host down at its exit, and a module refused before it
// made a plug-in is no longer mapped.
TEST_F(VSTModuleCheckTest, AModuleRefusedOrFaultingAtItsEndDoesNotTakeTheHostDownAtExit)
{
  struct SCase
  {
    char const* mBundle;
    char const* mModule;
  } const cases[] = {
      {"Faulty/NoPlugin", "NoPlugin.so"},
      {"Faulty/NoPluginExitFault", "NoPluginExitFault.so"},
      {"Faulty/ExitFault", "ExitFault.so"},
  };
  for (SCase const& row : cases) {
    const std::string bundle = CorvelTest::VSTPath(row.mBundle);
    const std::string module = bundle + "/Contents/MacOS/" + row.mModule;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(bundle.c_str(), 0));
      if (plugin != nullptr)
        _exit(3);
      // Refused: nothing of it is left mapped.
      if (dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr)
        _exit(4);
      std::exit(0);
    }
    int status = -1;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << row.mBundle << " took the host down: signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1)
        << row.mBundle << ": 3 loaded, 4 refused but still mapped";
  }
}

TEST_F(VSTModuleCheckTest, TheVerdictIsKeptPerPathSizeAndModificationTime)
{
  const std::string copy = mFolder + "/Plain.so";
  WriteFile(copy, ReadFile(CorvelTest::VSTFolder() + "/Linux/Plain.so"));
  const int runs = Platform::GetModuleCheckRuns();
  std::string reason;
  ASSERT_TRUE(Platform::CheckModule(copy, reason)) << reason;
  EXPECT_EQ(runs + 1, Platform::GetModuleCheckRuns());
  ASSERT_TRUE(Platform::CheckModule(copy, reason)) << reason;
  EXPECT_EQ(runs + 1, Platform::GetModuleCheckRuns()) << "known to load";
  // Another modification time: checked again.
  struct timespec const times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, copy.c_str(), times, 0));
  ASSERT_TRUE(Platform::CheckModule(copy, reason)) << reason;
  EXPECT_EQ(runs + 2, Platform::GetModuleCheckRuns());
}

// Damaged copies of one of Debian's LSP plug-ins: the first 3,000 bytes, and copies with 200 bytes changed
// after the first 4 KB (fixed seeds). Each is refused, or loads and works; none takes the host down.
TEST_F(VSTModuleCheckTest, DamagedCopiesOfARealPlugInAreRefusedOrLoad)
{
  ASSERT_EQ(0, access(kLSPPlugin, R_OK)) << kLSPPlugin << " is missing: tools/setup.sh installs lsp-plugins-vst";
  const std::string original = ReadFile(kLSPPlugin);
  ASSERT_GT(original.size(), 8192u);
  const std::string truncated = mFolder + "/truncated.so";
  WriteFile(truncated, original.substr(0, 3000));
  EXPECT_EQ(nullptr, LoadPlugin(truncated.c_str(), 0));
  std::string reason;
  EXPECT_FALSE(Platform::CheckModule(truncated, reason));
  EXPECT_NE(std::string::npos, reason.find("damaged or truncated")) << reason;

  int refused = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const std::string damaged = mFolder + "/damaged" + std::to_string(seed) + ".so";
    WriteFile(damaged, DamagedRelocations(original, seed, 200));
    std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(damaged.c_str(), 0));
    if (plugin == nullptr)
      ++refused;
  }
  EXPECT_GT(refused, 0) << "the damage is meant to break some copies";
}

// Copies damaged where only the dynamic loader looks (program-header types swapped; eight bit flips that
// move where the loader reads relocations): the check program may load them in its own address layout, so
// the ELF check refuses them by their bytes, with the reason, and the host goes on.
TEST_F(VSTModuleCheckTest, CopiesDamagedWhereOnlyTheLoaderLooksAreRefusedByTheirBytes)
{
  ASSERT_EQ(0, access(CorvelTest::kDamagedModuleSource, R_OK)) << "tools/setup.sh installs lsp-plugins-vst";
  const std::string original = CorvelTest::ReadModuleBytes(CorvelTest::kDamagedModuleSource);
  struct SCase
  {
    char const* mName;
    std::string mBytes;
    char const* mReason;
  } const cases[] = {
      {"swapped", CorvelTest::SwappedDynamicAndLoad(original), "is not aligned to pages"},
      {"flipped", CorvelTest::FlippedBits(original, CorvelTest::kLoaderDamageSeed, 8), "lies outside its loaded segments"},
  };
  for (SCase const& row : cases) {
    ASSERT_FALSE(row.mBytes.empty()) << row.mName;
    const std::string path = mFolder + "/" + row.mName + ".so";
    CorvelTest::WriteModuleBytes(path, row.mBytes);
    std::string reason;
    EXPECT_FALSE(Platform::CheckModuleFile(path, reason)) << row.mName;
    EXPECT_EQ(0u, reason.find("the module is damaged or truncated (")) << row.mName << ": " << reason;
    EXPECT_NE(std::string::npos, reason.find(row.mReason)) << row.mName << ": " << reason;
    EXPECT_EQ(nullptr, std::unique_ptr<CVSTPluginAdapter>(LoadPlugin(path.c_str(), 0))) << row.mName;
  }
}

// Copies of the Debian plug-in with eight single-bit flips or 200 bytes changed (fixed seeds), each loaded
// in a process of its own the way the host loads it: refused or loaded, never a crash.
TEST_F(VSTModuleCheckTest, NoDamagedCopyOfADebianPlugInTakesTheHostDown)
{
  ASSERT_EQ(0, access(CorvelTest::kDamagedModuleSource, R_OK)) << "tools/setup.sh installs lsp-plugins-vst";
  const std::string original = CorvelTest::ReadModuleBytes(CorvelTest::kDamagedModuleSource);
  int refused = 0, loaded = 0;
  for (unsigned seed = 1; seed <= 10; ++seed)
    for (bool flips : {true, false}) {
      const std::string name = (flips ? "flipped" : "changed") + std::to_string(seed);
      const std::string path = mFolder + "/" + name + ".so";
      CorvelTest::WriteModuleBytes(path, flips ? CorvelTest::FlippedBits(original, seed, 8)
                                               : CorvelTest::ChangedBytes(original, seed, 200));
      const int status = LoadInChildProcess(path);
      ASSERT_TRUE(WIFEXITED(status)) << name << " took the host down: status " << status;
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2) << name << ": " << status;
      (WEXITSTATUS(status) == 0 ? loaded : refused) += 1;
    }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0) << "some bit flips miss what the plug-in uses";
}

// Damaged copies (eight bit flips, a fixed set of seeds each) of Debian's ProM, Dragonfly Room and two LSP
// plug-ins in the user's ~/.vst, each through "Load VST..." and the restore of a slot saved with the
// undamaged module, each with the slot's life and a normal exit in a process of its own: refused or loaded,
// never a crash. Among the seeds are copies that crashed the host while processing and at its exit (fini
// code), in "Load VST..." and on restore.
TEST_F(VSTModuleCheckTest, NoDamagedCopyOfADebianPlugInCrashesTheHostInItsLife)
{
  for (auto const& module : CorvelTest::kDamageCampaignModules) {
    char const* const source = module.mPath;
    ASSERT_EQ(0, access(source, R_OK)) << source << ": tools/setup.sh installs the Debian plug-ins";
    const CorvelTest::CVSTDamageFolder plugin(source, mFolder + "/" + std::to_string(&module - CorvelTest::kDamageCampaignModules));
    ASSERT_FALSE(plugin.GetOriginal().empty()) << plugin.GetModule();
    ASSERT_EQ(CorvelTest::EDamageOutcome::kLoaded, plugin.LoadInChildProcess(true)) << source << " undamaged";
    ASSERT_EQ(CorvelTest::EDamageOutcome::kLoaded, plugin.RestoreInChildProcess()) << source << " restored undamaged";
    int refused = 0, loaded = 0;
    std::string crashed;
    for (unsigned seed : module.mSeeds) {
      if (seed == 0)
        break;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
      if (seed == CorvelTest::kLSPHeapLayoutSeed)
        continue;
#endif
      CorvelTest::WriteModuleBytes(plugin.GetModule(), CorvelTest::DamagedCopy(plugin.GetOriginal(), seed));
      const std::pair<char const*, CorvelTest::EDamageOutcome> outcomes[] = {
          {"Load VST", plugin.LoadInChildProcess()}, {"restore", plugin.RestoreInChildProcess()}};
      for (auto const& outcome : outcomes) {
        if (outcome.second == CorvelTest::EDamageOutcome::kCrashed)
          crashed += " " + std::to_string(seed) + " (" + outcome.first + ")";
        else
          ++(outcome.second == CorvelTest::EDamageOutcome::kLoaded ? loaded : refused);
      }
    }
    EXPECT_EQ("", crashed) << source << ": seeds that took the host down (" << loaded << " loaded, " << refused
                           << " refused)";
  }
}

// Damaged copies of the LSP plug-ins in ~/.vst that took a host down in its first call of the module, the
// entry point's search for LSP's library: gate 173 writes into each folder name it scans and glibc aborts on
// the heap it broke; 344 reads a second folder name from stack memory it never wrote, which faults where a
// host's earlier calls left no address there. The check takes each the way the slot does and refuses it,
// with the step named.
TEST_F(VSTModuleCheckTest, DamagedEntryPointsThatTookAHostDownAreRefusedWithTheStepNamed)
{
  struct SCase
  {
    char const* mSource;
    unsigned mSeed;
    char const* mReason;
  } const cases[] = {
      {"/usr/lib/vst/lsp-plugins/gate-stereo.so", 173, "the module crashed (Aborted) while the host made its adapter"},
      {"/usr/lib/vst/lsp-plugins/gate-stereo.so", 344, "the module crashed (Segmentation fault) while being opened"},
      {"/usr/lib/vst/lsp-plugins/art-delay-stereo.so", 344,
       "the module crashed (Segmentation fault) while being opened"},
  };
  char const* const home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  for (SCase const& row : cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (row.mSeed == CorvelTest::kLSPHeapLayoutSeed)
      continue;
#endif
    ASSERT_EQ(0, access(row.mSource, R_OK)) << row.mSource << ": tools/setup.sh installs lsp-plugins-vst";
    const CorvelTest::CVSTDamageFolder plugin(row.mSource, mFolder + "/" + std::to_string(&row - cases));
    CorvelTest::WriteModuleBytes(plugin.GetModule(), CorvelTest::DamagedCopy(plugin.GetOriginal(), row.mSeed));
    // The plug-in's own search starts in the home folder, as in the user's.
    setenv("HOME", plugin.GetModule().substr(0, plugin.GetModule().rfind("/.vst/")).c_str(), 1);
    std::string reason;
    EXPECT_FALSE(Platform::CheckModule(plugin.GetModule(), reason)) << row.mSource << " " << row.mSeed;
    EXPECT_EQ(0u, reason.find(row.mReason)) << row.mSource << " " << row.mSeed << ": " << reason;
  }
  setenv("HOME", savedHome.c_str(), 1);
}

// A damaged copy of Dragonfly Room whose processing reads a vector register it never wrote (a flipped bit in
// its parameters' update names another register): the slot's code left the low half of a stack address
// there, so that copy crashed about one process in two, the host's and the check's alike, and a check could
// pass it and the host then crash while processing. Every check refuses it, while processing.
TEST_F(VSTModuleCheckTest, ACopyWhoseProcessingReadsARegisterItNeverWroteIsRefusedByEveryCheck)
{
  char const* const source = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
  ASSERT_EQ(0, access(source, R_OK)) << source << ": tools/setup.sh installs dragonfly-reverb-vst";
  const CorvelTest::CVSTDamageFolder plugin(source, mFolder);
  CorvelTest::WriteModuleBytes(plugin.GetModule(), CorvelTest::DamagedCopy(plugin.GetOriginal(), 11));
  // Without the check's register fill, each check passes it about one time in two.
  std::string passed;
  for (int check = 0; check < 8; ++check) {
    Platform::ForgetModuleVerdicts();
    std::string reason;
    if (Platform::CheckModule(plugin.GetModule(), reason) || reason.find("while processing") == std::string::npos)
      passed += " " + std::to_string(check) + " (" + (reason.empty() ? "passed" : reason) + ")";
  }
  Platform::ForgetModuleVerdicts();
  EXPECT_EQ("", passed) << "checks that did not refuse the copy while processing";
}

// Damaged copies of the mono deliverable hosted as an Audio Unit, each through "Load AU..." and the restore
// of a slot saved with the undamaged module, each in a process of its own: refused or loaded, never a crash.
// Among the seeds are copies that crashed the host in the adapter's creation, while processing, with the
// state saved and set back and in the bypassed block. Those seeds damage the Release build's module; a
// sanitizer build's module is another file, so its run takes the first few seeds only.
TEST_F(VSTModuleCheckTest, NoDamagedCopyOfTheDeliverableHostedAsAnAudioUnitCrashesTheHost)
{
  const CorvelTest::CAUDamageFolder unit(std::string(CORVEL_TEST_DELIVERABLES) + "/" +
                                             CorvelTest::kAUDamageCampaign.mBundleName,
                                         mFolder);
  ASSERT_FALSE(unit.GetOriginal().empty()) << unit.GetModule();
  ASSERT_EQ(CorvelTest::EDamageOutcome::kLoaded, unit.LoadInChildProcess(true)) << "the undamaged unit";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const size_t seeds = 4;
#else
  const size_t seeds = std::size(CorvelTest::kAUDamageCampaign.mSeeds);
#endif
  std::string crashed;
  int loaded = 0, refused = 0;
  for (size_t i = 0; i < seeds; ++i) {
    const unsigned seed = CorvelTest::kAUDamageCampaign.mSeeds[i];
    CorvelTest::WriteModuleBytes(unit.GetModule(), CorvelTest::DamagedCopy(unit.GetOriginal(), seed));
    const std::pair<char const*, CorvelTest::EDamageOutcome> outcomes[] = {
        {"Load AU", unit.LoadInChildProcess()}, {"restore", unit.RestoreInChildProcess()}};
    for (auto const& outcome : outcomes) {
      if (outcome.second == CorvelTest::EDamageOutcome::kCrashed)
        crashed += " " + std::to_string(seed) + " (" + outcome.first + ")";
      else
        ++(outcome.second == CorvelTest::EDamageOutcome::kLoaded ? loaded : refused);
    }
  }
  EXPECT_EQ("", crashed) << unit.GetModule() << ": seeds that took the host down (" << loaded << " loaded, "
                         << refused << " refused)";
}

// A truncated plug-in in ~/.vst named by a saved slot: the slot stays missing and keeps its saved data.
TEST_F(VSTModuleCheckTest, ASavedSlotNamingATruncatedPlugInStaysMissingWithItsData)
{
  ASSERT_EQ(0, access(kLSPPlugin, R_OK)) << kLSPPlugin << " is missing: tools/setup.sh installs lsp-plugins-vst";
  ASSERT_EQ(0, mkdir((mFolder + "/.vst").c_str(), 0700));
  WriteFile(mFolder + "/.vst/Half.so", ReadFile(kLSPPlugin).substr(0, 3000));
  Corvel::System::SetUserHomeFolderOverride(mFolder.c_str());

  CMemDataObject slot;
  slot.WriteString("type", "vst");
  slot.WriteString("path", (mFolder + "/.vst/Half").c_str());
  slot.WriteInt("pluginID", 1234);
  slot.WriteBool("savedState", true);
  CMemDataObject state;
  state.WriteInt("version", 2);
  state.WriteBool("bypassed", false);
  state.WriteInt("uniqueID", 1234);
  state.WriteDouble("p0", 0.25);
  state.WriteInt("programNumber", 0);
  state.WriteString("programName", "Kept");
  slot.WriteObject("plugin1234", Corvel::Serialization::CMemDataObjectWriter(&state));
  slot.WriteString("pluginName", "Half Copied");

  CVSTPluginPropertyValue value;
  value.DeSerialize(slot);
  EXPECT_EQ(nullptr, value.GetAdapter());
  EXPECT_STREQ("Half Copied", value.GetPluginName().GetText());
  CMemDataObject saved;
  ASSERT_TRUE(value.Serialize(saved));
  CVSTStateData kept;
  ASSERT_TRUE(saved.ReadObject("plugin1234", kept));
  double p0 = 0.0;
  EXPECT_TRUE(kept.GetData().ReadDouble("p0", p0));
  EXPECT_EQ(0.25, p0);
}

} // namespace
