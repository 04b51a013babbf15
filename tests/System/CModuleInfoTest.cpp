/*
 * Checks which loaded module is described for a given address: the program itself, a shared
 * library, or no module. Expected values come from /proc/self/exe and dladdr.
 */
#include "Corvel/System/CModuleInfo.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <dlfcn.h>

#include <gtest/gtest.h>

using Corvel::System::CModuleInfo;

namespace {

std::string MainExecutable()
{
  return std::filesystem::canonical("/proc/self/exe").string();
}

std::string FileNameOf(std::string const& path)
{
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is returned.
  return path.substr(path.rfind('/') + 1);
}

} // namespace

TEST(CModuleInfoTest, DefaultDescribesTheMainExecutable)
{
  CModuleInfo info;
  EXPECT_EQ(MainExecutable(), info.GetPath());
  EXPECT_EQ(FileNameOf(MainExecutable()), info.GetFileName());
  EXPECT_NE(nullptr, info.GetHandle());
  // The file name points into the stored path.
  EXPECT_EQ(info.GetPath() + std::strlen(info.GetPath()) - std::strlen(info.GetFileName()), info.GetFileName());
}

TEST(CModuleInfoTest, NullAddressDescribesTheModuleOfThisCode)
{
  // The framework is linked statically into the test program.
  CModuleInfo info(nullptr);
  CModuleInfo main;
  EXPECT_EQ(MainExecutable(), info.GetPath());
  EXPECT_EQ(main.GetHandle(), info.GetHandle());
}

TEST(CModuleInfoTest, AddressInsideTheProgram)
{
  // Static, so its address lies in the program's own image and not on the stack.
  static int inProgram = 0;
  CModuleInfo info(&inProgram);
  EXPECT_EQ(MainExecutable(), info.GetPath());
  EXPECT_EQ(CModuleInfo().GetHandle(), info.GetHandle());
}

TEST(CModuleInfoTest, AddressInsideALoadedLibrary)
{
  void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library);
  void* symbol = dlsym(library, "cos");
  ASSERT_NE(nullptr, symbol);
  Dl_info expected;
  // Unlike most calls of this kind, dladdr returns 0 on failure.
  ASSERT_NE(0, dladdr(symbol, &expected));

  {
    CModuleInfo info(symbol);
    EXPECT_EQ(expected.dli_fbase, info.GetHandle());
    EXPECT_STREQ(expected.dli_fname, info.GetPath());
    EXPECT_EQ(0, std::strncmp(info.GetFileName(), "libm", 4)) << info.GetFileName();
  }
  // Closed only after the checks, since the symbol and the expected name belong to the loaded
  // library.
  dlclose(library);
}

TEST(CModuleInfoTest, AddressOutsideEveryModuleDescribesTheMainExecutable)
{
  // A heap address belongs to no module, so the lookup has to fall back to the main executable.
  std::unique_ptr<int> heap(new int(0));
  CModuleInfo info(heap.get());
  EXPECT_EQ(MainExecutable(), info.GetPath());
  EXPECT_EQ(CModuleInfo().GetHandle(), info.GetHandle());
}
