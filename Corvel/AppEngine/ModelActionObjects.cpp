#include "Corvel/AppEngine/ModelActionObjects.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "Corvel/System/ShellOpen.h"

using namespace Corvel;

// ---- CActionTrigger ----------------------------------------------------------------------------------

// A run posted to the invoker; it does nothing once its trigger is gone.
class CActionTrigger::CDeferredRun : public Core::ICommand
{
public:
  explicit CDeferredRun(std::shared_ptr<CActionTrigger*> trigger) : mTrigger(std::move(trigger)) {}
  void Execute() override
  {
    if (*mTrigger != nullptr)
      (*mTrigger)->ExecuteDeferred();
  }

private:
  std::shared_ptr<CActionTrigger*> mTrigger;
};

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

void CActionTrigger::Disconnect()
{
  SetEvent(nullptr);
  mAction = nullptr;
  if (mCondition)
    mCondition->Disconnect();
}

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
      run = value != 0.0 && !std::isnan(value);
    }
    if (run)
      mAction->Execute();
  }
  CloseBracket();
}

void CActionTrigger::CloseBracket()
{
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
  if (mAccount != nullptr && mAccount->IsStopped())
  {
    Enable(false);
    return;
  }
  mElapsedEvent.Notify();
}

CAppEngineTimer::~CAppEngineTimer()
{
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

bool StartsWithNoCase(char const* text, char const* prefix)
{
  for (; *prefix != '\0'; ++text, ++prefix)
  {
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
      return false;
  }
  return true;
}

bool EndsWithNoCase(std::string const& text, char const* suffix)
{
  const std::size_t length = std::strlen(suffix);
  if (text.size() < length)
    return false;
  for (std::size_t i = 0; i < length; ++i)
  {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i])
      return false;
  }
  return true;
}

} // namespace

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
  if (AppEngine::IsOpenableTarget(text))
    gOpenFunction(text);
}

bool AppEngine::IsOpenableTarget(char const* text)
{
  if (text == nullptr || text[0] == '\0')
    return false;
  for (char const* c = text; *c != '\0'; ++c)
  {
    if (std::iscntrl(static_cast<unsigned char>(*c)))
      return false;
  }
  if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"))
    return text[std::strchr(text, ':') - text + 3] != '\0';
  if (StartsWithNoCase(text, "mailto:"))
    return text[7] != '\0';
  // Anything else with a scheme (file:, javascript:, smb:, ...) is refused; plain paths are checked.
  char const* const colon = std::strchr(text, ':');
  char const* const slash = std::strchr(text, '/');
  if (colon != nullptr && (slash == nullptr || colon < slash))
    return false;
  struct stat status;
  if (::stat(text, &status) != 0)
    return false;
  if (S_ISDIR(status.st_mode))
    return true;
  if (!S_ISREG(status.st_mode))
    return false;
  if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    return false;
  return !EndsWithNoCase(text, ".desktop");
}

// ---- CEventConnector ---------------------------------------------------------------------------------

void CEventConnector::Disconnect()
{
  if (mEvent != nullptr && mCommand != nullptr)
    mEvent->RemoveAllListenersOf(mCommand);
  mEvent = nullptr;
}
