// A plug-in that brings its own library (found through $ORIGIN in its run path): a damaged copy of that
// library is refused with the plug-in, by the ELF check and with a reason naming the library, before the
// host or the check program loads either.

#include <elf.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"

namespace {

using namespace Corvel::Audio::VSTHost;

constexpr char kLibrary[] = "/Contents/MacOS/libTestVSTLibrary.so";

class VSTModuleLibraryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vst-module-library-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

  // A copy of the plug-in and its library in folder name; the bundle's path.
  std::string CopyBundle(std::string const& name) const
  {
    const std::string bundle = mFolder + "/" + name + ".vst";
    const std::string command = "cp -R '" + CorvelTest::VSTFolder() + "/Library/WithLibrary.vst' '" + bundle + "'";
    return std::system(command.c_str()) == 0 ? bundle : std::string();
  }

  std::string mFolder;
};

TEST_F(VSTModuleLibraryTest, ADamagedLibraryThePlugInBringsIsRefusedWithItsName)
{
  const std::string original =
      CorvelTest::ReadModuleBytes(CorvelTest::VSTFolder() + "/Library/WithLibrary.vst" + kLibrary);
  ASSERT_GT(original.size(), 4096u);
  // The intact copy passes, in the check program too (which loads the library through $ORIGIN).
  const std::string intact = CopyBundle("intact");
  std::string reason;
  EXPECT_TRUE(Platform::CheckModule(intact + "/Contents/MacOS/WithLibrary.so", reason)) << reason;

  struct SCase
  {
    char const* mName;
    std::string mBytes;
  } const cases[] = {
      {"truncated", original.substr(0, 3000)},
      {"swapped", CorvelTest::SwappedDynamicAndLoad(original)},
      {"fini-array-size", CorvelTest::WithDynamicTagUnknown(original, DT_FINI_ARRAYSZ)},
      {"init-array", CorvelTest::WithDynamicTagUnknown(original, DT_INIT_ARRAY)},
      {"pltrel", CorvelTest::WithDynamicTagUnknown(original, DT_PLTREL)},
      {"symbols-unreadable", CorvelTest::WithTableUnreadable(original, DT_SYMTAB)},
  };
  for (SCase const& row : cases) {
    ASSERT_FALSE(row.mBytes.empty()) << row.mName;
    const std::string bundle = CopyBundle(row.mName);
    ASSERT_FALSE(bundle.empty()) << row.mName;
    CorvelTest::WriteModuleBytes(bundle + kLibrary, row.mBytes);
    const std::string module = bundle + "/Contents/MacOS/WithLibrary.so";
    const std::string named = "the module brings the library " + bundle + kLibrary + ", which is ";
    EXPECT_FALSE(Platform::CheckModuleFile(module, reason)) << row.mName;
    EXPECT_EQ(0u, reason.find(named)) << row.mName << ": " << reason;
    EXPECT_NE(std::string::npos, reason.find("damaged or truncated (")) << row.mName << ": " << reason;
    // "Load VST...": the host's own call refuses it.
    EXPECT_EQ(nullptr, std::unique_ptr<CVSTPluginAdapter>(LoadPlugin(bundle.c_str(), 0))) << row.mName;
  }
}

} // namespace
