#pragma once
// The GUI object interfaces: IObject (what native widgets, light widgets and windows share), IWidgetBase
// (what native and light widgets share), ISystemObject (an object backed by a native handle), IWidget (a
// native widget), IWindow (a top-level window) and IWindowProc (receiver of native events). Operations are
// in slot order. Positions are in pixels, top-left origin, y down.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/Graphics/I2DSize.h"

namespace Corvel {
namespace System {
class ITimerProvider;
class IThreadInvoker;
} // namespace System

namespace GUI {

class IEvent;
class INativeEvent;
class ICursor;
class IWidget;

class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
  // IsEnabled, GetEnableChangedEvent (IConstEnable) and Enable (IEnable: sets the enabled state) come first.
  // The native window holding the object (a window: its owner window).
  virtual void* GetNativeWindow() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() = 0;
  virtual bool IsVisibleOnScreen() = 0;
  virtual Core::IEventProvider& GetVisibleChangedEvent() = 0;
  virtual void SetPosition(Core::C2DPoint const& position) = 0;
  virtual void Move(Core::C2DVector const& offset) = 0;
  virtual Core::C2DPoint GetPosition() = 0;
  virtual void BringToFront() = 0;
  virtual bool IsTransparent() = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual bool HasFocus() = 0;
  virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() = 0;
  virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
  virtual Core::TIArgEventProvider<IEvent const&>& GetInputEvents() = 0;
};

class IWidgetBase : public virtual IObject
{
public:
  enum EWidgetState { kDisabled = 0, kNormal = 1, kFocused = 2, kMouseOver = 3 };

  virtual void SetAutoFocus(bool autoFocus) = 0;
  virtual bool GetAutoFocus() = 0;
  virtual bool IsMouseOver() = 0;
  virtual bool HitTest(Core::C2DPoint const& point) = 0;
  virtual Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() = 0;
  virtual Core::IEventProvider& GetMouseOverChangedEvent() = 0;
  virtual void SetMouseSensitive(bool sensitive) = 0;
  virtual bool IsMouseSensitive() = 0;
  virtual void RedrawRect(Core::C2DRectangle const& rect) = 0;
  virtual void Redraw() = 0;
  // Holds a clone of cursor (none for null).
  virtual void SetCursor(ICursor* cursor) = 0;
  virtual ICursor* GetCursor() = 0;
  virtual Core::C2DPoint GetPositionInHost() = 0;
  virtual Core::IEventProvider& GetHostPositionChangedEvent() = 0;
};

class ISystemObject
{
public:
  virtual void Destroy() = 0;
  virtual Core::IEventProvider& GetDestroyedEvent() = 0;
  virtual bool IsCreated() = 0;
  virtual Core::C2DSize GetClientSize() = 0;
  virtual Core::C2DRectangle GetClientRect() = 0;
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual ~ISystemObject() {}
};

class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
  virtual void* GetNativeHandle() = 0;
  // The widget of the view's superview; null for a content view or without a view.
  virtual IWidget* GetParent() = 0;
  virtual void SetParent(IWidget& parent) = 0;
  // A new iterator over the widgets of the view's subviews (the caller deletes it).
  virtual Containers::IIterator<IWidget>* CreateChildIterator() = 0;
  virtual void PlaceAbove(IWidget& sibling) = 0;
  virtual Core::C2DPoint GetPositionInWindow() = 0;
  virtual Core::C2DPoint GetScreenPosition() = 0;
  virtual Core::IEventProvider& GetMovedToWindowEvent() = 0;
};

class CDefaultButtonManager;

class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
  virtual void* GetNativeHandle() = 0;
  virtual void ShowOnTop() = 0;
  virtual Core::IEventProvider& GetClosedEvent() = 0;
  virtual Core::IEventProvider& GetFrameChangedEvent() = 0;
  virtual void SetTitle(char const* title) = 0;
  virtual char const* GetTitle() = 0;
  virtual IWidget* GetContentWidget() = 0;
  virtual void SetContentWidget(IWidget* widget, int ownershipMode) = 0;
  virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
  virtual void SetCloseOnEscape(bool close) = 0;
  virtual int RunModal() = 0;
  virtual void EndModal() = 0;
  virtual void EndModalAsync() = 0;
};

class IWindowProc
{
public:
  // Hands a native event back to the platform's default handling.
  virtual void CallNativeDefault(INativeEvent& event) = 0;
  virtual ~IWindowProc() {}
};

} // namespace GUI
} // namespace Corvel
