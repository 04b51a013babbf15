/*
 * Checks how code bundles are loaded, searched for symbols and released, which stored paths may be
 * loaded, and which default folders and extensions the plug-in hosts report. Most tests load the
 * bundle at kBundlePath, look up its entry point and give each successful load its own release.
 * Refused input is expected to come back as null or false. Temporary folders stand for plug-in
 * folders, so the path checks run on real files and links.
 */
#include "Corvel/Audio/PluginHost/CodeBundles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"

using Corvel::System::CBundle;

namespace {

// ParentOf(kBundlePath) has to be the folder that holds "TestPlugin.vst", because the relative
// load further down looks for that name there.
char const* const kBundlePath = CORVEL_TEST_PLUGIN_BUNDLE;

// GetBundleSymbol's result is cast to this type unchecked, so the signature must match the
// exported function or the call is undefined.
typedef Corvel::Audio::Plugin::IAudioPlugin* (*CreatePluginFunction)(int, int);

// "/a/b/T.vst" gives "/a/b". Without any slash find_last_of returns npos and the whole path comes
// back.
std::string ParentOf(std::string const& path)
{
  return path.substr(0, path.find_last_of('/'));
}

// A temporary folder removed with its content.
class CTempFolder
{
public:
  CTempFolder()
  {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array. The result
    // points into that array and is copied to mPath before the array goes away. On failure mPath
    // stays empty.
    char pattern[] = "/tmp/corvel-bundles-XXXXXX";
    char* const made = ::mkdtemp(pattern);
    mPath = made != nullptr ? made : "";
  }
  // rm deletes a symbolic link itself and not its target, so a link to the test bundle left in
  // here does not cost the bundle.
  ~CTempFolder() { std::system(("rm -rf '" + mPath + "'").c_str()); }
  std::string mPath;
};

TEST(CodeBundlesTest, EmptyOrNullPathGivesNull)
{
  EXPECT_EQ(Corvel::System::LoadBundle(""), nullptr);
  EXPECT_EQ(Corvel::System::LoadBundle(nullptr), nullptr);
  EXPECT_EQ(Corvel::System::GetBundleSymbol(nullptr, "CorvelCreateTestPlugin"), nullptr);
  Corvel::System::ReleaseBundle(nullptr);
}

TEST(CodeBundlesTest, FolderThatIsNotABundleGivesNull)
{
  CTempFolder folder;
  ASSERT_FALSE(folder.mPath.empty());
  EXPECT_EQ(Corvel::System::LoadBundle(folder.mPath.c_str()), nullptr);
  EXPECT_EQ(Corvel::System::LoadBundle((folder.mPath + "/Missing.vst").c_str()), nullptr);
}

TEST(CodeBundlesTest, TestPluginLoadsTwiceAndRuns)
{
  CBundle* const first = Corvel::System::LoadBundle(kBundlePath);
  ASSERT_NE(first, nullptr);
  // A second load of the same path must return the same pointer, and it still needs a release of
  // its own.
  CBundle* const second = Corvel::System::LoadBundle(kBundlePath);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Corvel::System::GetBundleSymbol(first, "NoSuchEntry"), nullptr);
  EXPECT_EQ(Corvel::System::GetBundleSymbol(first, nullptr), nullptr);

  auto create = reinterpret_cast<CreatePluginFunction>(Corvel::System::GetBundleSymbol(first, "CorvelCreateTestPlugin"));
  ASSERT_NE(create, nullptr);
  std::unique_ptr<Corvel::Audio::Plugin::IAudioPlugin> plugin(create(1, 1));
  EXPECT_STREQ(plugin->GetProductInfo().GetName(), "Test Plug-In");

  Corvel::Audio::Plugin::IAudioProcessor& processor = plugin->GetProcessor();
  Corvel::Audio::Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = 4;
  setup.mInputs = 1;
  setup.mOutputs = 1;
  processor.Init(setup, 44100.0);
  // The expected samples show a gain of 0.5: 1.0 becomes 0.5 and -2.0 becomes -1.0.
  processor.SetParamValue(0, 0.5);
  float in[4] = {1.0f, -2.0f, 0.5f, 0.0f};
  float out[4] = {};
  Corvel::Audio::DSP::CAudioStream inStream(in, 4);
  Corvel::Audio::DSP::CAudioStream outStream(out, 4);
  Corvel::Audio::DSP::CAudioStreams inputs(1, &inStream, false);
  Corvel::Audio::DSP::CAudioStreams outputs(1, &outStream, false);
  Corvel::Audio::DSP::CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = 4;
  processor.Process(context);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], -1.0f);
  // The plug-in's destructor is code from the bundle, so the object goes before the bundle is
  // released.
  plugin.reset();

  Corvel::System::ReleaseBundle(second);
  Corvel::System::ReleaseBundle(first);
  // The code stays loaded: a later load finds it.
  CBundle* const again = Corvel::System::LoadBundle(kBundlePath);
  // Only the pointer values are compared; first was released above and is not used as a bundle
  // again.
  EXPECT_EQ(again, first);
  Corvel::System::ReleaseBundle(again);
}

// Paths from stored data load only inside the plug-in folders.
TEST(CodeBundlesTest, StoredPathsAreConfinedToThePluginFolders)
{
  const std::string bundleFolder = ParentOf(kBundlePath);
  CTempFolder other;
  char const* const pluginFolders[] = {other.mPath.c_str(), bundleFolder.c_str()};
  // The null and empty entries must be passed over and must not match every path.
  char const* const otherOnly[] = {other.mPath.c_str(), nullptr, ""};

  EXPECT_TRUE(Corvel::System::IsLoadableBundlePath(kBundlePath, pluginFolders, 2));
  EXPECT_FALSE(Corvel::System::IsLoadableBundlePath(kBundlePath, otherOnly, 3));
  EXPECT_EQ(Corvel::System::LoadStoredBundle(kBundlePath, otherOnly, 3), nullptr);
  // The text starts with an allowed folder, but the ".." step leads out of it, so comparing
  // prefixes would not be enough.
  EXPECT_FALSE(Corvel::System::IsLoadableBundlePath((other.mPath + "/../" + kBundlePath).c_str(), otherOnly, 1));

  // A link inside a plug-in folder that leads out of it does not count as inside.
  const std::string link = other.mPath + "/Linked.vst";
  // The link's own path lies in the allowed folder and only its target lies outside, so the check
  // has to resolve links.
  ASSERT_EQ(::symlink(kBundlePath, link.c_str()), 0);
  EXPECT_FALSE(Corvel::System::IsLoadableBundlePath(link.c_str(), otherOnly, 1));
  EXPECT_EQ(Corvel::System::LoadStoredBundle(link.c_str(), otherOnly, 1), nullptr);

  // A relative stored path is taken relative to the plug-in folder.
  CBundle* const bundle = Corvel::System::LoadStoredBundle("TestPlugin.vst", pluginFolders, 2);
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(Corvel::System::GetBundleSymbol(bundle, "CorvelCreateTestPlugin"), nullptr);
  Corvel::System::ReleaseBundle(bundle);
}

TEST(CodeBundlesTest, DefaultFoldersAndExtensions)
{
  EXPECT_STREQ(Corvel::Audio::PluginHost::GetDefaultVSTFolder(), "/usr/lib/vst");
  EXPECT_STREQ(Corvel::Audio::PluginHost::GetVSTExtension(), "vst");
  EXPECT_STREQ(Corvel::Audio::VST3Host::GetDefaultVST3Folder(), "/usr/lib/vst3");
  EXPECT_STREQ(Corvel::Audio::VST3Host::GetVST3Extension(), "vst3");

  // The user's folders come first when there is a home folder; Debian installs VST 2 plug-ins into the
  // "lxvst" folders too.
  char const* const home = std::getenv("HOME");
  std::vector<std::string> vst{"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"};
  std::vector<std::string> vst3{"/usr/local/lib/vst3", "/usr/lib/vst3"};
  // With HOME set to "/home/u" the VST 2 list starts with "/home/u/.vst" and "/home/u/.lxvst". An
  // unset, empty or relative HOME leaves just the system folders.
  if (home != nullptr && home[0] == '/')
  {
    vst.insert(vst.begin(), {std::string(home) + "/.vst", std::string(home) + "/.lxvst"});
    vst3.insert(vst3.begin(), std::string(home) + "/.vst3");
  }
  EXPECT_EQ(vst, Corvel::Audio::PluginHost::GetDefaultVSTFolders());
  EXPECT_EQ(vst3, Corvel::Audio::VST3Host::GetDefaultVST3Folders());
}

// This platform's layouts: a plain shared object, and a bundle whose code is in
// "Contents/x86_64-linux/<name>.so". A plain file of another kind is no bundle.
TEST(CodeBundlesTest, PlainObjectsAndThePlatformBundleLayoutLoad)
{
  CTempFolder folder;
  ASSERT_FALSE(folder.mPath.empty());
  const std::string code = std::string(kBundlePath) + "/Contents/MacOS/TestPlugin.so";
  const std::string plain = folder.mPath + "/Plain.so";
  const std::string platformBundle = folder.mPath + "/Mod.vst3";
  // Holds the same bytes as Plain.so, so a refusal can only come from the file's name.
  const std::string notCode = folder.mPath + "/Plain.txt";
  // The commands are joined by &&, so status 0 means that every copy and the mkdir succeeded.
  ASSERT_EQ(0, std::system(("cp '" + code + "' '" + plain + "' && cp '" + code + "' '" + notCode + "' && mkdir -p '" +
                            platformBundle + "/Contents/x86_64-linux' && cp '" + code + "' '" + platformBundle +
                            "/Contents/x86_64-linux/Mod.so'")
                               .c_str()));
  for (std::string const& path : {plain, platformBundle})
  {
    CBundle* const bundle = Corvel::System::LoadBundle(path.c_str());
    ASSERT_NE(bundle, nullptr) << path;
    EXPECT_NE(Corvel::System::GetBundleSymbol(bundle, "CorvelCreateTestPlugin"), nullptr) << path;
    EXPECT_NE(Corvel::System::GetBundleCodeHandle(bundle), nullptr) << path;
    Corvel::System::ReleaseBundle(bundle);
  }
  EXPECT_EQ(Corvel::System::LoadBundle(notCode.c_str()), nullptr);
}

} // namespace
