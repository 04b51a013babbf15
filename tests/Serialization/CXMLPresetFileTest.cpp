// Preset file entries: display names from paths, and loading through the plug-in core that owns them.

#include "Corvel/Serialization/CXMLPresetFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Corvel/Serialization/CXmlDataObject.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
namespace {

// Stands in for the plug-in core: records the calls and loads the file as a "Preset" document.
class CTestCore : public CAudioPluginInternalsBase
{
public:
  void SetCurrentPresetIndex(int index) override { mCalls.push_back("select " + std::to_string(index)); }
  bool LoadPresetFile(char const* path) override
  {
    mCalls.push_back(std::string("load ") + path);
    Serialization::CXmlDataObject document("Preset");
    return document.LoadFile(path) && document.GetRootName() != nullptr &&
           std::strcmp(document.GetRootName(), "Preset") == 0;
  }

  std::vector<std::string> mCalls;
};

TEST(CXMLPresetFileTest, NameIsTheFileNameWithoutExtension)
{
  struct SCase
  {
    char const* mPath;
    char const* mName;
  };
  const SCase cases[] = {{"presets/My Sound.preset", "My Sound"},
                         {"/Users/me/Presets/Bass/Warm Bass.preset", "Warm Bass"},
                         {"Lead.v2.preset", "Lead.v2"},
                         {"NoExtension", "NoExtension"}};
  for (SCase const& row : cases)
  {
    CXMLPresetFile entry;
    entry.SetFile(4, row.mPath);
    EXPECT_STREQ(row.mName, entry.GetName()) << row.mPath;
    EXPECT_STREQ(row.mPath, entry.GetPath()) << row.mPath;
    EXPECT_EQ(4, entry.GetIndex()) << row.mPath;
  }
}

TEST(CXMLPresetFileTest, NewEntryIsEmpty)
{
  CXMLPresetFile entry;
  EXPECT_STREQ("", entry.GetName());
  EXPECT_EQ(-1, entry.GetIndex());
  EXPECT_FALSE(entry.Load()) << "no owner";
}

TEST(CXMLPresetFileTest, LoadSelectsThenLoads)
{
  const std::string path = ::testing::TempDir() + "corvel_preset_" + std::to_string(::getpid()) + ".preset";
  Serialization::CXmlDataObject preset("Preset");
  preset.WriteString("progName", "Saved");
  ASSERT_TRUE(preset.SaveFile(path.c_str()));

  CTestCore core;
  CXMLPresetFile entry;
  entry.SetOwner(&core);
  entry.SetFile(7, path.c_str());
  EXPECT_TRUE(entry.Load());
  EXPECT_EQ((std::vector<std::string>{"select 7", "load " + path}), core.mCalls);

  // The file went away after the scan: the index is still selected, the load fails.
  std::remove(path.c_str());
  core.mCalls.clear();
  EXPECT_FALSE(entry.Load());
  EXPECT_EQ((std::vector<std::string>{"select 7", "load " + path}), core.mCalls);
}

} // namespace
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
