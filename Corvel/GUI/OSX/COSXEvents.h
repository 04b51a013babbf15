#pragma once
// Native events: every message a run-time view or window class overrides reaches the framework as one of
// these. A native event remembers the receiver, the selector and the argument, can pass the message on to
// a superclass's implementation (CallDefault) and carries the answer back. The framework events built on
// them (mouse, wheel, key, modifier key, position, size, creation and enable events) read the NSEvent and
// keep a native event to fall back on. All live on the stack of the method that received the message.

#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/GUI/IEvent.h"
#include "Corvel/GUI/IWidgetEventsTarget.h"
#include "Corvel/GUI/Private/CEvents.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {
namespace Private {

// Framework key codes.
enum EKeyCode
{
  kKeyCharacter = 0,
  kKeyReturn = 1,
  kKeySpace = 2,
  kKeyTab = 3,
  kKeyEscape = 4,
  kKeyShift = 5,
  kKeyAlt = 6,
  kKeyUp = 7,
  kKeyDown = 8,
  kKeyLeft = 9,
  kKeyRight = 10,
  kKeyPageUp = 11,
  kKeyPageDown = 12,
  kKeyDelete = 13,
  kKeyBack = 14,
  kKeyNone = 15
};

// Modifier masks of NSEvent's modifierFlags.
constexpr NSEventModifierFlags kOptionMask = 0x80000;
constexpr NSEventModifierFlags kShiftMask = 0x20000;
constexpr NSEventModifierFlags kControlMask = 0x40000;
constexpr NSEventModifierFlags kFunctionKeyMask = 0x800000;

// The framework key code of an NSEvent (15 for null or for an event that is no key or modifier change).
int OSXGetKeyCode(id event);
// The one character the event typed, as its low byte read as a signed value; -1 unless exactly one.
int OSXGetCharacter(id event);
// Modifier ids 0 Option, 1 Shift, 2 Control; false for other ids and without an event.
bool OSXIsModifierKeyDown(id event, int key);

class COSXNativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
  COSXNativeEvent(id receiver, SEL selector) : mReceiver(receiver), mSelector(selector) {}
  COSXNativeEvent(COSXNativeEvent const&) = default;

  INativeEvent* GetNativeEvent() const override { return const_cast<COSXNativeEvent*>(this); }
  // Sends the message to superclass's implementation when it has one (no argument, no answer).
  void CallDefault(void* superclass) override;
  void* GetObject() override { return mReceiver; }
  void* GetSelector() override { return const_cast<objc_selector*>(mSelector); }
  void* GetNSEvent() override { return nullptr; }
  void* GetArgument() override { return nullptr; }

protected:
  // The superclass as objc_super when it answers the selector, else false.
  bool PrepareSuper(void* superclass, objc_super& super) const;

  id mReceiver;
  SEL mSelector;
};

class COSXNativeBoolReturnEvent : public COSXNativeEvent
{
public:
  COSXNativeBoolReturnEvent(id receiver, SEL selector) : COSXNativeEvent(receiver, selector), mResult(NO) {}
  void CallDefault(void* superclass) override;
  BOOL mResult;
};

class COSXNativeBoolEvent : public COSXNativeEvent
{
public:
  COSXNativeBoolEvent(id receiver, SEL selector, BOOL argument)
      : COSXNativeEvent(receiver, selector), mArgument(argument)
  {
  }
  void CallDefault(void* superclass) override;
  BOOL GetBool() const { return mArgument; }

private:
  BOOL mArgument;
};

class COSXNativeNSEvent : public COSXNativeEvent
{
public:
  COSXNativeNSEvent(id receiver, SEL selector, id event);
  COSXNativeNSEvent(COSXNativeNSEvent const&) = default;
  void CallDefault(void* superclass) override;
  void* GetNSEvent() override { return mEvent; }
  id GetEvent() const { return mEvent; }
  id GetReceiver() const { return mReceiver; }
  void SetForward(bool forward) { mForward = forward; }

private:
  id mEvent;
  bool mForward;
};

class COSXNativeDrawEvent : public COSXNativeEvent
{
public:
  COSXNativeDrawEvent(id receiver, SEL selector, CGRect rect) : COSXNativeEvent(receiver, selector), mRect(rect) {}
  void CallDefault(void* superclass) override;
  void* GetArgument() override { return &mRect; }

private:
  CGRect mRect;
};

class COSXNativeHitTestEvent : public COSXNativeEvent
{
public:
  COSXNativeHitTestEvent(id receiver, SEL selector, CGPoint point)
      : COSXNativeEvent(receiver, selector), mResult(nullptr), mPoint(point)
  {
  }
  void CallDefault(void* superclass) override;
  void* GetArgument() override { return &mPoint; }
  CGPoint GetPoint() const { return mPoint; }
  id mResult;

private:
  CGPoint mPoint;
};

class COSXNativeNotificationEvent : public COSXNativeEvent
{
public:
  COSXNativeNotificationEvent(id receiver, SEL selector, id notification)
      : COSXNativeEvent(receiver, selector), mNotification(notification)
  {
  }
  void CallDefault(void* superclass) override;

private:
  id mNotification;
};

class COSXNativeShouldCloseEvent : public COSXNativeEvent
{
public:
  COSXNativeShouldCloseEvent(id receiver, SEL selector, id sender)
      : COSXNativeEvent(receiver, selector), mAnswer(true), mSender(sender)
  {
  }
  void CallDefault(void* superclass) override;
  bool mAnswer;

private:
  id mSender;
};

// A mouse event over an NSEvent native event, with the button state the widget recorded when it was built.
class COSXMouseEvent : public virtual IMouseEvent
{
public:
  COSXMouseEvent(COSXNativeNSEvent& native, bool leftDown, bool rightDown, bool otherDown)
      : mNative(&native), mLeftDown(leftDown), mRightDown(rightDown), mOtherDown(otherDown)
  {
  }
  INativeEvent* GetNativeEvent() const override { return mNative; }
  // The event's location in the receiving view, in framework coordinates; (0, 0) without event or view.
  Core::C2DPoint GetPosition() const override;
  bool IsModifierKeyDown(int key) const override;
  bool IsButtonDown(int button) const override;
  bool IsAnyButtonDown() const override;

protected:
  COSXNativeNSEvent* mNative;

private:
  bool mLeftDown, mRightDown, mOtherDown;
};

class COSXMouseWheelEvent : public COSXMouseEvent, public virtual IMouseWheelEvent
{
public:
  COSXMouseWheelEvent(COSXNativeNSEvent& native, bool leftDown, bool rightDown, bool otherDown)
      : COSXMouseEvent(native, leftDown, rightDown, otherDown)
  {
  }
  // deltaY truncated toward zero.
  int GetWheelDelta() const override;
};

class COSXKeyEvent : public virtual IKeyEvent
{
public:
  explicit COSXKeyEvent(COSXNativeNSEvent& native) : mNative(&native) {}
  INativeEvent* GetNativeEvent() const override { return mNative; }
  int GetKeyCode() const override { return OSXGetKeyCode(mNative->GetEvent()); }
  int GetCharacter() const override { return OSXGetCharacter(mNative->GetEvent()); }
  bool IsModifierKeyDown(int key) const override { return OSXIsModifierKeyDown(mNative->GetEvent(), key); }
  bool IsKeyEvent() const override { return true; }

private:
  COSXNativeNSEvent* mNative;
};

// A Shift or Option change as a key of its own; its native event is a dummy one.
class COSXModifierKeyEvent : public virtual IKeyEvent
{
public:
  COSXModifierKeyEvent(COSXNativeNSEvent& native, int keyCode) : mNative(&native), mKeyCode(keyCode) {}
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(&mDummy); }
  int GetKeyCode() const override { return mKeyCode; }
  int GetCharacter() const override { return -1; }
  bool IsModifierKeyDown(int key) const override { return OSXIsModifierKeyDown(mNative->GetEvent(), key); }
  bool IsKeyEvent() const override { return true; }

private:
  COSXNativeNSEvent* mNative;
  CDummyEvent mDummy;
  int mKeyCode;
};

class COSXPositionEvent : public virtual IPositionEvent
{
public:
  explicit COSXPositionEvent(CGPoint origin) : mOrigin(origin) {}
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(&mDummy); }
  // Always (0, 0): receivers read the position from the widget.
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(0, 0); }
  CGPoint GetNativeOrigin() const { return mOrigin; }

private:
  CDummyEvent mDummy;
  CGPoint mOrigin;
};

class COSXSizeEvent : public virtual ISizeEvent
{
public:
  explicit COSXSizeEvent(Core::C2DSize const& size) : mSize(size) {}
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(&mDummy); }
  Core::C2DSize GetSize() const override { return mSize; }

private:
  CDummyEvent mDummy;
  Core::C2DSize mSize;
};

class COSXOpenEvent : public virtual IWindowCreateEvent
{
public:
  explicit COSXOpenEvent(Core::C2DRectangle const& rect) : mRect(rect) {}
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(&mDummy); }
  Core::C2DRectangle GetRect() const override { return mRect; }

private:
  CDummyEvent mDummy;
  Core::C2DRectangle mRect;
};

class COSXEnableEvent : public virtual IEnableEvent
{
public:
  explicit COSXEnableEvent(COSXNativeBoolEvent& native) : mNative(&native) {}
  INativeEvent* GetNativeEvent() const override { return mNative; }
  bool IsEnabled() const override { return mNative->GetBool() != NO; }

private:
  COSXNativeBoolEvent* mNative;
};

} // namespace Private
} // namespace GUI
} // namespace Corvel
