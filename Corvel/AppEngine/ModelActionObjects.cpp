/*
 * Runs actions in answer to events, drives a periodic event and opens addresses held in a string
 * object. A trigger listens to its event as a command: Execute opens a capture bracket if needed,
 * then calls ExecuteDeferred directly or through the invoker, and there the condition decides
 * whether the action runs. The timer listens to its provider in the same way and passes each tick
 * on as its elapsed event. Disconnecting clears the event pointers, so a later call finds nothing
 * to detach from.
 */
#include "Corvel/AppEngine/ModelActionObjects.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corvel/AppEngine/CDialogActions.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/System/ShellOpen.h"
#include "Corvel/System/UserGesture.h"

using namespace Corvel;

// ---- CActionTrigger ----------------------------------------------------------------------------------

// A run posted to the invoker; it does nothing once its trigger is gone. It runs in the user's gesture that
// fired it, if any.
class CActionTrigger::CDeferredRun : public Core::ICommand
{
public:
  // The gesture is taken while the event is being handled, because it may be over by the time the
  // posted run executes.
  explicit CDeferredRun(std::shared_ptr<CActionTrigger*> trigger)
      : mTrigger(std::move(trigger)), mGesture(System::CurrentUserGesture())
  {
  }
  void Execute() override
  {
    System::CUserGestureScope gesture(mGesture);
    if (*mTrigger != nullptr)
      (*mTrigger)->ExecuteDeferred();
  }

private:
  std::shared_ptr<CActionTrigger*> mTrigger;
  std::shared_ptr<System::SUserGesture> mGesture;
};

// mSelf is a shared cell holding this pointer. Posted runs keep the cell alive, not the trigger,
// and read from it whether the trigger still exists.
CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* monitor)
    : mEvent(nullptr),
      mAction(nullptr),
      mPaused(false),
      mPending(false),
      mAsynchronous(false),
      mInvoker(invoker),
      mMonitor(monitor),
      mOpenBrackets(0),
      mSelf(std::make_shared<CActionTrigger*>(this))
{
}

CActionTrigger::~CActionTrigger()
{
  *mSelf = nullptr;
  SetEvent(nullptr);
  // Brackets of runs that will never come are closed, so that the monitor's edit does not stay open.
  while (mOpenBrackets > 0)
    CloseBracket();
}

// A run already posted still arrives after this; it finds no action but closes its bracket.
void CActionTrigger::Disconnect()
{
  SetEvent(nullptr);
  mAction = nullptr;
  if (mCondition)
    mCondition->Disconnect();
}

// The old event must still exist here. Removing before adding also keeps a single registration
// when the same event is set twice.
void CActionTrigger::SetEvent(Core::IEventProvider* event)
{
  if (mEvent != nullptr)
    mEvent->RemoveAllListenersOf(static_cast<Core::ICommand*>(this));
  mEvent = event;
  if (mEvent != nullptr)
    mEvent->AddListener(static_cast<Core::ICommand*>(this));
}

void CActionTrigger::Pause(bool paused)
{
  if (mPaused == paused)
    return;
  mPaused = paused;
  // However many events came while paused, they give one run. The flag is cleared first so that a
  // pause during that run can set it anew.
  if (!paused && mPending)
  {
    mPending = false;
    Execute();
  }
}

void CActionTrigger::Execute()
{
  if (mPaused)
  {
    mPending = true;
    return;
  }
  // If an edit is being captured when the event fires, a nested capture keeps it open until the
  // action has run, even when the run is posted and the outer capture ends earlier.
  if (mMonitor != nullptr && mMonitor->IsCaptured())
  {
    ++mOpenBrackets;
    mMonitor->BeginCapture();
  }
  if (mAsynchronous && mInvoker != nullptr)
  {
    mInvoker->Post(new CDeferredRun(mSelf), 1);
    return;
  }
  ExecuteDeferred();
}

void CActionTrigger::ExecuteDeferred()
{
  if (mPaused)
  {
    // The run comes again when the trigger resumes; the bracket of this one is closed now.
    mPending = true;
    CloseBracket();
    return;
  }
  if (mAction != nullptr)
  {
    bool run = true;
    if (mCondition)
    {
      const double value = mCondition->GetValue();
      // NaN compares unequal to 0.0, so it needs its own test: 0.5 runs the action, 0 and NaN do
      // not.
      run = value != 0.0 && !std::isnan(value);
    }
    if (run)
      mAction->Execute();
  }
  // Reached also without an action or with a false condition, so a skipped run leaves no capture
  // open.
  CloseBracket();
}

void CActionTrigger::CloseBracket()
{
  // The count keeps the trigger from ending a capture it did not begin.
  if (mMonitor != nullptr && mOpenBrackets > 0)
  {
    --mOpenBrackets;
    mMonitor->EndCapture();
  }
}

// ---- CAppEngineTimer ---------------------------------------------------------------------------------

CAppEngineTimer::CAppEngineTimer(System::ITimerProvider* timers, std::shared_ptr<Core::CSkinAccount> account)
    : mTimers(timers), mAccount(std::move(account)), mPeriod(0), mEnabled(false)
{
}

void CAppEngineTimer::Execute()
{
  // Once the account is stopped, the next tick switches the timer off instead of notifying the
  // elapsed event.
  if (mAccount != nullptr && mAccount->IsStopped())
  {
    Enable(false);
    return;
  }
  mElapsedEvent.Notify();
}

CAppEngineTimer::~CAppEngineTimer()
{
  // Silenced first, so that switching off below does not notify listeners during destruction.
  mEnableChangedEvent.SetEnabled(false);
  Enable(false);
}

void CAppEngineTimer::Enable(bool enabled)
{
  if (mEnabled == enabled)
    return;
  mEnabled = enabled;
  if (mTimers != nullptr)
  {
    if (enabled)
      mTimers->RegisterTimer(mPeriod, static_cast<Core::ICommand*>(this));
    else
      mTimers->UnregisterTimer(static_cast<Core::ICommand*>(this), false);
  }
  mEnableChangedEvent.Notify();
}

// While the timer is off the period is only stored, and the next Enable registers with it. A
// running timer is registered again without a change event, as its enabled state stays the same.
void CAppEngineTimer::SetRefreshTime(int ms)
{
  if (ms == mPeriod)
    return;
  mPeriod = ms;
  if (mEnabled && mTimers != nullptr)
  {
    mTimers->UnregisterTimer(static_cast<Core::ICommand*>(this), false);
    mTimers->RegisterTimer(mPeriod, static_cast<Core::ICommand*>(this));
  }
}

// ---- COpenUrlFunctionWrapperCommand ------------------------------------------------------------------

namespace
{

bool OpenWithDesktop(char const* target)
{
  return System::ShellOpen(target, nullptr);
}

COpenUrlFunctionWrapperCommand::OpenFunction gOpenFunction = &OpenWithDesktop;

} // namespace

// The function is shared by all commands of this class; null restores the desktop one.
COpenUrlFunctionWrapperCommand::OpenFunction COpenUrlFunctionWrapperCommand::SetOpenFunction(OpenFunction open)
{
  OpenFunction const previous = gOpenFunction;
  gOpenFunction = open != nullptr ? open : &OpenWithDesktop;
  return previous;
}

void COpenUrlFunctionWrapperCommand::Execute()
{
  if (mString == nullptr)
    return;
  char const* const text = mString->GetValue();
  std::string target = text != nullptr ? text : "";
  if (target.empty())
    return;
  std::string const refusal = AppEngine::SkinOpenRefusal(mSkinFolders, nullptr, target, "");
  if (refusal.empty())
    gOpenFunction(target.c_str());
  else if (!mRefusalReported)
  {
    // Later refusals by this command are still refused but not reported: three refused runs give
    // one line.
    mRefusalReported = true;
    std::string const line = "OpenUrl: " + refusal + "; nothing was opened.";
    if (Core::IMessageLog* const report = mReportModel != nullptr ? mReportModel->GetRunReportLog() : nullptr)
      report->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// ---- CEventConnector ---------------------------------------------------------------------------------

void CEventConnector::Disconnect()
{
  if (mEvent != nullptr && mCommand != nullptr)
    mEvent->RemoveAllListenersOf(mCommand);
  mEvent = nullptr;
}
