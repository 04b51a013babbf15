#pragma once
// Custom widgets: skin elements added by code outside the skin engine. A factory registered under an
// element name builds an ICustomWidget from the element's attributes; the skin hosts it in a light widget
// (CCustomWidgetWrapper) that lays it out, draws it through its graphics and passes it the mouse and the
// keyboard. The widget reaches model objects by name through the connection it is given, and asks for
// redraws through the connection's notifier. Graphics and handlers belong to the widget.

#include <cairo.h>

#include "Corvel/AppEngine/IAppModelConnect.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace AppEngine {

// The host of a custom widget, as the widget sees it.
class IAppGuiNotifier
{
public:
  // Asks for this rectangle of the widget (widget coordinates) to be drawn again.
  virtual void InvalidateRect(int x, int y, int width, int height) = 0;
  virtual ~IAppGuiNotifier() {}
};

class IAppGuiConnect : public virtual IAppModelConnect
{
public:
  virtual IAppGuiNotifier* GetNotifier() = 0;
};

class ICustomWidgetGraphics
{
public:
  // -1: the widget has no width (height) of its own.
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  // context: the cairo state of the surface being drawn, in widget coordinates.
  virtual void Draw(cairo_t* context) = 0;
  virtual bool IsTransparent() = 0;
  virtual bool HitTest(int x, int y) = 0;
  virtual ~ICustomWidgetGraphics() {}
};

// Each operation returns whether the event was handled; unhandled events get the default handling.
class ICustomWidgetKeyboardHandler
{
public:
  virtual bool WantsKey(GUI::IKeyEvent const& event) = 0;
  virtual bool OnKeyDown(GUI::IKeyEvent const& event) = 0;
  virtual bool OnKeyUp(GUI::IKeyEvent const& event) = 0;
  virtual void OnFocusGained(GUI::IEvent const& event) = 0;
  virtual void OnFocusLost(GUI::IEvent const& event) = 0;
  virtual ~ICustomWidgetKeyboardHandler() {}
};

class ICustomWidgetMouseHandler
{
public:
  virtual bool OnLeftButtonDown(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLeftButtonUp(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLeftClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLeftDoubleClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRightButtonDown(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRightButtonUp(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRightClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRightDoubleClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseEnter(GUI::IMouseEvent const& event) = 0;
  virtual bool OnOtherButtonDown(GUI::IMouseEvent const& event) = 0;
  virtual bool OnOtherButtonUp(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseLeave(GUI::IMouseEvent const& event) = 0;
  // Moves with or without a button held.
  virtual bool OnMouseMove(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseWheel(GUI::IMouseEvent const& event) = 0;
  virtual ~ICustomWidgetMouseHandler() {}
};

class ICustomWidget
{
public:
  // Returns the previous log.
  virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
  virtual bool Connect(IAppGuiConnect& connection) = 0;
  virtual void Disconnect() = 0;
  // Null: the widget draws nothing.
  virtual ICustomWidgetGraphics* GetGraphics() = 0;
  virtual ICustomWidgetKeyboardHandler* GetKeyboardHandler() = 0;
  virtual ICustomWidgetMouseHandler* GetMouseHandler() = 0;
  virtual ~ICustomWidget() {}
};

class ICustomWidgetFactory
{
public:
  // Not called by the skin engine; returns the previous log.
  virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
  // A new widget (owned by the caller) built from the element's attributes, or null.
  virtual ICustomWidget* Create(Containers::IConstNamedAttributes const& attributes) const = 0;
  virtual ~ICustomWidgetFactory() {}
};

} // namespace AppEngine
} // namespace Corvel
