/*
 * Runs tables of path texts through CFilePath and compares the resulting text, and for some
 * operations the return value as well. The getters hand out new arrays, which Take frees, while
 * the other operations change the path in place. The expected values follow from the text alone:
 * dot components are kept as they are, and letter case matters when paths are compared.
 */
#include "Corvel/System/CFilePath.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using Corvel::System::CFilePath;

namespace {

struct TextCase
{
  char const* path;
  char const* expected;
};

// Takes ownership of a new text and returns it as a string.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owner(text);
  // A null result is recorded as a failure and then read as an empty string, so the remaining
  // cases still run.
  EXPECT_NE(nullptr, text);
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace

TEST(CFilePathTest, ConstructionCopyAdoptDetach)
{
  CFilePath path("a/b");
  CFilePath copy(path);
  EXPECT_STREQ("a/b", copy.GetText());
  EXPECT_STREQ("", CFilePath(nullptr).GetText());

  char* buffer = new char[4];
  std::strcpy(buffer, "x/y");
  // Adopt takes over the array itself, not a copy, as the equal addresses show. It must therefore
  // come from new[]. Detach gives the same array back, leaves the path empty and makes the caller
  // responsible for delete[].
  path.Adopt(buffer);
  EXPECT_EQ(buffer, path.GetBuffer());
  char* detached = path.Detach();
  EXPECT_EQ(buffer, detached);
  EXPECT_STREQ("", path.GetText());
  delete[] detached;
  // The copy has its own text, so it is unaffected by what happened to the original.
  EXPECT_STREQ("a/b", copy.GetText());
}

TEST(CFilePathTest, IsAbsolute)
{
  EXPECT_TRUE(CFilePath("/").IsAbsolute());
  EXPECT_TRUE(CFilePath("/a/b").IsAbsolute());
  EXPECT_FALSE(CFilePath("a/b").IsAbsolute());
  EXPECT_FALSE(CFilePath("").IsAbsolute());
  // Only a leading forward slash counts; the backslash is not converted first.
  EXPECT_FALSE(CFilePath("\\a").IsAbsolute());
}

TEST(CFilePathTest, GetParentFolder)
{
  // The parent is everything up to and including the last slash. A path that ends in a slash is
  // therefore its own parent folder, and one without a slash gives an empty text.
  const TextCase cases[] = {
    {"a/b/c.txt", "a/b/"}, {"file", ""}, {"/", "/"}, {"/x", "/"}, {"a/b/", "a/b/"}, {"", ""},
  };
  for (TextCase const& c : cases)
    EXPECT_EQ(c.expected, Take(CFilePath(c.path).GetParentFolder())) << c.path;
}

TEST(CFilePathTest, GetExtension)
{
  // The extension starts at the last dot of the whole text, not of the last component, so "a.b/c"
  // gives ".b/c". The dot belongs to the result.
  const TextCase cases[] = {
    {"a/b.preset", ".preset"}, {"archive", ""}, {"a.b/c", ".b/c"}, {"x/y.tar.gz", ".gz"}, {"dot.", "."}, {"", ""},
  };
  for (TextCase const& c : cases)
    EXPECT_EQ(c.expected, Take(CFilePath(c.path).GetExtension())) << c.path;
}

TEST(CFilePathTest, GetFileName)
{
  // A trailing slash is ignored before the last component is taken: "a/b/" gives "b", and "/" has
  // nothing left to give.
  const TextCase cases[] = {
    {"a/b/c.txt", "c.txt"}, {"a/b/", "b"}, {"/", ""}, {"file", "file"}, {"b/", "b"}, {"/top/", "top"}, {"", ""},
  };
  for (TextCase const& c : cases)
    EXPECT_EQ(c.expected, Take(CFilePath(c.path).GetFileName())) << c.path;
}

TEST(CFilePathTest, GetFileNameWithoutExtension)
{
  // Here the file name is isolated first and then cut at its last dot: "d/s.x/" becomes "s.x" and
  // then "s". A dot in a folder name has no effect, unlike in GetExtension.
  const TextCase cases[] = {
    {"x/y.tar.gz", "y.tar"}, {"x/y", "y"}, {"a.b/c", "c"}, {"Skins/default.xml", "default"}, {"d/s.x/", "s"},
  };
  for (TextCase const& c : cases)
    EXPECT_EQ(c.expected, Take(CFilePath(c.path).GetFileNameWithoutExtension())) << c.path;
}

TEST(CFilePathTest, InsertBeforeExtension)
{
  // The text goes in before the last dot of the whole path, as GetExtension finds it. Without a
  // dot the path stays unchanged instead of getting the text at its end.
  const TextCase cases[] = {
    {"x/y.preset", "x/y_2.preset"}, {"x/y", "x/y"}, {"a.b/c", "a_2.b/c"}, {"t.tar.gz", "t.tar_2.gz"},
  };
  for (TextCase const& c : cases)
  {
    CFilePath path(c.path);
    path.InsertBeforeExtension("_2");
    EXPECT_STREQ(c.expected, path.GetText()) << c.path;
  }
}

TEST(CFilePathTest, Normalize)
{
  // Backslashes become slashes and runs of separators shrink to one. A single trailing slash
  // survives, and so do "." and ".." components.
  const TextCase cases[] = {
    {"\\a\\\\b", "/a/b"}, {"a//b/", "a/b/"}, {"//x", "/x"}, {"name.xml", "name.xml"},
    {"a/./../b", "a/./../b"}, {"a///", "a/"}, {"", ""}, {"/", "/"}, {"C:\\dir\\f", "C:/dir/f"},
  };
  for (TextCase const& c : cases)
  {
    CFilePath path(c.path);
    path.Normalize();
    EXPECT_STREQ(c.expected, path.GetText()) << c.path;
  }
}

TEST(CFilePathTest, MoveToParentFolder)
{
  // The last component is dropped when another one stands before it, and a trailing slash is kept:
  // "/Users/x/Foo/" becomes "/Users/x/". A single component, or a path ending in "..", gets ".."
  // appended instead, so "/x" becomes "/x/..". A final "." is replaced by "..". Separators are
  // normalized on the way: "a//b\c" ends as "a/b".
  const TextCase cases[] = {
    {"/a/b/c", "/a/b"},
    {"/Users/x/Foo/", "/Users/x/"},
    {"../", "../.."},
    {"..", "../.."},
    {"/x", "/x/.."},
    {"a/", "a/.."},
    {"abc", "abc/.."},
    {".", ".."},
    {"./", ".."},
    {"a/./", "a/.."},
    {"a/b/..", "a/b/../.."},
    {"a//b\\c", "a/b"},
    {"/a/b/./c/", "/a/b/./"},
    {"", ".."},
  };
  for (TextCase const& c : cases)
  {
    CFilePath path(c.path);
    path.MoveToParentFolder();
    EXPECT_STREQ(c.expected, path.GetText()) << c.path;
  }
}

TEST(CFilePathTest, AppendAndTrailingSeparator)
{
  struct Case
  {
    char const* path;
    char const* component;
    char const* appended;
    char const* terminated;
  };
  // A separator is added only if the path is not empty and does not end in one. Were it added to
  // an empty path, the relative "b" would turn into the absolute "/b".
  const Case cases[] = {
    {"a", "b", "a/b", "a/"},
    {"a/", "b", "a/b", "a/"},
    {"", "b", "b", ""},
    {"/", "b", "/b", "/"},
  };
  for (Case const& c : cases)
  {
    CFilePath appended(c.path);
    appended.Append(c.component);
    EXPECT_STREQ(c.appended, appended.GetText()) << c.path;
    CFilePath terminated(c.path);
    terminated.EnsureTrailingSeparator();
    EXPECT_STREQ(c.terminated, terminated.GetText()) << c.path;
  }
}

TEST(CFilePathTest, ToForwardSlashesCountsReplacements)
{
  CFilePath path("\\a\\b/c\\");
  // Three backslashes are replaced; the slash that was already there is not counted.
  EXPECT_EQ(3, path.ToForwardSlashes());
  EXPECT_STREQ("/a/b/c/", path.GetText());
  EXPECT_EQ(0, path.ToForwardSlashes());
}

TEST(CFilePathTest, MakeAbsolute)
{
  struct Case
  {
    char const* path;
    char const* base;
    bool result;
    char const* expected;
  };
  // The base is normalized and closed with a slash, then the path is put behind it unchanged:
  // "sub//../file" keeps its double slash. An empty base still counts as success but leaves the
  // path relative. False means that the path was absolute already.
  const Case cases[] = {
    {"sub/file", "/base//dir", true, "/base/dir/sub/file"},
    {"sub/file", "/base/dir/", true, "/base/dir/sub/file"},
    {"sub//../file", "\\base", true, "/base/sub//../file"},
    {"file", "", true, "file"},
    {"", "/base", true, "/base/"},
    {"/abs", "/base", false, "/abs"},
  };
  for (Case const& c : cases)
  {
    CFilePath path(c.path);
    EXPECT_EQ(c.result, path.MakeAbsolute(c.base)) << c.path << " on " << c.base;
    EXPECT_STREQ(c.expected, path.GetText()) << c.path << " on " << c.base;
  }
}

TEST(CFilePathTest, MakeRelativeTo)
{
  struct Case
  {
    char const* path;
    char const* base;
    bool result;
    char const* expected;
  };
  // The base has to match as a whole folder including its slash, so "/Users/Ab/x" is not below
  // "/Users/A", and neither is "/Users/A" itself. The path is normalized even when the result is
  // false: "/Users//A" comes back as "/Users/A". With an empty base only the leading slash is
  // removed.
  const Case cases[] = {
    {"/Users/A/Skins/x.xml", "/Users/A", true, "Skins/x.xml"},
    {"/Users/A/Skins/x.xml", "/Users/A/", true, "Skins/x.xml"},
    // File names are case-sensitive here: another letter case is another folder.
    {"/Users/A/Skins/x.xml", "/users/a", false, "/Users/A/Skins/x.xml"},
    {"/plugins/MYVST/HalfGain.so", "/plugins/myvst", false, "/plugins/MYVST/HalfGain.so"},
    {"\\Users\\A\\\\Skins\\x.xml", "/Users/A", true, "Skins/x.xml"},
    {"/Users/A/Skins/x.xml", "/other", false, "/Users/A/Skins/x.xml"},
    {"/Users//A", "/Users/A", false, "/Users/A"},
    {"/Users/Ab/x", "/Users/A", false, "/Users/Ab/x"},
    {"/Users/A/", "/Users/A", true, ""},
    {"a/b", "", false, "a/b"},
    {"/a/b", "", true, "a/b"},
  };
  for (Case const& c : cases)
  {
    CFilePath path(c.path);
    EXPECT_EQ(c.result, path.MakeRelativeTo(c.base)) << c.path << " to " << c.base;
    EXPECT_STREQ(c.expected, path.GetText()) << c.path << " to " << c.base;
  }
}

TEST(CFilePathTest, MakeRelativeToComparesEveryByteExactly)
{
  // "É" (C3 89) and "é" (C3 A9) differ, and so do "t" and "T".
  CFilePath path("/\xC3\x89t\xC3\xA9/x");
  EXPECT_FALSE(path.MakeRelativeTo("/\xC3\xA9t\xC3\xA9"));
  EXPECT_FALSE(path.MakeRelativeTo("/\xC3\x89T\xC3\xA9"));
  // Works on the original text, because the two failed attempts before it left the path unchanged.
  EXPECT_TRUE(path.MakeRelativeTo("/\xC3\x89t\xC3\xA9"));
  EXPECT_STREQ("x", path.GetText());
}
