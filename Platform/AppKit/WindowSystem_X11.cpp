// The window system behind the stand-in's windows. Headless (tests, or no DISPLAY): windows live in memory
// only and the screen is 1920 by 1080. With a display: each visible window is an X11 window showing its
// backing store (a cairo image the display pass paints), and X pointer, wheel, key, focus, configure and
// close events become the stand-in's events. The main thread's run loop waits on the X connection.
#include <poll.h>

#include <algorithm>
#include <clocale>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

namespace Platform {
namespace AppKit {
namespace Private {

namespace {

struct SNativeWindow
{
  Window mWindow = 0;
  XIC mInput = nullptr;  // the input context of the input method, null without one
  bool mDestroyed = false;  // destroyed from outside: nothing is drawn into it or asked of it any more
  int mWidth = 0;
  int mHeight = 0;
  cairo_surface_t* mSurface = nullptr;  // the X window
  cairo_surface_t* mBacking = nullptr;  // the backing store
  bool mDirty = true;
  bool mMapped = false;
  unsigned long mGeometrySerial = 0;  // the request number of the newest geometry asked of the server
  Window mTransientFor = 0;  // the window it stands on (WM_TRANSIENT_FOR), 0 for none
};

struct SClick
{
  Time mTime = 0;
  int mX = 0, mY = 0;
  unsigned mButton = 0;
  int mCount = 0;
};

Display* gDisplay = nullptr;
Atom gDeleteWindow = 0;
std::map<id, SNativeWindow*> gWindows;
std::map<Window, id> gByX;
SClick gLastClick;
Cursor gCursor = 0;
bool gButtonDown = false;
std::vector<id> gPopups;  // mapped pop-up panels, the last one holds the grabs
XIM gInputMethod = nullptr;
Time gLastTime = CurrentTime;  // of the last key or button event: the time the clipboard's requests carry
// The CLIPBOARD selection: an unmapped window of this process owns it and receives the conversions asked.
Window gClipboardWindow = 0;
Atom gClipboard = 0, gUtf8String = 0, gTargets = 0, gIncr = 0, gTransfer = 0;
const double kClipboardWait = 1.0;  // seconds another program has to answer
const long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                        KeyReleaseMask | StructureNotifyMask | FocusChangeMask | LeaveWindowMask;

int Pump(CFRunLoopRef loop, CFTimeInterval maxWait);

// Errors of requests naming a window that went away meanwhile (closed from outside) are part of normal
// work; no X error ends the process: each is logged.
int LogError(Display* display, XErrorEvent* error)
{
  char text[160] = {0};
  XGetErrorText(display, error->error_code, text, sizeof(text) - 1);
  std::fprintf(stderr, "AppKit: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code,
               error->minor_code, error->resourceid);
  return 0;
}

// The input method when Xlib supports the locale the host set (never changed here); typed text then comes
// from it as UTF-8, compose and dead keys included. Without one, keysyms are mapped to Unicode.
void OpenInputMethod()
{
  if (!XSupportsLocale())
  {
    std::fprintf(stderr, "AppKit: the locale %s has no X input method; keys are mapped to text directly\n",
                 std::setlocale(LC_CTYPE, nullptr));
    return;
  }
  gInputMethod = XOpenIM(gDisplay, nullptr, nullptr, nullptr);
}

bool Open()
{
  if (IsHeadless())
    return false;
  if (gDisplay == nullptr)
  {
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay == nullptr)
    {
      std::fprintf(stderr, "AppKit: cannot open the display; windows stay in memory\n");
      SetHeadless(true);
      return false;
    }
    XSetErrorHandler(LogError);
    gDeleteWindow = XInternAtom(gDisplay, "WM_DELETE_WINDOW", False);
    OpenInputMethod();
    Platform::CoreFoundation::SetRunLoopWaitHook(Pump);
  }
  return true;
}

double ScreenHeight()
{
  return gDisplay != nullptr ? DisplayHeight(gDisplay, DefaultScreen(gDisplay)) : 1080.0;
}

void Present(id window, SNativeWindow* native)
{
  if (!native->mMapped || native->mDestroyed)
    return;
  if (native->mBacking == nullptr || cairo_image_surface_get_width(native->mBacking) != native->mWidth ||
      cairo_image_surface_get_height(native->mBacking) != native->mHeight)
  {
    if (native->mBacking != nullptr)
      cairo_surface_destroy(native->mBacking);
    native->mBacking = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, native->mWidth, native->mHeight);
    native->mDirty = true;
  }
  if (native->mDirty)
  {
    CGContextRef context = CGContextCreateWithCairoSurface(native->mBacking, native->mHeight);
    DisplayWindow(window, context);
    CGContextRelease(context);
    cairo_surface_flush(native->mBacking);
    native->mDirty = false;
  }
  // Another program may have destroyed the window since its events were last read. With the server held,
  // so that no other client acts meanwhile, the events up to now are read; the backing store is copied only
  // when the window's destruction is not among them (then its DestroyNotify, put back, closes the window).
  XGrabServer(gDisplay);
  XSync(gDisplay, False);
  XEvent destroyed;
  if (XCheckTypedWindowEvent(gDisplay, native->mWindow, DestroyNotify, &destroyed))
  {
    XPutBackEvent(gDisplay, &destroyed);
    native->mDestroyed = true;
  }
  else
  {
    cairo_t* cr = cairo_create(native->mSurface);
    cairo_set_source_surface(cr, native->mBacking, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(native->mSurface);
  }
  XUngrabServer(gDisplay);
  XFlush(gDisplay);
}

NSEventModifierFlags Modifiers(unsigned state)
{
  NSEventModifierFlags flags = 0;
  if (state & ShiftMask)
    flags |= NSShiftKeyMask;
  if (state & ControlMask)
    flags |= NSControlKeyMask;
  if (state & Mod1Mask)
    flags |= NSAlternateKeyMask;
  if (state & Mod4Mask)
    flags |= NSCommandKeyMask;
  return flags;
}

void Dispatch(XEvent& event)
{
  auto found = gByX.find(event.xany.window);
  if (found == gByX.end())
    return;
  id window = found->second;
  // While a menu is open, keys go to its newest panel and pointer events of other windows do not reach
  // them; a press outside the menu's panels dismisses it.
  if (!gPopups.empty() && !StateOf<SWindowState>(window)->mPopup)
  {
    if (event.type == KeyPress || event.type == KeyRelease)
      window = gPopups.back();
    else if (event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify)
    {
      if (event.type == ButtonPress)
        DismissMenus();
      return;
    }
  }
  // A modal loop holds the pointer and the keys of every window but its own (and the windows it owns).
  if (id modal = NSAppModalWindow())
    if (window != modal && !StateOf<SWindowState>(window)->mPopup &&
        (event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
         event.type == ButtonRelease || event.type == MotionNotify))
    {
      bool owned = false;
      for (id parent = StateOf<SWindowState>(window)->mParentWindow; parent != nullptr && !owned;
           parent = StateOf<SWindowState>(parent)->mParentWindow)
        owned = parent == modal;
      if (!owned)
        return;
    }
  SNativeWindow* native = gWindows[window];
  if (!gPopups.empty())
  {
    if (event.type == ButtonPress && (event.xbutton.x < 0 || event.xbutton.y < 0 ||
                                      event.xbutton.x >= native->mWidth || event.xbutton.y >= native->mHeight))
    {
      DismissMenus();
      return;
    }
  }
  auto base = [&](int x, int y) { return GetBasePointOfPixel(window, x, y); };
  switch (event.type)
  {
  case Expose:
    if (event.xexpose.count == 0)
      Present(window, native);
    break;
  case ConfigureNotify:
  {
    const XConfigureEvent& c = event.xconfigure;
    // A notification of an older request: the newest one brings its own. Taken as the frame, it would ask
    // for that old geometry again, and two requests in flight would then chase each other for ever.
    if (c.serial < native->mGeometrySerial)
      break;
    // A window of fixed size keeps the size it asked for, whatever a window manager answers; a resizable
    // one takes the size it was given.
    SWindowState const* state = StateOf<SWindowState>(window);
    if ((state->mStyle & NSResizableWindowMask) != 0 && (c.width != native->mWidth || c.height != native->mHeight))
    {
      native->mWidth = c.width;
      native->mHeight = c.height;
      cairo_xlib_surface_set_size(native->mSurface, c.width, c.height);
      native->mDirty = true;
    }
    // The place on the screen: a synthetic notification (a window manager's, ICCCM 4.1.5) gives it in root
    // coordinates; a real one gives the place inside the parent, which is a window manager's frame when
    // there is one, so the server is asked.
    int x = c.x, y = c.y;
    if (!c.send_event)
    {
      Window child = 0;
      if (!XTranslateCoordinates(gDisplay, native->mWindow, DefaultRootWindow(gDisplay), 0, 0, &x, &y, &child))
        break;
    }
    WindowFrameChanged(window, NSMakeRect(x, ScreenHeight() - y - native->mHeight, native->mWidth, native->mHeight),
                       false);
    break;
  }
  case ClientMessage:
    if (static_cast<Atom>(event.xclient.data.l[0]) == gDeleteWindow)
      ObjCSend<void, id>(window, "performClose:", nullptr);
    break;
  case DestroyNotify:
    // A top-level window destroyed from outside (xdotool windowclose) is the platform closing it. The X
    // window is gone: the errors of the requests that still name it are ignored.
    if (event.xdestroywindow.window == native->mWindow)
    {
      native->mDestroyed = true;
      gByX.erase(native->mWindow);
      ObjCSend(window, "close");
    }
    return;
  case FocusIn:
    if (native->mInput != nullptr)
      XSetICFocus(native->mInput);
    ObjCSend(window, "makeKeyWindow");
    break;
  case FocusOut:
    if (native->mInput != nullptr)
      XUnsetICFocus(native->mInput);
    break;
  case LeaveNotify:
    if (event.xcrossing.mode == NotifyNormal)
      UpdateTrackingAreas(window, NSPoint{0, 0}, nullptr, false);
    break;
  case ButtonPress:
  case ButtonRelease:
  {
    const XButtonEvent& b = event.xbutton;
    gLastTime = b.time;
    SetMouseLocation(NSPoint{static_cast<double>(b.x_root), ScreenHeight() - 1 - b.y_root});
    if (b.button == 4 || b.button == 5)
    {
      if (event.type == ButtonPress)
        PostScrollEvent(window, base(b.x, b.y), b.button == 4 ? 1.0 : -1.0, Modifiers(b.state));
      break;
    }
    if (b.button == 6 || b.button == 7)  // the horizontal wheel: left, right
    {
      if (event.type == ButtonPress)
        PostHorizontalScrollEvent(window, base(b.x, b.y), b.button == 6 ? 1.0 : -1.0, Modifiers(b.state));
      break;
    }
    if (b.button != 1 && b.button != 3)
      break;
    if (event.type == ButtonPress)
    {
      const bool again = gLastClick.mButton == b.button && b.time - gLastClick.mTime < 500 &&
                         std::abs(b.x - gLastClick.mX) < 5 && std::abs(b.y - gLastClick.mY) < 5;
      gLastClick.mCount = again ? gLastClick.mCount + 1 : 1;
      gLastClick.mTime = b.time;
      gLastClick.mX = b.x;
      gLastClick.mY = b.y;
      gLastClick.mButton = b.button;
      gButtonDown = true;
    }
    else
      gButtonDown = false;
    const NSEventType type = b.button == 1 ? (event.type == ButtonPress ? NSLeftMouseDown : NSLeftMouseUp)
                                           : (event.type == ButtonPress ? NSRightMouseDown : NSRightMouseUp);
    PostMouseEvent(window, type, base(b.x, b.y), gLastClick.mCount, Modifiers(b.state));
    break;
  }
  case MotionNotify:
  {
    const XMotionEvent& m = event.xmotion;
    SetMouseLocation(NSPoint{static_cast<double>(m.x_root), ScreenHeight() - 1 - m.y_root});
    PostMouseEvent(window, gButtonDown ? NSLeftMouseDragged : NSMouseMoved, base(m.x, m.y), 0, Modifiers(m.state));
    break;
  }
  case KeyPress:
  case KeyRelease:
  {
    gLastTime = event.xkey.time;
    KeySym sym = 0;
    std::string text;
    if (event.type == KeyPress && native->mInput != nullptr)
    {
      char buffer[64];
      Status status = 0;
      int length = Xutf8LookupString(native->mInput, &event.xkey, buffer, sizeof(buffer), &sym, &status);
      if (status == XBufferOverflow)
      {
        std::vector<char> larger(static_cast<std::size_t>(length));
        length = Xutf8LookupString(native->mInput, &event.xkey, larger.data(), length, &sym, &status);
        text.assign(larger.data(), static_cast<std::size_t>(std::max(0, length)));
      }
      else if (status == XLookupChars || status == XLookupBoth)
        text.assign(buffer, static_cast<std::size_t>(std::max(0, length)));
      if (status == XLookupChars)
        sym = 0;
    }
    else
    {
      char buffer[32];
      XLookupString(&event.xkey, buffer, sizeof(buffer), &sym, nullptr);
      text = GetKeysymText(sym);
    }
    NSEventModifierFlags flags = Modifiers(event.xkey.state);
    if (IsModifierKey(sym))
    {
      // A modifier key alone changes the flags (the event's state is the one before it).
      NSEventModifierFlags mask = 0;
      if (sym == XK_Shift_L || sym == XK_Shift_R)
        mask = NSShiftKeyMask;
      else if (sym == XK_Control_L || sym == XK_Control_R)
        mask = NSControlKeyMask;
      else if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
        mask = NSAlternateKeyMask;
      else if (sym == XK_Super_L || sym == XK_Super_R)
        mask = NSCommandKeyMask;
      flags = event.type == KeyPress ? flags | mask : flags & ~mask;
      PostKeyEvent(window, NSFlagsChanged, "", static_cast<unsigned short>(event.xkey.keycode), flags);
      break;
    }
    if (sym != 0)
    {
      bool function = false;
      const std::string special = GetKeysymCharacters(sym, &function);
      if (!special.empty())
        text = special;
      if (function)
        flags |= NSFunctionKeyMask;
      // With Control, the key's own character (Control acts as the key equivalents' Command key).
      if ((event.xkey.state & ControlMask) != 0 && special.empty())
      {
        KeySym plain = XLookupKeysym(&event.xkey, (event.xkey.state & ShiftMask) != 0 ? 1 : 0);
        const std::string character = GetKeysymText(plain != NoSymbol ? plain : sym);
        if (!character.empty())
          text = character;
      }
    }
    PostKeyEvent(window, event.type == KeyPress ? NSKeyDown : NSKeyUp, text.c_str(),
                 static_cast<unsigned short>(event.xkey.keycode), flags);
    break;
  }
  default:
    break;
  }
}

// ---- the CLIPBOARD selection ----

Window ClipboardWindow()
{
  if (gClipboardWindow == 0)
  {
    gClipboardWindow = XCreateSimpleWindow(gDisplay, DefaultRootWindow(gDisplay), -10, -10, 1, 1, 0, 0, 0);
    gClipboard = XInternAtom(gDisplay, "CLIPBOARD", False);
    gUtf8String = XInternAtom(gDisplay, "UTF8_STRING", False);
    gTargets = XInternAtom(gDisplay, "TARGETS", False);
    gIncr = XInternAtom(gDisplay, "INCR", False);
    gTransfer = XInternAtom(gDisplay, "CORVEL_CLIPBOARD", False);
  }
  return gClipboardWindow;
}

// Another program asks for the clipboard: TARGETS, UTF8_STRING or STRING are written to the property it
// named; anything else, or a text larger than one request carries, is refused.
void AnswerSelectionRequest(XSelectionRequestEvent const& request)
{
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = gDisplay;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  const Atom property = request.property != None ? request.property : request.target;  // an obsolete client
  if (request.selection == gClipboard && request.owner == gClipboardWindow)
  {
    std::string bytes;
    const long maxRequest = std::max(XExtendedMaxRequestSize(gDisplay), XMaxRequestSize(gDisplay));
    if (request.target == gTargets)
    {
      const Atom targets[] = {gTargets, gUtf8String, XA_STRING};
      XChangeProperty(gDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char const*>(targets), 3);
      reply.property = property;
    }
    else if ((request.target == gUtf8String || request.target == XA_STRING) &&
             GetPasteboardTextFor(request.target == XA_STRING, bytes) &&
             bytes.size() + 64 < static_cast<std::size_t>(maxRequest) * 4)
    {
      XChangeProperty(gDisplay, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
      reply.property = property;
    }
  }
  XSendEvent(gDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(gDisplay);
}

// The clipboard's events: requests of other programs, and the selection taken from this process.
bool HandleClipboardEvent(XEvent const& event)
{
  if (gClipboardWindow == 0 || event.xany.window != gClipboardWindow)
    return false;
  if (event.type == SelectionRequest)
    AnswerSelectionRequest(event.xselectionrequest);
  else if (event.type == SelectionClear && event.xselectionclear.selection == gClipboard)
    PasteboardChangedElsewhere();
  return true;
}

// Waits, for at most the clipboard's time, for the answer to this process's conversion request.
bool WaitForSelection(XEvent& answer)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kClipboardWait);
  while (!XCheckTypedWindowEvent(gDisplay, gClipboardWindow, SelectionNotify, &answer))
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd descriptor{ConnectionNumber(gDisplay), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left.count()));
  }
  return true;
}

// Asks the owner for the clipboard as target; the property's bytes and type, false when refused or not
// answered in time (answered tells).
bool ConvertClipboard(Atom target, std::string& bytes, Atom& type, bool& answered)
{
  XDeleteProperty(gDisplay, gClipboardWindow, gTransfer);
  XConvertSelection(gDisplay, gClipboard, target, gTransfer, gClipboardWindow, gLastTime);
  XFlush(gDisplay);
  XEvent answer;
  answered = WaitForSelection(answer);
  if (!answered || answer.xselection.property == None)
    return false;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const long kMaxLongs = 1L << 22;  // 16 MB of text
  const int status = XGetWindowProperty(gDisplay, gClipboardWindow, gTransfer, 0, kMaxLongs, True, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  const bool read = status == Success && format == 8 && after == 0 && type != gIncr;
  if (read)
    bytes.assign(reinterpret_cast<char const*>(data), count);
  if (data != nullptr)
    XFree(data);
  if (type == gIncr || after != 0)
    XDeleteProperty(gDisplay, gClipboardWindow, gTransfer);  // a transfer in parts is not taken
  return read;
}

// The main loop's wait: X events first, then the windows whose views asked for display.
int Pump(CFRunLoopRef loop, CFTimeInterval maxWait)
{
  if (gDisplay == nullptr || loop != CFRunLoopGetMain())
    return 0;
  if (XPending(gDisplay) == 0 && maxWait > 0)
  {
    pollfd descriptor{ConnectionNumber(gDisplay), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(maxWait * 1000.0));
  }
  int handled = 0;
  while (XPending(gDisplay) > 0)
  {
    XEvent event;
    XNextEvent(gDisplay, &event);
    if (XFilterEvent(&event, None))
      continue;  // taken by the input method (a dead key, a compose sequence)
    if (event.type == MappingNotify)
      XRefreshKeyboardMapping(&event.xmapping);  // the keyboard's map changed (a layout switch)
    else if (!HandleClipboardEvent(event))
      Dispatch(event);
    ++handled;
  }
  for (auto& entry : gWindows)
    if (entry.second->mDirty && entry.second->mMapped)
      Present(entry.first, entry.second);
  return handled;
}

// The pointer and the keyboard go to the newest pop-up (events over our other windows still reach them,
// so that a sub-menu's parent keeps tracking; presses anywhere else come to the pop-up and dismiss it).
void GrabFor(id window)
{
  SNativeWindow* native = gWindows[window];
  XGrabPointer(gDisplay, native->mWindow, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XGrabKeyboard(gDisplay, native->mWindow, True, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void ForgetPopup(id window)
{
  std::vector<id>::iterator it = std::find(gPopups.begin(), gPopups.end(), window);
  if (it == gPopups.end())
    return;
  gPopups.erase(it);
  if (!gPopups.empty())
    GrabFor(gPopups.back());
  else
  {
    XUngrabPointer(gDisplay, CurrentTime);
    XUngrabKeyboard(gDisplay, CurrentTime);
  }
}

// The window's place for the window manager; a window without the resizable style declares its size as
// both its least and its largest, so that no window manager resizes it. The place is that of the window
// itself (static gravity), not of the frame a window manager puts round it, so that the place read back is
// the place asked for.
void SetSizeHints(SNativeWindow* native, SWindowState const* state, int x, int y)
{
  XSizeHints hints{};
  hints.flags = PPosition | USPosition | PWinGravity;
  hints.x = x;
  hints.y = y;
  hints.win_gravity = StaticGravity;
  if ((state->mStyle & NSResizableWindowMask) == 0)
  {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = native->mWidth;
    hints.min_height = hints.max_height = native->mHeight;
  }
  XSetWMNormalHints(gDisplay, native->mWindow, &hints);
}

// The title as the window's name: WM_NAME (in the locale's encoding, compound text beyond Latin-1) and
// _NET_WM_NAME in UTF-8, which window managers show first.
void SetName(SNativeWindow* native, std::string const& title)
{
  std::string const valid = ValidUtf8(title);
  char* list[] = {const_cast<char*>(valid.c_str())};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(gDisplay, list, 1, XStdICCTextStyle, &name) >= Success)
  {
    XSetWMName(gDisplay, native->mWindow, &name);
    XFree(name.value);
  }
  else
    XStoreName(gDisplay, native->mWindow, valid.c_str());
  static Atom const netName = XInternAtom(gDisplay, "_NET_WM_NAME", False);
  static Atom const utf8 = XInternAtom(gDisplay, "UTF8_STRING", False);
  XChangeProperty(gDisplay, native->mWindow, netName, utf8, 8, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(valid.data()), static_cast<int>(valid.size()));
}

void Create(id window, SWindowState* state)
{
  SNativeWindow* native = new SNativeWindow;
  native->mWidth = std::max(1, static_cast<int>(state->mFrame.size.width + 0.5));
  native->mHeight = std::max(1, static_cast<int>(state->mFrame.size.height + 0.5));
  const int x = static_cast<int>(state->mFrame.origin.x);
  const int y = static_cast<int>(ScreenHeight() - state->mFrame.origin.y - native->mHeight);
  const int screen = DefaultScreen(gDisplay);
  native->mWindow = XCreateSimpleWindow(gDisplay, RootWindow(gDisplay, screen), x, y, native->mWidth,
                                        native->mHeight, 0, BlackPixel(gDisplay, screen), WhitePixel(gDisplay, screen));
  XSelectInput(gDisplay, native->mWindow, kEventMask);
  if (state->mPopup || state->mToolTip)
  {
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.save_under = True;
    XChangeWindowAttributes(gDisplay, native->mWindow, CWOverrideRedirect | CWSaveUnder, &attributes);
  }
  XSetWMProtocols(gDisplay, native->mWindow, &gDeleteWindow, 1);
  SetSizeHints(native, state, x, y);
  if (gCursor != 0)
    XDefineCursor(gDisplay, native->mWindow, gCursor);
  native->mSurface = cairo_xlib_surface_create(gDisplay, native->mWindow, DefaultVisual(gDisplay, screen),
                                               native->mWidth, native->mHeight);
  if (gInputMethod != nullptr)
  {
    native->mInput = XCreateIC(gInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                               native->mWindow, XNFocusWindow, native->mWindow, nullptr);
    long filtered = 0;
    if (native->mInput != nullptr && XGetICValues(native->mInput, XNFilterEvents, &filtered, nullptr) == nullptr &&
        filtered != 0)
      XSelectInput(gDisplay, native->mWindow, kEventMask | filtered);
  }
  state->mNative = native;
  gWindows[window] = native;
  gByX[native->mWindow] = window;
}

} // namespace

NSRect WindowSystemScreenFrame()
{
  if (!IsHeadless() && Open())
    return NSMakeRect(0, 0, DisplayWidth(gDisplay, DefaultScreen(gDisplay)), ScreenHeight());
  return NSMakeRect(0, 0, 1920, 1080);
}

void WindowSystemSetCursor(char const* name)
{
  if (IsHeadless() || !Open())
    return;
  static std::map<std::string, unsigned> const shapes = {
      {"arrow", XC_left_ptr},          {"pointingHand", XC_hand2},         {"crosshair", XC_crosshair},
      {"resizeUp", XC_sb_up_arrow},    {"resizeLeftRight", XC_sb_h_double_arrow},
      {"resizeUpDown", XC_sb_v_double_arrow}, {"operationNotAllowed", XC_X_cursor}, {"IBeam", XC_xterm},
      {"openHand", XC_fleur}};
  auto shape = shapes.find(name != nullptr ? name : "arrow");
  gCursor = XCreateFontCursor(gDisplay, shape != shapes.end() ? shape->second : XC_left_ptr);
  for (auto& entry : gWindows)
    if (!entry.second->mDestroyed)
      XDefineCursor(gDisplay, entry.second->mWindow, gCursor);
  XFlush(gDisplay);
}

void WindowSystemShowAlert(id, SAlertInfo const&)
{
  // The alert panel draws its texts and buttons itself; it shows like any other window.
}

void WindowSystemWindowChanged(id window)
{
  if (IsHeadless() || !Open())
    return;
  SWindowState* state = StateOf<SWindowState>(window);
  SNativeWindow* native = static_cast<SNativeWindow*>(state->mNative);
  // A window is mapped only once its frame has its size: mapped before, a window manager would take the
  // placeholder size as the window's.
  const bool sized = state->mFrame.size.width >= 0.5 && state->mFrame.size.height >= 0.5;
  if (native == nullptr)
  {
    if (!state->mVisible || !sized)
      return;
    Create(window, state);
    native = static_cast<SNativeWindow*>(state->mNative);
  }
  if (native->mDestroyed)
    return;
  SetName(native, state->mTitle);
  // A window standing on another (a box, a panel) is transient for it.
  Window owner = 0;
  if (state->mParentWindow != nullptr)
    if (auto const* parent = static_cast<SNativeWindow*>(StateOf<SWindowState>(state->mParentWindow)->mNative))
      owner = parent->mDestroyed ? 0 : parent->mWindow;
  if (owner != native->mTransientFor)
  {
    if (owner != 0)
      XSetTransientForHint(gDisplay, native->mWindow, owner);
    else
      XDeleteProperty(gDisplay, native->mWindow, XA_WM_TRANSIENT_FOR);
    native->mTransientFor = owner;
  }
  const int width = std::max(1, static_cast<int>(state->mFrame.size.width + 0.5));
  const int height = std::max(1, static_cast<int>(state->mFrame.size.height + 0.5));
  const int x = static_cast<int>(state->mFrame.origin.x);
  const int y = static_cast<int>(ScreenHeight() - state->mFrame.origin.y - height);
  if (width != native->mWidth || height != native->mHeight)
  {
    native->mWidth = width;
    native->mHeight = height;
    cairo_xlib_surface_set_size(native->mSurface, width, height);
    native->mDirty = true;
  }
  SetSizeHints(native, state, x, y);
  native->mGeometrySerial = NextRequest(gDisplay);
  XMoveResizeWindow(gDisplay, native->mWindow, x, y, width, height);
  if (state->mVisible && !native->mMapped && sized)
  {
    XMapRaised(gDisplay, native->mWindow);
    native->mMapped = true;
    native->mDirty = true;
    if (state->mPopup)
    {
      gPopups.push_back(window);
      GrabFor(window);
    }
  }
  else if (!state->mVisible && native->mMapped)
  {
    XUnmapWindow(gDisplay, native->mWindow);
    native->mMapped = false;
    ForgetPopup(window);
  }
  XFlush(gDisplay);
}

void WindowSystemWindowClosed(id window)
{
  auto found = gWindows.find(window);
  if (found == gWindows.end())
    return;
  ForgetPopup(window);
  SNativeWindow* native = found->second;
  cairo_surface_destroy(native->mSurface);
  if (native->mBacking != nullptr)
    cairo_surface_destroy(native->mBacking);
  if (native->mInput != nullptr)
    XDestroyIC(native->mInput);
  if (!native->mDestroyed)
  {
    gByX.erase(native->mWindow);
    XDestroyWindow(gDisplay, native->mWindow);
  }
  XFlush(gDisplay);
  StateOf<SWindowState>(window)->mNative = nullptr;
  gWindows.erase(found);
  delete native;
}

void WindowSystemWindowNeedsDisplay(id window)
{
  auto found = gWindows.find(window);
  if (found != gWindows.end())
    found->second->mDirty = true;
}

void WindowSystemOwnClipboard()
{
  if (IsHeadless() || !Open())
    return;
  const Window window = ClipboardWindow();
  XSetSelectionOwner(gDisplay, gClipboard, window, gLastTime);
  XFlush(gDisplay);
}

EForeignClipboard WindowSystemReadClipboard(std::string& bytes, bool& latin1)
{
  if (IsHeadless() || !Open())
    return kNoForeignClipboard;
  const Window window = ClipboardWindow();
  const Window owner = XGetSelectionOwner(gDisplay, gClipboard);
  if (owner == None || owner == window)
    return kNoForeignClipboard;
  Atom type = None;
  bool answered = false;
  if (ConvertClipboard(gUtf8String, bytes, type, answered) && (type == gUtf8String || type == XA_STRING))
    latin1 = type == XA_STRING;
  else if (answered && ConvertClipboard(XA_STRING, bytes, type, answered) && type == XA_STRING)
    latin1 = true;
  else
    return kForeignClipboardEmpty;
  return kForeignClipboardText;
}

} // namespace Private

unsigned long GetX11Window(id window)
{
  using namespace Private;
  if (window == nullptr || IsHeadless() || !Open())
    return 0;
  SWindowState* state = StateOf<SWindowState>(window);
  if (state == nullptr)
    return 0;
  if (state->mNative == nullptr)
    Create(window, state);
  XFlush(gDisplay);
  return static_cast<SNativeWindow*>(state->mNative)->mWindow;
}

} // namespace AppKit
} // namespace Platform
