#pragma once
// When a refusal or failure of a skin's part after its load becomes a line of the skin's report (whose box
// rule shows it: one box per load and per user action): once while no user input is open, in each load of
// the skin, and once in each of the user's input gestures (System/UserGesture.h). GUI thread only.

#include <string>

namespace Corvel {
namespace Core {
class IMessageLog;
}
namespace AppEngine {

class CRefusalLines
{
public:
  // Writes line to report (null: standard error) when the rule lets it; load is the number of the skin's
  // load the refusal is made in (a part made for one load leaves it 0).
  void Report(Core::IMessageLog* report, std::string const& line, unsigned long long load = 0);

private:
  bool mReportedOutsideGesture = false;
  unsigned long long mOutsideLoad = 0;
  unsigned long long mReportedGesture = 0;
};

} // namespace AppEngine
} // namespace Corvel
