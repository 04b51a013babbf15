/*
 * Drives commands from CFRunLoopTimers kept in mTimers, at most one per command. The command
 * pointer travels as the timer's info and comes back in TimerCallout, which executes it. Being in
 * the loop and being owned are separate: AddToLoop and RemoveFromLoop only change the loop's
 * modes, while the reference from creation lasts until UnregisterTimer or the destructor releases
 * it.
 */
#include "Corvel/GUI/OSX/COSXTimerProvider.h"

#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {

namespace {

void TimerCallout(CFRunLoopTimerRef, void* info)
{
  System::CNoUserGestureScope noGesture;  // a tick is never the user's input
  if (info != nullptr)
    static_cast<Core::ICommand*>(info)->Execute();
}

CFRunLoopMode const* Modes()
{
  static CFRunLoopMode const modes[3] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};
  return modes;
}

} // namespace

COSXTimerProvider::COSXTimerProvider(void* runLoop) : mRunLoop(runLoop), mTimers(16)
{
  mTimers.max_load_factor(1.0f);
}

COSXTimerProvider::~COSXTimerProvider()
{
  for (auto& entry : mTimers)
    if (entry.second != nullptr)
    {
      // The run loop holds its own reference, so releasing the timer without removing it would
      // leave it firing.
      RemoveFromLoop(entry.second);
      CFRelease(static_cast<CFRunLoopTimerRef>(entry.second));
    }
}

void COSXTimerProvider::AddToLoop(void* timer)
{
  if (mRunLoop == nullptr || timer == nullptr)
    return;
  for (int i = 0; i < 3; ++i)
    CFRunLoopAddTimer(static_cast<CFRunLoopRef>(mRunLoop), static_cast<CFRunLoopTimerRef>(timer), Modes()[i]);
}

void COSXTimerProvider::RemoveFromLoop(void* timer)
{
  if (mRunLoop == nullptr || timer == nullptr)
    return;
  for (int i = 0; i < 3; ++i)
    CFRunLoopRemoveTimer(static_cast<CFRunLoopRef>(mRunLoop), static_cast<CFRunLoopTimerRef>(timer), Modes()[i]);
}

void COSXTimerProvider::RegisterTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  // Without this the older timer would drop out of the map but stay in the loop.
  UnregisterTimer(command, false);
  // Seconds, used for both the first delay and the interval: 250 ms gives 0.25.
  const double period = periodMs * 0.001;
  // No retain or release callbacks, so the timer does not keep the command alive; it must be
  // unregistered before it is deleted elsewhere.
  CFRunLoopTimerContext context{0, command, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + period, period, 0, 0,
                                                 TimerCallout, &context);
  AddToLoop(timer);
  mTimers[command] = timer;
}

void COSXTimerProvider::UnregisterTimer(Core::ICommand* command, bool destroy)
{
  auto it = mTimers.find(command);
  if (it != mTimers.end())
  {
    void* timer = it->second;
    RemoveFromLoop(timer);
    mTimers.erase(it);
    if (timer != nullptr)
      CFRelease(static_cast<CFRunLoopTimerRef>(timer));
  }
  // Comes after the timer is gone, so no tick can reach the deleted command. It also applies to a
  // command that was never registered.
  if (destroy && command != nullptr)
    delete command;
}

void COSXTimerProvider::SetRunLoop(void* runLoop)
{
  if (runLoop == mRunLoop)
    return;
  // RemoveFromLoop works on mRunLoop, so the timers must leave the old loop before the member
  // changes.
  for (auto& entry : mTimers)
    RemoveFromLoop(entry.second);
  mRunLoop = runLoop;
  for (auto& entry : mTimers)
    AddToLoop(entry.second);
}

void* COSXTimerProvider::GetTimer(Core::ICommand* command) const
{
  auto it = mTimers.find(command);
  return it != mTimers.end() ? it->second : nullptr;
}

} // namespace GUI
} // namespace Corvel
