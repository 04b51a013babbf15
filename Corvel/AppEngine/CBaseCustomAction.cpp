/*
 * Reports what goes wrong in custom actions and lets one action pass its skin context to another.
 * Unresolved identifiers go straight to a log, while refusals pass through the action's own
 * refusal filter.
 */
#include "Corvel/AppEngine/CBaseCustomAction.h"

#include "Corvel/AppEngine/ISkinModel.h"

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
  Core::IMessageLog* report = mLog;
  if (report == nullptr && mReportModel != nullptr)
    report = mReportModel->GetRunReportLog();
  mRefusals.Report(report, line);
}

void CBaseCustomAction::ShareSkinWith(CBaseCustomAction& inner) const
{
  inner.SetSkinFolders(mSkinFolders);
  // Creates the set when there is none yet, so both actions share one instance.
  GetFileGrants();
  inner.SetFileGrants(mFileGrants);
  inner.SetBoxOwner(mBoxOwner);
  inner.SetReportModel(mReportModel);
}

} // namespace AppEngine
} // namespace Corvel
