#pragma once
// The capture state of an observable value: whether an edit gesture is in progress (a knob being dragged),
// with the events that bracket the gesture. IConstCapture reads the state; ICapture begins and ends it.
// BeginCapture on a captured object and EndCapture on an uncaptured one do nothing; otherwise the state
// changes first and the event fires after, so listeners read the new state.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Core {

class IConstCapture
{
public:
  virtual IEventProvider& GetBeginCaptureEvent() = 0;
  virtual IEventProvider& GetEndCaptureEvent() = 0;
  virtual bool IsCaptured() const = 0;
  virtual ~IConstCapture() {}
};

class ICapture : public virtual IConstCapture
{
public:
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
};

} // namespace Core
} // namespace Corvel
