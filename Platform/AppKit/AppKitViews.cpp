// NSView, NSWindow and the application's modal loops.
#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <map>
#include <mutex>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"

using namespace Platform::AppKit::Private;

// Implements views, windows and modal loops as run-time classes whose behaviour is plain functions
// registered under selectors. Each object carries a C++ state record: views link to their
// superview and subviews, and the root view links to its window, so coordinates and window lookups
// walk that chain. Input enters through the Post functions, passes through the window's sendEvent:
// to a view and climbs the superviews when nobody handles it. Modal loops keep a stack of sessions
// that other calls mark as stopped, and each loop notices that on its next turn. Key window, key
// order, mouse tracking and sessions are file-wide state, and only the script queue and the title
// cache are locked. The two class loaders must run before the first view or window is made.
id NSStringNewAutoreleasedOrCached(id window);

namespace {

// The record is reached through the object's state slot, so the result is only useful between
// SetStateOf in the creating call and the dealloc that clears the slot.
SViewState* View(id view)
{
  return StateOf<SViewState>(view);
}

SWindowState* Window(id window)
{
  return StateOf<SWindowState>(window);
}

SEL Sel(char const* name)
{
  return sel_registerName(name);
}

// Asks by message rather than reading a field, because a subclass turns flipping on by overriding
// isFlipped; NSView itself answers NO. A null view counts as unflipped.
bool IsFlipped(id view)
{
  static SEL const isFlipped = Sel("isFlipped");
  return view != nullptr && ObjCSend<BOOL>(view, isFlipped) != NO;
}

// Only the root of a view tree stores its window, so this climbs to the top first. A tree that is
// not attached to a window gives null, and moving a subtree needs no update of the views below it.
id WindowOf(id view)
{
  id top = view;
  while (top != nullptr && View(top)->mSuperview != nullptr)
    top = View(top)->mSuperview;
  return top != nullptr ? View(top)->mContentOf : nullptr;
}

// Sends to the view before its subviews. The list is copied after the send, so subviews added by
// the view's own handler are visited too, while changes made by a subview's handler do not disturb
// the loop.
void SendToTree(id view, SEL selector)
{
  ObjCSend(view, selector);
  std::vector<id> subviews = View(view)->mSubviews;
  for (id subview : subviews)
    SendToTree(subview, selector);
}

void NotifyMovedToWindow(id view)
{
  static SEL const moved = Sel("viewDidMoveToWindow");
  SendToTree(view, moved);
}

// Point in the view's coordinates → its superview's (or the window's base coordinates for a content view).
NSPoint ToSuper(id view, NSPoint p)
{
  // The y axis is turned over only when the view and its superview disagree about flipping; a
  // content view is compared with the unflipped window base. Example: a flipped view with frame
  // (10, 20, 100, 50) in an unflipped superview maps (5, 5) to y = 50 - 5 = 45, then adds the
  // origin, giving (15, 65).
  SViewState* state = View(view);
  const bool superFlipped = state->mSuperview != nullptr && IsFlipped(state->mSuperview);
  if (IsFlipped(view) != superFlipped)
    p.y = state->mFrame.size.height - p.y;
  return NSPoint{p.x + state->mFrame.origin.x, p.y + state->mFrame.origin.y};
}

// The exact inverse of ToSuper, so the steps run in the opposite order: subtract the origin, then
// turn y over. With the frame (10, 20, 100, 50) of a flipped view, (15, 65) becomes (5, 45) and
// then (5, 5).
NSPoint FromSuper(id view, NSPoint p)
{
  SViewState* state = View(view);
  const bool superFlipped = state->mSuperview != nullptr && IsFlipped(state->mSuperview);
  NSPoint q{p.x - state->mFrame.origin.x, p.y - state->mFrame.origin.y};
  if (IsFlipped(view) != superFlipped)
    q.y = state->mFrame.size.height - q.y;
  return q;
}

// Applies ToSuper once per level, from the view outwards. For a view in no window the result is
// relative to the surroundings of its topmost ancestor.
NSPoint ToBase(id view, NSPoint p)
{
  for (id v = view; v != nullptr; v = View(v)->mSuperview)
    p = ToSuper(v, p);
  return p;
}

// The conversion has to start at the outermost view, but the links lead upwards, so the chain is
// collected first and then walked backwards.
NSPoint FromBase(id view, NSPoint p)
{
  std::vector<id> chain;
  for (id v = view; v != nullptr; v = View(v)->mSuperview)
    chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    p = FromSuper(*it, p);
  return p;
}

// Drawing is requested for the whole window, not for one view. A view outside a window has nothing
// to redraw and the call does nothing.
void MarkWindow(id view)
{
  if (id window = WindowOf(view))
    WindowSystemWindowNeedsDisplay(window);
}

// ---- NSView ----

void ChangeViewFrame(id self, NSRect frame);

// NSViewNew attaches the state before sending this message, so a record is made here only for
// objects created another way. The live count raised here is lowered in ViewDealloc, so a subclass
// that overrides either method must still reach this one for the count to balance.
id ViewInitWithFrame(id self, SEL, NSRect frame)
{
  if (View(self) == nullptr)
    SetStateOf(self, new SViewState);  // made with class_createInstance
  CountLiveView(1);
  View(self)->mFrame = frame;
  return self;
}

// Each subview loses its superview link before it is released, because somebody else may still
// hold it and would otherwise climb into freed memory. The superview needs no unlinking: it
// retains its subviews, so a view that is still in one is not deallocated.
void ViewDealloc(id self, SEL)
{
  ForgetToolTipsOf(self);
  SViewState* state = View(self);
  for (id subview : state->mSubviews)
  {
    View(subview)->mSuperview = nullptr;
    objc_release(subview);
  }
  for (id area : state->mTrackingAreas)
    objc_release(area);
  if (state != nullptr)
    CountLiveView(-1);
  delete state;
  SetStateOf(self, nullptr);
  object_dispose(self);
}

NSRect ViewFrame(id self, SEL)
{
  return View(self)->mFrame;
}
// The origin is always (0, 0): bounds are derived from the frame, so a view has no scrolling or
// scaling of its own.
NSRect ViewBounds(id self, SEL)
{
  return NSRect{{0, 0}, View(self)->mFrame.size};
}
// Compares exactly, without a tolerance, so even a tiny fractional change counts as a new frame.
bool SameRect(NSRect a, NSRect b)
{
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}
// The common path of the three frame setters and of windows resizing their content view. The
// window is marked even when the frame is the same, but the notification goes out only for a real
// change and only if the view asked for it. The new frame is stored first, so observers read the
// new value.
void ChangeViewFrame(id self, NSRect frame)
{
  SViewState* state = View(self);
  const bool changed = !SameRect(state->mFrame, frame);
  state->mFrame = frame;
  MarkWindow(self);
  if (changed && state->mPostsFrameChanged)
    PostNotification("NSViewFrameDidChangeNotification", self);
}
// The send is counted here and not in ChangeViewFrame, so that a content view following its window
// does not show up as a setFrame: somebody sent.
void ViewSetFrame(id self, SEL selector, NSRect frame)
{
  CountSend(selector);
  ChangeViewFrame(self, frame);
}
void ViewSetFrameOrigin(id self, SEL selector, NSPoint origin)
{
  CountSend(selector);
  ChangeViewFrame(self, NSRect{origin, View(self)->mFrame.size});
}
void ViewSetFrameSize(id self, SEL selector, NSSize size)
{
  CountSend(selector);
  ChangeViewFrame(self, NSRect{View(self)->mFrame.origin, size});
}
BOOL ViewPostsFrameChangedNotifications(id self, SEL)
{
  return View(self)->mPostsFrameChanged ? YES : NO;
}
void ViewSetPostsFrameChangedNotifications(id self, SEL, BOOL flag)
{
  View(self)->mPostsFrameChanged = flag != NO;
}
// The view retains the area once. Adding the same area again is ignored, which keeps that single
// retain matched by the single release in removal or dealloc.
void ViewAddTrackingArea(id self, SEL, id area)
{
  if (area == nullptr)
    return;
  std::vector<id>& areas = View(self)->mTrackingAreas;
  if (std::find(areas.begin(), areas.end(), area) == areas.end())
    areas.push_back(objc_retain(area));
}
// Takes the area off the list before releasing it, as the release may free it. Its owner gets no
// mouseExited: even if the pointer was inside.
void ViewRemoveTrackingArea(id self, SEL, id area)
{
  std::vector<id>& areas = View(self)->mTrackingAreas;
  std::vector<id>::iterator it = std::find(areas.begin(), areas.end(), area);
  if (it == areas.end())
    return;
  areas.erase(it);
  objc_release(area);
}
id ViewSuperview(id self, SEL)
{
  return View(self)->mSuperview;
}
id ViewWindow(id self, SEL)
{
  return WindowOf(self);
}
BOOL ViewIsHidden(id self, SEL)
{
  return View(self)->mHidden ? YES : NO;
}
// viewDidHide and viewDidUnhide are sent only when the flag really flips, after it is stored. They
// go to this view alone, not to its subviews, whose own flags stay as they are.
void ViewSetHidden(id self, SEL selector, BOOL hidden)
{
  CountSend(selector);
  const bool wasHidden = View(self)->mHidden;
  View(self)->mHidden = hidden != NO;
  if (wasHidden != View(self)->mHidden)
    ObjCSend(self, hidden ? "viewDidHide" : "viewDidUnhide");
  MarkWindow(self);
}
// Looks at the view's own flag and those of its superviews. Whether the window is on screen plays
// no part.
BOOL ViewIsHiddenOrHasHiddenAncestor(id self, SEL)
{
  for (id v = self; v != nullptr; v = View(v)->mSuperview)
    if (View(v)->mHidden)
      return YES;
  return NO;
}
BOOL ReturnNo(id, SEL)
{
  return NO;
}
BOOL ReturnYes(id, SEL)
{
  return YES;
}
BOOL ReturnNoWithObject(id, SEL, id)
{
  return NO;
}
void Nothing(id, SEL)
{
}

void ViewAddSubviewPositioned(id self, SEL, id subview, NSWindowOrderingMode place, id relativeTo)
{
  if (subview == nullptr || subview == self)
    return;
  // Taken before the view leaves its old superview, whose reference may be the last one. The
  // release below then gives up that old reference, so after a move exactly one belongs to the new
  // superview.
  objc_retain(subview);
  // Read before any link changes, to be compared with the window after the insertion: a move
  // inside one window sends no viewDidMoveToWindow.
  const id oldWindow = WindowOf(subview);
  if (id old = View(subview)->mSuperview)
  {
    std::vector<id>& siblings = View(old)->mSubviews;
    siblings.erase(std::find(siblings.begin(), siblings.end(), subview));
    objc_release(subview);
  }
  // The position is looked up after the removal above, since the old superview may be this same
  // view and the erase would have invalidated an earlier iterator.
  std::vector<id>& subviews = View(self)->mSubviews;
  std::vector<id>::iterator at = subviews.end();
  if (relativeTo != nullptr)
  {
    // Subviews run back to front, so below means earlier in the list. With [A, B, C], placing X
    // below B gives [A, X, B, C] and above B gives [A, B, X, C]. If relativeTo is not a subview
    // here, X goes to the front, at the end of the list.
    std::vector<id>::iterator other = std::find(subviews.begin(), subviews.end(), relativeTo);
    if (other != subviews.end())
      at = place == NSWindowBelow ? other : other + 1;
  }
  else if (place == NSWindowBelow)
    at = subviews.begin();
  subviews.insert(at, subview);
  View(subview)->mSuperview = self;
  if (WindowOf(subview) != oldWindow)
    NotifyMovedToWindow(subview);
  MarkWindow(self);
}

void ViewAddSubview(id self, SEL selector, id subview)
{
  ViewAddSubviewPositioned(self, selector, subview, NSWindowAbove, nullptr);
}

// A view without a superview, a window's content view included, is left alone. The window is
// looked up before the link is cut, because afterwards it can no longer be found from this view.
void ViewRemoveFromSuperview(id self, SEL)
{
  id super = View(self)->mSuperview;
  if (super == nullptr)
    return;
  MarkWindow(super);
  const id oldWindow = WindowOf(self);
  std::vector<id>& siblings = View(super)->mSubviews;
  siblings.erase(std::find(siblings.begin(), siblings.end(), self));
  View(self)->mSuperview = nullptr;
  if (oldWindow != nullptr)
  {
    SWindowState* window = Window(oldWindow);
    // Focus may sit on this view or anywhere below it, so the walk climbs from the first responder
    // and looks for self. The links beneath self are still intact. The focus is dropped without
    // sending resignFirstResponder, and the window itself becomes the responder.
    for (id v = window->mFirstResponder; v != nullptr && v != oldWindow; v = View(v)->mSuperview)
      if (v == self)
      {
        window->mFirstResponder = nullptr;
        break;
      }
    // Sent after the unlinking, so handlers that ask for their window get null.
    NotifyMovedToWindow(self);
  }
  // The superview's reference is given up last, since this may deallocate the view.
  objc_release(self);
}

// YES replaces any smaller dirty rectangle with the whole bounds; NO empties it and asks for no
// redraw.
void ViewSetNeedsDisplay(id self, SEL, BOOL flag)
{
  SViewState* state = View(self);
  state->mNeedsDisplay = flag != NO;
  state->mDirty = flag ? NSRect{{0, 0}, state->mFrame.size} : NSRect{{0, 0}, {0, 0}};
  if (flag)
    MarkWindow(self);
}

// Successive rectangles grow into their bounding box instead of being kept as a list. Example: (0,
// 0, 10, 10) joined with (20, 5, 10, 10) spans x 0 to 30 and y 0 to 15, giving (0, 0, 30, 15). The
// old rectangle counts only while mNeedsDisplay is set.
void ViewSetNeedsDisplayInRect(id self, SEL, NSRect rect)
{
  SViewState* state = View(self);
  if (!state->mNeedsDisplay)
    state->mDirty = rect;
  else
  {
    const CGFloat x0 = std::min(state->mDirty.origin.x, rect.origin.x);
    const CGFloat y0 = std::min(state->mDirty.origin.y, rect.origin.y);
    const CGFloat x1 = std::max(state->mDirty.origin.x + state->mDirty.size.width, rect.origin.x + rect.size.width);
    const CGFloat y1 = std::max(state->mDirty.origin.y + state->mDirty.size.height, rect.origin.y + rect.size.height);
    state->mDirty = NSMakeRect(x0, y0, x1 - x0, y1 - y0);
  }
  state->mNeedsDisplay = true;
  MarkWindow(self);
}

BOOL ViewNeedsDisplay(id self, SEL)
{
  return View(self)->mNeedsDisplay ? YES : NO;
}

// The point is in the superview's coordinates.
id ViewHitTest(id self, SEL selector, NSPoint point)
{
  // A hidden view or a miss on the frame rules out the whole subtree, so a subview sticking out of
  // its superview cannot be hit there. For the content view, superview coordinates are the
  // window's base coordinates, which is why events pass their location unchanged.
  SViewState* state = View(self);
  if (state->mHidden || !NSPointInRect(point, state->mFrame))
    return nullptr;
  const NSPoint local = FromSuper(self, point);
  // Goes from the last subview to the first, as the last is drawn on top. The question is sent as
  // a message, so a subclass can override hitTest: to take or refuse points.
  for (auto it = state->mSubviews.rbegin(); it != state->mSubviews.rend(); ++it)
    if (id hit = ObjCSend<id, NSPoint>(*it, selector, local))
      return hit;
  return self;
}

// Goes by way of the window's base coordinates, which assumes both views are in the same tree. A
// null view means that the point is already in base coordinates.
NSPoint ViewConvertPointFromView(id self, SEL, NSPoint point, id other)
{
  const NSPoint base = other != nullptr ? ToBase(other, point) : point;
  return FromBase(self, base);
}

NSPoint ViewConvertPointToView(id self, SEL, NSPoint point, id other)
{
  const NSPoint base = ToBase(self, point);
  return other != nullptr ? FromBase(other, base) : base;
}

// Unhandled input goes up the responder chain: the superview, or the window of a content view.
void ViewPassToSuperview(id self, SEL selector, id event)
{
  if (id super = View(self)->mSuperview)
    ObjCSend<void, id>(super, selector, event);
  else if (id window = View(self)->mContentOf)
  {
    // The window's class is asked first because NSWindow has no method for some of the forwarded
    // messages, such as cursorUpdate:; those end here unless a subclass adds them.
    if (class_respondsToSelector(object_getClass(window), selector))
      ObjCSend<void, id>(window, selector, event);
  }
}

// ---- NSWindow ----

id gKeyWindow = nullptr;
// WindowDealloc removes its window from this list, so the entries may be dereferenced.
// WindowMakeKeyWindow removes a window before appending it, so each one appears at most once.
std::vector<id> gKeyOrder;  // the windows that were key, the latest last; not retained

// Clears the references other objects hold to this window: the key window and key order, the
// content view's back link, the parent's child list and the children's parent links. Child windows
// are not released, because addChildWindow:ordered: does not retain them.
void WindowDealloc(id self, SEL)
{
  ForgetToolTipsOf(self);
  SWindowState* state = Window(self);
  if (gKeyWindow == self)
    gKeyWindow = nullptr;
  gKeyOrder.erase(std::remove(gKeyOrder.begin(), gKeyOrder.end(), self), gKeyOrder.end());
  WindowSystemWindowClosed(self);
  if (state->mContentView != nullptr)
  {
    View(state->mContentView)->mContentOf = nullptr;
    objc_release(state->mContentView);
  }
  if (state->mParentWindow != nullptr)
  {
    std::vector<id>& children = Window(state->mParentWindow)->mChildren;
    children.erase(std::remove(children.begin(), children.end(), self), children.end());
  }
  for (id child : state->mChildren)
    Window(child)->mParentWindow = nullptr;
  for (id button : state->mStandardButtons)
    objc_release(button);
  delete state;
  SetStateOf(self, nullptr);
  object_dispose(self);
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Centres on the window, or on the screen for null, then pulls the result inside the screen.
// Example: a 300 wide box over a window at x = 900, width 200, on a screen from 0 to 1000 is
// centred at 850 and limited to 1000 - 300 = 700. A box larger than the screen starts at the
// screen's left or bottom edge, since the max is applied last.
NSRect CentredOnScreen(id window, double width, double height)
{
  const NSRect screen = NSScreenMainFrame();
  const NSRect area = window != nullptr ? Window(window)->mFrame : screen;
  auto place = [](double centred, double size, double start, double extent) {
    return std::max(start, std::min(centred, start + extent - size));
  };
  return NSMakeRect(
      place(std::floor(area.origin.x + (area.size.width - width) / 2), width, screen.origin.x, screen.size.width),
      place(std::floor(area.origin.y + (area.size.height - height) / 2), height, screen.origin.y, screen.size.height),
      width, height);
}

// The window's frame changed (by a send, or by the window system when tellWindowSystem is false): the
// content view follows, its child windows move with it, and the move and resize notifications are posted.
void WindowFrameChanged(id self, NSRect frame, bool tellWindowSystem)
{
  // The new frame is stored before anything is told, so the content view's observers and the
  // window system already see it. Content size, window system, children, then the move and resize
  // notifications is the order receivers can rely on.
  SWindowState* state = Window(self);
  const NSRect old = state->mFrame;
  state->mFrame = frame;
  if (state->mContentView != nullptr)
    ChangeViewFrame(state->mContentView, NSRect{{0, 0}, frame.size});
  if (tellWindowSystem)
    WindowSystemWindowChanged(self);
  if (old.origin.x != frame.origin.x || old.origin.y != frame.origin.y)
  {
    // A box centred on its window before the window manager placed that window stays centred on it.
    const std::vector<id> children = state->mChildren;
    // Children keep their offset: when the parent goes from (100, 100) to (130, 90), a child at
    // (150, 120) goes to (180, 110), and its own children follow by recursion. The loop uses a
    // copy, because notifications posted for a child may change the list. Children are passed
    // true, as the window system has not moved them itself.
    for (id child : children)
    {
      NSRect moved = Window(child)->mFrame;
      moved.origin.x += frame.origin.x - old.origin.x;
      moved.origin.y += frame.origin.y - old.origin.y;
      WindowFrameChanged(child, moved, true);
    }
    PostNotification("NSWindowDidMoveNotification", self);
  }
  if (old.size.width != frame.size.width || old.size.height != frame.size.height)
    PostNotification("NSWindowDidResizeNotification", self);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

namespace {

NSRect WindowFrame(id self, SEL)
{
  return Window(self)->mFrame;
}
void WindowSetFrameDisplay(id self, SEL selector, NSRect frame, BOOL)
{
  CountSend(selector);
  WindowFrameChanged(self, frame, true);
}
void WindowSetFrameOrigin(id self, SEL selector, NSPoint origin)
{
  CountSend(selector);
  WindowFrameChanged(self, NSRect{origin, Window(self)->mFrame.size}, true);
}
// Window frames have their origin at the bottom left, so the height is taken off: the top-left
// point (50, 700) with a size of 300 by 200 gives the origin (50, 500).
void WindowSetFrameTopLeftPoint(id self, SEL selector, NSPoint point)
{
  CountSend(selector);
  const NSSize size = Window(self)->mFrame.size;
  WindowFrameChanged(self, NSRect{NSPoint{point.x, point.y - size.height}, size}, true);
}
id WindowContentView(id self, SEL)
{
  return Window(self)->mContentView;
}
void WindowSetContentView(id self, SEL, id view)
{
  SWindowState* state = Window(self);
  if (view == state->mContentView)
    return;
  id old = state->mContentView;
  if (view != nullptr)
  {
    // Retained before removeFromSuperview, as the old superview may hold the only reference. The
    // window keeps this retain until the view is replaced or the window goes away.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    // Written straight into the state, so the frame-changed notification is not posted for this
    // first fit to the window.
    View(view)->mFrame = NSRect{{0, 0}, state->mFrame.size};
    View(view)->mContentOf = self;
  }
  state->mContentView = view;
  if (old != nullptr)
  {
    // The back link and the focus are cleared before the old tree is notified, so its views
    // already find no window; the reference is released only after that.
    View(old)->mContentOf = nullptr;
    state->mFirstResponder = nullptr;
    NotifyMovedToWindow(old);
    objc_release(old);
  }
  if (view != nullptr)
    NotifyMovedToWindow(view);
  WindowSystemWindowNeedsDisplay(self);
}
NSRect WindowContentRectForFrameRect(id, SEL, NSRect frame)
{
  return frame;
}
NSRect WindowFrameRectForContentRect(id, SEL, NSRect content)
{
  return content;
}
// The string stays with the cache and the caller does not own it, so a caller that wants to keep
// it past a title change must retain it.
id WindowTitle(id self, SEL)
{
  return NSStringNewAutoreleasedOrCached(self);
}
void WindowSetTitle(id self, SEL selector, id title)
{
  CountSend(selector);
  Window(self)->mTitle = NSStringUTF8(title);
  WindowSystemWindowChanged(self);
}
CGFloat WindowAlphaValue(id self, SEL)
{
  return Window(self)->mAlpha;
}
void WindowSetAlphaValue(id self, SEL selector, CGFloat alpha)
{
  CountSend(selector);
  // Limited to 0..1 as the platform does (NaN as opaque).
  Window(self)->mAlpha = alpha >= 0.0 ? (alpha <= 1.0 ? alpha : 1.0) : (alpha < 0.0 ? 0.0 : 1.0);
  WindowSystemWindowChanged(self);
}
BOOL WindowIsVisible(id self, SEL)
{
  return Window(self)->mVisible ? YES : NO;
}
void WindowOrderFront(id self, SEL selector, id)
{
  CountSend(selector);
  Window(self)->mVisible = true;
  WindowSystemWindowChanged(self);
}
// The key state is given up before resignKeyWindow is sent, so the handler sees the window as no
// longer key. No other window is made key in its place.
void WindowOrderOut(id self, SEL selector, id)
{
  CountSend(selector);
  SWindowState* state = Window(self);
  state->mVisible = false;
  if (gKeyWindow == self)
  {
    gKeyWindow = nullptr;
    state->mKey = false;
    ObjCSend(self, "resignKeyWindow");
  }
  WindowSystemWindowChanged(self);
}
void WindowMakeKeyWindow(id self, SEL selector)
{
  CountSend(selector);
  if (gKeyWindow == self)
    return;
  // Asked before the current key window is touched, so a window that refuses leaves the present
  // one as it was.
  if (ObjCSend<BOOL>(self, "canBecomeKeyWindow") == NO)
    return;
  // The old window resigns while no window is key, and only then does the new one take over. A
  // handler of resignKeyWindow that asks isKeyWindow therefore gets NO.
  if (id old = gKeyWindow)
  {
    Window(old)->mKey = false;
    gKeyWindow = nullptr;
    ObjCSend(old, "resignKeyWindow");
  }
  gKeyWindow = self;
  gKeyOrder.erase(std::remove(gKeyOrder.begin(), gKeyOrder.end(), self), gKeyOrder.end());
  gKeyOrder.push_back(self);
  Window(self)->mKey = true;
  ObjCSend(self, "becomeKeyWindow");
}
// Calls the two functions directly instead of sending messages. The sends are counted as
// orderFront: and makeKeyWindow, and subclass overrides of those two are not run from here.
void WindowMakeKeyAndOrderFront(id self, SEL, id sender)
{
  WindowOrderFront(self, Sel("orderFront:"), sender);
  WindowMakeKeyWindow(self, Sel("makeKeyWindow"));
}
BOOL WindowIsKeyWindow(id self, SEL)
{
  return gKeyWindow == self ? YES : NO;
}
// A null mFirstResponder stands for the window itself, which is also why WindowMakeFirstResponder
// turns self into null.
id WindowFirstResponder(id self, SEL)
{
  return Window(self)->mFirstResponder != nullptr ? Window(self)->mFirstResponder : self;
}
// The old responder is asked first and can keep the focus by answering NO. Once it has resigned
// there is no way back: if the new one refuses, the answer is NO and the window itself is left as
// responder.
BOOL WindowMakeFirstResponder(id self, SEL, id responder)
{
  SWindowState* state = Window(self);
  if (responder == self)
    responder = nullptr;
  if (state->mFirstResponder == responder)
    return YES;
  if (id old = state->mFirstResponder)
    if (ObjCSend<BOOL>(old, "resignFirstResponder") == NO)
      return NO;
  state->mFirstResponder = nullptr;
  if (responder != nullptr)
  {
    if (ObjCSend<BOOL>(responder, "becomeFirstResponder") == NO)
      return NO;
    state->mFirstResponder = responder;
  }
  return YES;
}
void EndModalLoopsOf(id window);

// Observers hear of the closing while the window is still in its old state. It is then hidden,
// dropped by the window system, and the modal loops it owns are stopped. The release comes last
// because it may free the window, which callers must expect when mReleasedWhenClosed is set.
void WindowClose(id self, SEL selector)
{
  CountSend(selector);
  PostNotification("NSWindowWillCloseNotification", self);
  WindowOrderOut(self, Sel("orderOut:"), nullptr);
  WindowSystemWindowClosed(self);
  EndModalLoopsOf(self);
  if (Window(self)->mReleasedWhenClosed)
    objc_release(self);
}
// Both steps are messages, so a subclass can veto in windowShouldClose: or override close. A
// direct close skips the question.
void WindowPerformClose(id self, SEL, id sender)
{
  if (ObjCSend<BOOL, id>(self, "windowShouldClose:", sender) != NO)
    ObjCSend(self, "close");
}
id WindowParentWindow(id self, SEL)
{
  return Window(self)->mParentWindow;
}
// A window has one parent at a time, so it leaves the old one first. The links are not retained in
// either direction; the dealloc of each side clears them. The ordering argument is not used.
void WindowAddChildWindow(id self, SEL, id child, NSWindowOrderingMode)
{
  if (child == nullptr || Window(child)->mParentWindow == self)
    return;
  if (id old = Window(child)->mParentWindow)
    ObjCSend<void, id>(old, "removeChildWindow:", child);
  Window(self)->mChildren.push_back(child);
  Window(child)->mParentWindow = self;
}
void WindowRemoveChildWindow(id self, SEL, id child)
{
  std::vector<id>& children = Window(self)->mChildren;
  std::vector<id>::iterator it = std::find(children.begin(), children.end(), child);
  if (it == children.end())
    return;
  children.erase(it);
  Window(child)->mParentWindow = nullptr;
}
void WindowSetLevel(id self, SEL selector, NSInteger level)
{
  CountSend(selector);
  Window(self)->mLevel = static_cast<CGWindowLevel>(level);
  WindowSystemWindowChanged(self);
}
NSInteger WindowLevel(id self, SEL)
{
  return Window(self)->mLevel;
}
// Base and screen coordinates both run upwards, so only the origin is added: in a window at (100,
// 50) the point (10, 5) is (110, 55) on screen.
NSPoint WindowConvertBaseToScreen(id self, SEL, NSPoint point)
{
  return NSPoint{point.x + Window(self)->mFrame.origin.x, point.y + Window(self)->mFrame.origin.y};
}
NSPoint WindowConvertScreenToBase(id self, SEL, NSPoint point)
{
  return NSPoint{point.x - Window(self)->mFrame.origin.x, point.y - Window(self)->mFrame.origin.y};
}
BOOL WindowShouldCloseDefault(id, SEL, id)
{
  return YES;
}

// Mouse-down view of the window and the button, which receives the drags and the up of that button.
std::map<id, std::pair<id, NSEventType>> gTracking;

// The windows whose events are being sent, innermost last (not retained).
std::vector<id> gEventWindows;

// Pops in the destructor, so each return path of WindowSendEvent restores the stack. ModalOwner
// reads its last entry to find out which window's event started a modal loop.
struct SEventWindowScope
{
  explicit SEventWindowScope(id window) { gEventWindows.push_back(window); }
  ~SEventWindowScope() { gEventWindows.pop_back(); }
};

bool HasAnswered(id window);

void WindowSendEvent(id self, SEL, id event)
{
  // A modal panel that has answered takes no further input (keys typed in one batch after the answer).
  if (HasAnswered(self))
    return;
  SEventWindowScope scope(self);
  SWindowState* state = Window(self);
  if (!state->mToolTip)
    ToolTipEvent(self, event);
  if (StateOf<SEventState>(event)->mType == NSKeyDown)
  {
    // Key equivalents first (the default button's Return, the focused field's editing commands).
    static SEL const equivalent = Sel("performKeyEquivalent:");
    if (class_respondsToSelector(object_getClass(self), equivalent) && ObjCSend<BOOL, id>(self, equivalent, event) != NO)
      return;
  }
  SEventState* e = StateOf<SEventState>(event);
  id content = state->mContentView;
  char const* selector = nullptr;
  id target = nullptr;
  switch (e->mType)
  {
  case NSLeftMouseDown:
  case NSRightMouseDown:
  case NSMouseMoved:
  case NSScrollWheel:
    // The hit view is decided anew for presses, moves and the wheel, while drags and releases
    // below go to the view that took the press. With no content view there is no target and
    // nothing is sent.
    target = content != nullptr ? ObjCSend<id, NSPoint>(content, "hitTest:", e->mLocation) : nullptr;
    selector = e->mType == NSLeftMouseDown    ? "mouseDown:"
               : e->mType == NSRightMouseDown ? "rightMouseDown:"
               : e->mType == NSMouseMoved     ? "mouseMoved:"
                                              : "scrollWheel:";
    // The pressed view is recorded before mouseDown: is sent, so drags and the release that arrive
    // while its handler still runs, for instance in a modal loop, find it. A press that hits
    // nothing clears the record, so its drags go nowhere.
    if (e->mType == NSLeftMouseDown || e->mType == NSRightMouseDown)
    {
      if (target != nullptr)
        gTracking[self] = std::make_pair(target, e->mType);
      else
        gTracking.erase(self);
      // Focus moves before the press is delivered. The responder's answer is not checked: the view
      // gets its mouseDown: even if the old responder refused to let go.
      if (target != nullptr && ObjCSend<BOOL>(target, "acceptsFirstResponder") != NO)
        WindowMakeFirstResponder(self, nullptr, target);
    }
    break;
  case NSLeftMouseUp:
  case NSRightMouseUp:
  case NSLeftMouseDragged:
  {
    auto it = gTracking.find(self);
    // A drag counts as the left button's. After a left press, a right release therefore finds no
    // target and leaves the record in place for the left release still to come.
    const NSEventType down = e->mType == NSRightMouseUp ? NSRightMouseDown : NSLeftMouseDown;
    if (it != gTracking.end() && it->second.second != down)
      it = gTracking.end();  // an up or drag of another button than the one pressed here
    target = it != gTracking.end() ? it->second.first : nullptr;
    selector = e->mType == NSLeftMouseUp ? "mouseUp:" : e->mType == NSRightMouseUp ? "rightMouseUp:" : "mouseDragged:";
    // Erased before the message goes out, since the handler may run further events that change the
    // map.
    if (e->mType != NSLeftMouseDragged && it != gTracking.end())
      gTracking.erase(it);
    break;
  }
  case NSKeyDown:
  case NSKeyUp:
  case NSFlagsChanged:
    // When the window itself is the responder, keys start at the content view, and unhandled ones
    // climb back to the window through ViewPassToSuperview.
    target = state->mFirstResponder != nullptr ? state->mFirstResponder : content;
    selector = e->mType == NSKeyDown ? "keyDown:" : e->mType == NSKeyUp ? "keyUp:" : "flagsChanged:";
    break;
  default:
    // Event types without a case, such as the right and other-button drags, keep a null selector
    // and are not delivered.
    break;
  }
  if (target != nullptr && selector != nullptr)
    ObjCSend<void, id>(target, selector, event);
  // Tracking areas are updated after the view has had the event, and only for moves and left
  // drags, so a press or release alone changes no enter or exit state.
  if (e->mType == NSMouseMoved || e->mType == NSLeftMouseDragged)
    UpdateTrackingAreas(self, e->mLocation, event, e->mType == NSLeftMouseDragged);
}

// Sends entered, exited, cursor-update and moved messages to the owners of the tracking areas of view and
// its visible subviews.
void TrackAreas(id view, NSPoint base, bool known, id event, bool dragging)
{
  // An owner's handler may remove the view (its widget deleted): it lives until its subviews are done.
  objc_retain(view);
  SViewState* state = View(view);
  // When the pointer position is unknown or the view is hidden, its areas count as left. The flag
  // is passed down to the subviews, so hiding a view also ends the inside state of areas nested in
  // it.
  const bool shown = known && !state->mHidden;
  std::vector<id> areas = state->mTrackingAreas;
  for (id area : areas)
  {
    objc_retain(area);
    STrackingAreaState* a = StateOf<STrackingAreaState>(area);
    const NSRect rect = (a->mOptions & NSTrackingInVisibleRect) != 0 ? NSRect{{0, 0}, state->mFrame.size} : a->mRect;
    // During a drag, areas that did not ask for it keep their mInside untouched. The enter or exit
    // is not lost: it is sent on the first move after the drag, when the stored value is compared
    // again.
    const bool active = !dragging || (a->mOptions & NSTrackingEnabledDuringMouseDrag) != 0;
    const bool inside = shown && NSPointInRect(FromBase(view, base), rect);
    // Enter, exit and cursor messages get a fresh event with the pointer's base location. It
    // belongs to this call and is released right after the send, so an owner that wants to keep it
    // must retain it.
    auto send = [&](NSEventType type, char const* selector) {
      SEventState* e = new SEventState;
      e->mType = type;
      e->mLocation = base;
      e->mWindow = event != nullptr ? StateOf<SEventState>(event)->mWindow : nullptr;
      id message = NewEvent(e);
      ObjCSend<void, id>(a->mOwner, selector, message);
      objc_release(message);
    };
    // Messages go out only when inside changes, so a pointer resting in an area does not repeat
    // them. mInside is updated before the send, so a handler that triggers another update does not
    // get the same message twice.
    if (active && inside != a->mInside)
    {
      a->mInside = inside;
      if ((a->mOptions & NSTrackingMouseEnteredAndExited) != 0)
        send(inside ? 8 : 9, inside ? "mouseEntered:" : "mouseExited:");
      if (inside && (a->mOptions & NSTrackingCursorUpdate) != 0)
        send(17, "cursorUpdate:");
    }
    // Moves are sent each time and pass on the original event. In a drag that the area opted into,
    // the owner therefore receives mouseMoved: with the dragged event.
    if (active && inside && event != nullptr && (a->mOptions & NSTrackingMouseMoved) != 0)
      ObjCSend<void, id>(a->mOwner, "mouseMoved:", event);
    objc_release(area);
  }
  // All subviews of the copy are retained before the first is walked, because a handler in one
  // subtree may remove a sibling that has not had its turn.
  std::vector<id> subviews = state->mSubviews;
  for (id subview : subviews)
    objc_retain(subview);
  for (id subview : subviews)
  {
    TrackAreas(subview, base, shown, event, dragging);
    objc_release(subview);
  }
  objc_release(view);
}

// ---- modal loops ----

struct SModalSession
{
  id mWindow;
  NSModalResponse mCode;
  bool mStopped;
  bool mMenu;
  id mOwner;  // the window it began for (ModalOwner); not retained
};
// Outermost loop first, innermost last, matching the nesting of the RunModalLoop calls.
std::vector<SModalSession*> gModalSessions;

// A stopped session stays listed until its loop gets control back, and in that gap this tells
// WindowSendEvent to drop further events for the panel.
bool HasAnswered(id window)
{
  for (SModalSession const* session : gModalSessions)
    if (session->mWindow == window && session->mStopped)
      return true;
  return false;
}

// The window a modal loop over window begins for: the one whose event is being sent, else the key window,
// else the latest visible window that was key (a panel that was key before has gone); never window itself.
id ModalOwner(id window)
{
  if (!gEventWindows.empty() && gEventWindows.back() != window)
    return gEventWindows.back();
  if (gKeyWindow != nullptr && gKeyWindow != window)
    return gKeyWindow;
  // Walks from the most recent key window backwards. Closed windows are passed over because
  // closing hides them.
  for (auto it = gKeyOrder.rbegin(); it != gKeyOrder.rend(); ++it)
    if (*it != window && Window(*it)->mVisible)
      return *it;
  return nullptr;
}

// A window that closes (from outside too: the window system destroyed it) ends the modal loops it began,
// menus included, and every loop begun inside them: their panels and menus go with it.
void EndModalLoopsOf(id window)
{
  auto first = std::find_if(gModalSessions.begin(), gModalSessions.end(),
                            [window](SModalSession const* session) { return session->mOwner == window; });
  // Sessions after the first match were begun inside it, so they are stopped whoever owns them.
  // With window W owning panel A and A owning menu B, closing W aborts both. Only owners are
  // compared, so closing a panel does not by itself end that panel's own loop. Loops that already
  // have an answer keep it.
  for (auto it = first; it != gModalSessions.end(); ++it)
    if (!(*it)->mStopped)
    {
      (*it)->mCode = NSModalResponseAbort;
      (*it)->mStopped = true;
    }
}

struct SScript
{
  Platform::AppKit::ModalScript mScript;
  void* mContext;
};
// Guards gScripts alone; the sessions and the window state are used without a lock.
std::mutex gScriptLock;
std::deque<SScript> gScripts;

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Builds NSView below the given root class. The instance variable and methods are added before
// objc_registerClassPair, since a class's layout is fixed once it is registered. Defaults here
// decide what a plain view does: unflipped, not opaque, refuses focus and draws nothing.
Class LoadViewClass(Class object)
{
  Class view = objc_allocateClassPair(object, "NSView", 0);
  // Room for the one pointer to the state record. The alignment is given as a power of two: 3
  // means 8 bytes.
  class_addIvar(view, "_viewState", sizeof(void*), 3, "^v");
  auto add = [view](char const* name, IMP imp) { class_addMethod(view, Sel(name), imp, ""); };
  add("initWithFrame:", ObjCImp(ViewInitWithFrame));
  add("dealloc", ObjCImp(ViewDealloc));
  add("frame", ObjCImp(ViewFrame));
  add("bounds", ObjCImp(ViewBounds));
  add("setFrame:", ObjCImp(ViewSetFrame));
  add("setFrameOrigin:", ObjCImp(ViewSetFrameOrigin));
  add("setFrameSize:", ObjCImp(ViewSetFrameSize));
  add("superview", ObjCImp(ViewSuperview));
  add("window", ObjCImp(ViewWindow));
  add("isHidden", ObjCImp(ViewIsHidden));
  add("setHidden:", ObjCImp(ViewSetHidden));
  add("isHiddenOrHasHiddenAncestor", ObjCImp(ViewIsHiddenOrHasHiddenAncestor));
  add("isFlipped", ObjCImp(ReturnNo));
  add("isOpaque", ObjCImp(ReturnNo));
  add("addSubview:", ObjCImp(ViewAddSubview));
  add("addSubview:positioned:relativeTo:", ObjCImp(ViewAddSubviewPositioned));
  add("removeFromSuperview", ObjCImp(ViewRemoveFromSuperview));
  add("setNeedsDisplay:", ObjCImp(ViewSetNeedsDisplay));
  add("setNeedsDisplayInRect:", ObjCImp(ViewSetNeedsDisplayInRect));
  add("needsDisplay", ObjCImp(ViewNeedsDisplay));
  add("hitTest:", ObjCImp(ViewHitTest));
  add("convertPoint:fromView:", ObjCImp(ViewConvertPointFromView));
  add("convertPoint:toView:", ObjCImp(ViewConvertPointToView));
  add("postsFrameChangedNotifications", ObjCImp(ViewPostsFrameChangedNotifications));
  add("setPostsFrameChangedNotifications:", ObjCImp(ViewSetPostsFrameChangedNotifications));
  add("autoresizesSubviews", ObjCImp(+[](id self, SEL) -> BOOL {
        return StateOf<SViewState>(self)->mAutoresizesSubviews ? YES : NO;
      }));
  add("setAutoresizesSubviews:", ObjCImp(+[](id self, SEL, BOOL flag) {
        StateOf<SViewState>(self)->mAutoresizesSubviews = flag != NO;
      }));
  add("addTrackingArea:", ObjCImp(ViewAddTrackingArea));
  add("removeTrackingArea:", ObjCImp(ViewRemoveTrackingArea));
  add("drawRect:", ObjCImp(+[](id, SEL, NSRect) {}));
  add("lockFocus", ObjCImp(Nothing));
  add("viewDidMoveToWindow", ObjCImp(Nothing));
  add("viewDidHide", ObjCImp(Nothing));
  add("viewDidUnhide", ObjCImp(Nothing));
  add("acceptsFirstResponder", ObjCImp(ReturnNo));
  add("becomeFirstResponder", ObjCImp(ReturnYes));
  add("resignFirstResponder", ObjCImp(ReturnYes));
  add("acceptsFirstMouse:", ObjCImp(ReturnNoWithObject));
  // By default these input messages climb to the superview. A subclass that overrides one and does
  // not call the inherited method stops the climb there.
  for (char const* name : {"mouseDown:", "mouseUp:", "mouseDragged:", "mouseMoved:", "rightMouseDown:",
                           "rightMouseUp:", "scrollWheel:", "keyDown:", "keyUp:", "flagsChanged:", "mouseEntered:",
                           "mouseExited:", "cursorUpdate:"})
    add(name, ObjCImp(ViewPassToSuperview));
  objc_registerClassPair(view);
  return view;
}

Class LoadWindowClass(Class object)
{
  Class window = objc_allocateClassPair(object, "NSWindow", 0);
  class_addIvar(window, "_windowState", sizeof(void*), 3, "^v");
  auto add = [window](char const* name, IMP imp) { class_addMethod(window, Sel(name), imp, ""); };
  add("dealloc", ObjCImp(WindowDealloc));
  add("frame", ObjCImp(WindowFrame));
  add("setFrame:display:", ObjCImp(WindowSetFrameDisplay));
  add("setFrameOrigin:", ObjCImp(WindowSetFrameOrigin));
  add("setFrameTopLeftPoint:", ObjCImp(WindowSetFrameTopLeftPoint));
  add("contentView", ObjCImp(WindowContentView));
  add("setContentView:", ObjCImp(WindowSetContentView));
  add("contentRectForFrameRect:", ObjCImp(WindowContentRectForFrameRect));
  add("frameRectForContentRect:", ObjCImp(WindowFrameRectForContentRect));
  add("title", ObjCImp(WindowTitle));
  add("setTitle:", ObjCImp(WindowSetTitle));
  add("alphaValue", ObjCImp(WindowAlphaValue));
  add("setAlphaValue:", ObjCImp(WindowSetAlphaValue));
  add("isVisible", ObjCImp(WindowIsVisible));
  add("orderFront:", ObjCImp(WindowOrderFront));
  add("orderOut:", ObjCImp(WindowOrderOut));
  add("makeKeyAndOrderFront:", ObjCImp(WindowMakeKeyAndOrderFront));
  add("makeKeyWindow", ObjCImp(WindowMakeKeyWindow));
  add("isKeyWindow", ObjCImp(WindowIsKeyWindow));
  add("canBecomeKeyWindow", ObjCImp(ReturnYes));
  add("becomeKeyWindow", ObjCImp(Nothing));
  add("resignKeyWindow", ObjCImp(Nothing));
  add("firstResponder", ObjCImp(WindowFirstResponder));
  add("makeFirstResponder:", ObjCImp(WindowMakeFirstResponder));
  add("close", ObjCImp(WindowClose));
  add("performClose:", ObjCImp(WindowPerformClose));
  add("windowShouldClose:", ObjCImp(WindowShouldCloseDefault));
  add("parentWindow", ObjCImp(WindowParentWindow));
  add("addChildWindow:ordered:", ObjCImp(WindowAddChildWindow));
  add("removeChildWindow:", ObjCImp(WindowRemoveChildWindow));
  add("setLevel:", ObjCImp(WindowSetLevel));
  add("level", ObjCImp(WindowLevel));
  add("convertBaseToScreen:", ObjCImp(WindowConvertBaseToScreen));
  add("convertScreenToBase:", ObjCImp(WindowConvertScreenToBase));
  add("sendEvent:", ObjCImp(WindowSendEvent));
  // The window is the end of the responder chain, so these empty methods let unhandled input
  // finish quietly.
  for (char const* name : {"mouseDown:", "mouseUp:", "mouseDragged:", "mouseMoved:", "rightMouseDown:",
                           "rightMouseUp:", "scrollWheel:", "keyUp:", "flagsChanged:"})
    add(name, ObjCImp(+[](id, SEL, id) {}));
  // A key nobody took may be a key equivalent of the window (Return for the default button).
  add("keyDown:", ObjCImp(+[](id self, SEL, id event) {
        static SEL const equivalent = Sel("performKeyEquivalent:");
        if (class_respondsToSelector(object_getClass(self), equivalent))
          ObjCSend<BOOL, id>(self, equivalent, event);
      }));
  objc_registerClassPair(window);
  return window;
}

// The window keeps a plain reference without retaining the alert. GetAlertInfo recognises an alert
// window by this field not being null.
void RegisterAlertWindow(id window, id alert)
{
  Window(window)->mAlert = alert;
}

id KeyWindow()
{
  return gKeyWindow;
}

NSModalResponse RunModalOnOwner(id panel, std::function<void(id panel, id owner)> const& place)
{
  id owner = Window(panel)->mParentWindow;
  // A panel without a parent is tied to the key window for the length of the loop, so it moves
  // along when that window moves. A panel that already has a parent keeps it, and with no other
  // key window the owner passed to place is null.
  const bool adopted = owner == nullptr && gKeyWindow != nullptr && gKeyWindow != panel;
  if (adopted)
  {
    owner = gKeyWindow;
    WindowAddChildWindow(owner, nullptr, panel, 1);
  }
  place(panel, owner);
  const NSModalResponse answer = NSAppRunModalForWindow(panel);
  // The owner may have gone meanwhile: its children then have no parent.
  if (adopted && Window(panel)->mParentWindow == owner)
    WindowRemoveChildWindow(owner, nullptr, panel);
  return answer;
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

// The window's title as an NSString kept by the window until the title changes.
id NSStringNewAutoreleasedOrCached(id window)
{
  static std::mutex lock;
  // Allocated once and never deleted, so the map still exists while other static objects are
  // destroyed at exit.
  static std::map<id, id>* cache = new std::map<id, id>;
  std::lock_guard<std::mutex> guard(lock);
  id& string = (*cache)[window];
  // The text is compared on each request, so a new title replaces the string only when it is next
  // asked for. Until then the earlier string stays valid.
  if (string == nullptr || Window(window)->mTitle != NSStringUTF8(string))
  {
    objc_release(string);
    string = NSStringNew(Window(window)->mTitle.c_str());
  }
  return string;
}

id NSViewNew(Class cls, NSRect frame)
{
  NSApplicationLoad();
  if (!class_isSubclassOf(cls, NSClass("NSView")))
    return nullptr;
  id view = class_createInstance(cls, 0);
  // The state is attached before initWithFrame:, so a subclass's override can already use the
  // view. The caller gets whatever that method returns.
  SetStateOf(view, new SViewState);
  return ObjCSend<id, NSRect>(view, "initWithFrame:", frame);
}

// No init message is sent: the state is filled here, and the window starts with a plain content
// view of its size. A class that is not an NSWindow gives null.
id NSWindowNew(Class cls, NSRect contentRect, NSWindowStyleMask style)
{
  NSApplicationLoad();
  if (!class_isSubclassOf(cls, NSClass("NSWindow")))
    return nullptr;
  id window = class_createInstance(cls, 0);
  SWindowState* state = new SWindowState;
  state->mFrame = contentRect;
  state->mStyle = style;
  SetStateOf(window, state);
  id content = NSViewNew(NSClass("NSView"), NSRect{{0, 0}, contentRect.size});
  WindowSetContentView(window, nullptr, content);
  // The window has retained the content view, so this gives up the creating reference and leaves
  // the window as its owner.
  objc_release(content);
  return window;
}

// Returns a copy that does not retain the views. Null or an object that is not a view gives an
// empty list.
std::vector<id> NSViewSubviews(id view)
{
  if (view == nullptr || !class_isSubclassOf(object_getClass(view), NSClass("NSView")))
    return std::vector<id>();
  return View(view)->mSubviews;
}

NSPoint gMouseLocation{0, 0};

NSPoint NSEventMouseLocation()
{
  return gMouseLocation;
}

NSModalResponse NSAppRunModalForWindow(id window)
{
  return RunModalLoop(window, NSModalPanelRunLoopMode, false);
}

NSModalResponse Platform::AppKit::Private::RunModalLoop(id window, CFRunLoopMode mode, bool menu)
{
  if (window == nullptr)
    return NSModalResponseAbort;
  // The owner is worked out before the window is shown, because making the panel key would change
  // what ModalOwner finds.
  SModalSession session{window, NSModalResponseStop, false, menu, ModalOwner(window)};
  gModalSessions.push_back(&session);
  if (menu)
    WindowOrderFront(window, Sel("orderFront:"), nullptr);  // a menu never becomes the key window
  else
    WindowMakeKeyAndOrderFront(window, Sel("makeKeyAndOrderFront:"), nullptr);
  const bool headless = Platform::AppKit::IsHeadless();
  // mStopped is checked only between passes, so an outer loop that is stopped while a nested one
  // runs ends after the nested one has returned.
  while (!session.mStopped)
  {
    int handled = headless ? Platform::CoreFoundation::RunLoopRunOnePass(mode) : 0;
    // With a display the wait is at most 0.05 seconds or one handled source. Running out of time
    // counts as having nothing to do, which gives the next script its turn.
    if (!headless)
      handled = CFRunLoopRunInMode(mode, 0.05, true) == kCFRunLoopRunHandledSource ? 1 : 0;
    // Pending work is finished before a script is taken, so the script sees the panel after its
    // events have been processed.
    if (session.mStopped || handled > 0)
      continue;
    SScript script{nullptr, nullptr};
    {
      std::lock_guard<std::mutex> guard(gScriptLock);
      if (!gScripts.empty())
      {
        // Taken off the queue under the lock but run after it is released, so the script may
        // itself push scripts or start a nested modal loop that takes the next one.
        script = gScripts.front();
        gScripts.pop_front();
      }
    }
    if (script.mScript != nullptr)
      script.mScript(window, script.mContext);
    else if (headless)
    {
      std::fprintf(stderr, "AppKit: a modal loop has nothing to do and no script to answer it; it is aborted\n");
      // Without a display no user can answer, so waiting on would never end; the code tells the
      // caller that nobody chose.
      session.mCode = NSModalResponseAbort;
      break;
    }
  }
  // The session is removed because its record dies with this call. The window is left on screen,
  // and hiding it is up to the caller.
  gModalSessions.pop_back();
  return session.mCode;
}

// Menus are skipped, so a stop request made while a menu is open goes to the panel beneath it.
SModalSession* TopPanelSession()
{
  for (auto it = gModalSessions.rbegin(); it != gModalSessions.rend(); ++it)
    if (!(*it)->mMenu)
      return *it;
  return nullptr;
}

void NSAppStopModalWithCode(NSModalResponse code)
{
  // The first answer stands.
  if (SModalSession* session = TopPanelSession(); session != nullptr && !session->mStopped)
  {
    session->mCode = code;
    session->mStopped = true;
  }
}

// Finds loops by window at any depth, menus included, unlike NSAppStopModalWithCode, which reaches
// only the innermost panel. A loop already stopped keeps its first code.
void NSAppEndSheet(id window, NSModalResponse code)
{
  for (SModalSession* session : gModalSessions)
    if (session->mWindow == window && !session->mStopped)
    {
      session->mCode = code;
      session->mStopped = true;
    }
}

id NSAppModalWindow()
{
  SModalSession* session = TopPanelSession();
  return session != nullptr ? session->mWindow : nullptr;
}

namespace {

// The send is synchronous, so the event is released as soon as it returns. Unlike PostMouseEvent,
// this leaves the stored mouse location alone.
void PostWheel(id window, NSPoint location, CGFloat deltaX, CGFloat deltaY, NSEventModifierFlags flags)
{
  if (window == nullptr)
    return;
  SEventState* state = new SEventState;
  state->mType = NSScrollWheel;
  state->mLocation = location;
  state->mDeltaX = deltaX;
  state->mDeltaY = deltaY;
  state->mModifiers = flags;
  state->mWindow = window;
  id event = NewEvent(state);
  ObjCSend<void, id>(window, "sendEvent:", event);
  objc_release(event);
}

} // namespace

void Platform::AppKit::Private::PostHorizontalScrollEvent(id window, NSPoint location, CGFloat deltaX,
                                                          NSEventModifierFlags flags)
{
  PostWheel(window, location, deltaX, 0, flags);
}

void Platform::AppKit::Private::UpdateTrackingAreas(id window, NSPoint base, id event, bool dragging)
{
  if (window == nullptr || Window(window)->mContentView == nullptr)
    return;
  // Held for the whole walk, because an owner's handler may close and release the window. A null
  // event means the pointer position is unknown, so areas that were inside get their exit.
  objc_retain(window);
  TrackAreas(Window(window)->mContentView, base, event != nullptr, event, dragging);
  objc_release(window);
}

namespace Platform {
namespace AppKit {

void PushModalScript(ModalScript script, void* context)
{
  std::lock_guard<std::mutex> guard(gScriptLock);
  gScripts.push_back(SScript{script, context});
}

void ClearModalScripts()
{
  std::lock_guard<std::mutex> guard(gScriptLock);
  gScripts.clear();
}

int GetModalScriptCount()
{
  std::lock_guard<std::mutex> guard(gScriptLock);
  return static_cast<int>(gScripts.size());
}

// Copies the alert's texts into info, which therefore stays usable after the alert has gone. When
// the answer is false, info is not touched.
bool GetAlertInfo(id window, SAlertInfo& info)
{
  if (window == nullptr || !class_isSubclassOf(object_getClass(window), NSClass("NSWindow")))
    return false;
  id alert = Window(window)->mAlert;
  if (alert == nullptr)
    return false;
  info = StateOf<SAlertState>(alert)->mInfo;
  return true;
}

// Button codes count up from 1000, so index 1 answers 1001. No click event is built; the loop of
// that window is stopped directly.
void ClickAlertButton(id window, int index)
{
  NSAppEndSheet(window, NSAlertFirstButtonReturn + index);
}

void PostMouseEvent(id window, NSEventType type, NSPoint location, int clickCount, NSEventModifierFlags flags)
{
  if (window == nullptr)
    return;
  SEventState* state = new SEventState;
  state->mType = type;
  state->mLocation = location;
  state->mClickCount = clickCount;
  state->mModifiers = flags;
  state->mWindow = window;
  id event = NewEvent(state);
  // Set before the event is sent, so a handler that asks NSEventMouseLocation gets the point of
  // this very event, converted to screen coordinates.
  gMouseLocation = WindowConvertBaseToScreen(window, nullptr, location);
  ObjCSend<void, id>(window, "sendEvent:", event);
  objc_release(event);
}

void PostScrollEvent(id window, NSPoint location, CGFloat deltaY, NSEventModifierFlags flags)
{
  PostWheel(window, location, 0, deltaY, flags);
}

void PostKeyEvent(id window, NSEventType type, char const* characters, unsigned short keyCode,
                  NSEventModifierFlags flags)
{
  if (window == nullptr)
    return;
  SEventState* state = new SEventState;
  state->mType = type;
  // A null text becomes an empty one, which suits events such as modifier changes that carry no
  // characters.
  state->mCharacters = characters != nullptr ? characters : "";
  state->mKeyCode = keyCode;
  state->mModifiers = flags;
  state->mWindow = window;
  id event = NewEvent(state);
  ObjCSend<void, id>(window, "sendEvent:", event);
  objc_release(event);
}

void SetMouseLocation(NSPoint screenLocation)
{
  gMouseLocation = screenLocation;
}

NSPoint GetBasePointOfPixel(id window, double x, double y)
{
  const double height = window != nullptr ? Window(window)->mFrame.size.height : 0.0;
  // The height is rounded to whole pixels first. In a window 200 high, row 0 gives 199 and row 199
  // gives 0; a height of 199.6 also counts as 200. A null window is treated as having height 0.
  return NSPoint{x, std::floor(height + 0.5) - 1.0 - y};
}

} // namespace AppKit
} // namespace Platform
