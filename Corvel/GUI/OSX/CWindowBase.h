#pragma once
// CWindowBase: what every native window needs. It owns one NSWindow or NSPanel of a run-time class, turns
// the window's messages and notifications (keys, key-window changes, close requests, will-close, resize,
// move, deallocation) into its own virtual operations, runs modal loops, follows its owner window (a
// window whose owner closes is closed with it), keeps the content widget's size and the window's content
// size together, and owns the window's thread invoker and timer provider.

#include "Corvel/Core/CLiveness.h"
#include "Corvel/GUI/CWindowRoot.h"
#include "Corvel/GUI/IWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/COSXEvents.h"
#include "Corvel/GUI/OSX/COSXThreadInvoker.h"
#include "Corvel/GUI/OSX/COSXTimerProvider.h"

namespace Corvel {
namespace GUI {

class CWindowBase : public CWindowRoot
{
public:
  CWindowBase();
  // Ends modal loops, unlinks and closes a window still there.
  ~CWindowBase() override;

  // The framework window linked to window, or null.
  static CWindowBase* FromWindow(void* window);

  // Virtual operations added to the root's, in slot order.
  virtual Class CreateObjCClass(Class baseClass, char const* className);
  // Observes the window's resize, move and will-close notifications.
  virtual void AttachNative();
  // Removes the observations, unregisters the content-size command and leaves the parent window.
  virtual void DetachNative();
  virtual void OnNativeDealloc(INativeEvent& event);
  virtual void OnNativeKeyEvent(Private::COSXNativeNSEvent& event);
  void CallNativeDefault(INativeEvent& event) override;
  virtual void OnNativeDestroy(INativeEvent& event);
  virtual void OnNativeKey(Private::COSXNativeNSEvent& event);
  virtual void OnResizedHook() {}
  virtual void OnMovedHook() {}
  virtual void OnNativeAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event);
  virtual void OnNativeCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event);
  virtual void OnWillCloseHook() {}
  virtual void BindToCurrentThread();
  // Observes parent's will-close (or, as child, becomes its child window); null leaves the parent.
  virtual void SetParentWindow(void* parent, bool asChild);
  virtual void* GetParentWindow();
  // The creation notification; false refuses the window. Base: true.
  virtual bool OnNativeCreate(IWindowCreateEvent const& event);

  // Root operations.
  IWidget* GetContentWidget() override;
  void SetContentWidget(IWidget* widget, int ownershipMode) override;
  void SetOwnerWindow(void* parent) { SetParentWindow(parent, false); }
  int RunModal() override;
  void EndModal() override;
  void EndModalAsync() override { SetModalAsync(false); }
  // Requests (true) a modal loop on the main thread without waiting, or stops it (false).
  virtual void SetModalAsync(bool on);
  void Destroy() override;
  // Destroy for a window closed by a key or a click: done once the input event being dispatched has been
  // handled (at once outside a dispatch), so that no handler still running is left on a deleted widget.
  void DestroyAfterDispatch();
  System::ITimerProvider* GetTimerProvider() override { return &mTimerProvider; }
  System::IThreadInvoker* GetThreadInvoker() override { return &mThreadInvoker; }

  // The creation used by all presets: a window of the class made from baseClass and className.
  bool CreateNativeWindow(void* parent, Class baseClass, char const* className, NSWindowStyleMask style);
  Class GetBaseClass() const { return mBaseClass; }

  // Called by the window methods.
  BOOL HandleShouldClose(Private::COSXNativeShouldCloseEvent& event);
  void HandleWillClose();
  void HandleResized();
  void HandleMoved();
  void HandleKeyWindowChange() { GetFocusChangedProvider().Notify(); }
  // Tells, after a call out of the window, whether the call deleted it.
  Core::CLiveness::CWatch WatchLiveness() const { return mLiveness.Watch(); }

protected:
  bool IsLinkedTo(void* window);
  void ForgetWindow();

private:
  Class mBaseClass;
  COSXTimerProvider mTimerProvider;
  COSXThreadInvoker mThreadInvoker;
  bool mContentListener;
  id mObservedParent;  // not retained
  bool mInModal;
  bool mAsyncModal;
  Core::CLiveness mLiveness;
};

} // namespace GUI
} // namespace Corvel
