// The application object and the view and window messages that native widgets and windows send besides
// the basic ones: opacity, forced display, the rectangles being drawn, window initialisation with a style,
// release on close, key-view loops, centring and the title bar's standard buttons.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"

using namespace Platform::AppKit::Private;

namespace {

// Adds methods to the NSObject, NSView, NSWindow and NSEvent classes, and builds the standard
// button and application classes. LoadNativeWidgetSupport wires each function to its selector;
// after that, control arrives through message sends. View and window methods keep their data in
// the state attached to the object, while the buttons' enabled flags live in a map shared under a
// lock. Modal and key-window messages forward to functions declared elsewhere. NSApp and
// NewInputEvent call NSApplicationLoad before they use classes or state.
std::atomic<long> gLiveViews{0};
Class gApplicationClass = nullptr;
Class gStandardButtonClass = nullptr;

SViewState* View(id view)
{
  return StateOf<SViewState>(view);
}

SWindowState* Window(id window)
{
  return StateOf<SWindowState>(window);
}

// ---- NSView ----

CGFloat ViewAlphaValue(id self, SEL)
{
  return View(self)->mAlpha;
}
// The alpha is stored exactly as given, with no clamping to the range 0 to 1.
void ViewSetAlphaValue(id self, SEL selector, CGFloat alpha)
{
  CountSend(selector);
  View(self)->mAlpha = alpha;
}
// Asks through a message instead of reading a flag, so a subclass that overrides
// acceptsFirstResponder decides the answer here too.
BOOL ViewCanBecomeKeyView(id self, SEL)
{
  return ObjCSend<BOOL>(self, "acceptsFirstResponder");
}
// The display itself happens in the window's display pass; here the view's window is asked for one.
void ViewDisplayIfNeeded(id self, SEL selector)
{
  CountSend(selector);
  if (View(self)->mNeedsDisplay)
    ObjCSend<void, BOOL>(self, "setNeedsDisplay:", YES);
}
// A display pass draws whole views: the one rectangle is the view's bounds.
void ViewGetRectsBeingDrawn(id self, SEL, NSRect const** rects, NSInteger* count)
{
  // The caller receives a pointer, so the rectangle must outlive this call. Being thread_local it
  // does, but the next call on the same thread overwrites it, even for another view; callers
  // should copy what they need to keep.
  thread_local NSRect rect;
  rect = NSRect{{0, 0}, View(self)->mFrame.size};
  // Either output may be null, for a caller that wants just the rectangle or just the count.
  if (rects != nullptr)
    *rects = &rect;
  if (count != nullptr)
    *count = 1;
}

// ---- NSWindow ----

id WindowInitWithContentRect(id self, SEL, NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType, BOOL)
{
  // A window that already has state is returned as it is: a second init changes neither its frame,
  // its style nor its content view.
  if (Window(self) != nullptr)
    return self;
  SWindowState* state = new SWindowState;
  state->mFrame = contentRect;
  state->mStyle = style;
  // From here Window(self) finds the state. It is attached before setContentView: is sent, so code
  // run by that message can already read the frame and style.
  SetStateOf(self, state);
  // The content view starts at the origin with the size of the content rectangle, whatever the
  // window's position: a window at (200, 100) of 640 by 480 gets a view at (0, 0) of 640 by 480.
  id content = NSViewNew(NSClass("NSView"), NSRect{{0, 0}, contentRect.size});
  ObjCSend<void, id>(self, "setContentView:", content);
  // Drops the reference held from creating the view; from here on the window's own hold keeps it.
  objc_release(content);
  return self;
}
// Frame and content rectangle are the same for each style, which agrees with the init method
// storing the content rectangle directly as the frame. A change to one needs the matching change
// to the other.
NSRect WindowContentRectForFrameRectStyle(id, SEL, NSRect frame, NSWindowStyleMask)
{
  return frame;
}
NSWindowStyleMask WindowStyleMask(id self, SEL)
{
  return Window(self)->mStyle;
}
void WindowSetReleasedWhenClosed(id self, SEL, BOOL flag)
{
  Window(self)->mReleasedWhenClosed = flag != NO;
}
BOOL WindowIsReleasedWhenClosed(id self, SEL)
{
  return Window(self)->mReleasedWhenClosed ? YES : NO;
}
// The message is accepted and the flag is not kept, so sending it changes nothing.
void WindowSetAutorecalculatesKeyViewLoop(id, SEL, BOOL)
{
}
void WindowRecalculateKeyViewLoop(id, SEL selector)
{
  CountSend(selector);
}
void WindowCenter(id self, SEL selector)
{
  CountSend(selector);
  const NSRect screen = NSScreenMainFrame();
  const NSSize size = Window(self)->mFrame.size;
  // Half of the spare space goes on each side, offset by the screen's own origin. On a 1440 by 900
  // screen at (0, 0), a 400 by 300 window lands at (520, 300). A window larger than the screen
  // gets a negative offset and overhangs equally on both sides.
  const NSPoint origin{screen.origin.x + (screen.size.width - size.width) / 2,
                       screen.origin.y + (screen.size.height - size.height) / 2};
  // Moves through the message, not by writing mFrame, so whatever setFrameOrigin: does for a move
  // happens here as well.
  ObjCSend<void, NSPoint>(self, "setFrameOrigin:", origin);
}
id WindowStandardWindowButton(id self, SEL, NSWindowButton which)
{
  // The value indexes mStandardButtons below, so anything outside close to zoom must be turned
  // away first.
  if (which < NSWindowCloseButton || which > NSWindowZoomButton)
    return nullptr;
  // A reference to the slot, so the button made on first request is stored in the window and later
  // requests return the same object.
  id& button = Window(self)->mStandardButtons[which];
  if (button == nullptr)
    button = NSViewNew(gStandardButtonClass, NSMakeRect(0, 0, 14, 14));
  return button;
}

// ---- standard buttons ----

struct SButtonFlags
{
  std::mutex mLock;
  std::map<id, bool> mDisabled;
};
SButtonFlags& ButtonFlags()
{
  // Allocated once and never destroyed, so a button deallocated while the process is exiting still
  // finds a live lock and map.
  static SButtonFlags* const flags = new SButtonFlags;
  return *flags;
}
void ButtonSetEnabled(id self, SEL selector, BOOL enabled)
{
  CountSend(selector);
  std::lock_guard<std::mutex> guard(ButtonFlags().mLock);
  ButtonFlags().mDisabled[self] = enabled == NO;
}
BOOL ButtonIsEnabled(id self, SEL)
{
  std::lock_guard<std::mutex> guard(ButtonFlags().mLock);
  auto it = ButtonFlags().mDisabled.find(self);
  return it != ButtonFlags().mDisabled.end() && it->second ? NO : YES;
}
// The entry has to go with the button: the map is keyed by address, and a later button allocated
// at the same address would otherwise start out disabled.
void ButtonDealloc(id self, SEL selector)
{
  {
    // The inner scope releases the lock before the superclass's dealloc runs. The mutex is not
    // recursive, so a button message sent during that dealloc would otherwise deadlock.
    std::lock_guard<std::mutex> guard(ButtonFlags().mLock);
    ButtonFlags().mDisabled.erase(self);
  }
  // The superclass is named explicitly as NSView, the class this button class is derived from, so
  // its dealloc finishes the teardown.
  objc_super super{self, NSClass("NSView")};
  ObjCSendSuper(&super, selector);
}

// ---- NSApplication ----

NSModalResponse ApplicationRunModalForWindow(id, SEL selector, id window)
{
  CountSend(selector);
  return NSAppRunModalForWindow(window);
}
void ApplicationStopModal(id, SEL selector)
{
  CountSend(selector);
  NSAppStopModalWithCode(NSModalResponseStop);
}
void ApplicationStopModalWithCode(id, SEL selector, NSModalResponse code)
{
  CountSend(selector);
  NSAppStopModalWithCode(code);
}
id ApplicationModalWindow(id, SEL)
{
  return NSAppModalWindow();
}
id ApplicationKeyWindow(id, SEL)
{
  return KeyWindow();
}

// ---- NSObject ----

struct SWait
{
  std::mutex mLock;
  std::condition_variable mDone;
  bool mFinished = false;
};

// Runs the selector on the main thread, and with wait set returns only once it has run. Without
// wait the call is queued even when made on the main thread.
void PerformSelectorOnMainThread(id self, SEL, SEL selector, id argument, BOOL wait)
{
  // The main thread cannot wait for work queued on its own run loop, since it would block the loop
  // that has to run it. It sends the message directly instead.
  if (wait && NSThreadIsMain())
  {
    ObjCSend<void, id>(self, selector, argument);
    return;
  }
  // Receiver and argument are kept alive until the queued block has run; the block makes the two
  // matching releases.
  objc_retain(self);
  objc_retain(argument);
  // Shared ownership lets the waiter and the block finish in either order without either touching
  // freed memory. It stays null when nobody waits.
  std::shared_ptr<SWait> done = wait ? std::make_shared<SWait>() : nullptr;
  Platform::CoreFoundation::PerformOnRunLoop(CFRunLoopGetMain(), {kCFRunLoopCommonModes}, [self, selector, argument, done] {
    ObjCSend<void, id>(self, selector, argument);
    objc_release(argument);
    objc_release(self);
    if (done)
    {
      std::lock_guard<std::mutex> guard(done->mLock);
      done->mFinished = true;
      done->mDone.notify_all();
    }
  });
  if (done)
  {
    std::unique_lock<std::mutex> lock(done->mLock);
    done->mDone.wait(lock, [&] { return done->mFinished; });
  }
}

// ---- NSEvent ----

id EventCharactersIgnoringModifiers(id self, SEL)
{
  return ObjCSend<id>(self, "characters");
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

void CountLiveView(int change)
{
  // The change is signed, and the counter is atomic, so views may be counted from several threads.
  gLiveViews += change;
}

// Requires NSView, NSWindow and NSEvent to be registered already, because they are looked up by
// name and extended in place.
void LoadNativeWidgetSupport(Class object)
{
  AddMethod(object, "performSelectorOnMainThread:withObject:waitUntilDone:", ObjCImp(PerformSelectorOnMainThread));

  Class view = objc_getClass("NSView");
  AddMethod(view, "alphaValue", ObjCImp(ViewAlphaValue));
  AddMethod(view, "setAlphaValue:", ObjCImp(ViewSetAlphaValue));
  AddMethod(view, "canBecomeKeyView", ObjCImp(ViewCanBecomeKeyView));
  AddMethod(view, "displayIfNeeded", ObjCImp(ViewDisplayIfNeeded));
  AddMethod(view, "getRectsBeingDrawn:count:", ObjCImp(ViewGetRectsBeingDrawn));

  Class window = objc_getClass("NSWindow");
  AddMethod(window, "initWithContentRect:styleMask:backing:defer:", ObjCImp(WindowInitWithContentRect));
  AddMethod(window, "contentRectForFrameRect:styleMask:", ObjCImp(WindowContentRectForFrameRectStyle));
  AddMethod(window, "styleMask", ObjCImp(WindowStyleMask));
  AddMethod(window, "setReleasedWhenClosed:", ObjCImp(WindowSetReleasedWhenClosed));
  AddMethod(window, "isReleasedWhenClosed", ObjCImp(WindowIsReleasedWhenClosed));
  AddMethod(window, "setAutorecalculatesKeyViewLoop:", ObjCImp(WindowSetAutorecalculatesKeyViewLoop));
  AddMethod(window, "recalculateKeyViewLoop", ObjCImp(WindowRecalculateKeyViewLoop));
  AddMethod(window, "center", ObjCImp(WindowCenter));
  AddMethod(window, "standardWindowButton:", ObjCImp(WindowStandardWindowButton));

  // Derived from NSView so that NSViewNew can create it and it behaves as a view; setEnabled:,
  // isEnabled and dealloc are its own.
  gStandardButtonClass = objc_allocateClassPair(view, "_NSStandardWindowButton", 0);
  AddMethod(gStandardButtonClass, "setEnabled:", ObjCImp(ButtonSetEnabled));
  AddMethod(gStandardButtonClass, "isEnabled", ObjCImp(ButtonIsEnabled));
  AddMethod(gStandardButtonClass, "dealloc", ObjCImp(ButtonDealloc));
  objc_registerClassPair(gStandardButtonClass);

  gApplicationClass = objc_allocateClassPair(object, "NSApplication", 0);
  AddMethod(gApplicationClass, "runModalForWindow:", ObjCImp(ApplicationRunModalForWindow));
  AddMethod(gApplicationClass, "stopModal", ObjCImp(ApplicationStopModal));
  AddMethod(gApplicationClass, "stopModalWithCode:", ObjCImp(ApplicationStopModalWithCode));
  AddMethod(gApplicationClass, "modalWindow", ObjCImp(ApplicationModalWindow));
  AddMethod(gApplicationClass, "keyWindow", ObjCImp(ApplicationKeyWindow));
  objc_registerClassPair(gApplicationClass);

  AddMethod(objc_getClass("NSEvent"), "charactersIgnoringModifiers", ObjCImp(EventCharactersIgnoringModifiers));
}

} // namespace Private

id NewInputEvent(id window, NSEventType type, NSPoint location, int clickCount, char const* characters,
                 NSEventModifierFlags flags)
{
  NSApplicationLoad();
  SEventState* state = new SEventState;
  state->mType = type;
  state->mLocation = location;
  state->mClickCount = clickCount;
  // A null string is stored as empty text, since a std::string cannot be built from a null
  // pointer.
  state->mCharacters = characters != nullptr ? characters : "";
  state->mModifiers = flags;
  state->mWindow = window;
  return NewEvent(state);
}

long GetLiveViewCount()
{
  return gLiveViews.load();
}

} // namespace AppKit
} // namespace Platform

id NSApp()
{
  // Must come before the static below is initialised: that happens once, and it needs
  // gApplicationClass to be set by then. Later calls return the same object.
  NSApplicationLoad();
  static id const application = class_createInstance(gApplicationClass, 0);
  return application;
}
