#pragma once
// The C++ state behind the AppKit stand-in's objects. Every AppKit base class has one instance variable,
// right after the class pointer, holding a pointer to its state; run-time subclasses add theirs after it.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

struct _cairo_surface;

namespace Platform {
namespace AppKit {
namespace Private {

template <class S>
inline S* StateOf(id object)
{
  S* state;
  std::memcpy(&state, reinterpret_cast<char*>(object) + sizeof(objc_object), sizeof(state));
  return state;
}

inline void SetStateOf(id object, void* state)
{
  std::memcpy(reinterpret_cast<char*>(object) + sizeof(objc_object), &state, sizeof(state));
}

struct SStringState
{
  std::string mText;
};

struct SThreadState
{
  CFRunLoopRef mLoop = nullptr;
};

struct SCursorState
{
  std::string mName;
};

struct SColorState
{
  CGFloat mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 1;
  bool mPattern = false;
};

struct SEventState
{
  NSEventType mType = 0;
  NSPoint mLocation{0, 0};
  NSInteger mClickCount = 0;
  CGFloat mDeltaY = 0;
  CGFloat mDeltaX = 0;  // positive: towards the left
  std::string mCharacters;
  id mCharactersString = nullptr;  // made on first use, released with the event
  NSEventModifierFlags mModifiers = 0;
  unsigned short mKeyCode = 0;
  id mWindow = nullptr;
};

struct SAlertState
{
  SAlertInfo mInfo;
  id mWindow = nullptr;  // an NSPanel, owned
};

struct SViewState
{
  NSRect mFrame{{0, 0}, {0, 0}};
  id mSuperview = nullptr;       // not retained
  std::vector<id> mSubviews;     // retained, back to front
  id mContentOf = nullptr;       // the window whose content view this is, not retained
  bool mHidden = false;
  bool mNeedsDisplay = false;
  NSRect mDirty{{0, 0}, {0, 0}};
  bool mPostsFrameChanged = true;
  std::vector<id> mTrackingAreas;  // retained
  CGFloat mAlpha = 1.0;
  bool mAutoresizesSubviews = true;  // kept only: subviews are never resized with their superview
};

struct STrackingAreaState
{
  NSRect mRect{{0, 0}, {0, 0}};
  NSTrackingAreaOptions mOptions = 0;
  id mOwner = nullptr;     // not retained
  id mUserInfo = nullptr;  // not retained
  bool mInside = false;
};

struct SWindowState
{
  NSRect mFrame{{0, 0}, {0, 0}};
  NSWindowStyleMask mStyle = 0;
  id mContentView = nullptr;     // retained
  std::string mTitle;
  CGFloat mAlpha = 1.0;
  bool mVisible = false;
  bool mKey = false;
  id mFirstResponder = nullptr;  // not retained
  id mParentWindow = nullptr;    // not retained
  std::vector<id> mChildren;     // not retained
  CGWindowLevel mLevel = 0;
  id mAlert = nullptr;           // the alert this panel shows, not retained
  void* mNative = nullptr;       // the window system's window, null headless
  bool mPopup = false;           // a pop-up menu's panel: no decoration, takes the pointer and keys
  bool mToolTip = false;         // a tool tip: no decoration, takes nothing
  bool mReleasedWhenClosed = false;
  id mStandardButtons[3] = {nullptr, nullptr, nullptr};  // retained, made on first use
};

// A class pair (not registered) under super whose objects keep their state in the named variable (none
// for null); a method added with an undocumented type encoding.
Class MakeStateClass(Class super, char const* name, char const* stateVariable);
void AddMethod(Class cls, char const* selector, IMP imp);
void CountSend(SEL selector);
void PostNotification(char const* name, id object);
// The application's modal loop over window in mode; a menu loop does not count as a modal window.
NSModalResponse RunModalLoop(id window, CFRunLoopMode mode, bool menu);
// Tracking areas of the window's views after the pointer moved to base (null event: the pointer left).
void UpdateTrackingAreas(id window, NSPoint base, id event, bool dragging);
// Closes every open pop-up menu without a choice (a click outside them).
void DismissMenus();
void WindowFrameChanged(id window, NSRect frame, bool tellWindowSystem);
bool IsMenuOpen();
id NewEvent(SEventState* state);
// A horizontal wheel step (the window system's buttons 6 and 7), sent as PostScrollEvent sends its own.
void PostHorizontalScrollEvent(id window, NSPoint location, CGFloat deltaX, NSEventModifierFlags flags);

Class LoadViewClass(Class object);
void LoadNotificationClasses(Class object);
void LoadMenuClasses(Class object);
void LoadMenuPanelClass();
void LoadFoundationClasses(Class object);
void LoadPasteboardClass(Class object);
void LoadOpenGLClasses(Class object);
void LoadFilePanelClasses();
// Paints the frame that an OpenGL context attached to view last flushed, over the view's drawing.
void DrawOpenGLSurface(id view, CGContextRef context);
Class LoadWindowClass(Class object);
// The application object and the view and window messages of the native widget layer.
void LoadNativeWidgetSupport(Class object);
// NSButton, NSPopUpButton, NSTextField, NSNumber and tool tips (after the native widget support).
void LoadControlClasses();
// Tool tips follow the window's input events (sent before the event is delivered).
void ToolTipEvent(id window, id event);
// A view or window going away: its tool-tip rectangles and any tip shown for it go.
void ForgetToolTipsOf(id viewOrWindow);
// NSTabView, NSTabViewItem, NSScrollView and NSClipView (after the native widget support).
void LoadTabAndScrollClasses();
// Views initialised and not yet deallocated.
void CountLiveView(int change);
void RegisterAlertWindow(id window, id alert);
// The key window (null when none).
id KeyWindow();
void InstallAlertPanelContent(id window, id alert);
// Runs a modal panel that stands on a window: its parent, else (for the run) the key window; place, given
// the panel and that window (null when none), places the panel before it shows.
NSModalResponse RunModalOnOwner(id panel, std::function<void(id panel, id owner)> const& place);
// A frame of the size centred on the window (the screen without one), moved inside the screen.
NSRect CentredOnScreen(id window, double width, double height);
// Sizes the alert's panel to its wrapped texts and buttons and centres it on the window it stands on (the
// screen without one).
void LayOutAlertPanel(id window, id owner, id alert);

// The window system: headless (memory only) or X11.
NSRect WindowSystemScreenFrame();
void WindowSystemSetCursor(char const* name);
void WindowSystemShowAlert(id window, SAlertInfo const& info);
void WindowSystemWindowChanged(id window);   // frame, title, visibility or level changed
void WindowSystemWindowClosed(id window);
void WindowSystemWindowNeedsDisplay(id window);

// The general pasteboard's text and the display's CLIPBOARD selection. The pasteboard takes the selection
// whenever this process declares its types, and answers other programs' requests with its text; while
// another program owns the selection, the pasteboard reads that program's text. Headless, or without an
// owner, the pasteboard is the process's own.
void WindowSystemOwnClipboard();
enum EForeignClipboard
{
  kNoForeignClipboard,     // headless, nobody owns the selection, or this process does
  kForeignClipboardEmpty,  // another program owns it and gave no text (none, refused, too slow)
  kForeignClipboardText    // its text: bytes, UTF-8 or (latin1) ISO 8859-1 as it came
};
EForeignClipboard WindowSystemReadClipboard(std::string& bytes, bool& latin1);
// The pasteboard's text as another program asked for it, UTF-8 or ISO 8859-1 (characters beyond it as
// "?"); false when the pasteboard holds no text.
bool GetPasteboardTextFor(bool latin1, std::string& bytes);
// Another program took the selection: the pasteboard's change count rises.
void PasteboardChangedElsewhere();

} // namespace Private
} // namespace AppKit
} // namespace Platform
