#pragma once
// The capture flag of the capture objects: BeginCapture and EndCapture set it and notify their event
// only when it changes, so a repeated call does nothing.

#include "Corvel/Core/INotify.h"

namespace Corvel {
namespace DataModel {
namespace Private {

// Sets captured to state and notifies event, unless captured already has that state.
inline void ChangeCaptured(bool& captured, bool state, Core::INotify const& event)
{
  if (captured == state)
    return;
  captured = state;
  event.Notify();
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
