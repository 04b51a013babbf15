// What the dynamic loader trusts in a module file, damaged by one byte in a copy of the mono deliverable and
// of a Debian plug-in: refused as damaged before anything is loaded, never a crash of the host or of the
// check program. A module file larger than any plug-in is refused unread, and the check's memory follows
// what it reads.

#include <elf.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"

namespace ModuleElfCheckTestUnit {
namespace {

using namespace DeliverableTestSupport;

constexpr char kModuleInBundle[] = "/TolvaneMixerMono.component/Contents/MacOS/TolvaneMixerMono.so";

class ModuleElfCheckTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/module-elf-check-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + ShellQuoted(mFolder)).c_str()); }

  // A copy of the mono deliverable in folder name; its module's path.
  std::string CopyDeliverable(std::string const& name) const
  {
    const std::string folder = mFolder + "/" + name;
    const int status = std::system(("mkdir -p " + ShellQuoted(folder) + " && cp -R " +
                                    ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono")) + " " +
                                    ShellQuoted(folder))
                                       .c_str());
    return status == 0 ? folder + kModuleInBundle : std::string();
  }

  // au-host info of the bundle holding module: its output; status its exit status.
  static std::string AuHostInfo(std::string const& module, int& status)
  {
    const std::string bundle = module.substr(0, module.size() - std::string(kModuleInBundle).size()) +
                               "/TolvaneMixerMono.component";
    return RunCommand("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                          std::string(CORVEL_TEST_AU_HOST) + " info " + ShellQuoted(bundle),
                      status);
  }

  std::string mFolder;
};

// Entries the loader reads together (one present without the others), and tables it reads in a segment
// that cannot be read: today's loader faults on most (the fini rows when the host unloads the module or
// exits), so the ELF check refuses each as damaged.
TEST_F(ModuleElfCheckTest, EntriesTheLoaderReadsTogetherAndUnreadableTablesAreRefusedAsDamaged)
{
  ASSERT_EQ(0, access(CorvelTest::kDamagedModuleSource, R_OK)) << "tools/setup.sh installs lsp-plugins-vst";
  struct SCase
  {
    char const* mName;
    Elf64_Sxword mTag;
    bool mUnreadable;  // PF_R cleared on the segment holding the table mTag names, instead of the tag unknown
  } const cases[] = {
      {"init-array-size", DT_INIT_ARRAYSZ, false}, {"init-array", DT_INIT_ARRAY, false},
      {"fini-array-size", DT_FINI_ARRAYSZ, false}, {"fini-array", DT_FINI_ARRAY, false},
      {"jmprel", DT_JMPREL, false},                {"pltrel", DT_PLTREL, false},
      {"pltrelsz", DT_PLTRELSZ, false},            {"versym", DT_VERSYM, false},
      {"verneed", DT_VERNEED, false},              {"verneednum", DT_VERNEEDNUM, false},
      {"dynamic-unreadable", DT_NULL, true},       {"symbols-unreadable", DT_SYMTAB, true},
  };
  const std::string debian = CorvelTest::ReadModuleBytes(CorvelTest::kDamagedModuleSource);
  const std::string deliverable = CorvelTest::ReadModuleBytes(CORVEL_TEST_DELIVERABLES + std::string(kModuleInBundle));
  ASSERT_FALSE(deliverable.empty());
  for (SCase const& row : cases) {
    const auto damage = [&row](std::string const& bytes) {
      return row.mUnreadable ? CorvelTest::TableUnreadableChange(bytes, row.mTag)
                             : CorvelTest::DynamicTagUnknownChange(bytes, row.mTag);
    };
    // The deliverable, as au-host loads it: refused with status 2, not a crash, not a fault in the check.
    const std::string module = CopyDeliverable(row.mName);
    ASSERT_FALSE(module.empty()) << row.mName;
    // The one byte changed in the copy (a sanitizer build's module is hundreds of megabytes).
    const CorvelTest::SByteChange change = damage(deliverable);
    ASSERT_TRUE(change.mFound) << row.mName;
    const int file = open(module.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0) << row.mName;
    EXPECT_EQ(1, pwrite(file, &change.mValue, 1, off_t(change.mOffset))) << row.mName;
    close(file);
    int status = -1;
    const std::string output = AuHostInfo(module, status);
    EXPECT_EQ(2, status) << row.mName << "\n" << output;
    EXPECT_NE(std::string::npos, output.find("au-host: the module is damaged or truncated (")) << row.mName << "\n"
                                                                                              << output;
    std::system(("rm -rf " + ShellQuoted(mFolder + "/" + row.mName)).c_str());
    // The Debian plug-in, through the host's check.
    const std::string copy = mFolder + "/" + row.mName + ".so";
    const std::string damaged = CorvelTest::Changed(debian, damage(debian));
    ASSERT_FALSE(damaged.empty()) << row.mName;
    CorvelTest::WriteModuleBytes(copy, damaged);
    std::string reason;
    EXPECT_FALSE(Platform::CheckModule(copy, reason)) << row.mName;
    EXPECT_EQ(0u, reason.find("the module is damaged or truncated (")) << row.mName << ": " << reason;
  }
}

// The check's memory in a child process held to what it has now and 512 MB more: the exit status of the
// child (0 passed, 1 refused), or -1 when it did not exit.
int CheckInBoundedMemory(std::string const& module)
{
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1)
        pages = 0;
      std::fclose(statm);
    }
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(3);
    std::string reason;
    _exit(Platform::CheckModuleFile(module, reason) ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A sparse module of 64 GB made the check program abort (std::bad_alloc, "the module check program
// failed"): it is refused as larger than any plug-in, unread. One just under the bound is checked in about
// the memory its tables take.
TEST_F(ModuleElfCheckTest, AModuleLargerThanAnyPlugInIsRefusedUnreadAndMemoryFollowsWhatIsRead)
{
  const std::string module = CopyDeliverable("huge");
  ASSERT_FALSE(module.empty());
  ASSERT_EQ(0, truncate(module.c_str(), off_t(64) << 30));
  int status = -1;
  const std::string output = AuHostInfo(module, status);
  EXPECT_EQ(2, status) << output;
  EXPECT_NE(std::string::npos, output.find("au-host: the module is larger than 2 GB, more than any plug-in module"))
      << output;
  std::string reason;
  EXPECT_FALSE(Platform::CheckModuleFile(module, reason));
  EXPECT_EQ("the module is larger than 2 GB, more than any plug-in module: " + module, reason);

  // Just under the bound the module passes: its code and the zeros after it are never read.
  ASSERT_EQ(0, truncate(module.c_str(), (off_t(2) << 30) - 4096));
  EXPECT_TRUE(Platform::CheckModuleFile(module, reason)) << reason;
#if !defined(__SANITIZE_ADDRESS__)
  // (The sanitizer's shadow memory leaves no room for an address-space bound.)
  EXPECT_EQ(0, CheckInBoundedMemory(module)) << "the check needs more than 512 MB for a module of 2 GB";
#endif
}

} // namespace
} // namespace ModuleElfCheckTestUnit
