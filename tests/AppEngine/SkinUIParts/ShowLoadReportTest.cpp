/*
 * Runs ShowLoadReport with AppKit in headless mode and checks which alert, if any, comes up. The
 * fixture queues modal scripts that play the user: each copies an alert's title, text and style
 * into a list and then presses a button. A test either parses a small skin from a temporary
 * folder, which fills the log through the parser, or adds a message to the log by hand. It then
 * compares the recorded boxes with the expected severity, wording and file name.
 */
#include "Corvel/AppEngine/LoadReport.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"

namespace ShowLoadReportTestUnit {
namespace {

using namespace Corvel;

struct SShownBox
{
  std::string mTitle;
  std::string mText;
  NSAlertStyle mStyle;
};

void RecordBox(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    static_cast<std::vector<SShownBox>*>(context)->push_back({info.mMessageText, info.mInformativeText, info.mStyle});
  // The button is pressed even when no alert info could be read, so the modal session ends either
  // way.
  Platform::AppKit::ClickAlertButton(window, 0);
}

class ShowLoadReportTest : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    // A script left in the queue would still point at the fixture that pushed it, so the queue is
    // emptied here and again in TearDown.
    Platform::AppKit::ClearModalScripts();
    // More scripts than any report needs: a second box would be recorded, not left to block.
    for (int i = 0; i < 3; ++i)
      Platform::AppKit::PushModalScript(&RecordBox, &mShown);
  }
  void TearDown() override
  {
    Platform::AppKit::ClearModalScripts();
    TemporaryFolderTest::TearDown();
  }

  // Parses a skin file of the given text and shows its report.
  void LoadAndReport(std::string const& name, std::string const& text, bool showWarnings, bool showInfo)
  {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(PathOf(name)) << text;
    AppEngine::CSkinParser parser(&mLog);
    parser.SetRootElementName("SKIN");
    parser.ParseFile(PathOf(name).c_str());
    AppEngine::ShowLoadReport(mLog, nullptr, showWarnings, showInfo, PathOf(name).c_str());
  }

  CoreUtilities::CMemMessageLog mLog;
  std::vector<SShownBox> mShown;
};

TEST_F(ShowLoadReportTest, BrokenSkinShowsOneErrorBoxNamingTheFile)
{
  LoadAndReport("broken.xml", "<SKIN><WIDGET></SKIN>", true, false);
  ASSERT_EQ(1u, mShown.size());
  EXPECT_EQ("CVML Loading Error", mShown[0].mTitle);
  EXPECT_EQ(NSCriticalAlertStyle, mShown[0].mStyle);
  EXPECT_EQ(0u, mShown[0].mText.find("There were errors while loading broken.xml:\n- error: ")) << mShown[0].mText;
}

TEST_F(ShowLoadReportTest, CleanLoadShowsInfoOnlyWhenAsked)
{
  LoadAndReport("quiet.xml", "<SKIN/>", true, false);
  EXPECT_TRUE(mShown.empty());
  ASSERT_GT(mLog.GetMessages().GetSize(), 0);
  EXPECT_STREQ("Skin loading successful", mLog.GetMessages()[mLog.GetMessages().GetSize() - 1].mText.GetText());

  mLog.Clear();
  LoadAndReport("clean.xml", "<SKIN/>", true, true);
  ASSERT_EQ(1u, mShown.size());
  EXPECT_EQ("CVML Info", mShown[0].mTitle);
  EXPECT_EQ(NSInformationalAlertStyle, mShown[0].mStyle);
  // The parser's own infos (no element handlers here) come first, without an "info: " prefix.
  std::string const tail = "\n- Skin loading successful";
  EXPECT_EQ(0u, mShown[0].mText.find("Information logged while loading clean.xml:\n- ")) << mShown[0].mText;
  // Finding the tail at size minus tail length means that the text ends with it.
  EXPECT_EQ(mShown[0].mText.size() - tail.size(), mShown[0].mText.rfind(tail)) << mShown[0].mText;
  EXPECT_EQ(std::string::npos, mShown[0].mText.find("info: ")) << mShown[0].mText;
}

TEST_F(ShowLoadReportTest, WarningsShowAWarningBoxUnlessTurnedOff)
{
  mLog.AddMessage(Core::IMessageLog::kWarning, "odd attribute", 0);
  // Only the last part of the path, w.xml, appears in the text.
  AppEngine::ShowLoadReport(mLog, nullptr, false, false, "/skins/w.xml");
  EXPECT_TRUE(mShown.empty());
  AppEngine::ShowLoadReport(mLog, nullptr, true, false, "/skins/w.xml");
  ASSERT_EQ(1u, mShown.size());
  EXPECT_EQ("CVML Warning", mShown[0].mTitle);
  EXPECT_EQ(NSWarningAlertStyle, mShown[0].mStyle);
  EXPECT_EQ("There were warnings while loading w.xml:\n- warning: odd attribute", mShown[0].mText);
}

} // namespace
} // namespace ShowLoadReportTestUnit
