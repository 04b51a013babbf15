// A module using the text library is loaded and unloaded by a host that uses fontconfig itself.

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {
bool gInChild = false;
}

// The leak checker's hook: the child keeps fonts to its end on purpose and is not checked.
extern "C" int __lsan_is_turned_off()
{
  return gInChild ? 1 : 0;
}

namespace {

FcFontSet* gSortedFonts = nullptr; // the host's fonts in use until it exits

// Runs in a process of its own: a fault there (fontconfig finalised under the host) ends it, not the run.
int HostLoadsAndUnloadsTheModule()
{
  if (!FcInit())
    return 2;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult sortResult = FcResultNoMatch;
  gSortedFonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &sortResult); // holds cached fonts
  void* module = dlopen(CORVEL_TEST_FONT_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return 3;
  auto draw = reinterpret_cast<int (*)()>(dlsym(module, "CorvelTestDrawText"));
  if (draw == nullptr || draw() != 1)
    return 4;
  dlclose(module);
  // The host goes on with fontconfig and still holds fonts when it exits (the module's code may stay
  // mapped until then: exit handlers of the module run at the host's exit).
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr)
    FcPatternDestroy(match);
  FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return 0;
}

char const kChildVariable[] = "CORVEL_TEST_FONTCONFIG_HOST";

// The host is this program started again (not a fork of the test process, whose other threads may hold
// locks the child would wait on): asked by its environment, it is the host before main and ends there.
int const gHostRun = []() {
  if (std::getenv(kChildVariable) == nullptr)
    return 0;
  gInChild = true;
  std::exit(HostLoadsAndUnloadsTheModule()); // with the exit handlers, as a host ends
}();

TEST(CoreTextModuleTest, UnloadingAModuleLeavesTheHostsFontconfigAlone)
{
  std::vector<std::string> environment{std::string(kChildVariable) + "=1"};
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, kChildVariable, sizeof kChildVariable - 1) != 0)
      environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  pid_t child = -1;
  ASSERT_EQ(0, posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << "the host died, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

} // namespace
