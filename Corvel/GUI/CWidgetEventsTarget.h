#pragma once
// CWidgetEventsTarget: a widget-events target that passes every notification on to another target (not
// owned). Classes deriving from a native widget or window place one in front of the default target to see
// their own notifications while keeping the default handling.

#include "Corvel/GUI/IWidgetEventsTarget.h"

namespace Corvel {
namespace GUI {

class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
  explicit CWidgetEventsTarget(IWidgetEventsTarget& target) : mTarget(&target) {}

  void OnBoundsChanged(ISizeEvent const& event) override { mTarget->OnBoundsChanged(event); }
  void OnPositionChanged(IPositionEvent const& event) override { mTarget->OnPositionChanged(event); }
  void OnStateChanged(IEnableEvent const& event) override { mTarget->OnStateChanged(event); }
  void OnNotification(IEvent const& event) override { mTarget->OnNotification(event); }
  bool OnCreate(IWindowCreateEvent const& event) override { return mTarget->OnCreate(event); }
  void OnDestroy(IEvent const& event) override { mTarget->OnDestroy(event); }
  void OnMovedToWindow(IEvent const& event) override { mTarget->OnMovedToWindow(event); }

private:
  IWidgetEventsTarget* mTarget;  // not owned
};

} // namespace GUI
} // namespace Corvel
