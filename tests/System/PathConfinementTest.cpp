/*
 * Checks how paths are resolved to canonical form and whether they stay inside a root folder.
 * SetUp builds a tree with links that stay inside, lead out, dangle or loop, and both tables run
 * against it with mDir as base or root. ResolveCanonicalPath gives the text that is compared, and
 * IsPathInsideFolder must reach the matching verdict for the same kinds of path, including those
 * whose last parts do not exist yet.
 */
#include "Corvel/System/PathConfinement.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "System/TemporaryFolder.h"

using Corvel::System::IsPathInsideFolder;
using Corvel::System::ResolveCanonicalPath;

namespace {

std::string Resolved(char const* path, char const* base)
{
  // The result is an array the caller owns, so unique_ptr<char[]> frees it. The marker cannot be
  // mistaken for a resolved path, which starts with a slash.
  std::unique_ptr<char[]> text(ResolveCanonicalPath(path, base));
  return text ? std::string(text.get()) : std::string("<null>");
}

} // namespace

class PathConfinementTest : public TemporaryFolderTest
{
protected:
  // root/
  //   base/dir/sub/file.txt
  //   base/dirX/secret.txt
  //   base/dir/inner -> sub              (inside)
  //   base/dir/escape -> ../dirX         (outside)
  //   base/dir/absolute -> <root>/base   (outside, absolute target)
  //   base/dir/dangling -> nowhere
  //   base/dir/loop -> loop
  //   linkToDir -> base/dir              (a root reached through a link)
  void SetUp() override
  {
    // The base class has to run first, because it sets mRoot, which PathOf and the Make functions
    // build on.
    TemporaryFolderTest::SetUp();
    MakeFolder("base/dir/sub");
    MakeFolder("base/dirX");
    MakeFile("base/dir/sub/file.txt");
    MakeFile("base/dirX/secret.txt");
    MakeLink("sub", "base/dir/inner");
    MakeLink("../dirX", "base/dir/escape");
    MakeLink(PathOf("base"), "base/dir/absolute");
    MakeLink("nowhere", "base/dir/dangling");
    MakeLink("loop", "base/dir/loop");
    MakeLink("base/dir", "linkToDir");
    mDir = PathOf("base/dir");
  }

  // Canonical already, since mRoot is and base/dir contains no link, so expected texts can be
  // built from it directly.
  std::string mDir;
};

TEST_F(PathConfinementTest, ResolvesDotsSlashesAndLinks)
{
  struct Case
  {
    char const* name;
    std::string path;
    std::string base;
    std::string expected;
  };
  // Dots are applied after links are followed: in "escape/../dir", escape leads to base/dirX, the
  // dots go up to base, and dir gives base/dir. Cancelling "escape/.." as text would give
  // base/dir/dir instead. Missing names are kept, but ".." still removes them, so "new/../sub"
  // ends at sub.
  const Case cases[] = {
    {"relative file", "sub/file.txt", mDir, mDir + "/sub/file.txt"},
    {"dot and double slash", "./sub//./file.txt", mDir, mDir + "/sub/file.txt"},
    {"dot-dot", "sub/../sub/file.txt", mDir, mDir + "/sub/file.txt"},
    {"dot-dot above the base", "../dirX", mDir, PathOf("base/dirX")},
    {"backslashes", "sub\\..\\..\\dirX", mDir, PathOf("base/dirX")},
    {"absolute path ignores base", PathOf("base/dirX/secret.txt"), mDir, PathOf("base/dirX/secret.txt")},
    {"link followed", "inner/file.txt", mDir, mDir + "/sub/file.txt"},
    {"dot-dot after a link leaves the target", "escape/../dir", mDir, mDir},
    {"missing tail kept", "sub/new/deeper", mDir, mDir + "/sub/new/deeper"},
    {"dot-dot inside a missing tail", "new/../sub", mDir, mDir + "/sub"},
    {"base through a link", "sub", PathOf("linkToDir"), mDir + "/sub"},
    {"empty path is the base", "", mDir, mDir},
    {"above the file-system root", "/../../..", mDir, "/"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.expected, Resolved(c.path.c_str(), c.base.c_str())) << c.name;
}

TEST_F(PathConfinementTest, UnresolvableLinksGiveNull)
{
  // A dangling link is not treated as a missing tail, which would be kept; its target is unknown,
  // so there is no result. The same holds for a loop and for a name below a file.
  EXPECT_EQ(nullptr, std::unique_ptr<char[]>(ResolveCanonicalPath("dangling", mDir.c_str())).get());
  EXPECT_EQ(nullptr, std::unique_ptr<char[]>(ResolveCanonicalPath("loop/x", mDir.c_str())).get());
  EXPECT_EQ(nullptr, std::unique_ptr<char[]>(ResolveCanonicalPath("sub/file.txt/x", mDir.c_str())).get());
  EXPECT_EQ(nullptr, ResolveCanonicalPath(nullptr, mDir.c_str()));
}

TEST_F(PathConfinementTest, RelativePathsWithoutBaseUseTheCurrentFolder)
{
  std::string current = std::filesystem::current_path().string();
  EXPECT_EQ(std::filesystem::canonical(current).string() + "/x", Resolved("x", nullptr));
}

TEST_F(PathConfinementTest, ConfinesPathsToTheRoot)
{
  struct Case
  {
    char const* name;
    std::string path;
    bool inside;
  };
  // The verdict depends on where the path ends, so "../dir/sub" leaves and returns and is inside.
  // After "missing/.." the walk is back in a real folder and must follow links again, or escape
  // would go unnoticed. base/dirX begins with the text of base/dir, so a match must end at a
  // separator. The dangling link's target would lie inside, yet it is refused because it cannot be
  // resolved.
  const Case cases[] = {
    {"file inside", "sub/file.txt", true},
    {"the root itself", "", true},
    {"the root by dot", ".", true},
    {"not yet created", "sub/new/file.txt", true},
    {"dot-dot that stays inside", "sub/../sub/file.txt", true},
    {"link inside", "inner/file.txt", true},
    {"absolute inside", mDir + "/sub/file.txt", true},
    {"dot-dot out", "../dirX/secret.txt", false},
    {"dot-dot out and back in", "../dir/sub", true},
    {"many dot-dots", "../../../../../../etc/passwd", false},
    {"backslash dot-dots", "..\\dirX\\secret.txt", false},
    {"dot-dot out through a missing folder", "missing/../../dirX", false},
    {"link out after a missing folder", "missing/../escape/secret.txt", false},
    {"link out", "escape/secret.txt", false},
    {"absolute link out", "absolute/dirX", false},
    {"absolute path outside", "/etc/passwd", false},
    {"prefix sibling", PathOf("base/dirX"), false},
    {"prefix sibling file", PathOf("base/dirX/secret.txt"), false},
    {"parent of the root", PathOf("base"), false},
    {"dangling link", "dangling", false},
    {"looping link", "loop/x", false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.inside, IsPathInsideFolder(c.path.c_str(), mDir.c_str())) << c.name << ": " << c.path;
}

TEST_F(PathConfinementTest, RootGivenThroughLinkOrUntidyText)
{
  const std::string realFile = mDir + "/sub/file.txt";
  // The root is resolved too, so the real file matches a root named through a link.
  EXPECT_TRUE(IsPathInsideFolder(realFile.c_str(), PathOf("linkToDir").c_str()));
  EXPECT_TRUE(IsPathInsideFolder(realFile.c_str(), (PathOf("base//dir/") + "/").c_str()));
  EXPECT_TRUE(IsPathInsideFolder(realFile.c_str(), PathOf("base/dirX/../dir").c_str()));
  // Letter case is compared exactly, whatever MakeRelativeTo does.
  EXPECT_FALSE(IsPathInsideFolder(realFile.c_str(), PathOf("BASE/DIR").c_str()));
}

TEST_F(PathConfinementTest, MissingArgumentsAreRefused)
{
  EXPECT_FALSE(IsPathInsideFolder(nullptr, mDir.c_str()));
  EXPECT_FALSE(IsPathInsideFolder("sub", nullptr));
  EXPECT_FALSE(IsPathInsideFolder("sub", ""));
}

TEST(PathConfinementRootTest, EverythingIsInsideTheFileSystemRoot)
{
  // This root already ends in the separator, so adding another before comparing would match
  // nothing. In the next line the dots cannot climb above "/", which leaves the root itself.
  EXPECT_TRUE(IsPathInsideFolder("/etc/passwd", "/"));
  EXPECT_TRUE(IsPathInsideFolder("../..", "/"));
}
