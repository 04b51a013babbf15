#include "Corvel/AppEngine/CBaseCustomAction.h"

#include <cstdio>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel
{
namespace AppEngine
{

void ReportUnresolvedObject(Core::IMessageLog* log, char const* id, char const* kind)
{
  if (log == nullptr)
    return;
  std::string text = id != nullptr ? id : "";
  if (kind == nullptr)
    text += ": Unknown identifier (object does not exist).";
  else
    text += std::string(": Unknown ") + kind + " identifier (wrong object type).";
  log->AddMessage(0, text.c_str(), 0);
}

void CBaseCustomAction::ReportRefusal(std::string const& line)
{
  unsigned long long const gesture = System::IsUserGestureOpen() ? System::CurrentUserGestureNumber() : 0;
  if (gesture == 0)
  {
    if (mReportedOutsideGesture)
      return;
    mReportedOutsideGesture = true;
  }
  else
  {
    if (gesture == mReportedGesture)
      return;
    mReportedGesture = gesture;
  }
  Core::IMessageLog* report = mLog;
  if (report == nullptr && mReportModel != nullptr)
    report = mReportModel->GetRunReportLog();
  if (report != nullptr)
    report->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace AppEngine
} // namespace Corvel
