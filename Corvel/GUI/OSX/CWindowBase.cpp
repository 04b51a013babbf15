/*
 * Ties a native window of a run-time class to its framework object and turns the window's messages
 * and notifications into calls on that object. CreateNativeWindow builds or reuses the class,
 * creates and links the window, binds timers and invoker to the calling thread, and then attaches
 * observers and parent. The installed functions find the object through the link, so clearing the
 * link cuts the object off from further messages. Teardown starts from a close, a deallocation,
 * Destroy or the destructor, and in each case the link and observers go before ForgetWindow clears
 * the fields they depend on.
 */
#include "Corvel/GUI/OSX/CWindowBase.h"

#include "Corvel/GUI/IButton.h"
#include "Corvel/GUI/OSX/CInputDispatch.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/GUI/OSX/CWidgetBase.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/OSXSystem.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeEvent;
using Private::COSXNativeNSEvent;

namespace {

// The same strings are used to add the methods in CreateObjCClass and to register the observers,
// so both uses must stay in step. The trailing colon stands for the notification argument.
char const* const kResizedSelector = "CWindowBase_OnResized:";
char const* const kMovedSelector = "CWindowBase_OnMoved:";
char const* const kWillCloseSelector = "CWindowBase_OnWillClose:";
char const* const kParentWillCloseSelector = "CWindowBase_OnParentWillClose:";

id NotificationCenter()
{
  return NSNotificationCenterDefault();
}

// The object argument limits delivery to notifications posted by that one window.
void Observe(id observer, char const* selector, id name, id object)
{
  ObjCSend<void, id, SEL, id, id>(NotificationCenter(), "addObserver:selector:name:object:", observer, sel_registerName(selector),
                                  name, object);
}

void StopObserving(id observer, id name, id object)
{
  ObjCSend<void, id, id, id>(NotificationCenter(), "removeObserver:name:object:", observer, name, object);
}

// Passes a message on to the superclass of the implementation installed on self's class.
template <class R, class... A>
R CallSuper(id self, SEL selector, IMP imp, A... arguments)
{
  // The superclass is searched by implementation rather than taken from self's class: if self
  // belongs to a further subclass, its direct superclass could hold this same function, and the
  // call would recurse without end.
  objc_super super{self, Private::OSXSuperclassOfImplementation(self, selector, imp)};
  // With no ancestor that answers the selector, the caller gets a zero value of the return type.
  if (super.super_class == nullptr || !class_respondsToSelector(super.super_class, selector))
    return R();
  return ObjCSendSuper<R, A...>(&super, selector, arguments...);
}

// ---- window methods ----

void KeyMessage(id self, SEL selector, id event)
{
  // Handling a key may close the window, so self is kept alive until the handler and its scope
  // have finished.
  objc_retain(self);
  if (CWindowBase* window = CWindowBase::FromWindow(self))
  {
    Private::CInputDispatchScope scope(event, sel_getName(selector));
    COSXNativeNSEvent native(self, selector, event);
    window->OnNativeKeyEvent(native);
  }
  objc_release(self);
}

BOOL WindowAcceptsFirstResponderMessage(id self, SEL selector)
{
  CWindowBase* window = CWindowBase::FromWindow(self);
  // An unlinked window refuses first-responder state without asking its superclass; key state is
  // treated the same way below.
  if (window == nullptr)
    return NO;
  COSXNativeBoolReturnEvent native(self, selector);
  window->OnNativeAcceptsFirstResponder(native);
  return native.mResult;
}

BOOL CanBecomeKeyWindowMessage(id self, SEL selector)
{
  CWindowBase* window = CWindowBase::FromWindow(self);
  if (window == nullptr)
    return NO;
  COSXNativeBoolReturnEvent native(self, selector);
  window->OnNativeCanBecomeKeyWindow(native);
  return native.mResult;
}

void KeyWindowMessage(id self, SEL selector);

void KeyWindowMessage(id self, SEL selector)
{
  // The link is looked up only after the superclass has run, so a window unlinked during that call
  // is not dispatched to. Becoming and resigning key share this function, and the handler is not
  // told which one happened.
  CallSuper<void>(self, selector, ObjCImp(KeyWindowMessage));
  if (CWindowBase* window = CWindowBase::FromWindow(self))
    window->HandleKeyWindowChange();
}

BOOL ShouldCloseMessage(id self, SEL selector, id sender)
{
  CWindowBase* window = CWindowBase::FromWindow(self);
  // With no framework object left to object, the close is allowed.
  if (window == nullptr)
    return YES;
  Private::COSXNativeShouldCloseEvent native(self, selector, sender);
  return window->HandleShouldClose(native);
}

void WillCloseMessage(id self, SEL, id)
{
  if (CWindowBase* window = CWindowBase::FromWindow(self))
    window->HandleWillClose();
}

void ParentWillCloseMessage(id self, SEL, id)
{
  // This arrives only from a parent watched by SetParentWindow, and is how an owned window closes
  // along with its owner.
  if (CWindowBase* window = CWindowBase::FromWindow(self))
    window->Destroy();
}

void WindowDeallocMessage(id self, SEL selector);

void WindowDeallocMessage(id self, SEL selector)
{
  // A linked window reaches the superclass's dealloc through OnNativeDealloc and
  // CallNativeDefault; one already unlinked, for example by HandleWillClose, takes the direct
  // route below. Running both would deallocate it twice, hence the return.
  if (CWindowBase* window = CWindowBase::FromWindow(self))
  {
    COSXNativeEvent native(self, selector);
    window->OnNativeDealloc(native);
    return;
  }
  CallSuper<void>(self, selector, ObjCImp(WindowDeallocMessage));
}

void ResizedMessage(id self, SEL, id)
{
  if (CWindowBase* window = CWindowBase::FromWindow(self))
    window->HandleResized();
}

void MovedMessage(id self, SEL, id)
{
  if (CWindowBase* window = CWindowBase::FromWindow(self))
    window->HandleMoved();
}

id OwningWindowMessage(id self, SEL)
{
  CWindowBase* window = CWindowBase::FromWindow(self);
  return window != nullptr ? static_cast<id>(window->GetParentWindow()) : nullptr;
}

} // namespace

// Timers and invoker start unbound and get their thread and run loop from BindToCurrentThread once
// a native window exists.
CWindowBase::CWindowBase()
    : mBaseClass(nullptr), mTimerProvider(nullptr), mThreadInvoker(nullptr), mContentListener(false),
      mObservedParent(nullptr), mInModal(false), mAsyncModal(false)
{
  Private::OSXApplicationLoad();
}

CWindowBase::~CWindowBase()
{
  id window = static_cast<id>(GetNativeHandle());
  if (window == nullptr)
    return;
  EndModal();
  SetModalAsync(false);
  // The link is cleared and the observers are removed before the window is closed at the end, so
  // the close cannot call back into an object that is being destroyed.
  if (IsLinkedTo(window))
  {
    Private::OSXSetWindowLink(window, nullptr);
    CWindowBase::DetachNative();
  }
  ForgetWindow();
  Private::OSXCloseWindow(window);
}

CWindowBase* CWindowBase::FromWindow(void* window)
{
  // The cast yields null when the linked object is not a CWindowBase, and callers treat that like
  // a missing link.
  return dynamic_cast<CWindowBase*>(Private::OSXGetWindowFromNSWindow(window));
}

Class CWindowBase::CreateObjCClass(Class baseClass, char const* className)
{
  if (baseClass == nullptr || className == nullptr)
    return nullptr;
  // Allocation fails when the name is already taken, so CreateNativeWindow looks for an existing
  // class first. The class is returned unregistered so that overrides can still extend it.
  Class cls = objc_allocateClassPair(baseClass, className, 0);
  if (cls == nullptr)
    return nullptr;
  using namespace Private;
  // Both key messages share one function; OnNativeKey in a derived class tells them apart by the
  // event's type.
  OSXAddMethodWithObject(cls, "keyDown:", KeyMessage);
  OSXAddMethodWithObject(cls, "keyUp:", KeyMessage);
  OSXAddMethodReturningBool(cls, "acceptsFirstResponder", WindowAcceptsFirstResponderMessage);
  OSXAddMethodReturningBool(cls, "canBecomeKeyWindow", CanBecomeKeyWindowMessage);
  OSXAddMethodNoArgument(cls, "becomeKeyWindow", KeyWindowMessage);
  OSXAddMethodNoArgument(cls, "resignKeyWindow", KeyWindowMessage);
  OSXAddMethodBoolWithObject(cls, "windowShouldClose:", ShouldCloseMessage);
  OSXAddMethodWithObject(cls, kWillCloseSelector, WillCloseMessage);
  OSXAddMethodWithObject(cls, kParentWillCloseSelector, ParentWillCloseMessage);
  OSXAddMethodNoArgument(cls, "dealloc", WindowDeallocMessage);
  OSXAddMethodWithObject(cls, kResizedSelector, ResizedMessage);
  OSXAddMethodWithObject(cls, kMovedSelector, MovedMessage);
  OSXAddMethodReturningObject(cls, "CWindowBase_GetOwningWindow", OwningWindowMessage);
  return cls;
}

void CWindowBase::AttachNative()
{
  id window = Private::OSXAsWindow(GetNativeHandle());
  if (window == nullptr)
    return;
  // The window observes itself, so these notifications arrive at the functions installed on its
  // own class.
  Observe(window, kResizedSelector, NSWindowDidResizeNotification, window);
  Observe(window, kMovedSelector, NSWindowDidMoveNotification, window);
  Observe(window, kWillCloseSelector, NSWindowWillCloseNotification, window);
}

// Must run while the native handle is still set, since the observers are removed through it. A
// second call is harmless: the content listener is guarded by its flag, and no parent is left to
// detach.
void CWindowBase::DetachNative()
{
  if (id window = Private::OSXAsWindow(GetNativeHandle()))
  {
    StopObserving(window, NSWindowDidResizeNotification, window);
    StopObserving(window, NSWindowDidMoveNotification, window);
    StopObserving(window, NSWindowWillCloseNotification, window);
  }
  if (mContentListener)
  {
    if (IWidget* content = GetContentHolder().Get())
    {
      Core::ICommand* command = &GetContentSizeCommand();
      content->GetSizeChangedEvent().RemoveListener(command, false);
    }
    mContentListener = false;
  }
  SetParentWindow(nullptr, false);
}

void CWindowBase::OnNativeDealloc(INativeEvent& event)
{
  id window = static_cast<id>(GetNativeHandle());
  // The closed event is sent only if HandleShouldClose accepted a close, and before the destroyed
  // event. A window destroyed directly by the program reports only the latter.
  if (mCloseAccepted)
  {
    mCloseAccepted = false;
    GetClosedProvider().Notify();
  }
  GetDestroyedProvider().Notify();
  EndModal();
  SetModalAsync(false);
  OnNativeDestroy(event);
  DetachNative();
  GetBoundsChangedProvider().Notify(Private::CEvent(&event));
  // The link goes first, so messages sent during the superclass's dealloc no longer reach this
  // object. ForgetWindow comes last because CallNativeDefault needs both the handle and the base
  // class.
  Private::OSXSetWindowLink(window, nullptr);
  CallNativeDefault(event);
  ForgetWindow();
}

void CWindowBase::OnNativeKeyEvent(COSXNativeNSEvent& event)
{
  if (event.GetEvent() != nullptr)
    OnNativeKey(event);
}

void CWindowBase::CallNativeDefault(INativeEvent& event)
{
  // After ForgetWindow both conditions fail, and the call does nothing.
  if (GetNativeHandle() != nullptr && mBaseClass != nullptr)
    event.CallDefault(mBaseClass);
}

void CWindowBase::OnNativeDestroy(INativeEvent&)
{
  mThreadInvoker.SetInvokerThread(nullptr);
  // Callbacks still queued are dropped rather than run for a window that is gone.
  mThreadInvoker.DiscardPending();
  mTimerProvider.SetRunLoop(nullptr);
}

void CWindowBase::OnNativeKey(COSXNativeNSEvent& event)
{
  CallNativeDefault(event);
}

void CWindowBase::OnNativeAcceptsFirstResponder(COSXNativeBoolReturnEvent& event)
{
  CallNativeDefault(event);
}

void CWindowBase::OnNativeCanBecomeKeyWindow(COSXNativeBoolReturnEvent& event)
{
  CallNativeDefault(event);
}

// Call this on the thread that is to serve the window, as it is the calling thread's run loop that
// the timers get.
void CWindowBase::BindToCurrentThread()
{
  mThreadInvoker.SetInvokerThread(NSThreadCurrent());
  mTimerProvider.SetRunLoop(CFRunLoopGetCurrent());
}

// Supports two relations. By default the parent is only watched, and its closing destroys this
// window; with asChild it becomes a Cocoa parent, which also carries the child along when it
// moves. Any earlier relation is undone first, so a null parent simply detaches.
void CWindowBase::SetParentWindow(void* parent, bool asChild)
{
  id window = Private::OSXAsWindow(GetNativeHandle());
  if (mObservedParent != nullptr && window != nullptr)
    StopObserving(window, NSWindowWillCloseNotification, mObservedParent);
  if (window != nullptr)
    if (id current = ObjCSend<id>(window, "parentWindow"))
      ObjCSend<void, id>(current, "removeChildWindow:", window);
  mObservedParent = nullptr;
  id parentWindow = Private::OSXAsWindow(parent);
  if (parentWindow == nullptr || window == nullptr)
    return;
  if (!asChild)
  {
    mObservedParent = parentWindow;
    Observe(window, kParentWillCloseSelector, NSWindowWillCloseNotification, parentWindow);
  }
  else
    ObjCSend<void, id, NSWindowOrderingMode>(parentWindow, "addChildWindow:ordered:", window, NSWindowAbove);
  // The level is only ever raised: a window at level 0 under a parent at 3 goes to 3, while one at
  // 5 stays there. Detaching does not restore the old level.
  const NSInteger parentLevel = ObjCSend<NSInteger>(parentWindow, "level");
  if (ObjCSend<NSInteger>(window, "level") < parentLevel)
    ObjCSend<void, NSInteger>(window, "setLevel:", parentLevel);
}

void* CWindowBase::GetParentWindow()
{
  // A watched parent is unknown to Cocoa, whose parentWindow would be nil for it, so the stored
  // pointer is consulted first.
  if (mObservedParent != nullptr)
    return mObservedParent;
  id window = Private::OSXAsWindow(GetNativeHandle());
  return window != nullptr ? ObjCSend<id>(window, "parentWindow") : nullptr;
}

bool CWindowBase::OnNativeCreate(IWindowCreateEvent const&)
{
  return true;
}

IWidget* CWindowBase::GetContentWidget()
{
  id window = Private::OSXAsWindow(GetNativeHandle());
  // The holder answers only while there is no native window; afterwards the actual content view
  // does, adapted to a widget if needed.
  if (window == nullptr)
    return GetContentHolder().Get();
  return CWidgetAdapter::GetOrCreate(ObjCSend<id>(window, "contentView"));
}

// A null widget is ignored, so the current content cannot be removed this way. Without a native
// window the widget is still stored and listened to.
void CWindowBase::SetContentWidget(IWidget* widget, int ownershipMode)
{
  if (widget == nullptr)
    return;
  Core::TOwnership<IWidget>& holder = GetContentHolder();
  Core::ICommand* command = &GetContentSizeCommand();
  // The listener must come off before the holder is set, because setting it may delete the old
  // content.
  if (mContentListener && holder.Get() != nullptr)
  {
    Core::ICommand* listener = command;
    holder.Get()->GetSizeChangedEvent().RemoveListener(listener, false);
  }
  holder.Set(widget, ownershipMode);  // deletes an owned previous content that is not widget
  id window = Private::OSXAsWindow(GetNativeHandle());
  id view = Private::OSXAsView(widget->GetNativeHandle());
  if (window != nullptr && view != nullptr)
  {
    // The window takes the size the content had before it became the content view.
    const CGRect frame = ObjCSend<CGRect>(view, "frame");
    // Cocoa stretches a new content view to fit the window, which is why the frame was read
    // beforehand. A 400 by 300 view put into an 800 by 600 window thus shrinks the window's
    // content area to 400 by 300.
    ObjCSend<void, id>(window, "setContentView:", view);
    Private::OSXSetWindowContentSize(window, Core::C2DSize(Private::OSXRoundSize(frame.size.width),
                                                           Private::OSXRoundSize(frame.size.height)));
  }
  // Listening starts after the resizing above, so that change does not trigger the size command.
  widget->GetSizeChangedEvent().AddListener(command);
  mContentListener = true;
}

int CWindowBase::RunModal()
{
  Private::CAutoreleasePool pool;
  id window = Private::OSXAsWindow(GetNativeHandle());
  if (window == nullptr)
    return 0;
  // Set before the loop starts, because EndModal stops the loop only when it finds this flag.
  mInModal = true;
  // The window may be closed and released inside the modal loop. The retain protects the native
  // window, and the watch tells whether this object survived as well.
  objc_retain(window);
  Core::CLiveness::CWatch const alive = WatchLiveness();
  NSInteger response = 0;
  {
    Private::CModalLoopBarrier barrier;
    response = ObjCSend<NSInteger, id>(NSApp(), "runModalForWindow:", window);
  }
  if (alive.IsAlive())
    mInModal = false;
  objc_release(window);
  return static_cast<int>(response);
}

void CWindowBase::EndModal()
{
  if (!mInModal)
    return;
  // Clearing the flag first makes repeated calls during teardown harmless; a second stopModal
  // could end another window's modal session.
  mInModal = false;
  ObjCSend(NSApp(), "stopModal");
}

void CWindowBase::SetModalAsync(bool on)
{
  if (on == mAsyncModal)
    return;
  mAsyncModal = on;
  // The request is queued on the main thread without waiting, so this method returns before the
  // modal loop begins.
  if (on)
    ObjCSend<void, SEL, id, BOOL>(NSApp(), "performSelectorOnMainThread:withObject:waitUntilDone:",
                                  sel_registerName("runModalForWindow:"), static_cast<id>(GetNativeHandle()), NO);
  else
    ObjCSend(NSApp(), "stopModal");
}

void CWindowBase::Destroy()
{
  id window = static_cast<id>(GetNativeHandle());
  if (window == nullptr)
    return;
  // Windows are created to be released on closing, so this reference keeps the pointer valid for
  // the comparisons after the close.
  objc_retain(window);
  // The close's listeners may delete the window object.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  // The close normally runs HandleWillClose, which tears everything down and clears the handle.
  // The block below is the fallback when that did not happen.
  Private::OSXCloseWindow(window);
  // Still linked when the will-close notification did not unlink it.
  if (alive.IsAlive() && GetNativeHandle() == window && IsLinkedTo(window))
  {
    GetDestroyedProvider().Notify();
    // Listeners of the destroyed event may delete this object too, so it is checked again before
    // its members are used.
    if (alive.IsAlive())
    {
      Private::CDummyEvent empty;
      OnNativeDestroy(empty);
      Private::OSXSetWindowLink(window, nullptr);
      DetachNative();
      ForgetWindow();
    }
  }
  objc_release(window);
}

void CWindowBase::DestroyAfterDispatch()
{
  // The qualified name selects the free function; unqualified, it would find this method.
  Private::DestroyAfterDispatch(*this);
}

bool CWindowBase::CreateNativeWindow(void* parent, Class baseClass, char const* className, NSWindowStyleMask style)
{
  // An object holds one native window at a time, so an earlier one is destroyed before the stored
  // geometry is read.
  if (GetNativeHandle() != nullptr)
    Destroy();
  const Core::C2DRectangle frame(GetStoredPosition(), GetStoredSize());
  if (baseClass == nullptr || className == nullptr)
    return false;
  mBaseClass = baseClass;
  // The base class is part of the name, so CWindow over NSWindow and CWindow over NSPanel become
  // separate classes ending in _NSWindow and _NSPanel. Windows with the same pair share the class
  // made first, so a C++ class with a different CreateObjCClass needs its own className.
  Core::CCharString name = Private::MakeObjCName(className);
  name.Append("_", false);
  name.Append(class_getName(baseClass), false);
  Class cls = objc_getClass(name.GetText());
  if (cls == nullptr)
  {
    cls = CreateObjCClass(baseClass, name.GetText());
    Private::OSXRegisterClass(cls);
  }
  if (cls == nullptr)
    return false;
  const CGRect screenRect = Private::OSXRectToNative(frame, NSScreenMainFrame().size.height);
  id window = class_createInstance(cls, 0);
  // The stored size covers the whole frame including the title bar, while the initializer expects
  // the content area alone.
  const CGRect contentRect =
      ObjCSend<CGRect, CGRect, NSWindowStyleMask>(window, "contentRectForFrameRect:styleMask:", screenRect, style);
  window = ObjCSend<id, CGRect, NSWindowStyleMask, NSBackingStoreType, BOOL>(
      window, "initWithContentRect:styleMask:backing:defer:", contentRect, style, NSBackingStoreBuffered, YES);
  Private::OSXSetWindowTopLeft(window, GetStoredPosition());
  // Link and handle must be in place before AttachNative: it reads the handle, and the observers
  // it installs find this object through the link.
  Private::OSXSetWindowLink(window, this);
  ObjCSend<void, BOOL>(window, "setAutorecalculatesKeyViewLoop:", YES);
  SetNativeHandle(window);
  BindToCurrentThread();
  AttachNative();
  // Closing thus gives up the reference obtained at creation, so code that needs the window after
  // a close has to retain it first.
  ObjCSend<void, BOOL>(window, "setReleasedWhenClosed:", YES);
  ObjCSend(window, "recalculateKeyViewLoop");
  // Sets the same default button again, now that a native window exists for it.
  GetDefaultButtonManager().SetDefaultButton(GetDefaultButtonManager().GetDefaultButton());
  SetParentWindow(parent, false);
  ObjCSend<void, id>(window, IsVisible() ? "orderFront:" : "orderOut:", nullptr);
  {
    Private::CAutoreleasePool pool;
    id title = Private::OSXNewString(GetStoredTitle());
    ObjCSend<void, id>(window, "setTitle:", title);
    objc_release(title);
  }
  ObjCSend<void, CGFloat>(window, "setAlphaValue:", GetOpacity());
  // The target is asked last, when the window is fully set up, so a refusal needs the complete
  // teardown of Destroy.
  if (!OnNativeCreate(Private::COSXOpenEvent(frame)))
  {
    Destroy();
    return false;
  }
  // The creation handler may itself have destroyed the window, so success depends on the handle
  // still being there.
  return GetNativeHandle() != nullptr;
}

BOOL CWindowBase::HandleShouldClose(Private::COSXNativeShouldCloseEvent& event)
{
  CallNativeDefault(event);
  // Hiding keeps the native window and its link, so it can be shown again. Modal state must still
  // end, or the application would stay blocked by an invisible window.
  if (GetHideOnClose())
  {
    SetVisible(false);
    EndModal();
    SetModalAsync(false);
    return NO;
  }
  // Remembered until OnNativeDealloc, which turns it into the closed event.
  mCloseAccepted = true;
  return YES;
}

// A close is treated as the end of the native window, although its dealloc comes later.
// OnNativeDealloc unlinks it here, so that later message goes straight to the superclass. The hook
// runs before this, while handle, link and parent are still available.
void CWindowBase::HandleWillClose()
{
  EndModal();
  OnWillCloseHook();
  SetParentWindow(nullptr, false);
  Private::CDummyEvent empty;
  OnNativeDealloc(empty);
}

void CWindowBase::HandleResized()
{
  GetSize();
  GetPosition();
  // The hook runs before the listeners are told. A move follows the same pattern but leaves out
  // the size event.
  OnResizedHook();
  GetFrameChangedProvider().Notify();
  GetSizeChangedProvider().Notify();
  GetBoundsChangedProvider().Notify(Private::CDummyEvent());
}

void CWindowBase::HandleMoved()
{
  GetPosition();
  OnMovedHook();
  GetFrameChangedProvider().Notify();
  GetBoundsChangedProvider().Notify(Private::CDummyEvent());
}

bool CWindowBase::IsLinkedTo(void* window)
{
  // Both directions must agree: this object holds the window, and the window's link leads back to
  // this object.
  return window != nullptr && GetNativeHandle() == window && FromWindow(window) == this;
}

// Clears fields only; observers and the native link are untouched, so DetachNative and the
// unlinking have to come first.
void CWindowBase::ForgetWindow()
{
  SetNativeHandle(nullptr);
  mBaseClass = nullptr;
  mObservedParent = nullptr;
}

} // namespace GUI
} // namespace Corvel
