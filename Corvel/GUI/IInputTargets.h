#pragma once
// Input targets: every widget, native or light, receives mouse input through an IMouseTarget and key and
// focus input through an IKeyboardTarget. A native widget that hosts light widgets keeps their focus and
// mouse capture in an IInputManager. Operations are in slot order.

#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace GUI {

class ILightWidget;

class IMouseTarget
{
public:
  virtual void OnLeftButtonDown(IMouseEvent const& event) = 0;
  virtual void OnLeftButtonUp(IMouseEvent const& event) = 0;
  virtual void OnLeftClick(IMouseEvent const& event) = 0;
  virtual void OnLeftDoubleClick(IMouseEvent const& event) = 0;
  virtual void OnRightButtonDown(IMouseEvent const& event) = 0;
  virtual void OnRightButtonUp(IMouseEvent const& event) = 0;
  virtual void OnRightClick(IMouseEvent const& event) = 0;
  virtual void OnRightDoubleClick(IMouseEvent const& event) = 0;
  virtual void OnMouseEnter(IMouseEvent const& event) = 0;
  // The pointer moved with no button held.
  virtual void OnMouseMove(IMouseEvent const& event) = 0;
  virtual void OnMouseHover(IMouseEvent const& event) = 0;
  virtual void OnMouseLeave(IMouseEvent const& event) = 0;
  // The pointer moved with a button held.
  virtual void OnMouseDrag(IMouseEvent const& event) = 0;
  // event is an IMouseWheelEvent.
  virtual void OnMouseWheel(IMouseEvent const& event) = 0;
  virtual ~IMouseTarget() {}
};

class IKeyboardTarget
{
public:
  virtual void OnKeyDown(IKeyEvent const& event) = 0;
  virtual void OnKeyUp(IKeyEvent const& event) = 0;
  virtual void OnKeyEvent(IKeyEvent const& event) = 0;
  // Returns whether the target handles the key; the platform handles the keys nobody wants.
  virtual bool WantsKey(IKeyEvent const& event) = 0;
  virtual void OnFocusGained(IEvent const& event) = 0;
  virtual void OnFocusLost(IEvent const& event) = 0;
  virtual ~IKeyboardTarget() {}
};

// The focus and mouse capture of one light-widget host.
class IInputManager
{
public:
  // Returns the previous focus.
  virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
  virtual ILightWidget* GetFocus() = 0;
  // Returns the previous capture; notifies nobody.
  virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCapture() = 0;
  virtual bool HasCapture(ILightWidget* widget) = 0;
  // Drops widget from the focus, the capture and the host's mouse-over slot, notifying nobody.
  virtual void Forget(ILightWidget* widget) = 0;
  virtual ~IInputManager() {}
};

} // namespace GUI
} // namespace Corvel
