/*
 * Serves callers that hold only raw native handles or small integer ids. Several functions first
 * look up the framework object linked to a handle and work through it, so that its stored state
 * and events take part, and use the platform call directly for other handles. Cursor and colour
 * ids are translated to AppKit names. The configurable message box builds an alert, runs it
 * modally with an optional timer that ends it, and turns the response into a button index.
 */
#include "Corvel/GUI/GUIFunctions.h"

#include <algorithm>

#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/CWindowRoot.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

Core::C2DPoint ScreenToClient(void* nativeView, Core::C2DPoint const& point)
{
  return Private::OSXScreenToView(nativeView, point);
}

void SetParentWidget(void* nativeView, void* nativeParent)
{
  IWidget* widget = CWidgetRoot::FromNativeView(nativeView);
  IWidget* parent = CWidgetRoot::FromNativeView(nativeParent);
  // SetParent needs a framework object on both sides, so if either view has none, the two are
  // linked as plain native views.
  if (widget != nullptr && parent != nullptr)
    widget->SetParent(*parent);
  else
    Private::OSXSetParentView(nativeView, nativeParent);
}

Core::C2DSize GetWidgetSize(void* nativeView)
{
  if (IWidget* widget = CWidgetRoot::FromNativeView(nativeView))
    return widget->GetSize();
  return Private::OSXGetViewSize(nativeView);
}

void* GetParentWidgetHandle(void* nativeView)
{
  return Private::OSXGetParentView(nativeView);
}

void SetWindowAlpha(void* nativeWindow, float alpha)
{
  // A framework window takes the value through SetOpacity, which clamps it and has a change event;
  // for other windows alpha is passed on as given.
  if (IWindow* window = CWindowRoot::FromNativeWindow(nativeWindow))
    window->SetOpacity(alpha);
  else
    Private::OSXSetWindowAlpha(nativeWindow, alpha);
}

bool IsWindowOpaque(void* nativeWindow)
{
  if (IWindow* window = CWindowRoot::FromNativeWindow(nativeWindow))
    return !window->IsTransparent();
  return Private::OSXIsWindowOpaque(nativeWindow);
}

Core::C2DPoint AdjustWindowPosition(Core::C2DPoint const& point)
{
  return point;
}

void ShowInfoMessageBox(void* parent, char const* text, char const* title)
{
  Private::OSXShowAlert(text, title, NSInformationalAlertStyle, parent);
}

void ShowWarningMessageBox(void* parent, char const* text, char const* title)
{
  Private::OSXShowAlert(text, title, NSWarningAlertStyle, parent);
}

void ShowErrorMessageBox(void* parent, char const* text, char const* title)
{
  Private::OSXShowAlert(text, title, NSCriticalAlertStyle, parent);
}

int ShowMessageBox(SMessageBoxDescription const& description)
{
  return Private::OSXShowMessageBox(description);
}

void* GetCurrentCursor()
{
  return NSCursorCurrent();
}

void SetCurrentCursor(void* nativeCursor)
{
  id cursor = Private::OSXAsCursor(nativeCursor);
  if (cursor != NSCursorCurrent())
    ObjCSend(cursor, "set");
}

Core::C2DPoint GetMouseScreenPosition()
{
  // AppKit measures the pointer from the bottom left with y up, while the framework counts y down
  // from the top, so the conversion needs the screen height.
  return Private::OSXPointFromNative(NSEventMouseLocation(), NSScreenMainFrame().size.height);
}

void* LoadCursorFile(char const*)
{
  return nullptr;
}

void* GetSystemCursor(int id)
{
  char const* name = "arrow";
  switch (id)
  {
  case 1: name = "pointingHand"; break;
  case 2: name = "crosshair"; break;
  case 4: name = "resizeUp"; break;
  case 5:
  case 6: name = "resizeLeftRight"; break;
  case 7: name = "resizeUpDown"; break;
  case 10: name = "operationNotAllowed"; break;
  case 12: name = "IBeam"; break;
  case 13: name = "openHand"; break;
  default: break;
  }
  // The caller gets a reference of its own to release, or to hand to ICursor::SetNativeCursor,
  // which takes it over.
  return objc_retain(NSCursorNamed(name));
}

uint32_t GetSystemColor(int id)
{
  static char const* const kNames[] = {"textColor", "textBackgroundColor", "windowBackgroundColor",
                                       "controlBackgroundColor"};
  // Keeps the index inside kNames, so the bound must grow with the table. The 0 returned here is
  // also the value of black.
  if (id < 0 || id > 3)
    return 0;
  return Private::OSXColorToRGB(NSColorNamed(kNames[id]));
}

namespace Private {

namespace {

void EndAlertOnTimeout(CFRunLoopTimerRef, void* info)
{
  // The info pointer is the alert's window, put into the timer context by OSXShowMessageBox. The
  // code -1 lies outside the button responses that function translates.
  id window = static_cast<id>(info);
  NSAppEndSheet(window, -1);
  ObjCSend<void, id>(window, "orderOut:", nullptr);
  ObjCSend(window, "close");
}

} // namespace

int OSXShowMessageBox(SMessageBoxDescription const& description)
{
  const int style = description.mType == 3 ? NSWarningAlertStyle
                    : description.mType == 2 ? NSCriticalAlertStyle
                                             : NSInformationalAlertStyle;
  CAutoreleasePool pool;
  id alert = NSAlertNew();
  id informative = OSXNewString(description.mText);
  id message = OSXNewString(description.mTitle);
  // NSAlert shows its message text as the prominent heading and the informative text below it, so
  // the caller's title goes into the former and the body into the latter.
  ObjCSend<void, id>(alert, "setInformativeText:", informative);
  ObjCSend<void, id>(alert, "setMessageText:", message);
  objc_release(informative);
  objc_release(message);
  ObjCSend<void, NSAlertStyle>(alert, "setAlertStyle:", style);
  // mButtons has four entries, so a count of 6 becomes 4 and -2 becomes 0. With no button added,
  // NSAlert supplies its own OK button.
  const int buttons = std::max(0, std::min(description.mButtonCount, 4));
  for (int i = 0; i < buttons; ++i)
  {
    id title = OSXNewString(description.mButtons[i]);
    ObjCSend<id, id>(alert, "addButtonWithTitle:", title);
    objc_release(title);
  }
  CFRunLoopTimerRef timer = nullptr;
  if (description.mTimeout > 0)
  {
    // The null retain and release callbacks mean the timer does not keep the window alive; the
    // alert must outlive the timer.
    CFRunLoopTimerContext context{0, ObjCSend<id>(alert, "window"), nullptr, nullptr, nullptr};
    timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + description.mTimeout, 0, 0, 0,
                                 EndAlertOnTimeout, &context);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    // A modal alert runs the loop in the modal panel mode, where a timer added only to the default
    // mode would not fire. The tracking mode covers mouse tracking.
    CFRunLoopAddTimer(loop, timer, kCFRunLoopDefaultMode);
    CFRunLoopAddTimer(loop, timer, NSModalPanelRunLoopMode);
    CFRunLoopAddTimer(loop, timer, NSEventTrackingRunLoopMode);
  }
  const NSModalResponse answer = Private::OSXRunOnOwner(ObjCSend<id>(alert, "window"), description.mParent,
                                                        [&] { return ObjCSend<NSModalResponse>(alert, "runModal"); });
  if (timer != nullptr)
  {
    // Invalidating takes the timer out of its run loop modes, so it cannot fire on a released
    // window. This must come before the alert is released; CFRelease then gives up the reference
    // from the create call.
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  objc_release(alert);
  // Responses count up from NSAlertFirstButtonReturn (1000) in the order the buttons were added,
  // so 1000 gives 0 and 1002 gives 2.
  if (answer >= NSAlertFirstButtonReturn && answer <= NSAlertFirstButtonReturn + 3)
    return static_cast<int>(answer - NSAlertFirstButtonReturn);
  // A response of 0 counts as index 0 only when the caller asked for no buttons; otherwise it
  // falls through to -1.
  if (answer == 0 && description.mButtonCount == 0)
    return 0;
  return -1;
}

} // namespace Private

} // namespace GUI
} // namespace Corvel
