#pragma once
// CNativeWidgetEventsHandler: the default widget-events target of a native widget or window. Creation
// proceeds; bounds, position, state, destruction and the further notification need no platform handling;
// a move to another window goes back to the platform through the window procedure.

#include "Corvel/GUI/IWidgetEventsTarget.h"

namespace Corvel {
namespace GUI {

class IWindowProc;

class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
  explicit CNativeWidgetEventsHandler(IWindowProc& windowProc) : mWindowProc(&windowProc) {}

  void OnBoundsChanged(ISizeEvent const&) override {}
  void OnPositionChanged(IPositionEvent const&) override {}
  void OnStateChanged(IEnableEvent const&) override {}
  void OnNotification(IEvent const&) override {}
  bool OnCreate(IWindowCreateEvent const&) override { return true; }
  void OnDestroy(IEvent const&) override {}
  void OnMovedToWindow(IEvent const& event) override;

private:
  IWindowProc* mWindowProc;  // not owned
};

} // namespace GUI
} // namespace Corvel
