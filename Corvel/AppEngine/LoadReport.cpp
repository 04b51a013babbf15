/*
 * Turns the messages of one load into text and delivers it in a message box or as lines in a
 * skin-wide report. ComposeLoadReport settles on one style by the gravest kind of message that may
 * be shown, and ShowLoadReport picks the box from that style. ShowPartLoadReport bypasses both
 * when the account offers a log for parts. The caller's log is not only read, since composing can
 * add a line to it.
 */
#include "Corvel/AppEngine/LoadReport.h"

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace AppEngine {

namespace {

// Gives an empty string for a null file or a path without a file name; each caller then puts in
// its own wording.
std::string FileNameOf(char const* file)
{
  std::string subject;
  if (file != nullptr)
  {
    System::CFilePath path(file);
    char* const name = path.GetFileName();
    // The array returned by GetFileName is freed here, so its text is copied first.
    subject = name != nullptr ? name : "";
    delete[] name;
  }
  return subject;
}

} // namespace

// Errors are tested first and reported whatever the two flags say. With one warning, no error,
// showWarnings false and showInfo true, both tests fail and the information report results, which
// leaves the warning out.
SLoadReport ComposeLoadReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo, char const* file)
{
  std::string subject = FileNameOf(file);
  if (subject.empty())
    subject = "the skin";

  SLoadReport report;
  CoreUtilities::CMemMessageLog::Entries const& messages = log.GetMessages();
  if (log.GetMessagesCount(Core::IMessageLog::kError) > 0)
  {
    report.mShow = true;
    report.mStyle = SLoadReport::kErrorStyle;
    report.mTitle = "CVML Loading Error";
    report.mText = "There were errors while loading " + subject + ":";
    for (int i = 0; i < messages.GetSize(); ++i)
    {
      CoreUtilities::CMemMessageLog::SEntry const& entry = messages[i];
      if (entry.mType == Core::IMessageLog::kError)
        report.mText += std::string("\n- error: ") + entry.mText.GetText();
      else if (entry.mType == Core::IMessageLog::kWarning && showWarnings)
        report.mText += std::string("\n- warning: ") + entry.mText.GetText();
      else if (entry.mType == Core::IMessageLog::kInformation && showInfo)
        report.mText += std::string("\n- info: ") + entry.mText.GetText();
    }
    return report;
  }
  if (showWarnings && log.GetMessagesCount(Core::IMessageLog::kWarning) > 0)
  {
    report.mShow = true;
    report.mStyle = SLoadReport::kWarningStyle;
    report.mTitle = "CVML Warning";
    report.mText = "There were warnings while loading " + subject + ":";
    for (int i = 0; i < messages.GetSize(); ++i)
    {
      CoreUtilities::CMemMessageLog::SEntry const& entry = messages[i];
      if (entry.mType == Core::IMessageLog::kWarning)
        report.mText += std::string("\n- warning: ") + entry.mText.GetText();
      else if (entry.mType == Core::IMessageLog::kInformation && showInfo)
        report.mText += std::string("\n- info: ") + entry.mText.GetText();
    }
    return report;
  }
  // Added before showInfo is looked at, so the log gains this line even when nothing is shown, and
  // gains it again on a further call.
  log.AddMessage(Core::IMessageLog::kInformation, "Skin loading successful", 0);
  if (!showInfo)
    return report;
  report.mShow = true;
  report.mStyle = SLoadReport::kInformationStyle;
  report.mTitle = "CVML Info";
  report.mText = "Information logged while loading " + subject + ":";
  // Read after the addition, so the text has at least the success line even if the log was empty.
  CoreUtilities::CMemMessageLog::Entries const& all = log.GetMessages();
  for (int i = 0; i < all.GetSize(); ++i)
  {
    if (all[i].mType == Core::IMessageLog::kInformation)
      report.mText += std::string("\n- ") + all[i].mText.GetText();
  }
  return report;
}

bool ShowLoadReport(CoreUtilities::CMemMessageLog& log, void* parent, bool showWarnings, bool showInfo,
                    char const* file)
{
  SLoadReport const report = ComposeLoadReport(log, showWarnings, showInfo, file);
  if (!report.mShow)
    return false;
  if (report.mStyle == SLoadReport::kErrorStyle)
    GUI::ShowErrorMessageBox(parent, report.mText.c_str(), report.mTitle.c_str());
  else if (report.mStyle == SLoadReport::kWarningStyle)
    GUI::ShowWarningMessageBox(parent, report.mText.c_str(), report.mTitle.c_str());
  else
    GUI::ShowInfoMessageBox(parent, report.mText.c_str(), report.mTitle.c_str());
  return true;
}

void ShowPartLoadReport(Core::CSkinAccount const* account, CoreUtilities::CMemMessageLog& log, bool showWarnings,
                        bool showInfo, char const* file)
{
  Core::IMessageLog* const report = account != nullptr ? account->GetPartReportLog() : nullptr;
  if (report == nullptr)
  {
    ShowLoadReport(log, nullptr, showWarnings, showInfo, file);
    return;
  }
  std::string subject = FileNameOf(file);
  if (subject.empty())
    subject = "a collection item";
  CoreUtilities::CMemMessageLog::Entries const& messages = log.GetMessages();
  // Infos are dropped here whatever showInfo says, and no success line is added. An error "bad
  // value" from "parts/knob.cvml" becomes "knob.cvml: bad value".
  for (int i = 0; i < messages.GetSize(); ++i)
  {
    CoreUtilities::CMemMessageLog::SEntry const& entry = messages[i];
    if (entry.mType == Core::IMessageLog::kError || (entry.mType == Core::IMessageLog::kWarning && showWarnings))
      report->AddMessage(entry.mType, (subject + ": " + entry.mText.GetText()).c_str(), 0);
  }
}

} // namespace AppEngine
} // namespace Corvel
