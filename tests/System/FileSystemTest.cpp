/*
 * Checks the file-system helpers against real entries in a fresh temporary folder. Each test
 * builds files, folders, links or a socket under mRoot, calls a helper, and then looks at the disk
 * as well as the result, because a refused call must also leave nothing behind. Tests of relative
 * paths switch the process's current folder for their own duration.
 */
#include "Corvel/System/FileSystem.h"

#include <filesystem>
#include <string>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "System/TemporaryFolder.h"

using namespace Corvel::System;

namespace {

std::filesystem::perms PermissionsOf(std::string const& path)
{
  return std::filesystem::status(path).permissions();
}

// Runs the body with the current folder set to folder, and restores it.
class CurrentFolderScope
{
public:
  // The old folder is saved in the initializer, before the body changes it. The current folder
  // belongs to the whole process, so it has to be put back before other tests run and before
  // TearDown deletes the temporary one.
  explicit CurrentFolderScope(std::string const& folder) : mPrevious(std::filesystem::current_path())
  {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolderScope() { std::filesystem::current_path(mPrevious); }

private:
  std::filesystem::path mPrevious;
};

} // namespace

class FileSystemTest : public TemporaryFolderTest
{
};

TEST_F(FileSystemTest, ExistsAndIsDirectory)
{
  MakeFile("file");
  MakeFolder("folder");
  MakeLink("folder", "linkToFolder");
  MakeLink("missing", "dangling");
  struct Case
  {
    char const* name;
    bool exists;
    bool directory;
  };
  // Links are followed: linkToFolder counts as a folder, while dangling counts as missing although
  // the link itself is there. The last row asks for a name below a plain file.
  const Case cases[] = {
    {"file", true, false},
    {"folder", true, true},
    {"linkToFolder", true, true},
    {"dangling", false, false},
    {"missing", false, false},
    {"file/x", false, false},
  };
  for (Case const& c : cases)
  {
    EXPECT_EQ(c.exists, FileExists(PathOf(c.name).c_str())) << c.name;
    EXPECT_EQ(c.directory, IsDirectory(PathOf(c.name).c_str())) << c.name;
  }
  EXPECT_FALSE(FileExists(nullptr));
  EXPECT_FALSE(IsDirectory(nullptr));
  EXPECT_FALSE(IsDirectory(""));
}

TEST_F(FileSystemTest, SocketIsNotAFolder)
{
  // A socket's mode shares the 040000 bit with folders.
  const std::string path = PathOf("socket");
  const int handle = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(handle, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Strictly less, so that strcpy has room for the terminating zero.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, path.c_str());
  // Binding creates the socket's entry on disk. Its type bits are 0140000, so a test of 040000
  // alone would match; only comparing the whole type field (mask 0170000) tells it from a folder.
  ASSERT_EQ(0, bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_FALSE(IsDirectory(path.c_str()));
  close(handle);
}

TEST_F(FileSystemTest, CreateFolderMakesOneOwnerOnlyFolder)
{
  const std::string path = PathOf("one");
  EXPECT_TRUE(CreateFolder(path.c_str()));
  EXPECT_TRUE(IsDirectory(path.c_str()));
  EXPECT_EQ(std::filesystem::perms::owner_all, PermissionsOf(path) & std::filesystem::perms::all);
  EXPECT_TRUE(CreateFolder(path.c_str())) << "an existing folder";
  EXPECT_FALSE(CreateFolder(PathOf("missing/two").c_str())) << "one level only";
  MakeFile("file");
  // CreateFolders differs here: it returns true for the path of an existing file.
  EXPECT_FALSE(CreateFolder(PathOf("file").c_str())) << "a file is not the folder";
  EXPECT_FALSE(CreateFolder(nullptr));
}

TEST_F(FileSystemTest, CreateFoldersMakesEveryMissingLevel)
{
  const std::string deep = PathOf("a/b/c/d");
  EXPECT_TRUE(CreateFolders(deep.c_str()));
  for (char const* level : {"a", "a/b", "a/b/c", "a/b/c/d"})
  {
    EXPECT_TRUE(IsDirectory(PathOf(level).c_str())) << level;
    // Every new level has to be 0700, not just the last one.
    EXPECT_EQ(std::filesystem::perms::owner_all, PermissionsOf(PathOf(level)) & std::filesystem::perms::all) << level;
  }
  EXPECT_TRUE(CreateFolders(deep.c_str())) << "already there";
}

TEST_F(FileSystemTest, CreateFoldersWithExistingParentsMakesOneFolder)
{
  MakeFolder("p");
  EXPECT_TRUE(CreateFolders(PathOf("p/q/").c_str()));
  EXPECT_TRUE(IsDirectory(PathOf("p/q").c_str()));
  int entries = 0;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(mRoot))
  {
    (void)entry;
    ++entries;
  }
  // Just p and p/q: the trailing slash must not lead to a further entry.
  EXPECT_EQ(2, entries);
}

TEST_F(FileSystemTest, CreateFoldersAcceptsUntidyAndRelativePaths)
{
  EXPECT_TRUE(CreateFolders((mRoot + "//x//y/z/").c_str()));
  EXPECT_TRUE(IsDirectory(PathOf("x/y/z").c_str()));

  CurrentFolderScope scope(mRoot);
  EXPECT_TRUE(CreateFolders("rel/one/two"));
  EXPECT_TRUE(IsDirectory(PathOf("rel/one/two").c_str()));
}

TEST_F(FileSystemTest, CreateFoldersRefusals)
{
  MakeFile("file");
  EXPECT_TRUE(CreateFolders(PathOf("file").c_str())) << "an existing file's path";
  EXPECT_FALSE(CreateFolders(PathOf("file/sub").c_str())) << "below a file";
  EXPECT_FALSE(CreateFolders(nullptr));

  CurrentFolderScope scope(mRoot);
  // Several of these name folders that exist, yet the answer is false, so existence alone does not
  // make the call succeed.
  for (char const* path : {"", "/", "//", "\\", ".", "./", "..", "../"})
    EXPECT_FALSE(CreateFolders(path)) << path;
}

TEST_F(FileSystemTest, CreateFoldersRefusesRootLikePathsThatDoNotExist)
{
  // Only reachable when the path does not exist: a missing folder followed by "..".
  CurrentFolderScope scope(mRoot);
  EXPECT_FALSE(CreateFolders("missing/../new"));
  EXPECT_FALSE(CreateFolders("missing/./new"));
  EXPECT_FALSE(CreateFolders("missing/.."));
  // The refusal must come without a half-made path, so neither the folder before the dots nor the
  // one after them may appear.
  EXPECT_FALSE(FileExists("missing"));
  EXPECT_FALSE(FileExists("new"));
}

TEST_F(FileSystemTest, CreateFoldersRefusesOverlongPaths)
{
  std::string path = mRoot;
  // Each name is short, so it is the total length, past Linux's PATH_MAX of 4096, that is refused.
  // The first level must not be created either.
  while (path.size() < 5000)
    path += "/level";
  EXPECT_FALSE(CreateFolders(path.c_str()));
  EXPECT_FALSE(FileExists(PathOf("level").c_str()));
}

TEST_F(FileSystemTest, CreateFoldersWhereNothingMayBeCreated)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the super-user";
  MakeFolder("locked");
  // Read and execute still let the folder be entered and listed; without write, nothing can be
  // created in it.
  std::filesystem::permissions(PathOf("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(CreateFolders(PathOf("locked/a/b").c_str()));
  // Write access returns before TearDown, which would need it to delete anything made inside.
  std::filesystem::permissions(PathOf("locked"), std::filesystem::perms::owner_all);
}
