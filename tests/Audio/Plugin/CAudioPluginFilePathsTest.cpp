/*
 * Tests how a plugin finds its files: bundled data from the path of its module, user and settings
 * folders from the user's home. The fixture redirects the home to a temporary folder and names a
 * module in a bundle that is not created on disk. Bundle paths are thus compared as text, while
 * user folders must really appear. Each test sets the home it wants before constructing
 * CAudioPluginDllFilePaths, since the user paths follow from it.
 */
#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/System/UserFolders.h"
#include "PluginTestSupport.h"

using namespace Corvel::Audio::Plugin;
using PluginTest::PackageInfo;
using PluginTest::TempFolder;

namespace {

// A missing path gives false, as does a regular file.
bool IsFolder(std::string const& path)
{
  return std::filesystem::is_directory(path);
}

class DataPathTest : public ::testing::Test
{
protected:
  DataPathTest()
  {
    // The home exists on disk, but the module is only a path: nothing is ever loaded from it.
    mHome = mTemp / "home";
    std::filesystem::create_directories(mHome);
    Corvel::System::SetUserHomeFolderOverride(mHome.c_str());
    mModule = mTemp / "Plug.component/Contents/MacOS/Plug.so";
  }
  ~DataPathTest() override { Corvel::System::SetUserHomeFolderOverride(nullptr); }

  TempFolder mTemp;
  std::string mHome;
  std::string mModule;
};

TEST_F(DataPathTest, WithoutPackageInfoTheUserFolderIsNamedAfterTheModule)
{
  // Without package info the manufacturer is a fixed name and the family is the module's file name
  // without its extension.
  CAudioPluginDllFilePaths paths(nullptr, mModule.c_str());
  // For a module in Contents/MacOS the data lies in the neighbouring Resources folder, under the
  // module's name followed by " data".
  const std::string data = mTemp / "Plug.component/Contents/Resources/Plug data";
  const std::string user = mHome + "/Documents/Quorvane Audio/Plug/";
  const std::string settings = mHome + "/Library/Preferences/Quorvane Audio/Plug";

  // Getters for folders end in a slash and those for files do not, so a file name can be appended
  // directly to a folder. The name labels the row when an expectation fails.
  struct Row
  {
    char const* name;
    std::string actual;
    std::string expected;
  } rows[] = {
      {"model", paths.GetModelFilePath(), data + "/Model/model.model"},
      {"shared model", paths.GetSharedModelFilePath(), data + "/Model/shared.model"},
      {"global model", paths.GetGlobalModelFilePath(), data + "/Model/global.model"},
      {"manual", paths.GetManualFilePath(), data + "/manual.pdf"},
      {"about", paths.GetAboutSkinFilePath(), data + "/About/about.xml"},
      {"default skin", paths.GetDefaultSkinFilePath(), data + "/Skins/default.xml"},
      {"factory presets", paths.GetFactoryPresetsFolder(), data + "/Presets/"},
      {"factory skins", paths.GetFactorySkinsFolder(), data + "/Skins/"},
      {"legal", paths.GetLegalFolder(), data + "/Legal/"},
      {"global settings", paths.GetGlobalSettingsFilePath(), settings + "/global.pref"},
      {"settings folder", paths.GetSettingsFolder(), settings + "/"},
      {"user", paths.GetUserFolder(), user},
      {"user presets", paths.GetUserPresetsFolder(), user + "Presets/"},
      {"user skins", paths.GetUserSkinsFolder(), user + "Skins/"},
  };
  for (Row const& row : rows)
    EXPECT_EQ(row.expected, row.actual) << row.name;

  EXPECT_TRUE(IsFolder(paths.GetUserPresetsFolder()));
  EXPECT_TRUE(IsFolder(paths.GetUserSkinsFolder()));
  EXPECT_TRUE(IsFolder(paths.GetSettingsFolder()));
  // Nothing is created in the bundle.
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(DataPathTest, PackageInfoNamesFamilyAndVariantAndAnEmptyManufacturerFallsBack)
{
  PackageInfo info("", "Tolvane Mixer", "Mono");
  CAudioPluginDllFilePaths paths(&info, mModule.c_str());
  EXPECT_EQ(mHome + "/Documents/Quorvane Audio/Tolvane Mixer/Mono/", std::string(paths.GetUserFolder()));
  // Family and variant shape only the documents folder; the settings folder keeps the module's
  // name.
  EXPECT_EQ(mHome + "/Library/Preferences/Quorvane Audio/Plug/", std::string(paths.GetSettingsFolder()));

  // An empty variant adds no level and no second slash.
  PackageInfo noVariant("Maker", "Family", "");
  CAudioPluginDllFilePaths other(&noVariant, mModule.c_str());
  EXPECT_EQ(mHome + "/Documents/Maker/Family/", std::string(other.GetUserFolder()));
  EXPECT_EQ(mHome + "/Documents/Maker/Family/Presets/", std::string(other.GetUserPresetsFolder()));
}

TEST_F(DataPathTest, ModuleOutsideABundleGetsItsDataFolderBesideItAndFoldersCollapseDoubledSlashes)
{
  const std::string module = mTemp.Path() + "//lib//Plug.so";
  // The caller owns the returned array; unique_ptr<char[]> releases it with delete[].
  std::unique_ptr<char[]> data(GetPluginDataFolders(module.c_str()));
  EXPECT_EQ(mTemp.Path() + "//lib//Plug data", std::string(data.get()));

  CAudioPluginDllFilePaths paths(nullptr, module.c_str());
  // Folder getters collapse the doubled slashes, while the file path below keeps them as they came
  // in with the module path.
  EXPECT_EQ(mTemp / "lib/Plug data/Legal/", std::string(paths.GetLegalFolder()));
  EXPECT_EQ(mTemp.Path() + "//lib//Plug data/manual.pdf", std::string(paths.GetManualFilePath()));

  // A module directly in Contents, without a MacOS folder, still gets its data from
  // Contents/Resources. The temporary string lives until the call has returned, so its c_str()
  // stays valid.
  std::unique_ptr<char[]> contents(GetPluginDataFolders((mTemp / "B.bundle/Contents/B.so").c_str()));
  EXPECT_EQ(mTemp / "B.bundle/Contents/Resources/B data", std::string(contents.get()));
}

TEST_F(DataPathTest, ExistingFoldersStayAsTheyAre)
{
  CAudioPluginDllFilePaths first(nullptr, mModule.c_str());
  mTemp.Write("home/Documents/Quorvane Audio/Plug/Presets/Mine.preset", "keep");
  // Building the paths a second time meets folders that already exist and must leave their
  // contents alone.
  CAudioPluginDllFilePaths second(nullptr, mModule.c_str());
  EXPECT_TRUE(std::filesystem::exists(std::string(second.GetUserPresetsFolder()) + "Mine.preset"));
}

TEST_F(DataPathTest, WithoutAHomeFolderNoUserFolderExists)
{
  Corvel::System::SetUserHomeFolderOverride("");
  CAudioPluginDllFilePaths paths(nullptr, mModule.c_str());
  // Without a home the getters return empty strings, not null, so callers can test for emptiness
  // without a null check.
  EXPECT_STREQ("", paths.GetUserFolder());
  EXPECT_STREQ("", paths.GetUserPresetsFolder());
  EXPECT_STREQ("", paths.GetUserSkinsFolder());
  EXPECT_STREQ("", paths.GetSettingsFolder());
  EXPECT_STREQ("", paths.GetGlobalSettingsFilePath());
  // The bundle's paths do not depend on the user.
  EXPECT_EQ(mTemp / "Plug.component/Contents/Resources/Plug data/Skins/", std::string(paths.GetFactorySkinsFolder()));

  // A relative home would put folders under the working folder: refused the same way.
  Corvel::System::SetUserHomeFolderOverride("relative/home");
  CAudioPluginDllFilePaths relative(nullptr, mModule.c_str());
  EXPECT_STREQ("", relative.GetUserFolder());
  // An empty root is refused with null, so no folder is made relative to the working folder.
  EXPECT_EQ(nullptr, CreateNestedFolders("", "a", "b"));
}

TEST(UserFoldersTest, PreferencesEndWithASinglePreferencesComponent)
{
  TempFolder temp;
  // The home is given with a trailing slash, and the result must still have a single slash before
  // Library.
  Corvel::System::SetUserHomeFolderOverride((temp.Path() + "/").c_str());
  char* preferences = nullptr;
  Corvel::System::GetUserPreferencesFolder(preferences);
  ASSERT_NE(nullptr, preferences);
  EXPECT_EQ(temp.Path() + "/Library/Preferences", std::string(preferences));
  delete[] preferences;
  Corvel::System::SetUserHomeFolderOverride(nullptr);

  // The platform's own home folder.
  char* documents = nullptr;
  Corvel::System::GetUserDocumentsFolder(documents);
  // Null is accepted here, since the machine running the test may have no home folder.
  if (documents != nullptr)
  {
    // "/Documents" is 10 characters long, so stepping back 10 from the end compares just the last
    // component.
    EXPECT_EQ(0, std::strcmp(documents + std::strlen(documents) - 10, "/Documents"));
  }
  delete[] documents;
}

} // namespace
