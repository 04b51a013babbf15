#pragma once

// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

class TemporaryFolderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-test-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(&pattern[0])) << "cannot create a temporary folder";
    // Canonical, so results that resolve symbolic links compare equal to it.
    mRoot = std::filesystem::canonical(pattern).string();
  }

  void TearDown() override
  {
    std::error_code error;
    std::filesystem::remove_all(mRoot, error);
  }

  // The absolute path of a name inside the folder.
  std::string PathOf(std::string const& name) const { return mRoot + "/" + name; }

  void MakeFile(std::string const& name) const { std::ofstream(PathOf(name)) << "x"; }
  void MakeFolder(std::string const& name) const { std::filesystem::create_directories(PathOf(name)); }
  void MakeLink(std::string const& target, std::string const& name) const
  {
    std::filesystem::create_symlink(target, PathOf(name));
  }

  std::string mRoot;
};
