/*
 * Creates top-level Cocoa windows in a few styles and decides where their key events go. Each
 * preset becomes a style mask and a base class for CreateNativeWindow, and the standard buttons
 * are adjusted only after that succeeds, because they belong to the native window. The parent
 * variants reduce a light widget, window or widget to a native handle for CreateNative, which a
 * concrete class implements. Key events are offered to the owner window first, and two flags, one
 * for key down and one for key up, stop an event that comes back from being forwarded again.
 */
#include "Corvel/GUI/OSX/CWindow.h"

#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

namespace {

void SetButton(id window, NSWindowButton which, char const* selector, BOOL value)
{
  // A window whose style lacks the button returns nil here, and the request is dropped.
  if (id button = ObjCSend<id, NSWindowButton>(window, "standardWindowButton:", which))
    ObjCSend<void, BOOL>(button, selector, value);
}

} // namespace

CWindow::CWindow() : mEventsTarget(*this), mKeyboardTarget(*this), mKeyDownForwarding(false), mKeyUpForwarding(false)
{
}

bool CWindow::CreateInLightWidget(ILightWidget* parent)
{
  IWidget* host = parent != nullptr ? parent->GetHost() : nullptr;
  // A missing parent or host makes this fail, whereas CreateInWindow and CreateInWidget pass a
  // null handle on to CreateNative.
  return host != nullptr && CreateInWidget(host);
}

bool CWindow::CreateInWindow(IWindow* parent)
{
  return CreateNative(parent != nullptr ? parent->GetNativeHandle() : nullptr);
}

bool CWindow::CreateInWidget(IWidget* parent)
{
  return CreateNative(parent != nullptr ? parent->GetNativeWindow() : nullptr);
}

bool CWindow::CreateTitledWindow(void* parentWindow)
{
  return CreateNativeWindow(parentWindow, NSClass("NSWindow"), "CWindow", NSTitledWindowMask | NSClosableWindowMask);
}

bool CWindow::CreateDialogPanel(void* parentWindow)
{
  if (!CreateNativeWindow(parentWindow, NSClass("NSPanel"), "CWindow",
                          NSTitledWindowMask | NSClosableWindowMask | NSUtilityWindowMask))
    return false;
  HideButtons(true, true, false);
  return true;
}

bool CWindow::CreateToolPanel(void* parentWindow)
{
  if (!CreateNativeWindow(parentWindow, NSClass("NSPanel"), "CWindow", NSTitledWindowMask | NSUtilityWindowMask))
    return false;
  HideButtons(true, true, false);
  return true;
}

// For example, flags 97 (kTitled, kClosable and kUtility) give a titled, closable NSPanel whose
// zoom and miniaturize buttons are hidden while its close button stays.
bool CWindow::CreateWithFlags(void* parentWindow, int flags)
{
  NSWindowStyleMask style = 0;
  if ((flags & kClosable) != 0)
    style |= NSClosableWindowMask;
  if ((flags & kMiniaturizable) != 0)
    style |= NSMiniaturizableWindowMask;
  if ((flags & kTitled) != 0)
    style |= NSTitledWindowMask;
  if ((flags & (kResizable | kResizableOnly)) != 0)
    style |= NSResizableWindowMask;
  const bool panel = (flags & kUtility) != 0;
  if (panel)
    style |= NSUtilityWindowMask;
  if (!CreateNativeWindow(parentWindow, NSClass(panel ? "NSPanel" : "NSWindow"), "CWindow", style))
    return false;
  id window = static_cast<id>(GetNativeHandle());
  // Only kResizable leaves the buttons alone. kResizableOnly sets the same style bit but goes on
  // to the code below, which disables the zoom button of a window and hides that of a panel.
  if ((flags & kResizable) != 0)
    return true;
  if (!panel)
    SetButton(window, NSWindowZoomButton, "setEnabled:", NO);
  else
    HideButtons(true, (flags & kMiniaturizable) == 0, (flags & kClosable) == 0);
  return true;
}

void CWindow::HideButtons(bool zoom, bool miniaturize, bool close)
{
  id window = static_cast<id>(GetNativeHandle());
  if (window == nullptr)
    return;
  if (zoom)
    SetButton(window, NSWindowZoomButton, "setHidden:", YES);
  if (miniaturize)
    SetButton(window, NSWindowMiniaturizeButton, "setHidden:", YES);
  if (close)
    SetButton(window, NSWindowCloseButton, "setHidden:", YES);
}

void CWindow::Center()
{
  if (id window = Private::OSXAsWindow(GetNativeHandle()))
    ObjCSend(window, "center");
}

bool CWindow::IsActive()
{
  id window = Private::OSXAsWindow(GetNativeHandle());
  return window != nullptr && ObjCSend<BOOL>(window, "isKeyWindow") != NO;
}

bool CWindow::OnNativeCreate(IWindowCreateEvent const& event)
{
  IWidgetEventsTarget* target = GetEventsTarget();
  // Without a target the creation counts as accepted; a false result makes CreateNativeWindow
  // destroy the new window and fail.
  return target == nullptr || target->OnCreate(event);
}

void CWindow::OnNativeKey(Private::COSXNativeNSEvent& event)
{
  id window = static_cast<id>(GetNativeHandle());
  id nsEvent = event.GetEvent();
  const NSEventType type = ObjCSend<NSEventType>(nsEvent, "type");
  id owner = static_cast<id>(Private::OSXGetOwnerWindow(window));
  // The owner's handling may delete this window object.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  // The flag is set while the owner handles the event, so an event the owner sends back here falls
  // through to CallNativeDefault instead of circling between the two windows.
  if (type == NSKeyUp && owner != nullptr && !mKeyUpForwarding)
  {
    mKeyUpForwarding = true;
    ObjCSend<void, id>(owner, "sendEvent:", nsEvent);
    if (alive.IsAlive())
      mKeyUpForwarding = false;
    return;
  }
  if (type == NSKeyDown)
  {
    // Escape is tested before forwarding, so a window that closes on Escape keeps that key from
    // its owner; without that setting Escape is forwarded like other keys.
    if (Private::OSXGetKeyCode(nsEvent) == Private::kKeyEscape && GetCloseOnEscape())
    {
      // Closed once the key has been handled: the view that passed it up may be deleted by the close.
      DestroyAfterDispatch();
      return;
    }
    if (owner != nullptr && !mKeyDownForwarding)
    {
      mKeyDownForwarding = true;
      ObjCSend<void, id>(owner, "sendEvent:", nsEvent);
      if (alive.IsAlive() && IsLinkedTo(window))
        mKeyDownForwarding = false;
      // The outer call ends here without default handling; that happens only in a nested call, if
      // the owner sends the event back.
      return;
    }
  }
  CallNativeDefault(event);
}

void CWindow::OnNativeCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event)
{
  // The base class is not asked, because Cocoa refuses key state to a window with neither title
  // bar nor resize bar, which CreateWithFlags can make.
  event.mResult = YES;
}

Class CWindow::CreateObjCClass(Class baseClass, char const* className)
{
  Class cls = CWindowBase::CreateObjCClass(baseClass, className);
  // The run-time accepts new instance variables only before a class is registered, which
  // CreateNativeWindow does after this method returns.
  if (cls != nullptr)
    Private::OSXAddPointerVariable(cls, Private::GetWindowMemberName(), "^{CWindowBase=}");
  return cls;
}

} // namespace GUI
} // namespace Corvel
