#pragma once
// CLightWidgetAdapter: the native widget that hosts a tree of light widgets. Its drawer is the root's
// recursive drawer, its size and enabled state follow the root's, and its mouse and keyboard targets route
// every native input event to the right light widget: mouse events to the widget under the pointer or to
// the one that captured the mouse, key events to the widget with the focus. Its input manager keeps that
// focus and capture. Main (GUI) thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/IInputTargets.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace GUI {

class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
  class CInputManager : public IInputManager
  {
  public:
    explicit CInputManager(CLightWidgetAdapter& adapter) : mFocus(nullptr), mCapture(nullptr), mAdapter(adapter) {}
    ILightWidget* SetFocus(ILightWidget* widget) override;
    ILightWidget* GetFocus() override { return mFocus; }
    ILightWidget* SetCapture(ILightWidget* widget) override;
    ILightWidget* GetCapture() override { return mCapture; }
    bool HasCapture(ILightWidget* widget) override { return widget != nullptr && widget == mCapture; }
    void Forget(ILightWidget* widget) override;

  private:
    friend class CLightWidgetAdapter;
    ILightWidget* mFocus;    // not owned
    ILightWidget* mCapture;  // not owned
    CLightWidgetAdapter& mAdapter;
  };

  class CMouseTarget : public IMouseTarget
  {
  public:
    explicit CMouseTarget(CLightWidgetAdapter& adapter) : mHovered(nullptr), mAdapter(adapter) {}
    void OnLeftButtonDown(IMouseEvent const& event) override;
    void OnLeftButtonUp(IMouseEvent const& event) override;
    void OnLeftClick(IMouseEvent const&) override {}
    void OnLeftDoubleClick(IMouseEvent const& event) override;
    void OnRightButtonDown(IMouseEvent const& event) override;
    void OnRightButtonUp(IMouseEvent const& event) override;
    void OnRightClick(IMouseEvent const&) override {}
    void OnRightDoubleClick(IMouseEvent const& event) override;
    void OnMouseEnter(IMouseEvent const& event) override;
    void OnMouseMove(IMouseEvent const& event) override;
    void OnMouseHover(IMouseEvent const& event) override;
    void OnMouseLeave(IMouseEvent const& event) override;
    void OnMouseDrag(IMouseEvent const& event) override;
    void OnMouseWheel(IMouseEvent const& event) override;

  private:
    friend class CLightWidgetAdapter;
    void Press(IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&));
    void Release(IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&),
                 void (IMouseTarget::*click)(IMouseEvent const&));

    ILightWidget* mHovered;  // not owned
    CLightWidgetAdapter& mAdapter;
  };

  class CKeyboardTarget : public IKeyboardTarget
  {
  public:
    explicit CKeyboardTarget(CLightWidgetAdapter& adapter) : mAdapter(adapter) {}
    void OnKeyDown(IKeyEvent const& event) override;
    void OnKeyUp(IKeyEvent const& event) override;
    void OnKeyEvent(IKeyEvent const& event) override;
    bool WantsKey(IKeyEvent const& event) override;
    void OnFocusGained(IEvent const& event) override;
    // The native view lost the focus: the focused light widget loses it and the capture is cleared.
    void OnFocusLost(IEvent const& event) override;

  private:
    IKeyboardTarget* FocusTarget();
    CLightWidgetAdapter& mAdapter;
  };

  // Hosts root; ownershipMode 1 deletes it with the adapter.
  CLightWidgetAdapter(ILightWidget* root, int ownershipMode);
  ~CLightWidgetAdapter() override;

  ILightWidget* GetLightWidget() { return mRoot.Get(); }
  IInputManager& GetInputManager() { return mInputManager; }
  // Drops the focus, then deletes the root's children (dialogs rebuilding their content).
  void Clear();
  // The light widget at point (root coordinates), or null: the topmost visible child strictly containing
  // the point is searched first; a widget answers itself when enabled, mouse sensitive and hit.
  ILightWidget* HitTestLightWidget(Core::C2DPoint const& point);
  ILightWidget* GetHovered() { return mMouseTarget.mHovered; }

  bool CreateNative(IWidget* parent) override { return CreateNativeInWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override;
  bool HitTest(Core::C2DPoint const& point) override;
  void SetMouseSensitive(bool sensitive) override;
  void SetCursor(ICursor* cursor) override;
  // The cursor of the hovered light widget.
  ICursor* GetCursor() override;
  IWidgetEventsTarget* GetEventsTarget() override { return this; }
  IMouseTarget* GetMouseTarget() override { return &mMouseTarget; }
  IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboardTarget; }

  // Notifications, seen before the native widget's own target.
  void OnBoundsChanged(ISizeEvent const& event) override;
  void OnStateChanged(IEnableEvent const& event) override;
  void OnDestroy(IEvent const& event) override;

private:
  static ILightWidget* HitTestTree(ILightWidget& widget, Core::C2DPoint const& point);
  void DropFocus();
  void FollowRootSize();
  void FollowRootEnabled();

  Core::TOwnership<ILightWidget> mRoot;
  CInputManager mInputManager;
  CMouseTarget mMouseTarget;
  CKeyboardTarget mKeyboardTarget;
  Core::TCommand<CLightWidgetAdapter> mRootResizeCommand;
  Core::TCommand<CLightWidgetAdapter> mRootEnableCommand;
};

} // namespace GUI
} // namespace Corvel
