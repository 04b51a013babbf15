#pragma once
// CWidget: a native widget that owns its NSView. It creates the view inside a parent widget, window or
// light widget's host, draws it through its graphics (optionally through an off-screen buffer), turns the
// view's mouse, key, modifier, wheel and tracking messages into calls of its mouse and keyboard targets,
// hit-tests transparent parts through to the views behind, and reports creation, destruction, bounds and
// state changes to its events target. Subclasses replace the targets by overriding their getters.

#include <memory>
#include <vector>

#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/CNativeTargets.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/OSX/CWidgetBase.h"

namespace Corvel {
namespace Graphics {
class CDIBBitmap;
class I2DGraphics;
class IDrawSurface;
class ISimple2DRegion;
} // namespace Graphics

namespace GUI {

class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
  enum EDrawingMode { kDirectDrawing = 1, kBufferedDrawing = 2 };

  // The cursor is the arrow.
  CWidget();
  ~CWidget() override;

  // Virtual operations added to CWidgetBase's, in slot order.
  virtual bool Create(ILightWidget* parent) { return CreateInLightWidget(parent); }
  virtual bool Create(IWindow* parent) { return CreateInWindow(parent); }
  virtual bool Create(IWidget* parent) { return CreateNative(parent); }
  // Creates the view in the light widget's host, moved by the light widget's position in the host.
  virtual bool CreateInLightWidget(ILightWidget* parent);
  // Creates the view in the window's content widget; the widget becomes the window's (lent) content.
  virtual bool CreateInWindow(IWindow* window);
  // Creates the view inside the parent widget's view (CreateNativeInWidget or CreateNativeView).
  virtual bool CreateNative(IWidget* parent) = 0;
  // Whether point (widget coordinates) hits the widget: mouse sensitive, and opaque or hit by the graphics.
  bool HitTest(Core::C2DPoint const& point) override;
  virtual bool OnNativeCreate(IWindowCreateEvent const& event);
  virtual void OnNativeDraw(Private::COSXNativeDrawEvent& event);
  virtual void OnNativeMovedToWindow(INativeEvent& event);
  // The graphics drawing the widget, or null (the base class draws).
  virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
  virtual IWidgetEventsTarget* GetEventsTarget() { return &mEventsTarget; }
  virtual IMouseTarget* GetMouseTarget() { return &mMouseTarget; }
  virtual IKeyboardTarget* GetKeyboardTarget() { return &mKeyboardTarget; }

  // IChildCreate.
  bool AttachToLightWidget(ILightWidget* parent) override { return CreateInLightWidget(parent); }
  bool AttachToWidget(IWidget* parent) override { return CreateNative(parent); }
  bool AttachToWindow(IWindow* parent) override { return CreateInWindow(parent); }

  // Creation of the view of a class made from baseClass and className inside nativeParent (an NSView).
  bool CreateNativeView(void* nativeParent, Class baseClass, char const* className);
  // A plain view ("CWidget" over NSView) in a native view or in the parent widget's view.
  bool CreateNativeInView(void* nativeParent);
  bool CreateNativeInWidget(IWidget* parent);
  Core::C2DPoint ClientToScreen(Core::C2DPoint const& point);

  bool IsTransparent() override;
  // 2 draws through an off-screen buffer; other modes draw directly and drop the buffer.
  virtual void SetDrawingMode(int mode);
  int GetDrawingMode() const { return mDrawingMode; }
  // Before the view exists the graphics take the size too.
  void SetSize(Core::C2DSize const& size) override;

  Class CreateObjCClass(Class baseClass, char const* className) override;
  void OnNativeInput(Private::COSXNativeNSEvent& event) override;
  void OnNativeTracking(Private::COSXNativeNSEvent& event) override;
  void OnNativeDestroy(INativeEvent& event) override;
  void OnFrameChanged() override;
  void OnNativeHitTest(Private::COSXNativeHitTestEvent& event) override;
  void OnNativeAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
  void OnNativeBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
  void OnNativeResignFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
  void OnNativeSetEnabled(Private::COSXNativeBoolEvent& event) override;

  // The superclass's "isOpaque" answer (false without a base class).
  bool IsBaseClassOpaque();

private:
  // Whether a subclass or client installed a target of its own.
  bool HasInstalledTarget();
  // The answer to a focus change: YES with an installed target, the native view's own answer for a widget
  // able to take the keyboard focus, NO otherwise.
  void AnswerFocusChange(Private::COSXNativeBoolReturnEvent& event);
  void DrawBuffered(Graphics::I2DGraphics& graphics, Graphics::IDrawSurface& screen,
                    Graphics::ISimple2DRegion const& region, std::vector<Core::C2DRectangle> const& rects);

  CNativeWidgetEventsHandler mEventsTarget;
  CNativeMouseTarget mMouseTarget;
  CNativeKeyboardTarget mKeyboardTarget;
  bool mRightDown;
  bool mLeftDown;
  bool mOtherDown;
  NSEventModifierFlags mLastModifiers;
  std::unique_ptr<Graphics::CDIBBitmap> mBackBuffer;
  int mDrawingMode;
};

} // namespace GUI
} // namespace Corvel
