/*
 * Connects an NSView to its C++ widget. Run-time Objective-C methods look up the widget of the
 * receiving view and pass the message to a handler, which calls an overridable hook, updates the
 * stored state and then notifies listeners. Frame notifications and mouse tracking are installed
 * when a view is attached and removed before it is forgotten. Hooks and listeners may delete the
 * widget, so handlers that go on afterwards first check a liveness watch. Teardown can start from
 * the widget's destructor, from Destroy or from the view's own deallocation, and each path ends
 * with the view forgotten.
 */
#include "Corvel/GUI/OSX/CWidgetBase.h"

#include <algorithm>

#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/ICursor.h"
#include "Corvel/GUI/OSX/CInputDispatch.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/OSXSystem.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

using Private::COSXNativeBoolEvent;
using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeEvent;
using Private::COSXNativeHitTestEvent;
using Private::COSXNativeNSEvent;

namespace {

char const* const kAreaTrackerMember = "m_GUIWidgetBaseDataMember";
char const* const kFrameChangedSelector = "CWidgetBase_OnFrameChanged:";
// Mouse entered and exited, mouse moved, active in the active application, in the visible rectangle,
// enabled during mouse drag.
NSTrackingAreaOptions const kTrackingOptions = 1603;

// ---- view methods ----

void InputMessage(id self, SEL selector, id event)
{
  // The handler may remove the view or delete its widget, so the receiver is kept alive until the
  // method is done.
  objc_retain(self);
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
  {
    Private::CInputDispatchScope scope(event, sel_getName(selector));
    COSXNativeNSEvent native(self, selector, event);
    widget->DispatchNativeInput(native);
  }
  objc_release(self);
}

id HitTestMessage(id self, SEL selector, CGPoint point)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  // Without a widget the view reports no hit, so the search goes on to the views behind it.
  if (widget == nullptr)
    return nullptr;
  COSXNativeHitTestEvent native(self, selector, point);
  widget->OnNativeHitTest(native);
  return native.mResult;
}

BOOL AcceptsFirstResponderMessage(id self, SEL selector)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  if (widget == nullptr)
    return NO;
  COSXNativeBoolReturnEvent native(self, selector);
  widget->OnNativeAcceptsFirstResponder(native);
  return native.mResult;
}

BOOL BecomeFirstResponderMessage(id self, SEL selector)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  if (widget == nullptr)
    return YES;
  COSXNativeBoolReturnEvent native(self, selector);
  widget->HandleFocusMessage(native, true);
  return native.mResult;
}

BOOL ResignFirstResponderMessage(id self, SEL selector)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  if (widget == nullptr)
    return YES;
  COSXNativeBoolReturnEvent native(self, selector);
  widget->HandleFocusMessage(native, false);
  return native.mResult;
}

BOOL CanBecomeKeyViewMessage(id self, SEL)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  // The conditional applies to the whole "or" expression: a view without a widget answers YES,
  // otherwise the flag decides.
  return widget == nullptr || widget->GetCanBecomeKeyViewFlag() ? YES : NO;
}

void DeallocMessage(id self, SEL selector);

void DeallocMessage(id self, SEL selector)
{
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
  {
    COSXNativeEvent native(self, selector);
    // The handler itself runs the superclass's dealloc and may delete the widget, as adapters do,
    // so neither the view nor the widget may be used after it.
    widget->OnNativeDealloc(native);
    return;
  }
  // An unlinked view, such as one whose widget was destroyed first, still has to run the inherited
  // dealloc. The search starts above the class that holds this function; starting from the
  // object's own class could call the function again without end.
  objc_super super{self, Private::OSXSuperclassOfImplementation(self, selector, ObjCImp(DeallocMessage))};
  if (super.super_class != nullptr)
    ObjCSendSuper<void>(&super, selector);
}

void VisibilityMessage(id self, SEL)
{
  // Hiding and unhiding share this method because the handler reads the new state from the view.
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
    widget->HandleVisibilityMessage();
}

void SetEnabledMessage(id self, SEL selector, BOOL enabled)
{
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
  {
    COSXNativeBoolEvent native(self, selector, enabled);
    widget->HandleSetEnabled(native);
  }
}

void FrameChangedMessage(id self, SEL, id)
{
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
    widget->HandleFrameChange();
}

void MovedToWindowMessage(id self, SEL selector)
{
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
  {
    COSXNativeEvent native(self, selector);
    widget->HandleMovedToWindow(native);
  }
}

void SetShouldNotMoveMessage(id self, SEL, char shouldNotMove)
{
  if (CWidgetBase* widget = CWidgetBase::FromView(self))
    widget->SetShouldNotMove(shouldNotMove != 0);
}

BOOL ShouldNotMoveMessage(id self, SEL)
{
  CWidgetBase* widget = CWidgetBase::FromView(self);
  // YES without a widget makes the parent's HandleFrameChange leave this view where it is.
  return widget == nullptr || widget->GetShouldNotMove() ? YES : NO;
}

// ---- area tracker ----

void AreaTrackerMessage(id self, SEL selector, id event)
{
  // The receiver here is the tracker, not the view. Its variable holds a plain pointer to the
  // widget, which the widget's destructor clears, so a late message ends at the null test. The
  // event is rebuilt with the view as receiver because the handlers compare and query that view.
  void* data = nullptr;
  object_getInstanceVariable(self, kAreaTrackerMember, &data);
  if (data == nullptr)
    return;
  CWidgetBase* widget = static_cast<CWidgetBase*>(data);
  id view = static_cast<id>(widget->GetNativeHandle());
  if (view == nullptr)
    return;
  COSXNativeNSEvent native(view, selector, event);
  widget->HandleTrackingMessage(native);
}

void BuildAreaTracker(Class cls)
{
  Private::OSXAddPointerVariable(cls, kAreaTrackerMember, "^{CWidgetBase=}");
  for (char const* selector : {"mouseMoved:", "mouseEntered:", "mouseExited:", "cursorUpdate:"})
    Private::OSXAddMethodWithObject(cls, selector, AreaTrackerMessage);
}

id NewAreaTracker(CWidgetBase* widget)
{
  Class cls = Private::OSXGetOrCreateClass("CWidgetBase_ObjCAreaTrackerClass", "NSObject", false, BuildAreaTracker);
  // The caller owns the new instance; the widget's destructor releases it.
  id tracker = class_createInstance(cls, 0);
  object_setInstanceVariable(tracker, kAreaTrackerMember, widget);
  return tracker;
}

bool ViewIsFlipped(id view)
{
  return ObjCSend<BOOL>(view, "isFlipped") != NO;
}

} // namespace

namespace Private {

Class OSXSuperclassOfImplementation(id self, SEL selector, IMP imp)
{
  Class cls = self != nullptr ? object_getClass(self) : nullptr;
  // The first loop climbs to a class that resolves the selector to imp, the second past those that
  // do, including subclasses that merely inherit it. If D overrides the method, its parent B
  // implements imp and B derives from NSView, then D is skipped, B matches and NSView is returned.
  // The result is null when no class uses imp.
  while (cls != nullptr && class_getMethodImplementation(cls, selector) != imp)
    cls = class_getSuperclass(cls);
  while (cls != nullptr && class_getMethodImplementation(cls, selector) == imp)
    cls = class_getSuperclass(cls);
  return cls;
}

} // namespace Private

CWidgetBase::CWidgetBase()
    : mBaseClass(nullptr), mTimerProvider(nullptr), mThreadInvoker(nullptr), mTrackingArea(nullptr),
      mAreaTracker(nullptr), mHasFocus(false), mAttached(false), mLastSize(0, 0), mLastPosition(0, 0),
      mCanBecomeKeyView(false), mShouldNotMove(false), mRedrawPending(false), mRedrawNotification(false),
      mRedrawCommand(this, &CWidgetBase::FlushRedraw)
{
  Private::OSXApplicationLoad();
  // One tracker serves the widget for its whole life, while the tracking area it owns events for
  // is made anew for each attached view.
  mAreaTracker = NewAreaTracker(this);
}

CWidgetBase::~CWidgetBase()
{
  if (id view = static_cast<id>(GetNativeHandle()))
  {
    // Unlinking comes first, so messages caused by the removal below, dealloc included, no longer
    // find this half-destroyed widget.
    Private::OSXSetWidgetLink(view, nullptr);
    CWidgetBase::DetachNative();
    ForgetView();
    Private::CAutoreleasePool pool;
    ObjCSend(view, "removeFromSuperview");
  }
  objc_release(mTrackingArea);
  mTrackingArea = nullptr;
  object_setInstanceVariable(mAreaTracker, kAreaTrackerMember, nullptr);
  objc_release(mAreaTracker);
}

CWidgetBase* CWidgetBase::FromView(void* view)
{
  if (view == nullptr)
    return nullptr;
  // Views of the toolkit's own classes carry a link to their widget; adapted views are found in
  // the registry instead. The casts give null for a linked widget that is not a CWidgetBase.
  if (CWidgetRoot* linked = Private::OSXGetWidgetFromView(view))
    return dynamic_cast<CWidgetBase*>(linked);
  if (IWidget* adapted = Private::OSXFindAdaptedWidget(view))
    return dynamic_cast<CWidgetBase*>(adapted);
  return nullptr;
}

System::ITimerProvider* CWidgetBase::GetTimerProvider()
{
  return &mTimerProvider;
}

System::IThreadInvoker* CWidgetBase::GetThreadInvoker()
{
  return &mThreadInvoker;
}

Class CWidgetBase::CreateObjCClass(Class baseClass, char const* className)
{
  if (baseClass == nullptr || className == nullptr)
    return nullptr;
  // Gives null when the name is already taken. The class is returned unregistered, so an override
  // can add its own methods before CreateOrGetObjCClass registers it.
  Class cls = objc_allocateClassPair(baseClass, className, 0);
  if (cls == nullptr)
    return nullptr;
  using namespace Private;
  for (char const* selector : {"mouseDown:", "mouseDragged:", "mouseUp:", "rightMouseDown:", "rightMouseDragged:",
                               "rightMouseUp:", "otherMouseDown:", "otherMouseDragged:", "otherMouseUp:", "keyDown:",
                               "keyUp:", "flagsChanged:", "scrollWheel:"})
    OSXAddMethodWithObject(cls, selector, InputMessage);
  OSXAddMethodReturningObjectAtPoint(cls, "hitTest:", HitTestMessage);
  OSXAddMethodReturningBool(cls, "acceptsFirstResponder", AcceptsFirstResponderMessage);
  OSXAddMethodReturningBool(cls, "becomeFirstResponder", BecomeFirstResponderMessage);
  OSXAddMethodReturningBool(cls, "resignFirstResponder", ResignFirstResponderMessage);
  OSXAddMethodReturningBool(cls, "canBecomeKeyView", CanBecomeKeyViewMessage);
  OSXAddMethodNoArgument(cls, "dealloc", DeallocMessage);
  OSXAddMethodNoArgument(cls, "viewDidHide", VisibilityMessage);
  OSXAddMethodNoArgument(cls, "viewDidUnhide", VisibilityMessage);
  OSXAddMethodWithBOOL(cls, "setEnabled:", SetEnabledMessage);
  OSXAddMethodWithObject(cls, kFrameChangedSelector, FrameChangedMessage);
  OSXAddMethodNoArgument(cls, "viewDidMoveToWindow", MovedToWindowMessage);
  OSXAddMethodWithChar(cls, "qvaExtSetShouldNotMoveWhileResize:", SetShouldNotMoveMessage);
  OSXAddMethodReturningBool(cls, "qvaExtShouldNotMoveWhileResize", ShouldNotMoveMessage);
  return cls;
}

Class CWidgetBase::CreateOrGetObjCClass(Class baseClass, char const* className)
{
  // Stored even when an existing class is reused, since default calls and the adapter's class
  // restoration depend on it.
  mBaseClass = baseClass;
  if (baseClass == nullptr || className == nullptr)
    return nullptr;
  Core::CCharString name = Private::MakeObjCName(className);
  // The base class name is part of the key: one className over NSView and over NSControl gives two
  // classes, ending in "_NSView" and "_NSControl". Later widgets with the same pair share the
  // class found here.
  name.Append("_", false);
  name.Append(class_getName(baseClass), false);
  if (Class existing = objc_getClass(name.GetText()))
    return existing;
  Class cls = CreateObjCClass(baseClass, name.GetText());
  Private::OSXRegisterClass(cls);
  return cls;
}

void CWidgetBase::AttachNative()
{
  id view = Private::OSXAsView(GetNativeHandle());
  if (view == nullptr)
    return;
  // The view observes itself, so its class must already implement the frame selector. Passing the
  // view as the object as well keeps out the notifications of other views.
  ObjCSend<void, id, SEL, id, id>(NSNotificationCenterDefault(), "addObserver:selector:name:object:", view,
                                  sel_registerName(kFrameChangedSelector), NSViewFrameDidChangeNotification, view);
  ObjCSend<void, BOOL>(view, "setPostsFrameChangedNotifications:", YES);
  // Attaching again replaces the earlier area; two areas would deliver each mouse message twice.
  if (mTrackingArea != nullptr)
  {
    ObjCSend<void, id>(view, "removeTrackingArea:", mTrackingArea);
    objc_release(mTrackingArea);
  }
  // With the visible-rectangle option AppKit keeps the area in step with the view, so a resize
  // needs no new one.
  mTrackingArea = NSTrackingAreaNew(ObjCSend<CGRect>(view, "bounds"), kTrackingOptions, mAreaTracker, nullptr);
  ObjCSend<void, id>(view, "addTrackingArea:", mTrackingArea);
  mAttached = true;
}

void CWidgetBase::DetachNative()
{
  id view = Private::OSXAsView(GetNativeHandle());
  // A repeated call is harmless: the flag is then false and releasing a null area does nothing.
  if (mAttached && view != nullptr)
  {
    ObjCSend<void, id, id, id>(NSNotificationCenterDefault(), "removeObserver:name:object:", view,
                               NSViewFrameDidChangeNotification, view);
    if (mTrackingArea != nullptr)
      ObjCSend<void, id>(view, "removeTrackingArea:", mTrackingArea);
  }
  objc_release(mTrackingArea);
  mTrackingArea = nullptr;
  mAttached = false;
}

void CWidgetBase::OnNativeDealloc(INativeEvent& event)
{
  // Listeners hear of the end while the view still exists. Observer and tracking area must go
  // before the default call, which runs the superclass's dealloc and ends the view. Forgetting
  // comes last because the default call needs the handle and the base class.
  GetDestroyedProvider().Notify();
  OnNativeDestroy(event);
  DetachNative();
  NotifyNativeListeners(Private::CEvent(&event));
  CallNativeDefault(event);
  ForgetView();
}

void CWidgetBase::CallNativeDefault(INativeEvent& event)
{
  if (GetNativeHandle() != nullptr && mBaseClass != nullptr)
    event.CallDefault(mBaseClass);
}

void CWidgetBase::OnNativeInput(COSXNativeNSEvent& event)
{
  CallNativeDefault(event);
}

void CWidgetBase::OnNativeTracking(COSXNativeNSEvent&)
{
}

void CWidgetBase::OnNativeDestroy(INativeEvent&)
{
  mThreadInvoker.SetInvokerThread(nullptr);
  // Queued commands, the redraw command among them, must not run for a view that is gone. Clearing
  // the pending flag below lets a later view post redraws again.
  mThreadInvoker.DiscardPending();
  mTimerProvider.SetRunLoop(nullptr);
  mRedrawPending = false;
}

void CWidgetBase::OnFrameChanged()
{
}

void CWidgetBase::OnNativeHitTest(COSXNativeHitTestEvent& event)
{
  CallNativeDefault(event);
}

void CWidgetBase::OnNativeAcceptsFirstResponder(COSXNativeBoolReturnEvent& event)
{
  CallNativeDefault(event);
}

void CWidgetBase::OnNativeBecomeFirstResponder(COSXNativeBoolReturnEvent& event)
{
  CallNativeDefault(event);
}

void CWidgetBase::OnNativeResignFirstResponder(COSXNativeBoolReturnEvent& event)
{
  CallNativeDefault(event);
}

void CWidgetBase::OnNativeSetEnabled(COSXNativeBoolEvent&)
{
}

void CWidgetBase::SetOpacity(float opacity)
{
  const float clamped = ClampOpacity(opacity);
  // The clamped value goes to the view if there is one, and to the base in either case.
  if (id view = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, CGFloat>(view, "setAlphaValue:", clamped);
  CWidgetRoot::SetOpacity(clamped);
}

void CWidgetBase::RedrawRect(Core::C2DRectangle const& rect)
{
  id view = Private::OSXAsView(GetNativeHandle());
  if (view == nullptr)
    return;
  ObjCSend<void, CGRect>(view, "setNeedsDisplayInRect:", Private::OSXRectToView(view, rect));
  PostRedraw();
}

void CWidgetBase::Redraw()
{
  id view = Private::OSXAsView(GetNativeHandle());
  if (view == nullptr)
    return;
  ObjCSend<void, BOOL>(view, "setNeedsDisplay:", YES);
  PostRedraw();
}

void CWidgetBase::PostRedraw()
{
  // Requests are merged: ten redraws before the flush post one command. If posting fails the flag
  // stays false and the next request tries again.
  if (mRedrawNotification && !mRedrawPending)
    mRedrawPending = mThreadInvoker.Post(&mRedrawCommand, 0);
}

void CWidgetBase::FlushRedraw()
{
  // Cleared before drawing, so a redraw requested during the display posts a new command.
  mRedrawPending = false;
  if (id view = Private::OSXAsView(GetNativeHandle()))
    ObjCSend(view, "displayIfNeeded");
}

bool CWidgetBase::CanBecomeKeyView()
{
  if (id view = Private::OSXAsView(GetNativeHandle()))
    return ObjCSend<BOOL>(view, "canBecomeKeyView") != NO;
  return mCanBecomeKeyView;
}

bool CWidgetBase::SetRedrawNotification(bool notify)
{
  const bool previous = mRedrawNotification;
  mRedrawNotification = notify;
  return previous;
}

void CWidgetBase::Destroy()
{
  id view = static_cast<id>(GetNativeHandle());
  if (view == nullptr)
    return;
  {
    // The pool drains at the end of this block, before the test below, so references autoreleased
    // during the removal no longer hold the view.
    Private::CAutoreleasePool pool;
    ObjCSend(view, "removeFromSuperview");
  }
  // Still linked when something else keeps the view alive (else its deallocation unlinked it).
  if (GetNativeHandle() == view && IsLinkedTo(view))
  {
    Core::CLiveness::CWatch const alive = WatchLiveness();
    GetDestroyedProvider().Notify();
    if (!alive.IsAlive())
      return;  // a listener deleted the widget, which unlinked the view
    Private::CDummyEvent empty;
    OnNativeDestroy(empty);
    // The view lives on here, so no default dealloc is called; once unlinked, its further messages
    // find no widget.
    Private::OSXSetWidgetLink(view, nullptr);
    DetachNative();
    ForgetView();
  }
}

void CWidgetBase::BindToCurrentThread()
{
  // Must run on the thread that is to handle the view's messages and timers. OnNativeDestroy
  // clears both bindings, so each new view needs this call again.
  mThreadInvoker.SetInvokerThread(NSThreadCurrent());
  mTimerProvider.SetRunLoop(CFRunLoopGetCurrent());
}

bool CWidgetBase::IsGUIThread()
{
  return mThreadInvoker.IsInvokerThread();
}

void CWidgetBase::HandleFrameChange()
{
  id view = Private::OSXAsView(GetNativeHandle());
  const Core::C2DSize size = GetSize();
  const Core::C2DPoint position = GetPosition();
  const bool sizeChanged = size != mLastSize;
  const bool positionChanged = position != mLastPosition;
  // Heights 0 and 1 both count as 0. Growing from 100 to 150 gives 99 and 149, a shift of 50;
  // growing from 0 to 100 gives a shift of 99.
  const int32_t h0 = std::max(0, mLastSize.GetHeight() - 1);
  const int32_t h1 = std::max(0, size.GetHeight() - 1);
  // In an unflipped view y runs upwards from the bottom edge, so a height change would alter the
  // distance to the top. Flipped views need no correction.
  if (view != nullptr && h1 != h0 && !ViewIsFlipped(view))
  {
    // Subviews keep their distance to the top edge.
    static SEL const shouldNotMove = sel_registerName("qvaExtShouldNotMoveWhileResize");
    for (id subview : NSViewSubviews(view))
    {
      // Views that know the selector decide for themselves. Others move only if they have a
      // widget, so foreign views keep their own native layout.
      if (class_respondsToSelector(object_getClass(subview), shouldNotMove))
      {
        if (ObjCSend<BOOL>(subview, shouldNotMove) != NO)
          continue;
      }
      else if (FromView(subview) == nullptr)
        continue;
      const CGRect frame = ObjCSend<CGRect>(subview, "frame");
      ObjCSend<void, CGPoint>(subview, "setFrameOrigin:", CGPoint{frame.origin.x, frame.origin.y + (h1 - h0)});
    }
  }
  // Stored before any listener runs, so a nested frame change is compared with the new geometry
  // and not reported twice.
  mLastSize = size;
  mLastPosition = position;
  Core::CLiveness::CWatch const alive = WatchLiveness();
  OnFrameChanged();
  if (alive.IsAlive() && sizeChanged)
    GetSizeChangedProvider().Notify();
  if (alive.IsAlive() && positionChanged)
    GetPositionChangedProvider().Notify();
  if (alive.IsAlive())
    NotifyNativeListeners(Private::CDummyEvent());
}

void CWidgetBase::DispatchNativeInput(COSXNativeNSEvent& event)
{
  if (event.GetEvent() == nullptr)
    return;
  id view = event.GetReceiver();
  Core::CLiveness::CWatch const alive = WatchLiveness();
  OnNativeInput(event);
  if (!alive.IsAlive() || !IsLinkedTo(view))
    return;  // the widget, or its view, went away during the call
  COSXNativeNSEvent copy(event);
  NotifyNativeListeners(copy);
}

void CWidgetBase::HandleTrackingMessage(COSXNativeNSEvent& event)
{
  static SEL const moved = sel_registerName("mouseMoved:");
  static SEL const entered = sel_registerName("mouseEntered:");
  id view = event.GetReceiver();
  SEL const selector = static_cast<SEL>(event.GetSelector());
  if (selector == moved || selector == entered)
  {
    // Tracking areas report the mouse even where another view lies on top. The hit test therefore
    // starts at the topmost ancestor, with the window location converted to its coordinates, and
    // the message counts only if this view is the one hit.
    id top = nullptr;
    for (id ancestor = ObjCSend<id>(view, "superview"); ancestor != nullptr;
         ancestor = ObjCSend<id>(ancestor, "superview"))
      top = ancestor;
    if (top != nullptr && event.GetEvent() != nullptr)
    {
      const CGPoint location = ObjCSend<CGPoint>(event.GetEvent(), "locationInWindow");
      const CGPoint point = ObjCSend<CGPoint, CGPoint, id>(top, "convertPoint:fromView:", location, nullptr);
      if (ObjCSend<id, CGPoint>(top, "hitTest:", point) != view)
      {
        // Another view covers this one.
        if (selector == moved && IsMouseOver())
        {
          Core::CLiveness::CWatch const alive = WatchLiveness();
          OnNativeTracking(event);
          if (alive.IsAlive() && IsMouseOver())
          {
            SetMouseOver(false);
            GetMouseOverChangedProvider().Notify();
          }
        }
        return;
      }
    }
    ICursor* cursor = GetCursor();
    // A missing cursor, or one without a native counterpart, falls back to the arrow.
    void* native = cursor != nullptr ? cursor->GetNativeCursor() : nullptr;
    SetCurrentCursor(native != nullptr ? native : NSCursorArrow());
  }
  Core::CLiveness::CWatch const alive = WatchLiveness();
  OnNativeTracking(event);
  if (alive.IsAlive())
    NotifyNativeListeners(event);
}

void CWidgetBase::HandleFocusMessage(COSXNativeBoolReturnEvent& event, bool become)
{
  Core::CLiveness::CWatch const alive = WatchLiveness();
  if (become)
    OnNativeBecomeFirstResponder(event);
  else
    OnNativeResignFirstResponder(event);
  // Focus changes only when the native answer allows it and the state differs, so a refused or
  // repeated change notifies nobody.
  if (alive.IsAlive() && event.mResult != NO && mHasFocus != become)
  {
    mHasFocus = become;
    GetFocusChangedProvider().Notify();
  }
}

void CWidgetBase::HandleSetEnabled(COSXNativeBoolEvent& event)
{
  Core::CLiveness::CWatch const alive = WatchLiveness();
  // The native control takes the new state first, so the hook and the listeners see it already
  // applied. Either call may delete the widget, hence the two checks.
  CallNativeDefault(event);
  if (!alive.IsAlive())
    return;
  OnNativeSetEnabled(event);
  const bool enabled = event.GetBool() != NO;
  if (alive.IsAlive() && enabled != IsEnabled())
  {
    StoreEnabled(enabled);
    GetEnabledChangedProvider().Notify();
  }
}

void CWidgetBase::HandleVisibilityMessage()
{
  id view = Private::OSXAsView(GetNativeHandle());
  if (view == nullptr)
    return;
  // These messages also arrive when an ancestor is hidden, while isHidden tells only the view's
  // own flag. Hiding the parent of a visible view thus changes nothing here.
  const bool visible = ObjCSend<BOOL>(view, "isHidden") == NO;
  if (visible != IsVisible())
  {
    StoreVisible(visible);
    GetVisibleChangedProvider().Notify();
  }
}

void CWidgetBase::HandleMovedToWindow(INativeEvent& event)
{
  Core::CLiveness::CWatch const alive = WatchLiveness();
  CallNativeDefault(event);
  // AppKit also sends this message when the view leaves its window, so listeners can't assume
  // there is one.
  if (alive.IsAlive())
    GetMovedToWindowProvider().Notify();
}

void CWidgetBase::ForgetView()
{
  // Clears only the widget's side. Observer, tracking area and link have to be removed beforehand,
  // as they are reached through the handle; with the base class gone, default calls do nothing.
  SetNativeHandle(nullptr);
  mBaseClass = nullptr;
  mShouldNotMove = false;
}

bool CWidgetBase::IsLinkedTo(void* view)
{
  // The handle is compared first, so the view is looked up only while the widget still holds it; a
  // pointer to a released view is never followed.
  return view != nullptr && GetNativeHandle() == view && FromView(view) == this;
}

} // namespace GUI
} // namespace Corvel
