// Damaged copies of a deliverable (made the same way every run): au-host refuses them with exit status 2
// and a message, or loads one whose damage missed what is used; it never dies inside the dynamic loader.
// Every valid module at hand passes the ELF check.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"
#include "tests/Support/ThreadTime.h"

namespace DamagedModuleTestUnit {
namespace {

using namespace DeliverableTestSupport;

TEST(DamagedModuleTest, AuHostRefusesDamagedCopiesOfADeliverableWithStatus2)
{
  char pattern[] = "/tmp/damaged-module-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  const std::string bundle = BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono");
  struct stat info;
  ASSERT_EQ(0, stat((bundle + "/Contents/MacOS/TolvaneMixerMono.so").c_str(), &info));
  const size_t size = static_cast<size_t>(info.st_size);
  ASSERT_GT(size, 65536u);

  // In the sanitizer build, seed 1 gives a copy the loader rejects and seeds 4 and 5 copies that fault
  // inside it; in another build the same seeds may damage nothing the loader reads.
  struct SCase
  {
    char const* mName;
    unsigned mSeed;  // 0: the first 3,000 bytes; else 200 bytes changed after the first 4 KB from this seed
    bool mFlips;     // eight single-bit flips after the first 4 KB from this seed instead
  } const cases[] = {{"truncated", 0, false}, {"damaged1", 1, false}, {"damaged4", 4, false},
                     {"damaged5", 5, false},  {"damaged6", 6, false}, {"flipped1", 1, true},
                     {"flipped2", 2, true},   {"flipped3", 3, true},  {"flipped4", 4, true}};
#if defined(__SANITIZE_ADDRESS__)
  // Copies of a sanitizer build's module are 320 MB each: the first four cases there.
  const size_t caseCount = 4;
#else
  const size_t caseCount = sizeof cases / sizeof cases[0];
#endif
  for (SCase const& row : std::vector<SCase>(cases, cases + caseCount)) {
    const std::string copy = folder + "/" + row.mName + "/TolvaneMixerMono.component";
    const std::string module = copy + "/Contents/MacOS/TolvaneMixerMono.so";
    ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(folder + "/" + row.mName) + " && cp -R " + ShellQuoted(bundle) +
                              " " + ShellQuoted(copy))
                                 .c_str()));
    if (row.mSeed == 0) {
      ASSERT_EQ(0, truncate(module.c_str(), 3000));
    } else if (row.mFlips) {
      CorvelTest::WriteModuleBytes(module, CorvelTest::FlippedBits(CorvelTest::ReadModuleBytes(module), row.mSeed, 8));
    } else {
      std::fstream file(module, std::ios::binary | std::ios::in | std::ios::out);
      std::mt19937 random(row.mSeed);
      std::uniform_int_distribution<size_t> offset(4096, size - 1);
      std::uniform_int_distribution<int> value(0, 255);
      for (int i = 0; i < 200; ++i) {
        file.seekp(static_cast<std::streamoff>(offset(random)));
        file.put(static_cast<char>(value(random)));
      }
      ASSERT_TRUE(file.good());
    }
    int status = -1;
    const std::string output = RunCommand(
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + std::string(CORVEL_TEST_AU_HOST) + " info " +
            ShellQuoted(copy),
        status);
    // Refused with the reason (status 2), or loaded because the damage missed what is used; never a crash.
    EXPECT_TRUE(status == 2 || status == 0) << row.mName << ": status " << status << "\n" << output;
    if (status == 2) {
      EXPECT_NE(std::string::npos, output.find("au-host: the module")) << row.mName << "\n" << output;
    }
    if (row.mSeed == 0) {
      EXPECT_NE(std::string::npos, output.find("damaged or truncated")) << output;
    }
    std::system(("rm -rf " + ShellQuoted(folder + "/" + row.mName)).c_str());
  }
  std::system(("rm -rf " + ShellQuoted(folder)).c_str());
}

// The deliverables, our VST 2 and VST3 test plug-ins and Debian's VST 2 plug-ins pass the ELF check, and
// quickly.
TEST(DamagedModuleTest, EveryValidModuleAtHandPassesTheElfCheck)
{
  const std::string folders = ShellQuoted(CORVEL_TEST_DELIVERABLES) + " " + ShellQuoted(CORVEL_TEST_VST_FOLDER) + " " +
                              ShellQuoted(CORVEL_TEST_VST3_FOLDER) + " /usr/lib/vst /usr/lib/lxvst";
  int status = -1;
  const std::string list = RunCommand("find " + folders + " -name '*.so' -type f 2>/dev/null", status);
  std::istringstream lines(list);
  int count = 0, deliverables = 0;
  double slowest = 0.0;
  for (std::string path; std::getline(lines, path);) {
    const double start = CorvelTest::ThreadCPUSeconds();
    std::string reason;
    EXPECT_TRUE(Platform::CheckModuleFile(path, reason)) << reason;
    slowest = std::max(slowest, CorvelTest::ThreadCPUSeconds() - start);
    ++count;
    deliverables += path.find("/TolvaneMixer") != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(deliverables, 3) << list;
  EXPECT_GT(count, 100) << "Debian's plug-ins are missing: tools/setup.sh installs them\n" << list;
#if !defined(__SANITIZE_ADDRESS__)
  // A sanitizer build's deliverables hold millions of relocations; its timing says nothing of the product's.
  EXPECT_LT(slowest, 1.0) << "the ELF check of one module, in seconds of CPU";
#endif
}

} // namespace
} // namespace DamagedModuleTestUnit
