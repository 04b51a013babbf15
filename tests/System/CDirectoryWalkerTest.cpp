/*
 * Walks real temporary folders and compares what the walker reports with the entries created
 * there. Walk drives the sequence First, IsDone, Next and reads name and kind at each position.
 * Outside a walk, that is before First, after the last entry and after Stop, the walker is done
 * and its value is null. The order of entries is left open, because they are collected in a sorted
 * map.
 */
#include "Corvel/System/CDirectoryWalker.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "System/TemporaryFolder.h"

using Corvel::Containers::IConstValueIterator;
using Corvel::System::CDirectoryWalker;

namespace {

// Walks the whole folder: entry name to whether the walker saw a folder.
std::map<std::string, bool> Walk(CDirectoryWalker& walker)
{
  std::map<std::string, bool> entries;
  for (walker.First(); !walker.IsDone(); walker.Next())
  {
    EXPECT_NE(nullptr, walker.GetValue());
    // emplace reports false for a name already present, so an entry listed twice fails here
    // instead of vanishing in the map.
    EXPECT_TRUE(entries.emplace(walker.GetValue(), walker.IsDirectory()).second) << walker.GetValue();
  }
  return entries;
}

} // namespace

class CDirectoryWalkerTest : public TemporaryFolderTest
{
};

TEST_F(CDirectoryWalkerTest, ListsEveryEntryWithItsKind)
{
  MakeFile("a.preset");
  MakeFile("b.xml");
  MakeFolder("Skins");
  CDirectoryWalker walker(mRoot.c_str());
  const std::map<std::string, bool> expected = {
    {".", true}, {"..", true}, {"a.preset", false}, {"b.xml", false}, {"Skins", true},
  };
  EXPECT_EQ(expected, Walk(walker));
  EXPECT_TRUE(walker.IsDone());
  EXPECT_EQ(nullptr, walker.GetValue());
  EXPECT_FALSE(walker.IsDirectory());
}

TEST_F(CDirectoryWalkerTest, EmptyFolderListsDotEntries)
{
  CDirectoryWalker walker(mRoot.c_str());
  const std::map<std::string, bool> expected = {{".", true}, {"..", true}};
  EXPECT_EQ(expected, Walk(walker));
}

TEST_F(CDirectoryWalkerTest, DoneBeforeFirstAndForMissingFolders)
{
  CDirectoryWalker walker(mRoot.c_str());
  EXPECT_TRUE(walker.IsDone());
  EXPECT_EQ(nullptr, walker.GetValue());
  EXPECT_FALSE(walker.IsDirectory());
  // Next without a preceding First must not start a walk.
  walker.Next();
  EXPECT_TRUE(walker.IsDone());

  for (std::string const& path : {PathOf("missing"), std::string(), PathOf("file")})
  {
    // The three paths are a name that does not exist, an empty path, and an existing entry that is
    // no folder.
    if (path == PathOf("file"))
      MakeFile("file");
    CDirectoryWalker missing(path.c_str());
    missing.First();
    EXPECT_TRUE(missing.IsDone()) << path;
    EXPECT_EQ(nullptr, missing.GetValue()) << path;
  }
}

TEST_F(CDirectoryWalkerTest, StopEndsTheWalkAndFirstRestarts)
{
  MakeFile("one");
  MakeFile("two");
  CDirectoryWalker walker(mRoot.c_str());
  walker.First();
  ASSERT_FALSE(walker.IsDone());
  walker.Next();
  walker.Stop();
  EXPECT_TRUE(walker.IsDone());
  EXPECT_EQ(nullptr, walker.GetValue());
  walker.Next();
  EXPECT_TRUE(walker.IsDone());

  // A restart, also in the middle of a walk, lists everything again.
  walker.First();
  // The walker stands on its second entry when Walk calls First again. Four entries (two dot
  // entries, two files) prove that the walk began anew.
  walker.Next();
  EXPECT_EQ(4u, Walk(walker).size());
}

TEST_F(CDirectoryWalkerTest, DeletedThroughItsInterfaceWhileOpen)
{
  std::unique_ptr<IConstValueIterator<char const*>> iterator(new CDirectoryWalker(mRoot.c_str()));
  iterator->First();
  EXPECT_FALSE(iterator->IsDone());
  // The open folder is closed by the destructor (the sanitizer build reports a leak otherwise).
}
