/*
 * Loads small skin model texts through LoadSkinModel and checks what reaches the model, the log
 * and the relay commands. A test writes its text with CModelFile, passes the path together with
 * the connections of a CPluginSide, then looks objects up by name in a CSkinSide. The names used
 * in the text decide which dsp objects appear, so absent names are checked as well as present
 * ones. Changes made on the plug-in side are checked after a tick of the skin's timer.
 */
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "AppEngine/ModelTestSupport.h"
#include "Audio/Plugin/GUI/Objects/PluginObjectsTestSupport.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/DSP/CPackageInfo.h"
#include "Corvel/Audio/Plugin/GUI/PluginDefines.h"
#include "Corvel/Containers/CNamedAttributes.h"

namespace LoadSkinModelTestUnit {
namespace {

using namespace PluginObjectsTest;
using Corvel::AppEngine::Testing::CRecordingLog;
using Corvel::Audio::Plugin::LoadSkinModel;
using Corvel::Audio::Plugin::SetPluginDefines;
using Corvel::Containers::CNamedAttributes;

// A model file written for one test and removed after it.
class CModelFile
{
public:
  // The process id keeps test processes running side by side apart, and the counter separates
  // files made within one process, such as the two of the first model test.
  explicit CModelFile(std::string const& text)
      : mPath(::testing::TempDir() + "h61a_model_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++) +
              ".model")
  {
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before a loader opens the path.
    std::ofstream(mPath) << text;
  }
  ~CModelFile() { std::remove(mPath.c_str()); }
  char const* Path() const { return mPath.c_str(); }

private:
  static int sCount;
  std::string mPath;
};
int CModelFile::sCount = 0;

TEST(PluginDefines, CountsAreWrittenEvenForMissingVectors)
{
  CPluginSide plugin(3, 1);
  plugin.mConnections.outputCurves = nullptr;
  CNamedAttributes defines;
  // A value is planted first, so that finding "0" afterwards proves the null vector overwrote it
  // and did not merely skip the define.
  defines.SetValue("PLUGIN_OUTPUT_CURVES_COUNT", "earlier");
  SetPluginDefines(plugin.mConnections, defines);
  struct Row
  {
    char const* name;
    char const* value;
  } const rows[] = {
      {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},    {"PLUGIN_INPUT_PARAMS_COUNT", "3"},
      {"PLUGIN_OUTPUT_PARAMS_COUNT", "1"},    {"PLUGIN_INPUT_CURVES_COUNT", "1"},
      {"PLUGIN_INPUT_SURFACES_COUNT", "0"},   {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
      {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
  };
  for (Row const& row : rows)
    EXPECT_STREQ(defines.GetValue(row.name), row.value) << row.name;
  // No process, product or data-path information: those defines are absent.
  for (char const* name : {"PLUGIN_AUDIO_INPUTS_COUNT", "PLUGIN_AUDIO_OUTPUTS_COUNT", "PLUGIN_NAME",
                           "PLUGIN_USER_DOCUMENTS_PATH"})
    EXPECT_EQ(defines.GetValue(name), nullptr) << name;
  EXPECT_NE(defines.GetValue("PLUGIN_DATA_PATH"), nullptr);
}

class LoadSkinModelTest : public ::testing::Test
{
protected:
  LoadSkinModelTest() : mPlugin(2, 1) {}

  // Declared before mSkin and therefore destroyed after it: the model is handed pointers to
  // objects that live in here.
  CPluginSide mPlugin;
  CSkinSide mShared;  // outlives the model that imports it
  CSkinSide mSkin;
  CRecordingLog mLog;
};

TEST_F(LoadSkinModelTest, PublishesTheNamedPluginObjectsAndTheExtraModels)
{
  CModelFile sharedFile("<MODEL id='shared'><PARAM id='level' max='10' default='4' exposed='true'/></MODEL>");
  // This has to load before the second file, whose link names 'shared.level' and resolves it
  // through the model passed as an extra one.
  ASSERT_TRUE(Corvel::AppEngine::LoadSkinModelFile(sharedFile.Path(), &mShared.mModel, &mLog));
  CModelFile file("<MODEL id='instance'>"
                  "<PARAM id='copy' max='10'/><PARAM_LINK from='shared.level' to='copy'/>"
                  "<PARAM id='gain' max='10'/><PARAM_LINK from='dsp.input1' to='gain'/>"
                  "<PARAM id='curves' max='100' default='$PLUGIN_OUTPUT_CURVES_COUNT$'/>"
                  "</MODEL>");
  // The null vector makes the define "0", so the default '$PLUGIN_OUTPUT_CURVES_COUNT$' of the
  // parameter 'curves' ends as 0.0. It must be cleared before the load, when the defines are
  // filled in.
  mPlugin.mConnections.outputCurves = nullptr;
  Counter relay;
  ASSERT_TRUE(LoadSkinModel(file.Path(), &mSkin.mModel, &mPlugin.mConnections, &mLog, nullptr, nullptr,
                            &mShared.mModel, nullptr))
      << ::testing::PrintToString(mLog.Texts(0));
  EXPECT_TRUE(mLog.Texts(0).empty()) << ::testing::PrintToString(mLog.Texts(0));
  Objects::IConstCaptureParam* const level = mSkin.Find<Objects::IConstCaptureParam>("shared.level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetValue(), 4.0);
  EXPECT_NE(mSkin.Find<Objects::ICaptureParam>("dsp.input1"), nullptr);
  EXPECT_FALSE(mSkin.Has("dsp.input0"));
  EXPECT_FALSE(mSkin.Has("dsp.input1.paused"));
  EXPECT_FALSE(mSkin.Has("dsp.sample_rate"));
  // The MIDI controller's last message exists whatever the file names.
  EXPECT_TRUE(mSkin.Has("midi.last_message"));
  Objects::IConstCaptureParam* const curves = mSkin.Find<Objects::IConstCaptureParam>("curves");
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->GetValue(), 0.0);
}

TEST_F(LoadSkinModelTest, AFileThatFailsToPreParseGetsNoPluginObject)
{
  // The text breaks off inside its last tag. The link before it already names dsp.input0, yet
  // neither that object nor the otherwise unconditional midi.last_message may be left in the
  // model.
  CModelFile file("<MODEL id='broken'><PARAM_LINK from='dsp.input0' to='x'/><PARAM id='p'\n");
  EXPECT_FALSE(LoadSkinModel(file.Path(), &mSkin.mModel, &mPlugin.mConnections, &mLog, nullptr, nullptr, nullptr,
                             nullptr));
  EXPECT_FALSE(mSkin.Has("dsp.input0"));
  EXPECT_FALSE(mSkin.Has("midi.last_message"));
  EXPECT_FALSE(mLog.Texts(0).empty());
}

TEST_F(LoadSkinModelTest, ChangesOfNamedInputsReachBothRelays)
{
  CModelFile file("<MODEL><PARAM id='gain' max='10'/><PARAM_LINK from='dsp.input0' to='gain'/></MODEL>");
  Counter first, second;
  ASSERT_TRUE(LoadSkinModel(file.Path(), &mSkin.mModel, &mPlugin.mConnections, &mLog, &first.mCommand,
                            &second.mCommand, nullptr, nullptr));
  mPlugin.mInputs.GetItem(0).SetValue(5.0);
  mSkin.mTimer.Tick();
  // The exact number of runs is left open; what counts is that a change arrives and that both
  // relays see equally many.
  EXPECT_GE(first.mCount, 1);
  EXPECT_EQ(first.mCount, second.mCount);
}

} // namespace
} // namespace LoadSkinModelTestUnit
