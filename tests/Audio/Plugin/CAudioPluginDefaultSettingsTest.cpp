/*
 * Tests a plugin's default settings, which hold a MIDI controller assignment per parameter, the
 * skin path, the output refresh rate and the program change channel, and their storage in an XML
 * preference file. The fixture redirects the user's home to a temporary folder and then builds the
 * paths and the settings on top of it. Size supplies the parameters, after which values are set
 * directly, parsed from XML, or saved and loaded. Two further tests do without the fixture and set
 * the home themselves: one has no home at all, the other drives the config class that joins paths
 * and settings.
 */
#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"
#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/Audio/Plugin/TAudioPluginConfig.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/UserFolders.h"
#include "PluginTestSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using PluginTest::CountingCommand;
using PluginTest::TempFolder;

namespace {

typedef CoreUtilities::TDynamicCollection<CParamInfo, IConstParamInfo> Infos;

// count parameter infos, info i over -i..i+1.
std::unique_ptr<Infos> MakeInfos(int count)
{
  std::unique_ptr<Infos> infos(new Infos(count));
  for (int i = 0; i < count; ++i)
  {
    // Each index gets its own range, for example -3..4 for info 3, so a setting that took its
    // range from the wrong parameter would be noticed.
    infos->GetElement(i).SetMin(-i);
    infos->GetElement(i).SetMax(i + 1);
  }
  return infos;
}

// A file that cannot be opened reads as an empty string.
std::string Read(std::string const& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class SettingsTest : public ::testing::Test
{
protected:
  // The order matters: the home override has to be in place before the paths are built, because
  // the settings file lies under the home, and the settings need both the paths and the data
  // folder.
  SettingsTest()
  {
    Corvel::System::SetUserHomeFolderOverride((mTemp / "home").c_str());
    mModule = mTemp / "Plug.component/Contents/MacOS/Plug.so";
    mPaths.reset(new CAudioPluginDllFilePaths(nullptr, mModule.c_str()));
    mDataFolder.reset(GetPluginDataFolders(mModule.c_str()));
    mSettings.reset(new CAudioPluginDefaultSettings(*mPaths, mDataFolder.get()));
  }
  // The override is global to the process; null brings back the platform's own home for the tests
  // that follow.
  ~SettingsTest() override { Corvel::System::SetUserHomeFolderOverride(nullptr); }

  // Either count may be zero, and a later call replaces both collections. The counts also fix how
  // large a Settings collection a test uses to read the assignments back.
  void Size(int inputs, int outputs)
  {
    mInputs = MakeInfos(inputs);
    mOutputs = MakeInfos(outputs);
    mSettings->SetParamInfos(*mInputs, *mOutputs);
  }
  // GetSkinFile hands over a new array through its reference argument; the caller has to release
  // it with delete[].
  std::string Skin()
  {
    char* skin = nullptr;
    mSettings->GetSkinFile(skin);
    std::string text(skin);
    delete[] skin;
    return text;
  }
  // Serialises the settings into an XML document and returns its skinFile item.
  std::string StoredSkin()
  {
    Serialization::CXmlDataObject document("GlobalSettings");
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_TRUE(mSettings->Serialize(document));
    char* text = nullptr;
    EXPECT_TRUE(document.ReadString("skinFile", text));
    // A std::string must not be built from a null pointer, so a missing item is read as empty.
    std::string skin(text != nullptr ? text : "");
    delete[] text;
    return skin;
  }
  // The XML itself must be well formed, or the test fails here. The returned value is therefore
  // only the verdict of DeSerialize on the content.
  bool Parse(std::string const& xml)
  {
    Serialization::CXmlDataObject document("GlobalSettings");
    EXPECT_TRUE(document.Parse(xml.c_str(), xml.size()));
    return mSettings->DeSerialize(document);
  }

  // Declared first and so destroyed last: the paths and settings that refer to the folder are gone
  // before it is.
  TempFolder mTemp;
  std::string mModule;
  std::unique_ptr<CAudioPluginDllFilePaths> mPaths;
  std::unique_ptr<char[]> mDataFolder;
  std::unique_ptr<CAudioPluginDefaultSettings> mSettings;
  std::unique_ptr<Infos> mInputs;
  std::unique_ptr<Infos> mOutputs;
};

TEST_F(SettingsTest, TenInputsUseEveryChannelAndTheirIndexAsController)
{
  Size(10, 0);
  CAudioPluginDefaultSettings::Settings settings(10);
  mSettings->GetInputCCSettings(settings);
  for (int i = 0; i < 10; ++i)
  {
    IMIDICCSetting const& setting = settings.GetItem(i);
    // Channel 0 stands for every channel.
    EXPECT_EQ(0, setting.GetChannel()) << i;
    EXPECT_EQ(i, setting.GetNumber()) << i;
    EXPECT_FALSE(setting.IsMidiEnabled()) << i;
    EXPECT_TRUE(setting.IsAutomationEnabled()) << i;
    EXPECT_EQ(-i, setting.GetMin()) << i;
    EXPECT_EQ(i + 1, setting.GetMax()) << i;
  }
}

TEST_F(SettingsTest, TwoHundredInputsFillChannelOneThenChannelTwo)
{
  Size(200, 130);
  CAudioPluginDefaultSettings::Settings inputs(200);
  mSettings->GetInputCCSettings(inputs);
  // With this many inputs each channel takes 128 controller numbers. Index 199 gives channel 199 /
  // 128 + 1 = 2 and number 199 % 128 = 71.
  struct Row
  {
    int index, channel, number;
  } rows[] = {{0, 1, 0}, {127, 1, 127}, {128, 2, 0}, {199, 2, 71}};
  for (Row const& row : rows)
  {
    EXPECT_EQ(row.channel, inputs.GetItem(row.index).GetChannel()) << row.index;
    EXPECT_EQ(row.number, inputs.GetItem(row.index).GetNumber()) << row.index;
  }

  CAudioPluginDefaultSettings::Settings outputs(130);
  mSettings->GetOutputCCSettings(outputs);
  // Outputs are numbered one ahead of inputs: output 0 gets number 1, and output 127 reaches 128,
  // which is number 0 on channel 2.
  EXPECT_EQ(1, outputs.GetItem(0).GetChannel());
  EXPECT_EQ(1, outputs.GetItem(0).GetNumber());
  EXPECT_FALSE(outputs.GetItem(0).IsMidiEnabled());
  EXPECT_FALSE(outputs.GetItem(0).IsAutomationEnabled());
  EXPECT_EQ(2, outputs.GetItem(127).GetChannel());
  EXPECT_EQ(0, outputs.GetItem(127).GetNumber());
}

TEST_F(SettingsTest, SkinInsideTheDataFolderIsStoredRelativeAndReadBackAbsolute)
{
  Size(1, 1);
  EXPECT_EQ(mPaths->GetDefaultSkinFilePath(), Skin());
  EXPECT_EQ("Skins/default.xml", StoredSkin());

  // File names are case-sensitive here: a prefix that differs only in letter case is another folder.
  std::string upper = mDataFolder.get();
  // std::toupper is undefined for negative values other than EOF, so each char goes through
  // unsigned char first.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  mSettings->SetSkinFile((upper + "/Skins/Other.xml").c_str());
  EXPECT_EQ(upper + "/Skins/Other.xml", StoredSkin());

  mSettings->SetSkinFile("/elsewhere/My.xml");
  EXPECT_EQ("/elsewhere/My.xml", StoredSkin());

  Size(0, 0);
  EXPECT_TRUE(Parse("<GlobalSettings version=\"4\" skinFile=\"Skins/Dark.xml\" outputRefreshRate=\"30\" "
                    "programChangeChannel=\"3\"><inputCCSettings/><outputCCSettings/></GlobalSettings>"));
  EXPECT_EQ(std::string(mDataFolder.get()) + "/Skins/Dark.xml", Skin());
  EXPECT_EQ(30.0, mSettings->GetOutputRefreshRate());
  EXPECT_EQ(3, mSettings->GetProgramChangeChannel());
}

TEST_F(SettingsTest, AnEmptySkinPathMeansTheDefaultSkin)
{
  Size(0, 0);
  // A different skin is set first, so the default seen afterwards can only come from parsing the
  // empty path.
  mSettings->SetSkinFile("/elsewhere/My.xml");
  EXPECT_TRUE(Parse("<GlobalSettings version=\"4\" skinFile=\"\" outputRefreshRate=\"50\" "
                    "programChangeChannel=\"-1\"><inputCCSettings/><outputCCSettings/></GlobalSettings>"));
  EXPECT_EQ(mPaths->GetDefaultSkinFilePath(), Skin());
}

TEST_F(SettingsTest, RelativeSkinLeavingTheDataFolderIsRefused)
{
  Size(1, 1);
  // The second path starts inside the folder but still leaves it: one step down into Skins, then
  // two steps up.
  for (char const* skin : {"../../../../etc/passwd", "Skins/../../x.xml"})
  {
    EXPECT_FALSE(Parse(std::string("<GlobalSettings version=\"4\" skinFile=\"") + skin +
                       "\" outputRefreshRate=\"50\" programChangeChannel=\"-1\">"
                       "<inputCCSettings/><outputCCSettings/></GlobalSettings>"))
        << skin;
    EXPECT_EQ(mPaths->GetDefaultSkinFilePath(), Skin()) << skin;
  }
}

TEST_F(SettingsTest, VersionTwoFileKeepsTheDefaultRateAndDisablesProgramChanges)
{
  Size(2, 0);
  // Both values are moved off their defaults first, so the 50.0 and -1 below show that parsing
  // resets them. The rate 10 and channel 7 in the version 2 file are not taken over, while its
  // controller items are.
  mSettings->SetOutputRefreshRate(20.0);
  mSettings->SetProgramChangeChannel(5);
  Parse("<GlobalSettings version=\"2\" skinFile=\"Skins/default.xml\" outputRefreshRate=\"10\" "
        "programChangeChannel=\"7\"><inputCCSettings itemCount=\"2\"><item0 channel=\"4\" number=\"9\" "
        "enabled=\"1\" version=\"2\"/></inputCCSettings><outputCCSettings/></GlobalSettings>");
  EXPECT_EQ(50.0, mSettings->GetOutputRefreshRate());
  EXPECT_EQ(-1, mSettings->GetProgramChangeChannel());
  CAudioPluginDefaultSettings::Settings inputs(2);
  mSettings->GetInputCCSettings(inputs);
  EXPECT_EQ(4, inputs.GetItem(0).GetChannel());
  EXPECT_TRUE(inputs.GetItem(0).IsMidiEnabled());
  EXPECT_EQ(1, inputs.GetItem(1).GetNumber()); // fewer items: the rest keep their defaults
}

TEST_F(SettingsTest, OutOfRangeRateAndChannelAreRefused)
{
  Size(0, 0);
  // A rate of 0 and a channel of 99 make the parse report failure, and both settings end at their
  // defaults.
  EXPECT_FALSE(Parse("<GlobalSettings version=\"4\" skinFile=\"Skins/default.xml\" outputRefreshRate=\"0\" "
                     "programChangeChannel=\"99\"><inputCCSettings/><outputCCSettings/></GlobalSettings>"));
  EXPECT_EQ(50.0, mSettings->GetOutputRefreshRate());
  EXPECT_EQ(-1, mSettings->GetProgramChangeChannel());
}

TEST_F(SettingsTest, EqualRefreshRateFiresNothing)
{
  CountingCommand changed;
  mSettings->GetOutputRefreshRateChangedEvent().AddListener(&changed);
  // 50.0 is already the default rate, so this is no change and the listener must not run.
  mSettings->SetOutputRefreshRate(50.0);
  EXPECT_EQ(0, changed.GetCount());
  mSettings->SetOutputRefreshRate(25.0);
  EXPECT_EQ(1, changed.GetCount());
  // The listener is a local object while the settings belong to the fixture, so it has to be
  // removed before it goes out of scope.
  mSettings->GetOutputRefreshRateChangedEvent().RemoveAllListenersOf(&changed);
}

TEST_F(SettingsTest, SettingsRoundTripThroughGlobalPref)
{
  Size(3, 2);
  CAudioPluginDefaultSettings::Settings inputs(3);
  mSettings->GetInputCCSettings(inputs);
  // Only the middle item is changed, and each new value differs from its default of MIDI off,
  // number 1 and channel 0. Defaults left after loading would therefore be noticed.
  inputs.GetElement(1).SetMidiEnabled(true);
  inputs.GetElement(1).SetNumber(74);
  inputs.GetElement(1).SetChannel(9);
  CountingCommand changed;
  mSettings->GetInputCCSettingsChangedEvent().AddListener(&changed);
  mSettings->SetInputCCSettings(inputs);
  // The whole collection is set in one call, so the event fires once and not once per item.
  EXPECT_EQ(1, changed.GetCount());
  mSettings->GetInputCCSettingsChangedEvent().RemoveAllListenersOf(&changed);
  mSettings->SetOutputRefreshRate(25.0);
  mSettings->SetProgramChangeChannel(16);
  mSettings->SetSkinFile("/abs/skin.xml");
  ASSERT_TRUE(mSettings->Save());
  const std::string file = mPaths->GetGlobalSettingsFilePath();
  EXPECT_EQ("global.pref", std::filesystem::path(file).filename().string());
  EXPECT_NE(std::string::npos, Read(file).find("<GlobalSettings"));

  CAudioPluginDefaultSettings loaded(*mPaths, mDataFolder.get());
  // The parameters are supplied before loading, so that the stored controller items have settings
  // to go to.
  loaded.SetParamInfos(*mInputs, *mOutputs);
  EXPECT_TRUE(loaded.Load());
  CAudioPluginDefaultSettings::Settings read(3);
  loaded.GetInputCCSettings(read);
  EXPECT_TRUE(read.GetItem(1).IsMidiEnabled());
  EXPECT_EQ(74, read.GetItem(1).GetNumber());
  EXPECT_EQ(9, read.GetItem(1).GetChannel());
  EXPECT_EQ(25.0, loaded.GetOutputRefreshRate());
  EXPECT_EQ(16, loaded.GetProgramChangeChannel());
  char* skin = nullptr;
  loaded.GetSkinFile(skin);
  EXPECT_STREQ("/abs/skin.xml", skin);
  delete[] skin;
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFileWholeAndReportsIt)
{
  Size(20, 20);
  const std::string file = mPaths->GetGlobalSettingsFilePath();
  const std::string old = "<GlobalSettings version=\"4\"/>";
  // The temporary stream is closed at the end of the statement, so the old text is on disk before
  // the save begins.
  std::ofstream(file) << old;

  // Files may not grow beyond 64 bytes: the write runs out of room part way.
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error that Save can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The old text, 29
  // bytes, fits within 64, but settings for 40 parameters do not.
  small.rlim_cur = 64;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  const bool saved_ok = mSettings->Save();
  // The limit and the signal handler apply to the whole process. They are put back before any
  // check, so a failing expectation cannot leave later tests unable to write files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(old, Read(file));
  int files = 0;
  for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
  {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(1, files); // no temporary file left behind
}

TEST(SettingsWithoutHomeTest, LoadAndSaveReportThatSettingsAreUnavailable)
{
  TempFolder temp;
  // An empty override means that there is no home folder, whereas null means the platform's own.
  Corvel::System::SetUserHomeFolderOverride("");
  const std::string module = temp / "Plug.so";
  CAudioPluginDllFilePaths paths(nullptr, module.c_str());
  CAudioPluginDefaultSettings settings(paths, (temp / "Plug data").c_str());
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(settings.Load());
  Corvel::System::SetUserHomeFolderOverride(nullptr);
}

TEST(AudioPluginConfigTest, InitializeActsOnceAndLoadsTheFile)
{
  TempFolder temp;
  Corvel::System::SetUserHomeFolderOverride((temp / "home").c_str());
  const std::string module = temp / "Plug.so";
  {
    // The inner block destroys the first config before the second is built, so the channel can
    // only reach the second through the saved file.
    TAudioPluginConfig<CAudioPluginDllFilePaths> first(nullptr, module.c_str());
    std::unique_ptr<Infos> infos = MakeInfos(2);
    first.Initialize(*infos, *infos);
    first.GetDefaultSettings().SetProgramChangeChannel(2);
    ASSERT_TRUE(first.GetDefaultSettings().Save());
  }
  TAudioPluginConfig<CAudioPluginDllFilePaths> config(nullptr, module.c_str());
  std::unique_ptr<Infos> infos = MakeInfos(2);
  config.Initialize(*infos, *infos);
  EXPECT_TRUE(config.IsInitialized());
  EXPECT_EQ(2, config.GetDefaultSettings().GetProgramChangeChannel());
  // The 7 is never saved. If the second Initialize loaded the file again, the channel would return
  // to 2.
  config.GetDefaultSettings().SetProgramChangeChannel(7);
  config.Initialize(*infos, *infos); // later calls do nothing
  EXPECT_EQ(7, config.GetDefaultSettings().GetProgramChangeChannel());
  EXPECT_EQ(temp / "Plug data/Skins/", std::string(config.GetDataPath().GetFactorySkinsFolder()));
  Corvel::System::SetUserHomeFolderOverride(nullptr);
}

} // namespace
