#pragma once
// CTimerCommandAdapter: coalesces requests to run a command. Execute only marks the command as pending
// (from any thread); the next tick of a timer (50 ms unless changed) runs it once, however many requests
// came in between.

#include <atomic>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTimeMs = 50;

  // Holds command with the ownership mode and registers its tick on timer.
  CTimerCommandAdapter(ITimerProvider* timer, Core::ICommand* command, int ownershipMode);
  // Unregisters (and deletes) the tick, then releases the command as its holder says.
  ~CTimerCommandAdapter() override;

  CTimerCommandAdapter(CTimerCommandAdapter const&) = delete;
  CTimerCommandAdapter& operator=(CTimerCommandAdapter const&) = delete;

  // Requests one run at the next tick.
  void Execute() override;
  // Registers a new tick with ms (also when unchanged).
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override;
  // The tick: runs the command once when a run was requested.
  virtual void OnTimer();

private:
  std::atomic<bool> mPending;
  ITimerProvider* mTimer;
  Core::TOwnership<Core::ICommand> mCommand;
  Core::ICommand* mTickCommand;  // owned through the provider's destroy flag
  int mRefreshTime;
};

} // namespace System
} // namespace Corvel
