#pragma once
// CWidgetBase: what every native widget shares with the adapter of foreign views. It links one NSView of
// a run-time class to the framework widget, turns the view's overridden messages (input, tracking, focus,
// enable, visibility, frame changes, hit tests, deallocation) into its own virtual operations, keeps the
// tracking area and the frame observer, coalesces redraw requests into one forced display per run-loop
// cycle, and owns the widget's thread invoker and timer provider, bound to the thread that made the view.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/CLiveness.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/OSX/COSXEvents.h"
#include "Corvel/GUI/OSX/COSXThreadInvoker.h"
#include "Corvel/GUI/OSX/COSXTimerProvider.h"

namespace Corvel {
namespace GUI {

class CWidgetBase : public CWidgetRoot
{
public:
  CWidgetBase();
  // Unlinks and removes a view still attached; releases the tracking area and the area tracker.
  ~CWidgetBase() override;

  // The widget behind view: its link variable, else the registry of adapted foreign views; null for none.
  static CWidgetBase* FromView(void* view);

  // Virtual operations added to the root's, in slot order.
  System::ITimerProvider* GetTimerProvider() override;
  System::IThreadInvoker* GetThreadInvoker() override;
  // A new, unregistered class under baseClass with the view methods installed.
  virtual Class CreateObjCClass(Class baseClass, char const* className);
  // Installs the frame-change observer and the tracking area.
  virtual void AttachNative();
  virtual void DetachNative();
  // The view is being deallocated: destroy event, unbinding, detaching, then the superclass's "dealloc".
  virtual void OnNativeDealloc(INativeEvent& event);
  // The base class's implementation of the message, when the widget has a view and a base class.
  void CallNativeDefault(INativeEvent& event) override;
  // Mouse button, drag, key, modifier and wheel messages; base: the platform's handling.
  virtual void OnNativeInput(Private::COSXNativeNSEvent& event);
  // Tracking-area messages; base: nothing.
  virtual void OnNativeTracking(Private::COSXNativeNSEvent& event);
  // Unbinds the invoker (pending callbacks discarded) and the timers.
  virtual void OnNativeDestroy(INativeEvent& event);
  // After a frame change; base: nothing.
  virtual void OnFrameChanged();
  virtual void OnNativeHitTest(Private::COSXNativeHitTestEvent& event);
  virtual void OnNativeAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event);
  virtual void OnNativeBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event);
  virtual void OnNativeResignFirstResponder(Private::COSXNativeBoolReturnEvent& event);
  virtual void OnNativeSetEnabled(Private::COSXNativeBoolEvent& event);

  // Root operations.
  bool HasFocus() override { return mHasFocus; }
  // Clamps to 0..1 and applies it to the view's alpha, then stores it as the root does.
  void SetOpacity(float opacity) override;
  void RedrawRect(Core::C2DRectangle const& rect) override;
  void Redraw() override;
  virtual bool CanBecomeKeyView();
  virtual void SetCanBecomeKeyView(bool canBecomeKeyView) { mCanBecomeKeyView = canBecomeKeyView; }
  // Returns the previous value.
  virtual bool SetRedrawNotification(bool notify);
  void Destroy() override;

  // The class of that name under baseClass (decorated name + "_" + base class name), made and registered
  // on first use; baseClass is stored as the widget's base class.
  Class CreateOrGetObjCClass(Class baseClass, char const* className);
  // Invoker and timers to the calling thread and its run loop.
  void BindToCurrentThread();
  bool IsGUIThread();
  Class GetBaseClass() const { return mBaseClass; }
  bool IsRedrawPending() const { return mRedrawPending; }
  bool GetShouldNotMove() const { return mShouldNotMove; }

  // Tells, after a call out of the widget, whether the call deleted it; every dispatch asks it before it
  // touches the widget again.
  Core::CLiveness::CWatch WatchLiveness() const { return mLiveness.Watch(); }

  // Called by the view methods.
  void HandleFrameChange();
  void DispatchNativeInput(Private::COSXNativeNSEvent& event);
  void HandleTrackingMessage(Private::COSXNativeNSEvent& event);
  void HandleFocusMessage(Private::COSXNativeBoolReturnEvent& event, bool become);
  void HandleSetEnabled(Private::COSXNativeBoolEvent& event);
  void HandleVisibilityMessage();
  void HandleMovedToWindow(INativeEvent& event);
  void SetShouldNotMove(bool shouldNotMove) { mShouldNotMove = shouldNotMove; }
  bool GetCanBecomeKeyViewFlag() const { return mCanBecomeKeyView; }
  // The posted redraw: one forced display of the view.
  void FlushRedraw();

protected:
  void SetBaseClass(Class baseClass) { mBaseClass = baseClass; }
  // Forgets the view, the base class and the should-not-move flag.
  void ForgetView();
  // Whether view is still linked to this widget.
  bool IsLinkedTo(void* view);
  void SetLastGeometry(Core::C2DSize const& size, Core::C2DPoint const& position)
  {
    mLastSize = size;
    mLastPosition = position;
  }
  void NotifyNativeListeners(IEvent const& event) { GetBoundsChangedProvider().Notify(event); }

private:
  void PostRedraw();

  Class mBaseClass;
  COSXTimerProvider mTimerProvider;
  COSXThreadInvoker mThreadInvoker;
  id mTrackingArea;
  id mAreaTracker;
  bool mHasFocus;
  bool mAttached;
  Core::C2DSize mLastSize;
  Core::C2DPoint mLastPosition;
  bool mCanBecomeKeyView;
  bool mShouldNotMove;
  bool mRedrawPending;
  bool mRedrawNotification;
  Core::TCommand<CWidgetBase> mRedrawCommand;
  Core::CLiveness mLiveness;
};

namespace Private {

// The superclass to pass a message on to from an implementation installed on self's class: the nearest
// ancestor whose implementation of selector differs from imp.
Class OSXSuperclassOfImplementation(id self, SEL selector, IMP imp);

} // namespace Private
} // namespace GUI
} // namespace Corvel
