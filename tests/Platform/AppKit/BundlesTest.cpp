/*
 * Checks that a bundle path yields one shared object per existing folder, however the path is
 * spelled, and null for anything else. Each test gets its own temporary folder holding one plain
 * file.
 */
#include "Platform/AppKit/Bundles.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace BundlesTestUnit {
namespace {

// A bundle folder without a module, and a plain file beside it.
class BundlesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/bundlestest.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    std::ofstream(mFolder + "/file.txt") << "text";
  }
  void TearDown() override
  {
    // rmdir removes only empty folders, so the file goes first.
    unlink((mFolder + "/file.txt").c_str());
    rmdir(mFolder.c_str());
  }
  std::string mFolder;
};

TEST_F(BundlesTest, OneObjectPerFolderAndNoneForOtherPaths)
{
  // The cast gives the list a single element type; a bare nullptr would not match the string
  // literals.
  for (char const* path : {static_cast<char const*>(nullptr), "", "/no/such/folder"})
    EXPECT_EQ(nullptr, NSBundleWithPath(path)) << (path ? path : "(null)");
  EXPECT_EQ(nullptr, NSBundleWithPath((mFolder + "/file.txt").c_str()));

  id bundle = NSBundleWithPath(mFolder.c_str());
  ASSERT_NE(nullptr, bundle);
  EXPECT_EQ(bundle, NSBundleWithPath((mFolder + "/.").c_str())) << "the same folder, another spelling";
  EXPECT_EQ(NO, ObjCSend<BOOL>(bundle, "isLoaded"));
  id name = NSStringNew("NSObject");
  EXPECT_EQ(Nil, ObjCSend<Class>(bundle, "classNamed:", name)) << "a bundle without its module has no classes";
  objc_release(name);
}

} // namespace
} // namespace BundlesTestUnit
