#pragma once
// The editor's commands that only the user may run, bound to its menu actions, which skins run too: those
// that open a page, a file or a folder, a menu, the About window or a file dialog, and those that write or
// remove the user's presets. The command runs only while the user's input gesture is open (a menu choice, a
// click or a key, System/UserGesture.h), never from a skin's timer, a load or the host; an opener also takes
// the gesture's one open. A refusal is one line of the skin's report, under the rule of the skin's other
// refusals (AppEngine::CRefusalLines): once in each of the editor's skin loads while no user input is open,
// and once in each gesture. CPostEditorCommand carries the gesture to a command run later.

#include <memory>
#include <string>
#include <utility>

#include "Corvel/AppEngine/RefusalLines.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/System/IThreadInvoker.h"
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
  // report (not owned, outlives the command; null: standard error) is the skin's report; loads (not owned,
  // outlives the command; may be null) counts the loads of the skin.
  TUserInputCommand(T* object, void (T::*function)(), EKind kind, char const* name, Core::IMessageLog* report,
                    unsigned long long const* loads)
      : mObject(object), mFunction(function), mKind(kind), mName(name), mReport(report), mLoads(loads)
  {
  }
  // The same, owning object.
  TUserInputCommand(std::unique_ptr<T> object, void (T::*function)(), EKind kind, std::string name,
                    Core::IMessageLog* report, unsigned long long const* loads)
      : TUserInputCommand(object.get(), function, kind, name.c_str(), report, loads)
  {
    mOwned = std::move(object);
  }
  void Execute() override
  {
    const bool allowed = mKind == kOpener ? System::TakeUserGestureOpener() : System::IsUserGestureOpen();
    if (allowed)
      (mObject->*mFunction)();
    else
      mRefusals.Report(mReport, mName + ": only a click, a key or a menu choice runs it; it did not run.",
                       mLoads != nullptr ? *mLoads : 0);
  }

private:
  std::unique_ptr<T> mOwned;
  T* mObject;
  void (T::*mFunction)();
  EKind mKind;
  std::string mName;
  Core::IMessageLog* mReport;
  unsigned long long const* mLoads;
  AppEngine::CRefusalLines mRefusals;
};

// Posts run (owned) to the invoker's thread; it runs there in the user's gesture that posted it, if any.
class CPostEditorCommand : public Core::ICommand
{
public:
  CPostEditorCommand(Core::ICommand* run, System::IThreadInvoker* invoker) : mRun(run), mInvoker(invoker) {}
  void Execute() override { mInvoker->Post(new CCarriedRun(mRun.get(), System::CurrentUserGesture()), 1); }

private:
  class CCarriedRun : public Core::ICommand
  {
  public:
    CCarriedRun(Core::ICommand* run, std::shared_ptr<System::SUserGesture> gesture)
        : mRun(run), mGesture(std::move(gesture))
    {
    }
    void Execute() override
    {
      System::CUserGestureScope gesture(mGesture);
      mRun->Execute();
    }

  private:
    Core::ICommand* mRun;
    std::shared_ptr<System::SUserGesture> mGesture;
  };

  std::unique_ptr<Core::ICommand> mRun;
  System::IThreadInvoker* mInvoker;
};

} // namespace Private
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
