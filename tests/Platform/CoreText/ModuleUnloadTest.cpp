// A module using the text library is loaded and unloaded by a host that uses fontconfig itself.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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

// Runs in a child process: a fault there (fontconfig finalised under the host) ends the child, not the run.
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

TEST(CoreTextModuleTest, UnloadingAModuleLeavesTheHostsFontconfigAlone)
{
  pid_t const child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    gInChild = true;
    std::exit(HostLoadsAndUnloadsTheModule()); // with the exit handlers, as a host ends
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << "the host died, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

} // namespace
