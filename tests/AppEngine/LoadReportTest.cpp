/*
 * Checks how the messages of a load are turned into the title, style and text of a report. The
 * worst severity that is shown picks the kind of report, and two flags decide whether warnings and
 * information are listed. Composing a report can also add to the log it is given.
 */
#include "Corvel/AppEngine/LoadReport.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace AppEngine {
namespace {


TEST(LoadReportTest, ErrorsListEverythingAskedFor)
{
  CoreUtilities::CMemMessageLog log;
  log.AddMessage(Core::IMessageLog::kInformation, "i1", 0);
  log.AddMessage(Core::IMessageLog::kWarning, "w1", 0);
  log.AddMessage(Core::IMessageLog::kError, "e1", 0);
  // Only the file name of the path appears in the text.
  const SLoadReport report = ComposeLoadReport(log, true, true, "/skins/default.xml");
  EXPECT_TRUE(report.mShow);
  EXPECT_EQ(SLoadReport::kErrorStyle, report.mStyle);
  EXPECT_EQ("CVML Loading Error", report.mTitle);
  EXPECT_EQ("There were errors while loading default.xml:\n- info: i1\n- warning: w1\n- error: e1", report.mText);

  // Errors are listed whatever the flags say, and an empty path is replaced by "the skin".
  const SLoadReport quiet = ComposeLoadReport(log, false, false, "");
  EXPECT_EQ("There were errors while loading the skin:\n- error: e1", quiet.mText);
}

TEST(LoadReportTest, WarningsAndSuccess)
{
  CoreUtilities::CMemMessageLog log;
  log.AddMessage(Core::IMessageLog::kInformation, "i1", 0);
  log.AddMessage(Core::IMessageLog::kWarning, "w1", 0);
  const SLoadReport warnings = ComposeLoadReport(log, true, false, "a/b.xml");
  EXPECT_EQ(SLoadReport::kWarningStyle, warnings.mStyle);
  EXPECT_EQ("CVML Warning", warnings.mTitle);
  EXPECT_EQ("There were warnings while loading b.xml:\n- warning: w1", warnings.mText);

  // Warnings not shown: the load counts as successful.
  const SLoadReport success = ComposeLoadReport(log, false, true, "a/b.xml");
  EXPECT_TRUE(success.mShow);
  EXPECT_EQ("CVML Info", success.mTitle);
  EXPECT_EQ("Information logged while loading b.xml:\n- i1\n- Skin loading successful", success.mText);
  // The success line was added to the log itself, next to "i1".
  EXPECT_EQ(2, log.GetMessagesCount(Core::IMessageLog::kInformation));

  CoreUtilities::CMemMessageLog empty;
  EXPECT_FALSE(ComposeLoadReport(empty, true, false, "x.xml").mShow);
  // Even a report that is not shown leaves its message in the log.
  EXPECT_EQ(1, empty.GetMessagesCount());
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
