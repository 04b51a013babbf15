/*
 * Lets one refusal line through per user gesture, or per load outside gestures, and drops the
 * repeats.
 */
#include "Corvel/AppEngine/RefusalLines.h"

#include <cstdio>

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {

void CRefusalLines::Report(Core::IMessageLog* report, std::string const& line, unsigned long long load)
{
  unsigned long long const gesture = System::IsUserGestureOpen() ? System::CurrentUserGestureNumber() : 0;
  if (gesture == 0)
  {
    // The flag is needed because mOutsideLoad starts at 0, which is also the default load: without
    // it the first line would be dropped.
    if (mReportedOutsideGesture && mOutsideLoad == load)
      return;
    mReportedOutsideGesture = true;
    mOutsideLoad = load;
  }
  else
  {
    if (gesture == mReportedGesture)
      return;
    mReportedGesture = gesture;
  }
  if (report != nullptr)
    report->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace AppEngine
} // namespace Corvel
