#pragma once
// The editor's commands that only the user may run (those that open a page, a file or a folder, and the
// preset saves), bound to its menu actions, which skins run too: the command runs only while the user's
// input gesture is open (a menu choice, a click or a key, System/UserGesture.h), never from a skin's timer, a
// load or the host; an opener also takes the gesture's one open.

#include <cstdio>

#include "Corvel/Core/ICommand.h"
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
  TUserInputCommand(T* object, void (T::*function)(), EKind kind, char const* name)
      : mObject(object), mFunction(function), mKind(kind), mName(name)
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
      std::fprintf(stderr, "%s: only a click, a key or a menu choice runs it; it did not run.\n", mName);
    }
  }

private:
  T* mObject;
  void (T::*mFunction)();
  EKind mKind;
  char const* mName;
  bool mRefusalReported = false;
};

} // namespace Private
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
