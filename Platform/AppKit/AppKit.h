#pragma once
// AppKit stand-in: the views, windows, panels, screen, threads, cursors, colours, alerts, events and
// modal loops the framework's Cocoa layer uses, as classes of the class runtime (Platform/ObjCRuntime), so
// that run-time subclasses override their methods and messages reach them by sends. Geometry is Cocoa's:
// doubles, bottom-left origin unless a view is flipped; a window's frame is in screen coordinates and
// equals its content rectangle (the window system draws any frame around it).
//
// Messages that are class methods on the platform are the plain functions below (NSThreadCurrent,
// NSCursorArrow, ...). Instance methods are sent with ObjCSend and the selectors of the platform; see
// AppKit.cpp for the list each class answers. Strings cross as NSString objects made with NSStringNew.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CoreFoundation/CFRunLoop.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/ObjCRuntime/ObjCRuntime.h"

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
  return NSRect{{x, y}, {w, h}};
}
inline bool NSPointInRect(NSPoint p, NSRect r)
{
  return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
         p.y < r.origin.y + r.size.height;
}

typedef NSInteger NSWindowOrderingMode;
enum : NSWindowOrderingMode { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

typedef NSUInteger NSWindowStyleMask;
enum : NSWindowStyleMask {
  NSBorderlessWindowMask = 0,
  NSTitledWindowMask = 1 << 0,
  NSClosableWindowMask = 1 << 1,
  NSMiniaturizableWindowMask = 1 << 2,
  NSResizableWindowMask = 1 << 3,
  NSUtilityWindowMask = 1 << 4,
};

typedef NSInteger NSAlertStyle;
enum : NSAlertStyle { NSWarningAlertStyle = 0, NSInformationalAlertStyle = 1, NSCriticalAlertStyle = 2 };

typedef NSInteger NSModalResponse;
enum : NSModalResponse {
  NSModalResponseStop = -1000,
  NSModalResponseAbort = -1001,
  NSModalResponseContinue = -1002,
  NSAlertFirstButtonReturn = 1000,
};

typedef NSUInteger NSEventType;
enum : NSEventType {
  NSLeftMouseDown = 1,
  NSLeftMouseUp = 2,
  NSRightMouseDown = 3,
  NSRightMouseUp = 4,
  NSMouseMoved = 5,
  NSLeftMouseDragged = 6,
  NSRightMouseDragged = 7,
  NSMouseEntered = 8,
  NSMouseExited = 9,
  NSKeyDown = 10,
  NSKeyUp = 11,
  NSFlagsChanged = 12,
  NSScrollWheel = 22,
  NSOtherMouseDown = 25,
  NSOtherMouseUp = 26,
  NSOtherMouseDragged = 27,
};

typedef NSUInteger NSEventModifierFlags;
enum : NSEventModifierFlags {
  NSShiftKeyMask = 1 << 17,
  NSControlKeyMask = 1 << 18,
  NSAlternateKeyMask = 1 << 19,
  NSCommandKeyMask = 1 << 20,
  NSFunctionKeyMask = 1 << 23,
};

// Run-loop modes of AppKit (NSDefaultRunLoopMode is the default mode under another name).
extern CFRunLoopMode const NSDefaultRunLoopMode;
extern CFRunLoopMode const NSModalPanelRunLoopMode;
extern CFRunLoopMode const NSEventTrackingRunLoopMode;

typedef int32_t CGWindowLevel;
typedef int32_t CGWindowLevelKey;
enum : CGWindowLevelKey { kCGScreenSaverWindowLevelKey = 13 };
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

// Loads the application object and the AppKit classes; true. Every other call here loads them too.
bool NSApplicationLoad();

// Classes by name ("NSView", "NSWindow", "NSPanel", "NSThread", "NSCursor", "NSColor", "NSEvent", "NSAlert",
// "NSString", "NSScreen").
Class NSClass(char const* name);

// Strings: a new NSString (retain count 1) of UTF-8 text (null gives the empty string); its UTF-8 text.
id NSStringNew(char const* utf8);
char const* NSStringUTF8(id string);

// Threads: the current thread's NSThread object (lives as long as the process), and the main one.
id NSThreadCurrent();
bool NSThreadIsMain();
// The run loop of a thread object.
CFRunLoopRef NSThreadRunLoop(id thread);

// Screens: the main screen's frame.
NSRect NSScreenMainFrame();

// Views and windows: new objects (retain count 1) of the class (a subclass of NSView or NSWindow).
id NSViewNew(Class cls, NSRect frame);
id NSWindowNew(Class cls, NSRect contentRect, NSWindowStyleMask style);
// A view's subviews, back to front.
std::vector<id> NSViewSubviews(id view);

// Cursors (shared objects, never freed) and the current one.
id NSCursorArrow();
id NSCursorNamed(char const* name);  // "pointingHand", "crosshair", "resizeUp", "resizeLeftRight",
                                     // "resizeUpDown", "operationNotAllowed", "IBeam", "openHand"
id NSCursorCurrent();
char const* NSCursorName(id cursor);

// Colours: a new calibrated RGB colour; a named system colour (shared); a pattern colour (no RGB).
id NSColorCalibrated(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
id NSColorNamed(char const* name);  // "textColor", "textBackgroundColor", "windowBackgroundColor",
                                    // "controlBackgroundColor"
id NSColorPattern();

// The mouse in screen coordinates.
NSPoint NSEventMouseLocation();

// Alerts: a new NSAlert.
id NSAlertNew();

// Modal loops of the application: runs the window modally in NSModalPanelRunLoopMode until stopModal,
// stopModalWithCode or endSheet ends it, and answers the code.
NSModalResponse NSAppRunModalForWindow(id window);
void NSAppStopModalWithCode(NSModalResponse code);
void NSAppEndSheet(id window, NSModalResponse code);
id NSAppModalWindow();

// The application object (NSApp): "runModalForWindow:", "stopModal", "stopModalWithCode:", "modalWindow".
id NSApp();

// Standard buttons of a window's title bar ("standardWindowButton:"): views answering "setEnabled:",
// "isEnabled" and "setHidden:".
typedef NSInteger NSWindowButton;
enum : NSWindowButton { NSWindowCloseButton = 0, NSWindowMiniaturizeButton = 1, NSWindowZoomButton = 2 };
typedef NSUInteger NSBackingStoreType;
enum : NSBackingStoreType { NSBackingStoreBuffered = 2 };

// Drawing: the context of the view being drawn in a display pass (null outside one), and whether its
// user space is flipped.
CGContextRef NSGraphicsContextCurrentPort();
bool NSGraphicsContextIsFlipped();

// Notifications: the default centre (shared, never freed) and the shared NSString of a notification name.
// Observers are not retained; an observer must remove itself before it goes away.
id NSNotificationCenterDefault();
id NSNotificationName(char const* name);
#define NSViewFrameDidChangeNotification NSNotificationName("NSViewFrameDidChangeNotification")
#define NSWindowDidResizeNotification NSNotificationName("NSWindowDidResizeNotification")
#define NSWindowDidMoveNotification NSNotificationName("NSWindowDidMoveNotification")
#define NSWindowWillCloseNotification NSNotificationName("NSWindowWillCloseNotification")

// Tracking areas: a new NSTrackingArea (retain count 1) over rect of the view it is added to (its bounds
// with NSTrackingInVisibleRect), sending mouseEntered:, mouseExited:, mouseMoved: and cursorUpdate: to
// owner (not retained) as the options ask.
typedef NSUInteger NSTrackingAreaOptions;
enum : NSTrackingAreaOptions {
  NSTrackingMouseEnteredAndExited = 0x01,
  NSTrackingMouseMoved = 0x02,
  NSTrackingCursorUpdate = 0x04,
  NSTrackingActiveWhenFirstResponder = 0x10,
  NSTrackingActiveInKeyWindow = 0x20,
  NSTrackingActiveInActiveApp = 0x40,
  NSTrackingActiveAlways = 0x80,
  NSTrackingAssumeInside = 0x100,
  NSTrackingInVisibleRect = 0x200,
  NSTrackingEnabledDuringMouseDrag = 0x400,
};
id NSTrackingAreaNew(NSRect rect, NSTrackingAreaOptions options, id owner, id userInfo);

// Menus: a new NSMenu (alloc/init) and the shared separator item ([NSMenuItem separatorItem]).
id NSMenuNew();
id NSMenuItemSeparator();
// A new NSMenuItem (retain count 1; [[NSMenuItem alloc] initWithTitle:action:keyEquivalent:]).
id NSMenuItemNew(char const* title, SEL action, char const* keyEquivalent);
// A pop-up button cell (initTextCell:pullsDown:); performClickWithFrame:inView: shows its menu under the
// frame (a rectangle of the view) and returns when the menu closes, after the chosen item's action ran.
id NSPopUpButtonCellNew(char const* text, bool pullsDown);
typedef NSInteger NSControlStateValue;
enum : NSControlStateValue { NSOffState = 0, NSOnState = 1, NSMixedState = -1 };

namespace Platform {
namespace AppKit {

// The window's display pass into context (its base space the window's content, origin bottom-left): the
// window background, then every visible view from the content view down, each clipped to its bounds,
// drawn with "drawRect:" and then its subviews in order.
void DisplayWindow(id window, CGContextRef context);
// The largest side of a picture the PNG writer holds (cairo's image surfaces hold no more).
constexpr int kMaxPictureExtent = 32767;
// Whether the window's content fits in a picture (each side 1 to kMaxPictureExtent pixels).
bool WindowPictureFits(id window);
// Paints the window's display pass into a 32-bit image of its content size and writes it as PNG; false,
// with a message on stderr and nothing written, when the picture would not fit.
bool WriteWindowPNG(id window, char const* path);

// The X11 window that shows window (made now when it has none yet, mapped once the window is visible), or 0
// headless. A hosted plug-in's editor embeds itself in it.
unsigned long GetX11Window(id window);

// Whether windows live only in memory (always in tests; otherwise when DISPLAY is unset).
bool IsHeadless();
// Asks for memory-only windows even with a display (call before the first window).
void SetHeadless(bool headless);

// Scripts for modal loops: while a modal loop has nothing to do it runs the first script (with the modal
// window), which is then dropped. Headless, a modal loop with nothing to do and no script fails: it ends
// with NSModalResponseAbort and prints why.
typedef void (*ModalScript)(id window, void* context);
void PushModalScript(ModalScript script, void* context);
void ClearModalScripts();
int GetModalScriptCount();

// What an alert shows, for scripts.
struct SAlertInfo
{
  std::string mMessageText;
  std::string mInformativeText;
  NSAlertStyle mStyle = NSWarningAlertStyle;
  std::vector<std::string> mButtons;
};
// The alert whose window this is; false for another window.
bool GetAlertInfo(id window, SAlertInfo& info);
// Answers the alert shown in window as a click on the button (0 = first).
void ClickAlertButton(id window, int index);

// Pop-up menus, for scripts: a shown menu is a panel whose modal loop runs in NSEventTrackingRunLoopMode
// (the scripts of PushModalScript answer it as they answer modal panels).
struct SMenuItemInfo
{
  std::string mTitle;
  bool mSeparator = false;
  bool mEnabled = true;
  bool mChecked = false;
  bool mHasSubmenu = false;
  bool mHighlighted = false;
  bool mVisible = true;  // wholly in sight (a menu taller than the screen scrolls)
};
// The items of the menu that the window shows; false for another window.
bool GetMenuInfo(id window, std::vector<SMenuItemInfo>& items);
// Opens the sub-menus along the path (indexes into the menu, then into its sub-menus) and returns the window
// of the last one; null when an index is not an enabled sub-menu item or window shows no menu.
id OpenSubmenuAtPath(id window, std::vector<int> const& path);
// Chooses the item at the path (indexes into the menu, then into its sub-menus); a path to a disabled
// item, a separator or a sub-menu item, or out of range, chooses nothing and leaves the menu open.
bool ChooseMenuItem(id window, std::vector<int> const& path);
// Closes the menu without a choice.
void DismissMenu(id window);

// Injected input: builds the event and sends it to the window as the window system would (mouse events to
// the view hit at the point, key events to the first responder). Points are in the window's base
// coordinates (bottom-left origin).
void PostMouseEvent(id window, NSEventType type, NSPoint location, int clickCount, NSEventModifierFlags flags);
void PostScrollEvent(id window, NSPoint location, CGFloat deltaY, NSEventModifierFlags flags);
void PostKeyEvent(id window, NSEventType type, char const* characters, unsigned short keyCode,
                  NSEventModifierFlags flags);
void SetMouseLocation(NSPoint screenLocation);
// The window's base point of the pixel at (x, y) of its content counted from the top-left corner, as the
// window system reports the pointer there: the pixel row y from the top is base row height - 1 - y, the
// row the framework's conversion of points reads back as y.
NSPoint GetBasePointOfPixel(id window, double x, double y);

// Key events on a display: the characters a keysym gives. GetKeysymCharacters: the platform's character
// of a function key (U+F700 onwards; functionKey tells so) or of Return, Enter, Tab, Shift-Tab (0x19),
// Escape and BackSpace (0x7F), empty for other keysyms. GetKeysymText: the keysym's character as UTF-8
// (how text is typed without an input method), empty when it has none.
std::string GetKeysymCharacters(unsigned long keysym, bool* functionKey);
std::string GetKeysymText(unsigned long keysym);

// Counts of sends of a selector to views and windows of AppKit, for tests that check no native call
// was made ("setHidden:", "setEnabled:", "setFrame:", ...).
long GetSendCount(char const* selector);
void ResetSendCounts();

// A new input event (retain count 1) as PostMouseEvent and PostKeyEvent build it, for tests that send it
// to a view themselves.
id NewInputEvent(id window, NSEventType type, NSPoint location, int clickCount, char const* characters,
                 NSEventModifierFlags flags);
// Views initialised and not yet deallocated (for leak checks).
long GetLiveViewCount();

} // namespace AppKit
} // namespace Platform
