/*
 * Checks how URL strings turn into paths, how percent escapes are decoded, and how bundles in a
 * folder are found and their Info.plist read. The URL test works on strings alone. The fixture
 * makes a temporary folder for each test, MakeBundle fills it with bundle folders, and the folder
 * is removed afterwards. Results are compared through the objects' own fields, such as mPath and
 * mText.
 */
#include "Platform/CoreFoundation/CFBundle.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace CFBundleTestUnit {
namespace {

// Takes over the caller's reference, so the result of a Create call can be passed straight in. The
// text is copied out before the release because it belongs to the object.
std::string TextOf(CFStringRef string)
{
  std::string text = string ? string->mText : "<null>";
  CFRelease(string);
  return text;
}

CFStringRef Text(std::string const& text)
{
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

TEST(CFBundleTest, UrlPathsAndPercentEscapes)
{
  CFStringRef spaced = Text("file:///tmp/Test%20View.bundle/");
  CFURLRef url = CFURLCreateWithString(nullptr, spaced, nullptr);
  CFRelease(spaced);
  ASSERT_NE(url, nullptr);
  // The URL stores the decoded path, while CFURLCopyPath gives it back escaped, with the space as
  // %20 again.
  EXPECT_EQ(url->mPath, "/tmp/Test View.bundle/");
  CFStringRef path = CFURLCopyPath(url);
  EXPECT_EQ(path->mText, "/tmp/Test%20View.bundle/");
  CFStringRef none = Text("");
  EXPECT_EQ(TextOf(CFURLCreateStringByReplacingPercentEscapes(nullptr, path, none)), "/tmp/Test View.bundle/");
  CFStringRef slash = Text("/");
  // The last argument lists characters whose escapes stay. With "/" in it, %2F is kept and %20
  // becomes a space; with null, no escape is decoded.
  CFStringRef escapedSlash = Text("/a%2Fb%20c");
  EXPECT_EQ(TextOf(CFURLCreateStringByReplacingPercentEscapes(nullptr, escapedSlash, slash)), "/a%2Fb c");
  EXPECT_EQ(TextOf(CFURLCreateStringByReplacingPercentEscapes(nullptr, escapedSlash, nullptr)), "/a%2Fb%20c");
  CFRelease(escapedSlash);
  CFRelease(slash);
  CFRelease(path);
  CFRelease(url);

  struct Case
  {
    char const* text;
    bool valid;
  };
  const Case cases[] = {
    {"file://localhost/a/b", true}, {"/a%41", true},  {"http://host/a", false}, {"relative/a", false},
    {"/a%2", false},                 {"/a%zz", false}, {"/a%00b", false},        {"file://host", false},
  };
  for (Case const& row : cases) {
    CFStringRef text = Text(row.text);
    CFURLRef made = CFURLCreateWithString(nullptr, text, nullptr);
    EXPECT_EQ(made != nullptr, row.valid) << row.text;
    CFStringRef decoded = CFURLCreateStringByReplacingPercentEscapes(nullptr, text, none);
    if (std::string(row.text).find('%') != std::string::npos) {
      EXPECT_EQ(decoded != nullptr, row.valid) << row.text;
    }
    CFRelease(decoded);
    CFRelease(made);
    CFRelease(text);
  }
  CFRelease(none);
}

class CFBundleFolderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // is copied to mRoot only afterwards.
    char pattern[] = "/tmp/cfbundle-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mRoot + "'").c_str()); }

  // A null info makes a bundle folder without an Info.plist. The content is written in binary mode
  // so that a binary property list reaches the disk unchanged.
  void MakeBundle(std::string const& name, std::string const* info)
  {
    const std::string folder = mRoot + "/" + name;
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/Contents").c_str(), 0755);
    if (info)
      std::ofstream(folder + "/Contents/Info.plist", std::ios::binary) << *info;
  }

  std::string mRoot;
};

TEST_F(CFBundleFolderTest, BundlesOfAFolderWithTheirInfoPlist)
{
  const std::string xml = "<plist><dict><key>CFBundleName</key><string>Beta</string></dict></plist>";
  CFMutableDictionaryRef info =
    CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = Text("CFBundleName");
  CFStringRef alpha = Text("Alpha");
  CFDictionarySetValue(info, key, alpha);
  CFDataRef binary = CFPropertyListCreateData(nullptr, info, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
  // The length is passed explicitly because a binary property list can contain zero bytes.
  const std::string binaryText(reinterpret_cast<char const*>(CFDataGetBytePtr(binary)), CFDataGetLength(binary));
  const std::string broken = "<plist><dict><key>x</key>";
  // Made as b before a, while the result is expected as a, b, c, d, so the order cannot come from
  // creation. The e folder has another extension and f is a plain file, which leaves four bundles.
  MakeBundle("b.component", &xml);
  MakeBundle("a.component", &binaryText);
  MakeBundle("c.component", nullptr);
  MakeBundle("d.component", &broken);
  MakeBundle("e.vst3", &xml);
  std::ofstream(mRoot + "/f.component") << "not a folder";

  CFURLRef folder = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(mRoot.data()),
                                                            static_cast<CFIndex>(mRoot.size()), true);
  CFStringRef type = Text("component");
  CFArrayRef bundles = CFBundleCreateBundlesFromDirectory(nullptr, folder, type);
  ASSERT_EQ(CFArrayGetCount(bundles), 4);
  // The last two are the bundle without an Info.plist and the one with a broken file. Both still
  // count as bundles and have a dictionary, only without the name.
  char const* const names[] = {"Alpha", "Beta", nullptr, nullptr};
  for (CFIndex i = 0; i < 4; ++i) {
    auto bundle = static_cast<CFBundleRef>(CFArrayGetValueAtIndex(bundles, i));
    // Borrowed from the bundle, unlike the URL copied below, so it is not released.
    auto name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, key));
    if (names[i])
      EXPECT_EQ(name ? name->mText : "<none>", names[i]) << i;
    else
      EXPECT_EQ(name, nullptr) << i;
    EXPECT_NE(CFBundleGetInfoDictionary(bundle), nullptr);
  }
  CFURLRef url = CFBundleCopyBundleURL(static_cast<CFBundleRef>(CFArrayGetValueAtIndex(bundles, 0)));
  EXPECT_EQ(url->mPath, mRoot + "/a.component");
  CFRelease(url);

  const std::string file = mRoot + "/f.component";
  CFURLRef fileURL = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(file.data()),
                                                             static_cast<CFIndex>(file.size()), false);
  EXPECT_EQ(CFBundleCreate(nullptr, fileURL), nullptr);
  CFRelease(fileURL);

  CFRelease(bundles);
  CFRelease(type);
  CFRelease(folder);
  CFRelease(binary);
  CFRelease(alpha);
  CFRelease(key);
  CFRelease(info);
}

} // namespace
} // namespace CFBundleTestUnit
