#pragma once
// Framework events and the native message behind them. Every framework event wraps an INativeEvent, so a
// handler that does not want an event can hand it back to the platform's default handling. Mouse and key
// events add the position, buttons, modifiers and key of the input; all are created on the stack of the
// call that delivers them and live only for that call. Operations are in slot order.

#include "Corvel/Core/C2DPoint.h"

namespace Corvel {
namespace GUI {

class INativeEvent
{
public:
  // Sends the message to superclass's implementation when it has one.
  virtual void CallDefault(void* superclass) = 0;
  // The receiver of the message.
  virtual void* GetObject() = 0;
  virtual void* GetSelector() = 0;
  // The NSEvent argument; null for messages of other kinds.
  virtual void* GetNSEvent() = 0;
  // The structured argument (the rectangle of a draw, the point of a hit test); null for other kinds.
  virtual void* GetArgument() = 0;
  virtual ~INativeEvent() {}
};

class IEvent
{
public:
  // The platform event behind the event; may be null.
  virtual INativeEvent* GetNativeEvent() const = 0;
  virtual ~IEvent() {}
};

class IPositionEvent : public virtual IEvent
{
public:
  // In the receiving widget's coordinates.
  virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
  enum EModifierKey { kAltKey = 0, kShiftKey = 1, kControlKey = 2 };
  enum EButton { kLeftButton = 0, kRightButton = 1, kOtherButton = 2 };

  // 0 Option/Alt, 1 Shift, 2 Control; other ids, and an event without platform event, answer false.
  virtual bool IsModifierKeyDown(int key) const = 0;
  // 0 left, 1 right, 2 other; other ids answer false.
  virtual bool IsButtonDown(int button) const = 0;
  // Buttons 0 to 3 asked in turn.
  virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IMouseEvent
{
public:
  // Positive upward, whole steps.
  virtual int GetWheelDelta() const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
  // The framework key code: 0 character, 1 Return, 2 Space, 3 Tab, 4 Escape, 5 Shift, 6 Alt, 7 to 10 the
  // arrows up, down, left, right, 11 Page Up, 12 Page Down, 13 Delete, 14 Back, 15 none.
  virtual int GetKeyCode() const = 0;
  // The typed character, or -1 when the platform event does not carry exactly one.
  virtual int GetCharacter() const = 0;
  virtual bool IsModifierKeyDown(int key) const = 0;
  // True for every platform key event.
  virtual bool IsKeyEvent() const = 0;
};

} // namespace GUI
} // namespace Corvel
