/*
 * Runs the built-in platform actions as a model file would, by name, and checks what they leave
 * behind: a written file, a parameter value, an alert's buttons or an opened target. Answers to
 * panels and alerts are set up before the action that asks for them. The user data folders are set
 * through a free function and outlive the fixture, so they are reset after each test.
 */
#include <string>

#include <gtest/gtest.h>

#include "AppEngine/PlatformActionTestSupport.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {
namespace BuiltInActionsModelTestUnit {
namespace {

class BuiltInActionsModelTest : public Testing::CPlatformActionTest
{
protected:
  void TearDown() override
  {
    // Done here and not at the end of the test, so that a failed ASSERT, which leaves the test
    // body early, cannot pass the folders on to the next test.
    SetUserDataFolders({});
    Testing::CPlatformActionTest::TearDown();
  }
};

TEST_F(BuiltInActionsModelTest, ModelFileActionsRunByName)
{
  std::string const path = Testing::ModelFixture("platform-actions.model.xml");
  if (path.empty())
    GTEST_SKIP() << "CORVEL_TEST_DATA is not set";
  // The root is the fixture's data folder in the user data folder: without a dialog a skin writes only
  // there (or in its own folder).
  SetUserDataFolders({mRoot});
  std::string const data = SkinDataFolder(path.substr(0, path.find_last_of('/')));
  // ROOT has to be defined before the file is parsed, as the model takes its paths from it.
  mBuild.mParser.AddDefine("ROOT", data.c_str());
  ASSERT_TRUE(mBuild.mFactory->ParseModelFile(path.c_str(), false)) << ::testing::PrintToString(mBuild.mLog.Errors());
  EXPECT_TRUE(mBuild.mLog.Errors().empty()) << ::testing::PrintToString(mBuild.mLog.Errors());

  Run("saveGain");
  EXPECT_NE(std::string::npos, ReadFile(data + "/gain.preset").find("<Export"));
  // Changing the value between save and load proves that the 0.25 read back comes from the preset
  // file and not from a parameter left untouched.
  SetValue("gain", 0.5);
  Run("loadGain");
  EXPECT_EQ(0.25, Value("gain"));

  ExpectAlerts(1, 1);
  System::CUserGestureScope click;
  Run("ask");
  EXPECT_EQ(1.0, Value("answer"));
  // An ASSERT, because the next line indexes the first entry.
  ASSERT_EQ(1u, mAlerts.mButtons.size());
  EXPECT_EQ((std::vector<std::string>{"Cancel", "Reset"}), mAlerts.mButtons[0]);
}

TEST_F(BuiltInActionsModelTest, TheTwelveTypesAreRegisteredAndASecondRegistrationIsRefused)
{
  for (char const* name :
       {"DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayFolderSelectDialog", "DisplayMessageBox", "OpenUrl",
        "OpenDirectory", "DisplayObjectLoadDialog", "DisplayObjectSaveDialog", "CopyObject", "PasteObject",
        "LoadObject", "SaveObject"})
  {
    EXPECT_NE(nullptr, mBuild.mFactory->FindCustomActionType(name)) << name;
    // A name already taken is refused with false, so a skin's host cannot replace a built-in
    // action this way.
    EXPECT_FALSE(mBuild.mFactory->RegisterCustomActionType(name, new Testing::CCountActionFactory, 1)) << name;
  }
}

TEST_F(BuiltInActionsModelTest, ActionsWithoutIdentifiersConnectAndRun)
{
  // Leaving out the identifiers is allowed: the actions have only a type and an id, and the load
  // logs no error.
  ASSERT_TRUE(Load("<MODEL><ACTION type='DisplayFileOpenDialog' id='a1'/><ACTION type='OpenUrl' id='a2'/>"
                   "<ACTION type='OpenDirectory' id='a3'/><ACTION type='DisplayFolderSelectDialog' id='a4'/>"
                   "<ACTION type='DisplayFileSaveDialog' id='a5'/></MODEL>"));
  EXPECT_TRUE(mBuild.mLog.Errors().empty());
  for (char const* id : {"a1", "a4", "a5"})
  {
    // One null answer is queued for each panel before the run that shows it. OpenUrl and
    // OpenDirectory show no panel and get none.
    Platform::AppKit::PushFilePanelAnswer(nullptr);
    Run(id);
  }
  Run("a2");
  Run("a3");
  EXPECT_TRUE(Opened().empty());
}

} // namespace
} // namespace BuiltInActionsModelTestUnit
} // namespace AppEngine
} // namespace Corvel
