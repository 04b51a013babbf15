#pragma once
// CWidgetRoot: the root of every native widget. It keeps the state that exists before and after the native
// view (enabled, visible, size, position, opacity, cursor), applies each change to the view when there is
// one, reads the view's geometry back when asked, and owns the event providers through which others
// observe the widget. The native widget class derived from it creates and destroys the view, implements
// the abstract entries and fires the events that come from native notifications.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/GUI/CObjectRootState.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

class ILightWidget;

class CWidgetRoot : public virtual IWidget, public virtual IWindowProc, private CObjectRootState
{
public:
  CWidgetRoot();
  // Fires the deleted event, forgets the view (the native class destroyed it before) and the cursor.
  ~CWidgetRoot() override;
  CWidgetRoot(CWidgetRoot const&) = delete;
  CWidgetRoot& operator=(CWidgetRoot const&) = delete;

  // The framework widget linked to the native view, or null.
  static IWidget* FromNativeView(void* nativeView);

  // IConstEnable, IEnable.
  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnabledChangedEvent; }
  void Enable(bool enabled) override;

  // IObject.
  void* GetNativeWindow() override;
  void SetVisible(bool visible) override;
  bool IsVisible() override { return mVisible; }
  bool IsVisibleOnScreen() override;
  Core::IEventProvider& GetVisibleChangedEvent() override { return mVisibleChangedEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void Move(Core::C2DVector const& offset) override;
  Core::C2DPoint GetPosition() override;
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusChangedEvent() override { return mFocusChangedEvent; }
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return mOpacity; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return mOpacityChangedEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetInputEvents() override { return mBoundsChangedEvent; }

  // IWidgetBase.
  void SetAutoFocus(bool autoFocus) override { mAutoFocus = autoFocus; }
  bool GetAutoFocus() override { return mAutoFocus; }
  bool IsMouseOver() override { return mMouseOver; }
  bool HitTest(Core::C2DPoint const& point) override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return mPointEvent; }
  Core::IEventProvider& GetMouseOverChangedEvent() override { return mMouseOverChangedEvent; }
  void SetMouseSensitive(bool sensitive) override { mMouseSensitive = sensitive; }
  bool IsMouseSensitive() override { return mMouseSensitive; }
  void Redraw() override;
  void SetCursor(ICursor* cursor) override;
  ICursor* GetCursor() override { return mCursor; }
  Core::C2DPoint GetPositionInHost() override { return GetPositionInWindow(); }
  Core::IEventProvider& GetHostPositionChangedEvent() override { return mPositionChangedEvent; }

  // IWidget.
  void* GetNativeHandle() override { return mView; }
  IWidget* GetParent() override;
  void SetParent(IWidget& parent) override;
  Containers::IIterator<IWidget>* CreateChildIterator() override;
  void PlaceAbove(IWidget& sibling) override;
  Core::C2DPoint GetPositionInWindow() override;
  Core::C2DPoint GetScreenPosition() override;
  Core::IEventProvider& GetMovedToWindowEvent() override { return mMovedToWindowEvent; }

  // ISystemObject and the size entries.
  void Destroy() override;
  Core::IEventProvider& GetDestroyedEvent() override { return mDestroyedEvent; }
  bool IsCreated() override { return mView != nullptr; }
  void SetSize(Core::C2DSize const& size) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  Core::C2DSize GetClientSize() override;
  Core::C2DRectangle GetClientRect() override;
  Core::IEventProvider& GetDeletedEvent() { return mDeletedEvent; }

protected:
  void SetNativeHandle(void* view) { mView = view; }
  void SetMouseOver(bool mouseOver) { mMouseOver = mouseOver; }
  Core::TArgEventProvider<IEvent const&>& GetBoundsChangedProvider() { return mBoundsChangedEvent; }
  Core::CEventProvider& GetPositionChangedProvider() { return mPositionChangedEvent; }
  Core::CEventProvider& GetSizeChangedProvider() { return mSizeChangedEvent; }
  Core::CEventProvider& GetDestroyedProvider() { return mDestroyedEvent; }
  Core::CEventProvider& GetMovedToWindowProvider() { return mMovedToWindowEvent; }
  Core::CEventProvider& GetFocusChangedProvider() { return mFocusChangedEvent; }
  Core::CEventProvider& GetMouseOverChangedProvider() { return mMouseOverChangedEvent; }
  Core::CEventProvider& GetEnabledChangedProvider() { return mEnabledChangedEvent; }
  Core::CEventProvider& GetVisibleChangedProvider() { return mVisibleChangedEvent; }
  void StoreEnabled(bool enabled) { mEnabled = enabled; }
  void StoreVisible(bool visible) { mVisible = visible; }

private:
  void* mView;
  ICursor* mCursor;
  Core::CEventProvider mMouseOverChangedEvent;
  bool mMouseOver;
  Core::TArgEventProvider<Core::C2DPoint const&> mPointEvent;
  Core::CEventProvider mPositionChangedEvent;
  Core::CEventProvider mMovedToWindowEvent;
  bool mMouseSensitive;
  bool mAutoFocus;
  ILightWidget* mHostedLightWidget;
};

} // namespace GUI
} // namespace Corvel
