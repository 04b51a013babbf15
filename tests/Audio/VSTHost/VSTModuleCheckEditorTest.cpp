// On a display the module check opens a VST 2 plug-in's editor as the slot does, in a window that is never
// mapped: an editor that faults or hangs is refused with its step named, an editor slower than the check's
// time limit has the editor allowance on top, and Debian's plug-ins pass with their editors. The tests need
// a display (module_check_editor_xvfb.sh gives them a private Xvfb one) and are skipped without one.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

namespace VSTModuleCheckEditorTestUnit {
namespace {

std::string ReadFile(std::string const& path) { return CorvelTest::ReadWholeFile(path); }
void WriteFile(std::string const& path, std::string const& bytes) { CorvelTest::WriteWholeFile(path, bytes); }
std::string ModuleOf(char const* bundle) { return CorvelTest::VSTModulePath(bundle); }

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The check program's report on module (its lines: the steps taken, then the verdict), run as the host runs
// it: the module open on descriptor 4, the report on descriptor 3, the host's time limit and allowance.
std::string ReportOf(std::string const& module)
{
  const std::string program = Platform::GetModuleCheckProgram();
  char limit[32], allowance[32];
  std::snprintf(limit, sizeof limit, "%g", Platform::GetModuleCheckTimeLimit());
  std::snprintf(allowance, sizeof allowance, "%g", Platform::GetModuleCheckEditorAllowance());
  int report[2];
  if (pipe(report) != 0)
    return "no pipe";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Each off descriptors 0 to 4 first, so that no dup2 below overwrites another.
    const int file = fcntl(open(module.c_str(), O_RDONLY), F_DUPFD, 10);
    const int none = fcntl(open("/dev/null", O_RDWR), F_DUPFD, 10);
    const int writer = fcntl(report[1], F_DUPFD, 10);
    if (file < 0 || none < 0 || writer < 0 || dup2(writer, 3) < 0 || dup2(file, 4) < 0 || dup2(none, 1) < 0 ||
        dup2(none, 2) < 0)
      _exit(127);
    execl(program.c_str(), program.c_str(), module.c_str(), limit, allowance, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  std::string lines;
  char buffer[256];
  ssize_t count;
  while ((count = read(report[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
    lines.append(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0)));
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return lines;
}

class ModuleCheckOnADisplay : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char const* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
      GTEST_SKIP() << "needs a display (module_check_editor_xvfb.sh)";
    char pattern[] = "/tmp/module-check-editor-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override
  {
    Platform::SetModuleCheckTimeLimit(0.0);
    Platform::SetModuleCheckEditorAllowance(0.0);
    unsetenv("TEST_VST_EDITOR_MS_slow");
    if (!mFolder.empty())
      std::system(("rm -rf '" + mFolder + "'").c_str());
  }
  // A copy of the module of bundle in the test's folder, so that no earlier verdict on the file is found.
  std::string CopyOf(char const* bundle, char const* name)
  {
    const std::string copy = mFolder + "/" + name + ".so";
    WriteFile(copy, ReadFile(ModuleOf(bundle)));
    return copy;
  }
  std::string mFolder;
};

// "Load VST..." of a plug-in whose editor faults takes the host down once the slot opens the editor; the
// check opens it first and refuses it.
TEST_F(ModuleCheckOnADisplay, APlugInWhoseEditorFaultsIsRefusedInItsEditor)
{
  const std::string bundle = CorvelTest::VSTPath("Faulty/EditorCrash");
  std::unique_ptr<Corvel::Audio::VSTHost::CVSTPluginAdapter> plugin(
      Corvel::Audio::VSTHost::LoadPlugin(bundle.c_str(), 0));
  EXPECT_EQ(nullptr, plugin);
  std::string reason;
  EXPECT_FALSE(Platform::CheckModule(ModuleOf("Faulty/EditorCrash"), reason));
  EXPECT_EQ(0u, reason.find("the module crashed (Segmentation fault) in its editor")) << reason;
}

// The time limit is three times that of a check, in this run, of a plug-in whose editor opens at once (and
// 1.5 s at least), the editor allowance 1.5 times the limit. An editor that takes 1.25 times the limit
// passes; one that hangs is refused once the limit and the allowance have passed.
TEST_F(ModuleCheckOnADisplay, AnEditorHasTheAllowanceOnTopOfTheLimitAndAHangingOneIsRefused)
{
  const std::string reference = CopyOf("Faulty/EditorSlow", "reference");
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  ASSERT_TRUE(Platform::CheckModule(reference, reason)) << reason;
  const double limit = std::max(1.5, 3.0 * SecondsSince(start));
  const double allowance = 1.5 * limit;
  Platform::SetModuleCheckTimeLimit(limit);
  Platform::SetModuleCheckEditorAllowance(allowance);
  setenv("TEST_VST_EDITOR_MS_slow", std::to_string(static_cast<long>(1250.0 * limit)).c_str(), 1);
  char hangReason[128];
  std::snprintf(hangReason, sizeof hangReason, "the module did not answer within %g s in its editor",
                limit + allowance);
  struct SCase
  {
    char const* mBundle;
    char const* mName;
    bool mPasses;
    std::string mReason;
  } const cases[] = {
      {"Faulty/EditorSlow", "slow", true, ""},
      {"Faulty/EditorHang", "hang", false, hangReason},
  };
  for (SCase const& row : cases) {
    const auto rowStart = std::chrono::steady_clock::now();
    EXPECT_EQ(row.mPasses, Platform::CheckModule(CopyOf(row.mBundle, row.mName), reason)) << row.mName << ": "
                                                                                          << reason;
    EXPECT_EQ(0u, reason.find(row.mReason)) << row.mName << ": " << reason;
    std::printf("[ figures  ] %s: %.2f s (limit %.2f s, editor allowance %.2f s)\n", row.mName, SecondsSince(rowStart),
                limit, allowance);
  }
}

// Debian's plug-ins (DPF and LSP, whose multiband editors are among the slowest to open) pass with their
// editors opened, idled and closed, at the host's own limits.
TEST_F(ModuleCheckOnADisplay, DebianPlugInsPassWithTheirEditors)
{
  for (char const* module : {"/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/lsp-plugins/mb-compressor-mono.so"}) {
    ASSERT_EQ(0, access(module, R_OK)) << module << " is missing: tools/setup.sh installs it";
    const auto start = std::chrono::steady_clock::now();
    const std::string report = ReportOf(module);
    std::printf("[ figures  ] %s: checked in %.2f s\n", module, SecondsSince(start));
    EXPECT_NE(std::string::npos, report.find("\nbypass\neditor\nclose\n")) << module << ":\n" << report;
    const size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
    EXPECT_EQ("ok\n", report.substr(last == std::string::npos ? 0 : last + 1)) << module << ":\n" << report;
  }
}

} // namespace
} // namespace VSTModuleCheckEditorTestUnit
