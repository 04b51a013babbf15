/*
 * Provides the Objective-C classes for strings, threads, cursors, colours, events and alerts, and
 * the plain functions that create and read their objects. An object's data sits in a C++ state
 * struct behind an instance variable: NewWithState attaches it, the registered methods fetch it
 * with StateOf, and where a class has a dealloc, that frees it. The classes are built on first
 * use, when EnsureLoaded runs LoadClasses, and gClasses holds nothing usable before then. An alert
 * is made together with its panel window, collects its text and buttons through setters, and then
 * runs a modal loop that gives back the button's answer.
 */
#include "Platform/AppKit/AppKit.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/AppKit/Private/AppKitState.h"

// These modes are set by dynamic initialisation, so a static initialiser in another source file
// may run earlier and still read null.
CFRunLoopMode const NSDefaultRunLoopMode = CFStringCreateWithCString(nullptr, "NSDefaultRunLoopMode", kCFStringEncodingUTF8);
CFRunLoopMode const NSModalPanelRunLoopMode =
    CFStringCreateWithCString(nullptr, "NSModalPanelRunLoopMode", kCFStringEncodingUTF8);
CFRunLoopMode const NSEventTrackingRunLoopMode =
    CFStringCreateWithCString(nullptr, "NSEventTrackingRunLoopMode", kCFStringEncodingUTF8);

using namespace Platform::AppKit::Private;

namespace {

// Guards gSendCounts; counting, reading and resetting all take it.
std::mutex gCountLock;
std::map<std::string, long> gSendCounts;

// Totals are kept by selector name alone, so the same selector sent to objects of different
// classes adds to one count.
void Count(SEL selector)
{
  std::lock_guard<std::mutex> guard(gCountLock);
  ++gSendCounts[sel_getName(selector)];
}

// True forces headless mode; false leaves the decision to the DISPLAY variable, as IsHeadless
// shows.
bool gHeadlessAsked = false;

// ---- strings ----

void StringDealloc(id self, SEL)
{
  // The state goes first, because the pointer to it lies in the object's own memory, which
  // object_dispose frees.
  delete StateOf<SStringState>(self);
  object_dispose(self);
}
char const* StringUTF8(id self, SEL)
{
  // The characters belong to the state, so the pointer is good only while the string object lives.
  return StateOf<SStringState>(self)->mText.c_str();
}

// ---- threads ----

std::mutex gThreadLock;
// One object per thread, kept for the process.
std::map<CFRunLoopRef, id>& Threads()
{
  // Allocated once and never deleted, so threads still running while the process exits cannot meet
  // a destroyed map.
  static std::map<CFRunLoopRef, id>* threads = new std::map<CFRunLoopRef, id>;
  return *threads;
}
// Caches this thread's object, so NSThreadCurrent needs gThreadLock only when it creates one.
thread_local id tThread = nullptr;

BOOL ThreadIsMainThread(id self, SEL)
{
  return StateOf<SThreadState>(self)->mLoop == CFRunLoopGetMain() ? YES : NO;
}

// Shared completion of a waited-for perform.
struct SPerformWait
{
  // mLock guards mFinished, and mDone announces its change. The waiting caller and the queued work
  // share the struct through a shared_ptr, so it lasts until both have let go of it.
  std::mutex mLock;
  std::condition_variable mDone;
  bool mFinished = false;
};

// Sends selector to self on the target's run loop. It either runs at once (a waited-for call to
// the current thread), queues the work and returns, or queues it and blocks until it has run. A
// target without state is ignored, and nothing is sent.
void PerformOnThread(id self, SEL selector, id target, id argument, BOOL wait, CFArrayRef modes)
{
  SThreadState* thread = StateOf<SThreadState>(target);
  if (thread == nullptr)
    return;
  // Queuing here would deadlock: the work could run only after this thread returned to its loop,
  // yet the thread would be blocked waiting for it. The modes play no part on this path.
  if (wait && thread->mLoop == CFRunLoopGetCurrent())
  {
    ObjCSend<void, id>(self, selector, argument);
    return;
  }
  // The work may run after the caller has dropped its references, so both objects are held until
  // then. The matching releases are inside the work, which means a last release, and so a dealloc,
  // can happen on the target thread.
  objc_retain(self);
  objc_retain(argument);
  std::shared_ptr<SPerformWait> done = wait ? std::make_shared<SPerformWait>() : nullptr;
  auto work = [self, selector, argument, done] {
    ObjCSend<void, id>(self, selector, argument);
    objc_release(argument);
    objc_release(self);
    // Signalled after the releases, so a waiting caller resumes only once the work's references
    // are gone.
    if (done)
    {
      std::lock_guard<std::mutex> guard(done->mLock);
      done->mFinished = true;
      done->mDone.notify_all();
    }
  };
  if (modes != nullptr)
  {
    // At most the first three modes are passed on, with null in the unused places: an array of two
    // gives {first, second, nullptr}.
    const CFIndex count = CFArrayGetCount(modes);
    CFRunLoopMode first = count > 0 ? static_cast<CFRunLoopMode>(CFArrayGetValueAtIndex(modes, 0)) : nullptr;
    CFRunLoopMode second = count > 1 ? static_cast<CFRunLoopMode>(CFArrayGetValueAtIndex(modes, 1)) : nullptr;
    CFRunLoopMode third = count > 2 ? static_cast<CFRunLoopMode>(CFArrayGetValueAtIndex(modes, 2)) : nullptr;
    Platform::CoreFoundation::PerformOnRunLoop(thread->mLoop, {first, second, third}, work);
  }
  else
    Platform::CoreFoundation::PerformOnRunLoop(thread->mLoop, {kCFRunLoopCommonModes}, work);
  if (done)
  {
    std::unique_lock<std::mutex> lock(done->mLock);
    // The predicate covers work that finished before the wait began, when the notification has
    // already passed, as well as spurious wake-ups.
    done->mDone.wait(lock, [&] { return done->mFinished; });
  }
}

void PerformSelectorOnThread(id self, SEL, SEL selector, id thread, id argument, BOOL wait)
{
  PerformOnThread(self, selector, thread, argument, wait, nullptr);
}

void PerformSelectorOnThreadModes(id self, SEL, SEL selector, id thread, id argument, BOOL wait, CFArrayRef modes)
{
  PerformOnThread(self, selector, thread, argument, wait, modes);
}

// ---- cursors ----

id gCurrentCursor = nullptr;

// Counts the send, so tests of GetSendCount("set") see it, then remembers the cursor for
// NSCursorCurrent and passes its name to the window system.
void CursorSet(id self, SEL selector)
{
  Count(selector);
  gCurrentCursor = self;
  WindowSystemSetCursor(StateOf<SCursorState>(self)->mName.c_str());
}

// ---- colours ----

id ColorUsingColorSpaceName(id self, SEL, char const* space)
{
  SColorState* state = StateOf<SColorState>(self);
  // A pattern colour has no components to offer, so it gives null, as does a null or other colour
  // space name. The two accepted names return the same object, unconverted and without an added
  // reference.
  if (state->mPattern || space == nullptr)
    return nullptr;
  if (std::strcmp(space, "NSCalibratedRGBColorSpace") != 0 && std::strcmp(space, "NSDeviceRGBColorSpace") != 0)
    return nullptr;
  return self;
}
CGFloat ColorRed(id self, SEL)
{
  return StateOf<SColorState>(self)->mRed;
}
CGFloat ColorGreen(id self, SEL)
{
  return StateOf<SColorState>(self)->mGreen;
}
CGFloat ColorBlue(id self, SEL)
{
  return StateOf<SColorState>(self)->mBlue;
}
CGFloat ColorAlpha(id self, SEL)
{
  return StateOf<SColorState>(self)->mAlpha;
}
void ColorDealloc(id self, SEL)
{
  delete StateOf<SColorState>(self);
  object_dispose(self);
}

// ---- events ----

void EventDealloc(id self, SEL)
{
  objc_release(StateOf<SEventState>(self)->mCharactersString);
  delete StateOf<SEventState>(self);
  object_dispose(self);
}
NSEventType EventType(id self, SEL)
{
  return StateOf<SEventState>(self)->mType;
}
NSPoint EventLocation(id self, SEL)
{
  return StateOf<SEventState>(self)->mLocation;
}
NSInteger EventClickCount(id self, SEL)
{
  return StateOf<SEventState>(self)->mClickCount;
}
CGFloat EventDeltaY(id self, SEL)
{
  return StateOf<SEventState>(self)->mDeltaY;
}
CGFloat EventDeltaX(id self, SEL)
{
  return StateOf<SEventState>(self)->mDeltaX;
}
// The string is made on the first request and kept by the event, which releases it in
// EventDealloc; callers get a borrowed reference. Later changes to mCharacters would not show in
// it.
id EventCharacters(id self, SEL)
{
  SEventState* state = StateOf<SEventState>(self);
  if (state->mCharactersString == nullptr)
    state->mCharactersString = NSStringNew(state->mCharacters.c_str());
  return state->mCharactersString;
}
NSEventModifierFlags EventModifierFlags(id self, SEL)
{
  return StateOf<SEventState>(self)->mModifiers;
}
unsigned short EventKeyCode(id self, SEL)
{
  return StateOf<SEventState>(self)->mKeyCode;
}
id EventWindow(id self, SEL)
{
  return StateOf<SEventState>(self)->mWindow;
}

// ---- alerts ----

void AlertDealloc(id self, SEL)
{
  SAlertState* state = StateOf<SAlertState>(self);
  // The alert owns its window, while the panel's view points back at the alert without retaining
  // it, so the two do not keep each other alive.
  objc_release(state->mWindow);
  delete state;
  object_dispose(self);
}
void AlertSetMessageText(id self, SEL, id text)
{
  StateOf<SAlertState>(self)->mInfo.mMessageText = NSStringUTF8(text);
}
void AlertSetInformativeText(id self, SEL, id text)
{
  StateOf<SAlertState>(self)->mInfo.mInformativeText = NSStringUTF8(text);
}
void AlertSetAlertStyle(id self, SEL, NSAlertStyle style)
{
  StateOf<SAlertState>(self)->mInfo.mStyle = style;
}
// The order of the calls fixes the answers: the third title added answers NSAlertFirstButtonReturn
// + 2. Null is returned because the panel's view draws the buttons itself and there is no button
// object.
id AlertAddButtonWithTitle(id self, SEL, id title)
{
  StateOf<SAlertState>(self)->mInfo.mButtons.push_back(NSStringUTF8(title));
  return nullptr;
}
id AlertWindow(id self, SEL)
{
  return StateOf<SAlertState>(self)->mWindow;
}
NSModalResponse AlertRunModal(id self, SEL)
{
  SAlertState* state = StateOf<SAlertState>(self);
  // The box's headline is its window's title, for the window manager.
  id title = NSStringNew(state->mInfo.mMessageText.c_str());
  ObjCSend<void, id>(state->mWindow, "setTitle:", title);
  objc_release(title);
  WindowSystemShowAlert(state->mWindow, state->mInfo);
  // The layout is left to this callback because centring needs the owner, which is handed in here.
  // It measures the text and buttons the alert holds at that moment.
  const NSModalResponse answer = RunModalOnOwner(state->mWindow, [self](id window, id owner) {
    LayOutAlertPanel(window, owner, self);
  });
  ObjCSend(state->mWindow, "orderOut:", static_cast<id>(nullptr));
  return answer;
}

Class gClasses[10];
// These values index gClasses, whose size of 10 must grow with any entry added here.
enum { kNSString, kNSThread, kNSView, kNSWindow, kNSPanel, kNSCursor, kNSColor, kNSEvent, kNSAlert, kNSScreen };

// The class comes back unregistered: add its methods, then call objc_registerClassPair before
// making instances.
Class MakeClass(char const* name, Class super, char const* stateIvar)
{
  return MakeStateClass(super, name, stateIvar);
}

void Add(Class cls, char const* selector, IMP imp)
{
  AddMethod(cls, selector, imp);
}

// Runs inside the initialiser of EnsureLoaded's static, so nothing called from here may go through
// NSClass or NewWithState: they would re-enter that initialiser, which is undefined behaviour.
// That is why NSObject is looked up with objc_getClass.
void LoadClasses()
{
  Class object = objc_getClass("NSObject");
  // Added to NSObject itself, so the classes derived from it below inherit both performs.
  Add(object, "performSelector:onThread:withObject:waitUntilDone:", ObjCImp(PerformSelectorOnThread));
  Add(object, "performSelector:onThread:withObject:waitUntilDone:modes:", ObjCImp(PerformSelectorOnThreadModes));

  Class string = MakeClass("NSString", object, "_stringState");
  Add(string, "dealloc", ObjCImp(StringDealloc));
  Add(string, "UTF8String", ObjCImp(StringUTF8));
  objc_registerClassPair(string);
  gClasses[kNSString] = string;

  Class thread = MakeClass("NSThread", object, "_threadState");
  Add(thread, "isMainThread", ObjCImp(ThreadIsMainThread));
  objc_registerClassPair(thread);
  gClasses[kNSThread] = thread;

  gClasses[kNSView] = LoadViewClass(object);
  gClasses[kNSWindow] = LoadWindowClass(object);
  // NSPanel adds nothing to NSWindow but its name, and needs the window class to be loaded first.
  gClasses[kNSPanel] = objc_allocateClassPair(gClasses[kNSWindow], "NSPanel", 0);
  objc_registerClassPair(gClasses[kNSPanel]);

  Class cursor = MakeClass("NSCursor", object, "_cursorState");
  Add(cursor, "set", ObjCImp(CursorSet));
  objc_registerClassPair(cursor);
  gClasses[kNSCursor] = cursor;

  Class color = MakeClass("NSColor", object, "_colorState");
  Add(color, "dealloc", ObjCImp(ColorDealloc));
  Add(color, "colorUsingColorSpaceName:", ObjCImp(ColorUsingColorSpaceName));
  Add(color, "redComponent", ObjCImp(ColorRed));
  Add(color, "greenComponent", ObjCImp(ColorGreen));
  Add(color, "blueComponent", ObjCImp(ColorBlue));
  Add(color, "alphaComponent", ObjCImp(ColorAlpha));
  objc_registerClassPair(color);
  gClasses[kNSColor] = color;

  Class event = MakeClass("NSEvent", object, "_eventState");
  Add(event, "dealloc", ObjCImp(EventDealloc));
  Add(event, "type", ObjCImp(EventType));
  Add(event, "locationInWindow", ObjCImp(EventLocation));
  Add(event, "clickCount", ObjCImp(EventClickCount));
  Add(event, "deltaY", ObjCImp(EventDeltaY));
  Add(event, "deltaX", ObjCImp(EventDeltaX));
  Add(event, "characters", ObjCImp(EventCharacters));
  Add(event, "modifierFlags", ObjCImp(EventModifierFlags));
  Add(event, "keyCode", ObjCImp(EventKeyCode));
  Add(event, "window", ObjCImp(EventWindow));
  objc_registerClassPair(event);
  gClasses[kNSEvent] = event;

  Class alert = MakeClass("NSAlert", object, "_alertState");
  Add(alert, "dealloc", ObjCImp(AlertDealloc));
  Add(alert, "setMessageText:", ObjCImp(AlertSetMessageText));
  Add(alert, "setInformativeText:", ObjCImp(AlertSetInformativeText));
  Add(alert, "setAlertStyle:", ObjCImp(AlertSetAlertStyle));
  Add(alert, "addButtonWithTitle:", ObjCImp(AlertAddButtonWithTitle));
  Add(alert, "window", ObjCImp(AlertWindow));
  Add(alert, "runModal", ObjCImp(AlertRunModal));
  objc_registerClassPair(alert);
  gClasses[kNSAlert] = alert;

  gClasses[kNSScreen] = objc_allocateClassPair(object, "NSScreen", 0);
  objc_registerClassPair(gClasses[kNSScreen]);

  LoadNotificationClasses(object);
  LoadMenuClasses(object);
  LoadMenuPanelClass();
  LoadFoundationClasses(object);
  LoadPasteboardClass(object);
  LoadOpenGLClasses(object);
  LoadFilePanelClasses();
  LoadNativeWidgetSupport(object);
  LoadControlClasses();
  LoadTabAndScrollClasses();
}

// The static's initialiser runs once even if several threads arrive together; the others wait
// until the classes are ready.
void EnsureLoaded()
{
  static bool loaded = [] {
    LoadClasses();
    CFRunLoopGetMain();
    return true;
  }();
  (void)loaded;
}

// Takes over state, which must be a heap object of the struct that the class's methods read: an
// SStringState for kNSString, for example. The void pointer hides a mismatch from the compiler.
// The caller owns the new object's one reference.
id NewWithState(int index, void* state)
{
  EnsureLoaded();
  id object = class_createInstance(gClasses[index], 0);
  SetStateOf(object, state);
  return object;
}

} // namespace

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key)
{
  return key == kCGScreenSaverWindowLevelKey ? 1000 : 0;
}

bool NSApplicationLoad()
{
  EnsureLoaded();
  return true;
}

// Loading first makes a lookup work even before any object has been created; an unknown name gives
// null.
Class NSClass(char const* name)
{
  EnsureLoaded();
  return objc_getClass(name);
}

id NSStringNew(char const* utf8)
{
  SStringState* state = new SStringState;
  state->mText = utf8 != nullptr ? utf8 : "";
  return NewWithState(kNSString, state);
}

// Never returns null: a null or an object that is not a string gives "". Otherwise the pointer is
// borrowed from the string, as with UTF8String.
char const* NSStringUTF8(id string)
{
  if (string == nullptr || !class_isSubclassOf(object_getClass(string), NSClass("NSString")))
    return "";
  return StateOf<SStringState>(string)->mText.c_str();
}

// The first call on a thread creates its object and records it under the thread's run loop; later
// calls return the same one. The caller gets no reference of its own.
id NSThreadCurrent()
{
  if (tThread == nullptr)
  {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    SThreadState* state = new SThreadState;
    state->mLoop = loop;
    tThread = NewWithState(kNSThread, state);
    std::lock_guard<std::mutex> guard(gThreadLock);
    Threads()[loop] = tThread;
  }
  return tThread;
}

bool NSThreadIsMain()
{
  return CFRunLoopGetCurrent() == CFRunLoopGetMain();
}

// Null gives null, but the class is not checked, so any other argument must be a thread object.
CFRunLoopRef NSThreadRunLoop(id thread)
{
  SThreadState* state = thread != nullptr ? StateOf<SThreadState>(thread) : nullptr;
  return state != nullptr ? state->mLoop : nullptr;
}

NSRect NSScreenMainFrame()
{
  return WindowSystemScreenFrame();
}

id NSCursorNamed(char const* name)
{
  static std::mutex lock;
  static std::map<std::string, id>* cursors = new std::map<std::string, id>;
  // Held across lookup and creation, so two threads asking for a new name cannot both make a
  // cursor. A null name shares the "arrow" entry.
  std::lock_guard<std::mutex> guard(lock);
  id& cursor = (*cursors)[name != nullptr ? name : "arrow"];
  if (cursor == nullptr)
  {
    SCursorState* state = new SCursorState;
    state->mName = name != nullptr ? name : "arrow";
    cursor = NewWithState(kNSCursor, state);
  }
  return cursor;
}

id NSCursorArrow()
{
  return NSCursorNamed("arrow");
}

// Before any cursor has been set this settles on the arrow, without telling the window system.
id NSCursorCurrent()
{
  if (gCurrentCursor == nullptr)
    gCurrentCursor = NSCursorArrow();
  return gCurrentCursor;
}

char const* NSCursorName(id cursor)
{
  if (cursor == nullptr || !class_isSubclassOf(object_getClass(cursor), NSClass("NSCursor")))
    return nullptr;
  return StateOf<SCursorState>(cursor)->mName.c_str();
}

id NSColorCalibrated(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
  SColorState* state = new SColorState;
  state->mRed = red;
  state->mGreen = green;
  state->mBlue = blue;
  state->mAlpha = alpha;
  return NewWithState(kNSColor, state);
}

id NSColorNamed(char const* name)
{
  static std::mutex lock;
  static std::map<std::string, id>* colors = new std::map<std::string, id>;
  std::string key = name != nullptr ? name : "";
  std::lock_guard<std::mutex> guard(lock);
  id& color = (*colors)[key];
  if (color == nullptr)
  {
    // Text is black (0.0), the window background is 236/255, about 0.925, and any other name,
    // known or not, is white (1.0).
    CGFloat grey = key == "textColor" ? 0.0 : key == "windowBackgroundColor" ? 236.0 / 255.0 : 1.0;
    color = NSColorCalibrated(grey, grey, grey, 1.0);
  }
  return color;
}

// The flag makes colorUsingColorSpaceName: return null, though the component getters would still
// read opaque black. Each call makes a new object that the caller owns.
id NSColorPattern()
{
  id color = NSColorCalibrated(0.0, 0.0, 0.0, 1.0);
  StateOf<SColorState>(color)->mPattern = true;
  return color;
}

id NSAlertNew()
{
  SAlertState* state = new SAlertState;
  id alert = NewWithState(kNSAlert, state);
  // NewWithState has to come before this line, since it loads the classes and so fills
  // gClasses[kNSPanel]. The 420 by 150 size is provisional; LayOutAlertPanel sets the real one
  // when the alert runs.
  state->mWindow = NSWindowNew(gClasses[kNSPanel], NSMakeRect(0, 0, 420, 150), NSTitledWindowMask);
  RegisterAlertWindow(state->mWindow, alert);
  // Comes after the window is made, because the content view takes its size from the window's
  // frame.
  InstallAlertPanelContent(state->mWindow, alert);
  return alert;
}

namespace Platform {
namespace AppKit {

bool IsHeadless()
{
  if (gHeadlessAsked)
    return true;
  char const* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts the same as an unset one.
  return display == nullptr || display[0] == 0;
}

void SetHeadless(bool headless)
{
  gHeadlessAsked = headless;
}

long GetSendCount(char const* selector)
{
  std::lock_guard<std::mutex> guard(gCountLock);
  // Uses find rather than the index operator, so asking about a selector that was never counted
  // gives 0 without adding an entry.
  auto it = gSendCounts.find(selector != nullptr ? selector : "");
  return it != gSendCounts.end() ? it->second : 0;
}

void ResetSendCounts()
{
  std::lock_guard<std::mutex> guard(gCountLock);
  gSendCounts.clear();
}

namespace Private {

Class MakeStateClass(Class super, char const* name, char const* stateVariable)
{
  Class cls = objc_allocateClassPair(super, name, 0);
  if (stateVariable != nullptr)
    class_addIvar(cls, stateVariable, sizeof(void*), 3, "^v");
  return cls;
}

// Nothing checks imp against the selector: its C signature must match the types that callers give
// ObjCSend.
void AddMethod(Class cls, char const* selector, IMP imp)
{
  class_addMethod(cls, sel_registerName(selector), imp, "");
}

void CountSend(SEL selector)
{
  Count(selector);
}

// The event takes over state, and EventDealloc deletes it, so it must come from new and not be
// shared between events.
id NewEvent(SEventState* state)
{
  return NewWithState(kNSEvent, state);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform
