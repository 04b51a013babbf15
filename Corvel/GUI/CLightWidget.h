#pragma once
// CLightWidget: the implementation of every light widget. A derived class supplies its drawer
// (GetGraphics, connected with ConnectGraphics) and, where it takes input, delegates for the mouse and
// keyboard handlers. CLightWidget keeps the child list and z-order, visibility, enabled state, position,
// opacity, focus and mouse-over tracking and the visual state; it sends redraw requests up the tree,
// reduced by the opaque siblings drawn above, and draws the tree with clipping, an optional off-screen
// buffer and group opacity.
//
// Main (GUI) thread only.

#include <memory>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/CLiveness.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/ILightWidget.h"

namespace Corvel {
namespace GUI {

class CLightWidget : public virtual ILightWidget
{
public:
  typedef Core::TOwnership<ILightWidget> ChildHolder;

  CLightWidget();
  // Deletes the owned children; a derived class has called DisconnectGraphics before.
  ~CLightWidget() override;
  CLightWidget(CLightWidget const&) = delete;
  CLightWidget& operator=(CLightWidget const&) = delete;

  // IConstEnable, IEnable.
  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnabledChangedEvent; }
  void Enable(bool enabled) override;
  void SetEnabled(bool enabled) { Enable(enabled); }

  // IObject.
  void* GetNativeWindow() override;
  void SetVisible(bool visible) override;
  bool IsVisible() override { return mVisible; }
  bool IsVisibleOnScreen() override;
  Core::IEventProvider& GetVisibleChangedEvent() override { return mVisibleChangedEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void Move(Core::C2DVector const& offset) override;
  Core::C2DPoint GetPosition() override { return mPosition; }
  void BringToFront() override;
  // The drawer is transparent or the opacity is below 1.
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusChangedEvent() override { return mFocusChangedEvent; }
  // Stored as given: callers clamp to 0..1.
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return mOpacity; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return mOpacityChangedEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetInputEvents() override { return mInputEvents; }

  // IWidgetBase.
  void SetAutoFocus(bool autoFocus) override;
  bool GetAutoFocus() override;
  bool IsMouseOver() override;
  bool HitTest(Core::C2DPoint const& point) override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return mMouseHoverEvent; }
  Core::IEventProvider& GetMouseOverChangedEvent() override { return mMouseOverChangedEvent; }
  void SetMouseSensitive(bool sensitive) override { mMouseSensitive = sensitive; }
  bool IsMouseSensitive() override { return mMouseSensitive; }
  void RedrawRect(Core::C2DRectangle const& rect) override;
  void Redraw() override;
  void SetCursor(ICursor* cursor) override;
  ICursor* GetCursor() override { return mCursor; }
  Core::C2DPoint GetPositionInHost() override;
  Core::IEventProvider& GetHostPositionChangedEvent() override { return mHostPositionChangedEvent; }

  // ILightWidget.
  IWidget* GetHost() override;
  IInputManager* GetInputManager() override;
  void SetHost(IWidget* host, IInputManager* inputManager) override;
  Core::IEventProvider& GetVisibleOnScreenChangedEvent() override { return mVisibleOnScreenChangedEvent; }
  void NotifyVisibleOnScreenChanged() override;
  void NotifyHostPositionChanged() override;
  ILightWidget* GetParent() override { return mParent; }
  void SetParent(ILightWidget* parent, int ownershipMode) override;
  void AddChild(ILightWidget* child, int ownershipMode) override;
  int RemoveChild(ILightWidget* child) override;
  void DeleteChildren() override;
  Containers::IIterator<ILightWidget>* GetChildren() override;
  using ILightWidget::GetGraphics;
  Graphics::I2DGraphics const* GetGraphics() const override;
  Graphics::I2DGraphics* GetRecursiveGraphics() override;
  IKeyboardTarget* GetKeyboardTarget() override;
  IMouseTarget* GetMouseTarget() override;
  Core::TIConstValue<EWidgetState>& GetState() override { return mState; }
  void SetBuffered(bool buffered) override;
  bool IsBuffered() override;

  // Geometry kept with the layout code (CLightWidgetLayoutCell.cpp). The position in the host, or a point
  // moved by it, converted to screen coordinates by the host's view; (0, 0) and the point unchanged
  // without a host.
  virtual Core::C2DPoint GetScreenPosition();
  Core::C2DPoint ClientToScreen(Core::C2DPoint const& point);
  // The visible part of the widget in its outermost parent's container: empty when it or a parent is
  // hidden, else its rectangle cut to each parent's rectangle in turn.
  Core::C2DRectangle GetVisibleRectangle();
  // Follows every RedrawRect that passed the first checks.
  virtual Core::IEventProvider& GetRedrawnEvent() { return mRedrawnEvent; }
  // Receives the rectangle given to RedrawRect.
  virtual Core::TIArgEventProvider<Core::C2DRectangle const&>& GetRedrawAreaEvent() { return mRedrawAreaEvent; }
  // The size is the drawer's size; the widget's own size-changed event is never notified by this class.
  void SetSize(Core::C2DSize const& size) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  virtual CKeyboardTarget& GetKeyboardHandler() { return mKeyboardHandler; }
  virtual CMouseTarget& GetMouseHandler() { return mMouseHandler; }
  Core::IEventProvider& GetPositionChangedEvent() { return mPositionChangedEvent; }
  // Notified first thing when the widget is destroyed (listeners must not call it any more).
  Core::IEventProvider& GetDeletedEvent() { return mDeletedEvent; }

  // The drawing alpha (0..255) of an opacity: limited to 0..1, NaN counting as 1.
  static int OpacityToAlpha(float opacity);

protected:
  // Follows the drawer's redraw requests and size changes; derived constructors call it once the drawer
  // exists, derived destructors call DisconnectGraphics before the drawer goes.
  void ConnectGraphics();
  void DisconnectGraphics();

private:
  class CLightMouseTarget;
  class CLightKeyboardTarget;
  class CRecursiveGraphics;
  class CChildIterator;
  friend class CLightMouseTarget;
  friend class CLightKeyboardTarget;
  friend class CRecursiveGraphics;

  void UpdateState();
  void OnDrawerResized();
  int FindChild(ILightWidget const* child) const;
  Core::C2DRectangle GetChildRect(ILightWidget& child);
  // Reduces rect by sibling, drawn above it, inside clip (all in the parent's coordinates).
  static void Occlude(Core::C2DRectangle& rect, ILightWidget& sibling, Core::C2DRectangle const& clip);
  // Drops widget and its subtree from the input manager.
  static void ForgetTree(IInputManager& inputManager, ILightWidget& widget);

  std::vector<ChildHolder*> mChildren;  // drawing order, first = bottom
  bool mVisible;
  bool mEnabled;
  bool mMouseSensitive;
  Core::C2DPoint mPosition;
  float mOpacity;
  Core::TValue<EWidgetState, Core::CEventProvider> mState;
  ICursor* mCursor;
  ILightWidget* mParent;
  CLightWidget* mParentWidget;  // mParent when it is a CLightWidget (direct access to its children)
  IWidget* mHost;
  IInputManager* mInputManager;
  Core::CEventProvider mDeletedEvent;
  Core::CEventProvider mVisibleChangedEvent;
  Core::CEventProvider mEnabledChangedEvent;
  Core::CEventProvider mPositionChangedEvent;
  Core::CEventProvider mRedrawnEvent;
  Core::CEventProvider mSizeChangedEvent;
  Core::CEventProvider mMouseOverChangedEvent;
  Core::CEventProvider mFocusChangedEvent;
  Core::CEventProvider mOpacityChangedEvent;
  Core::CEventProvider mHostPositionChangedEvent;
  Core::CEventProvider mVisibleOnScreenChangedEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> mRedrawAreaEvent;
  Core::TArgEventProvider<Core::C2DPoint const&> mMouseHoverEvent;
  Core::TArgEventProvider<IEvent const&> mInputEvents;
  CKeyboardTarget mKeyboardHandler;
  CMouseTarget mMouseHandler;
  std::unique_ptr<CLightMouseTarget> mMouseTarget;
  std::unique_ptr<CLightKeyboardTarget> mKeyboardTarget;
  std::unique_ptr<CRecursiveGraphics> mRecursiveGraphics;
  Core::TArgCommand<IWidgetBase, Core::C2DRectangle const&> mRedrawCommand;
  Core::TCommand<CLightWidget> mDrawerResizeCommand;
  Core::C2DSize mLastDrawerSize;
  Core::CLiveness mLiveness;  // asked by the input targets after each handler
};

} // namespace GUI
} // namespace Corvel
