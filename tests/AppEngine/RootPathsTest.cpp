/*
 * Checks how a semicolon list becomes root folders, how a path is resolved against them and how an
 * absolute path is made relative to them again. ResolveRootPath and MakeRelativeToRoots return the
 * index of the root they used, or -1, and rewrite the path in place, so the loops hand them a
 * copy.
 */
#include "Corvel/AppEngine/RootPaths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "System/TemporaryFolder.h"

namespace Corvel {
namespace AppEngine {
namespace RootPathsTestUnit {
namespace {

typedef std::vector<std::string> Texts;

TEST(SplitRootPathsTest, EmptyPartsAreDroppedAndTheRestNormalisedInOrder)
{
  Texts roots{"/first"};
  // Parts are appended after '/first': '/a//b' becomes '/a/b' and 'c\d' becomes 'c/d'.
  SplitRootPaths(roots, "/a//b;;c\\d;");
  EXPECT_EQ((Texts{"/first", "/a/b", "c/d"}), roots);
  // A null list adds nothing, so the three roots stay.
  SplitRootPaths(roots, nullptr);
  EXPECT_EQ(3u, roots.size());
}

class ResolveRootPathTest : public TemporaryFolderTest
{
};

TEST_F(ResolveRootPathTest, PreferredRootThenTheFirstThatMeetsTheRequirement)
{
  MakeFolder("r1");
  MakeFolder("r2");
  MakeFile("r2/a.xml");
  Texts const roots{PathOf("r1"), PathOf("r2")};
  struct SRow
  {
    char const* mName;
    std::string mPath;
    bool mMustExist;
    // Index 7 is beyond the two roots and falls back to root 0.
    int mPreferred;
    int mIndex;
    std::string mResult;
  } const rows[] = {
      {"absolute stays", PathOf("r1/x"), true, 0, -1, PathOf("r1/x")},
      {"exists under the second only", "a.xml", true, 0, 1, PathOf("r2/a.xml")},
      {"preferred without existence", "a.xml", false, 0, 0, PathOf("r1/a.xml")},
      {"preferred out of range", "new.xml", false, 7, 0, PathOf("r1/new.xml")},
      {"found nowhere", "none.xml", true, 1, -1, "none.xml"},
  };
  for (SRow const& row : rows)
  {
    std::string path = row.mPath;
    EXPECT_EQ(row.mIndex, ResolveRootPath(roots, path, row.mMustExist, row.mPreferred)) << row.mName;
    EXPECT_EQ(row.mResult, path) << row.mName;
  }
}

TEST_F(ResolveRootPathTest, RelativeToRootsComparesCaseExactlyAndResolvesParentSteps)
{
  MakeFolder("presets/sub");
  MakeFolder("Presets");
  Texts const roots{PathOf("presets")};
  struct SRow
  {
    std::string mPath;
    int mIndex;
    std::string mResult;
  } const rows[] = {
      {PathOf("presets/sub/a.xml"), 0, "sub/a.xml"},
      {PathOf("Presets/a.xml"), -1, PathOf("Presets/a.xml")},
      {PathOf("presets/../b.xml"), -1, PathOf("presets/../b.xml")},
  };
  for (SRow const& row : rows)
  {
    std::string path = row.mPath;
    EXPECT_EQ(row.mIndex, MakeRelativeToRoots(roots, path)) << row.mPath;
    EXPECT_EQ(row.mResult, path) << row.mPath;
  }
  // Taken literally this path starts with the root, but its parent step leads out of it.
  EXPECT_FALSE(IsInsideRoots(roots, PathOf("presets/../b.xml")));
  EXPECT_FALSE(IsInsideRoots(roots, "sub/a.xml"));
  // The file does not exist; being inside does not depend on that.
  EXPECT_TRUE(IsInsideRoots(roots, PathOf("presets/sub/new.xml")));
}

} // namespace
} // namespace RootPathsTestUnit
} // namespace AppEngine
} // namespace Corvel
