#include "Corvel/System/AtomicFileWrite.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"

using Corvel::System::WriteFileAtomically;

namespace {

class AtomicFileWriteTest : public TemporaryFolderTest
{
protected:
  std::string Read(std::string const& path)
  {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  int Entries()
  {
    int count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(PathOf("")))
    {
      (void)entry;
      ++count;
    }
    return count;
  }
};

TEST_F(AtomicFileWriteTest, ReplacesTheContentAndKeepsThePermissions)
{
  const std::string path = PathOf("global.pref");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "first", 5));
  EXPECT_EQ("first", Read(path));
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "second!", 7));
  EXPECT_EQ("second!", Read(path));
  struct stat status;
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(0640u, status.st_mode & 0777u);
  EXPECT_EQ(1, Entries());
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), nullptr, 0));
  EXPECT_EQ("", Read(path));
}

TEST_F(AtomicFileWriteTest, FailsWithoutLeavingAnythingBehind)
{
  EXPECT_FALSE(WriteFileAtomically(PathOf("missing/file").c_str(), "x", 1));
  EXPECT_FALSE(WriteFileAtomically("", "x", 1));
  EXPECT_FALSE(WriteFileAtomically(nullptr, "x", 1));
  MakeFolder("folder");
  EXPECT_FALSE(WriteFileAtomically(PathOf("folder").c_str(), "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder")));
  EXPECT_EQ(1, Entries());
}

} // namespace
