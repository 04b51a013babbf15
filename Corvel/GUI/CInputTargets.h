/*
 * Splits input handling into an exchangeable front and a fixed platform end. The delegating
 * targets can be given another delegate at any time, while the native ones are bound to one window
 * procedure at construction and have no setter. Both kinds hold plain pointers and delete nothing,
 * so whatever they point to must stay alive as long as events can arrive. The classes derive
 * virtually from their interfaces, so a class that reaches an interface along several virtual
 * paths still has a single base object of it.
 */
#pragma once
// The input targets widgets build on. CMouseTarget and CKeyboardTarget pass every event to a delegate
// (none: the event is swallowed); light widgets install their input handling through them.
// CNativeMouseTarget and CNativeKeyboardTarget are the default targets of a native widget: they hand the
// events to the widget's window procedure for the platform's default handling.

#include "Corvel/GUI/IInputTargets.h"

namespace Corvel {
namespace GUI {

// The forward declaration is enough because this header only stores a pointer to it; the calls are
// made in the .cpp file.
class IWindowProc;

class CMouseTarget : public virtual IMouseTarget
{
public:
  // Starting with null is valid: events are dropped until SetDelegate installs a target.
  explicit CMouseTarget(IMouseTarget* delegate = nullptr) : mDelegate(delegate) {}

  // Takes effect with the next event. The previous delegate is neither told nor deleted, and null
  // switches the forwarding off.
  void SetDelegate(IMouseTarget* delegate) { mDelegate = delegate; }
  IMouseTarget* GetDelegate() const { return mDelegate; }

  void OnLeftButtonDown(IMouseEvent const& event) override;
  void OnLeftButtonUp(IMouseEvent const& event) override;
  void OnLeftClick(IMouseEvent const& event) override;
  void OnLeftDoubleClick(IMouseEvent const& event) override;
  void OnRightButtonDown(IMouseEvent const& event) override;
  void OnRightButtonUp(IMouseEvent const& event) override;
  void OnRightClick(IMouseEvent const& event) override;
  void OnRightDoubleClick(IMouseEvent const& event) override;
  void OnMouseEnter(IMouseEvent const& event) override;
  void OnMouseMove(IMouseEvent const& event) override;
  void OnMouseHover(IMouseEvent const& event) override;
  void OnMouseLeave(IMouseEvent const& event) override;
  void OnMouseDrag(IMouseEvent const& event) override;
  void OnMouseWheel(IMouseEvent const& event) override;

private:
  IMouseTarget* mDelegate;  // not owned
};

class CKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CKeyboardTarget(IKeyboardTarget* delegate = nullptr) : mDelegate(delegate) {}

  void SetDelegate(IKeyboardTarget* delegate) { mDelegate = delegate; }
  IKeyboardTarget* GetDelegate() const { return mDelegate; }

  void OnKeyDown(IKeyEvent const& event) override;
  void OnKeyUp(IKeyEvent const& event) override;
  void OnKeyEvent(IKeyEvent const& event) override;
  // False without delegate.
  bool WantsKey(IKeyEvent const& event) override;
  void OnFocusGained(IEvent const& event) override;
  void OnFocusLost(IEvent const& event) override;

private:
  IKeyboardTarget* mDelegate;  // not owned
};

class CNativeMouseTarget : public virtual IMouseTarget
{
public:
  // Taken by reference, which leaves no null case: PassOn uses mWindowProc without testing it.
  explicit CNativeMouseTarget(IWindowProc& windowProc) : mWindowProc(&windowProc) {}

  void OnLeftButtonDown(IMouseEvent const& event) override;
  void OnLeftButtonUp(IMouseEvent const& event) override;
  void OnLeftClick(IMouseEvent const& event) override;
  void OnLeftDoubleClick(IMouseEvent const& event) override;
  void OnRightButtonDown(IMouseEvent const& event) override;
  void OnRightButtonUp(IMouseEvent const& event) override;
  void OnRightClick(IMouseEvent const&) override {}
  void OnRightDoubleClick(IMouseEvent const& event) override;
  // Enter, move and leave have empty bodies, so these events do not reach the window procedure
  // through this target.
  void OnMouseEnter(IMouseEvent const&) override {}
  void OnMouseMove(IMouseEvent const&) override {}
  void OnMouseHover(IMouseEvent const& event) override;
  void OnMouseLeave(IMouseEvent const&) override {}
  void OnMouseDrag(IMouseEvent const& event) override;
  void OnMouseWheel(IMouseEvent const& event) override;

private:
  void PassOn(IEvent const& event);

  IWindowProc* mWindowProc;  // not owned
};

class CNativeKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CNativeKeyboardTarget(IWindowProc& windowProc) : mWindowProc(&windowProc) {}

  void OnKeyDown(IKeyEvent const& event) override;
  void OnKeyUp(IKeyEvent const& event) override;
  void OnKeyEvent(IKeyEvent const& event) override;
  // Claims no key, whatever the event is; key events sent to the other handlers still go to the
  // window procedure.
  bool WantsKey(IKeyEvent const&) override { return false; }
  void OnFocusGained(IEvent const& event) override;
  void OnFocusLost(IEvent const& event) override;

private:
  // The parameter is the common base of key and focus events, so one method serves all the
  // forwarding handlers.
  void PassOn(IEvent const& event);

  IWindowProc* mWindowProc;  // not owned
};

} // namespace GUI
} // namespace Corvel
