/*
 * Forwards input events in two ways. The delegating targets call the same method on another
 * target, read anew for each event, so the delegate can be changed between two events. The native
 * targets instead take the platform event out of the toolkit event and give it to the widget's
 * window procedure. Neither way queues or changes an event, and only WantsKey returns an answer to
 * the caller.
 */
#include "Corvel/GUI/CInputTargets.h"

#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

// Defines one CMouseTarget method that calls the method of the same name on the delegate, so
// OnLeftClick can only reach OnLeftClick there. A further mouse event needs a line in the list
// below as well as its declaration in the class.
#define CORVEL_FORWARD_MOUSE(Handler)                                                                        \
  void CMouseTarget::Handler(IMouseEvent const& event)                                                       \
  {                                                                                                          \
    if (mDelegate != nullptr)                                                                                \
      mDelegate->Handler(event);                                                                             \
  }

CORVEL_FORWARD_MOUSE(OnLeftButtonDown)
CORVEL_FORWARD_MOUSE(OnLeftButtonUp)
CORVEL_FORWARD_MOUSE(OnLeftClick)
CORVEL_FORWARD_MOUSE(OnLeftDoubleClick)
CORVEL_FORWARD_MOUSE(OnRightButtonDown)
CORVEL_FORWARD_MOUSE(OnRightButtonUp)
CORVEL_FORWARD_MOUSE(OnRightClick)
CORVEL_FORWARD_MOUSE(OnRightDoubleClick)
CORVEL_FORWARD_MOUSE(OnMouseEnter)
CORVEL_FORWARD_MOUSE(OnMouseMove)
CORVEL_FORWARD_MOUSE(OnMouseHover)
CORVEL_FORWARD_MOUSE(OnMouseLeave)
CORVEL_FORWARD_MOUSE(OnMouseDrag)
CORVEL_FORWARD_MOUSE(OnMouseWheel)

#undef CORVEL_FORWARD_MOUSE

void CKeyboardTarget::OnKeyDown(IKeyEvent const& event)
{
  if (mDelegate != nullptr)
    mDelegate->OnKeyDown(event);
}

void CKeyboardTarget::OnKeyUp(IKeyEvent const& event)
{
  if (mDelegate != nullptr)
    mDelegate->OnKeyUp(event);
}

void CKeyboardTarget::OnKeyEvent(IKeyEvent const& event)
{
  if (mDelegate != nullptr)
    mDelegate->OnKeyEvent(event);
}

bool CKeyboardTarget::WantsKey(IKeyEvent const& event)
{
  return mDelegate != nullptr && mDelegate->WantsKey(event);
}

void CKeyboardTarget::OnFocusGained(IEvent const& event)
{
  if (mDelegate != nullptr)
    mDelegate->OnFocusGained(event);
}

void CKeyboardTarget::OnFocusLost(IEvent const& event)
{
  if (mDelegate != nullptr)
    mDelegate->OnFocusLost(event);
}

void CNativeMouseTarget::PassOn(IEvent const& event)
{
  // CallNativeDefault takes a reference, so an event for which GetNativeEvent returns null has
  // nothing to pass and ends here.
  if (INativeEvent* native = event.GetNativeEvent())
    mWindowProc->CallNativeDefault(*native);
}

void CNativeMouseTarget::OnLeftButtonDown(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnLeftButtonUp(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnLeftClick(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnLeftDoubleClick(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnRightButtonDown(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnRightButtonUp(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnRightDoubleClick(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnMouseHover(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnMouseDrag(IMouseEvent const& event) { PassOn(event); }
void CNativeMouseTarget::OnMouseWheel(IMouseEvent const& event) { PassOn(event); }

void CNativeKeyboardTarget::PassOn(IEvent const& event)
{
  // The same rule as for the mouse: only an event that carries a native event reaches the window
  // procedure.
  if (INativeEvent* native = event.GetNativeEvent())
    mWindowProc->CallNativeDefault(*native);
}

void CNativeKeyboardTarget::OnKeyDown(IKeyEvent const& event) { PassOn(event); }
void CNativeKeyboardTarget::OnKeyUp(IKeyEvent const& event) { PassOn(event); }
void CNativeKeyboardTarget::OnKeyEvent(IKeyEvent const& event) { PassOn(event); }
// Focus changes arrive as plain IEvent rather than IKeyEvent, which is why PassOn takes the base
// type and can serve both kinds.
void CNativeKeyboardTarget::OnFocusGained(IEvent const& event) { PassOn(event); }
void CNativeKeyboardTarget::OnFocusLost(IEvent const& event) { PassOn(event); }

} // namespace GUI
} // namespace Corvel
