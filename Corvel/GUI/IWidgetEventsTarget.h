#pragma once
// Widget events: the notifications a native widget or window gives its events target (creation,
// destruction, bounds, position and enabled-state changes, moves to another window), and the framework
// events they carry. Operations are in slot order.

#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace GUI {

class ISizeEvent : public virtual IEvent
{
public:
  virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
  virtual bool IsEnabled() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
  // The requested frame.
  virtual Core::C2DRectangle GetRect() const = 0;
};

class IWidgetBaseEventsTarget
{
public:
  virtual void OnBoundsChanged(ISizeEvent const& event) = 0;
  virtual void OnPositionChanged(IPositionEvent const& event) = 0;
  virtual void OnStateChanged(IEnableEvent const& event) = 0;
  // A further notification; the native layer does not raise it.
  virtual void OnNotification(IEvent const& event) = 0;
  virtual ~IWidgetBaseEventsTarget() {}
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
  // Returns false to refuse the creation of the native object.
  virtual bool OnCreate(IWindowCreateEvent const& event) = 0;
  virtual void OnDestroy(IEvent const& event) = 0;
  virtual void OnMovedToWindow(IEvent const& event) = 0;
};

} // namespace GUI
} // namespace Corvel
