#pragma once
// Helpers of the recording captures (curve and surface over time): the description of their time axis,
// the number of samples a history keeps, the duration of a history and the tick command on the timer.

#include <cmath>
#include <limits>

#include "Corvel/Core/ICommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {
namespace Private {

// Makes axis (a new description) the time axis: the real parameter "time", unit "s", from -durationSeconds
// to 0, default 0.
inline void MakeTimeAxisInfo(Objects::CParamInfo& axis, double durationSeconds)
{
  axis.SetType(Objects::kParamTypeReal);
  axis.SetName("time");
  axis.SetUnit("s");
  axis.SetMin(-durationSeconds);
  axis.SetMax(0.0);
  axis.SetDefault(0.0);
}

// trunc (trunc (durationSeconds * 1000) / periodMs) samples, within what an int holds.
inline int GetHistorySamples(double durationSeconds, double periodMs)
{
  const double samples = std::trunc(std::trunc(durationSeconds * 1000.0) / periodMs);
  if (!(samples > 0.0))
    return 0;
  return samples >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(samples);
}

// Sets the capacity of history for its duration and a tick every refreshTimeMs; this clears it.
template <class History>
void ApplyHistoryCapacity(History& history, double refreshTimeMs)
{
  history.SetCapacity(GetHistorySamples(history.GetDuration(), refreshTimeMs));
}

// Sets the duration of history to ms (a negative duration counts as 0), its capacity accordingly, and the
// x axis of info to the matching time axis.
template <class History, class Info>
void SetHistoryDuration(History& history, Info& info, int ms, double refreshTimeMs)
{
  if (ms < 0)
    ms = 0;
  const double seconds = ms * 0.001;
  history.SetDuration(seconds);
  ApplyHistoryCapacity(history, refreshTimeMs);
  Objects::CParamInfo axis;
  MakeTimeAxisInfo(axis, seconds);
  info.SetXInfo(axis);
}

// Makes tick (owned) the tick command: registered with timer every ms when there is a timer, in place of
// the current tickCommand, which is unregistered and destroyed.
inline void ReplaceTickCommand(System::ITimerProvider* timer, Core::ICommand*& tickCommand, Core::ICommand* tick,
                               int ms)
{
  if (timer != nullptr)
  {
    if (tickCommand != nullptr)
      timer->UnregisterTimer(tickCommand, true);
    tickCommand = tick;
    timer->RegisterTimer(ms, tickCommand);
  }
  else
  {
    delete tickCommand;
    tickCommand = tick;
  }
}

// Unregisters and destroys the tick command.
inline void ReleaseTickCommand(System::ITimerProvider* timer, Core::ICommand* tickCommand)
{
  if (timer != nullptr)
    timer->UnregisterTimer(tickCommand, true);
  else
    delete tickCommand;
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
