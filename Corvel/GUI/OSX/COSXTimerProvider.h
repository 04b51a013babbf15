#pragma once
// COSXTimerProvider: runs registered commands from repeating run-loop timers of the GUI thread, in the
// default, modal-panel and event-tracking modes (so also while a modal panel, an alert or a tracking loop
// runs). Without a run loop the provider is parked: timers are kept but never fire until SetRunLoop gives
// one. The provider owns its timers, never the commands (except UnregisterTimer with destroy).

#include <unordered_map>

#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace GUI {

class COSXTimerProvider : public virtual System::ITimerProvider
{
public:
  // runLoop: a CFRunLoop (not retained), or null.
  explicit COSXTimerProvider(void* runLoop);
  // Stops and releases every timer; commands are not deleted.
  ~COSXTimerProvider() override;

  // A command registered again keeps only its newest timer. Null does nothing.
  void RegisterTimer(int periodMs, Core::ICommand* command) override;
  void UnregisterTimer(Core::ICommand* command, bool destroy) override;
  // Moves every timer to runLoop (null parks them); fire dates and intervals are kept.
  void SetRunLoop(void* runLoop);

  // The timer of command (a CFRunLoopTimer), or null; for tests.
  void* GetTimer(Core::ICommand* command) const;

private:
  void AddToLoop(void* timer);
  void RemoveFromLoop(void* timer);

  void* mRunLoop;
  std::unordered_map<Core::ICommand*, void*> mTimers;
};

} // namespace GUI
} // namespace Corvel
