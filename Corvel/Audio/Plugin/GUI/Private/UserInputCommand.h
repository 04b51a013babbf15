#pragma once
// The editor's commands that only the user may run (those that open a page, a file or a folder, and the
// preset saves), bound to its menu actions, which skins run too: the command runs only while the user's
// input gesture is open (a menu choice, a click or a key, System/UserGesture.h), never from a skin's timer, a
// load or the host; an opener also takes the gesture's one open. A refusal is said once, as one line of the
// skin's report.

#include <cstdio>
#include <string>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
namespace Private {

template <class T>
class TUserInputCommand : public Core::ICommand
{
public:
  enum EKind
  {
    kUserOnly,
    kOpener
  };
  // report (not owned, outlives the command; null: standard error) is the skin's report.
  TUserInputCommand(T* object, void (T::*function)(), EKind kind, char const* name, Core::IMessageLog* report)
      : mObject(object), mFunction(function), mKind(kind), mName(name), mReport(report)
  {
  }
  void Execute() override
  {
    const bool allowed = mKind == kOpener ? System::TakeUserGestureOpener() : System::IsUserGestureOpen();
    if (allowed)
      (mObject->*mFunction)();
    else if (!mRefusalReported)
    {
      mRefusalReported = true;
      std::string const line = std::string(mName) + ": only a click, a key or a menu choice runs it; it did not run.";
      if (mReport != nullptr)
        mReport->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
      else
        std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

private:
  T* mObject;
  void (T::*mFunction)();
  EKind mKind;
  char const* mName;
  Core::IMessageLog* mReport;
  bool mRefusalReported = false;
};

} // namespace Private
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
