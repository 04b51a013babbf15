/*
 * Turns bursts of Execute calls into one run per tick through the atomic mPending: Execute sets
 * it, OnTimer takes it and runs the command in the timer's context. The tick is a separate command
 * object, replaced whenever the refresh time is set; without a timer the adapter deletes it
 * itself.
 */
#include "Corvel/System/CTimerCommandAdapter.h"

#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* timer, Core::ICommand* command, int ownershipMode)
    : mPending(false),
      mTimer(timer),
      mCommand(command, ownershipMode),
      mTickCommand(new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::OnTimer)),
      mRefreshTime(kDefaultRefreshTimeMs)
{
  if (mTimer != nullptr)
    mTimer->RegisterTimer(mRefreshTime, mTickCommand);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
  if (mTimer != nullptr)
    mTimer->UnregisterTimer(mTickCommand, true);
  else
    delete mTickCommand;
}

void CTimerCommandAdapter::Execute()
{
  mPending.store(true);
}

void CTimerCommandAdapter::SetRefreshTime(int ms)
{
  Core::ICommand* tick = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::OnTimer);
  if (mTimer != nullptr)
  {
    // The old tick goes first, but mPending is untouched, so a request made before the change is
    // served by the new tick.
    mTimer->UnregisterTimer(mTickCommand, true);
    mTimer->RegisterTimer(ms, tick);
  }
  else
  {
    delete mTickCommand;
  }
  mTickCommand = tick;
  mRefreshTime = ms;
}

int CTimerCommandAdapter::GetRefreshTime()
{
  return mRefreshTime;
}

void CTimerCommandAdapter::OnTimer()
{
  // Cleared before the run, so a request that arrives while the command executes is kept for the
  // next tick.
  if (!mPending.exchange(false))
    return;
  if (Core::ICommand* command = mCommand.Get())
    command->Execute();
}

} // namespace System
} // namespace Corvel
