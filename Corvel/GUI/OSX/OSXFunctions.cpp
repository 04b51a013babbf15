/*
 * Turns toolkit requests into Cocoa messages and converts between the two coordinate systems on
 * the way. T and Top define the pixel-row arithmetic; the point and rectangle conversions build on
 * them, and the ToView and FromView forms add the check for flipped views. A view's frame is
 * converted against its superview, points and areas inside it against the view itself, and window
 * positions against the screen height. Resizing keeps a window's top edge still through
 * SetFrameKeepingTop, and resizing a content view passes the new size on to its window. Nothing is
 * cached here: geometry is read from the native object on each call.
 */
#include "Corvel/GUI/OSX/OSXFunctions.h"

#include <algorithm>
#include <cmath>

#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {
namespace Private {

namespace {

int32_t T(double value)
{
  return static_cast<int32_t>(value);  // truncation toward zero
}

// Native y of the top pixel row, counted from the bottom: a height of 100 gives 99. A height of
// zero gives 0, not -1, so that empty frames are not shifted by a row when converted.
double Top(double height)
{
  return std::max(0.0, height - 1.0);
}

bool IsFlipped(id view)
{
  return ObjCSend<BOOL>(view, "isFlipped") != NO;
}

CGRect Frame(id view)
{
  return ObjCSend<CGRect>(view, "frame");
}

double ScreenHeight()
{
  return NSScreenMainFrame().size.height;
}

// Needed before sending a selector that only some classes implement, since an unrecognized
// selector raises an exception.
bool RespondsTo(id object, char const* selector)
{
  return ObjCSend<BOOL, SEL>(object, "respondsToSelector:", sel_registerName(selector)) != NO;
}

Core::C2DSize RoundedSize(CGSize size)
{
  return Core::C2DSize(OSXRoundSize(size.width), OSXRoundSize(size.height));
}

// A native origin is the bottom-left corner, so a new height alone would move the top edge. The
// origin takes up the difference: a frame at y 50 with height 100, resized to 60, gets y 50 + 99 -
// 59 = 90, and its top edge stays at 150.
void SetFrameKeepingTop(id window, Core::C2DSize const& size)
{
  const CGRect frame = Frame(window);
  const double y = frame.origin.y + Top(frame.size.height) - Top(size.GetHeight());
  ObjCSend<void, CGRect, BOOL>(window, "setFrame:display:", NSMakeRect(frame.origin.x, y, size.GetWidth(), size.GetHeight()),
                               YES);
}

} // namespace

// Both directions subtract from the same top row, so whole coordinates survive a round trip: with
// height 100, y 10 becomes 89 and 89 becomes 10 again.
CGPoint OSXPointToNative(Core::C2DPoint const& point, double height)
{
  return CGPoint{static_cast<double>(point.mX), static_cast<double>(T(Top(height) - point.mY))};
}

Core::C2DPoint OSXPointFromNative(CGPoint point, double height)
{
  return Core::C2DPoint(T(point.x), T(Top(height) - point.y));
}

CGRect OSXRectToNative(Core::C2DRectangle const& rect, double height)
{
  // The first term is the native row of the rectangle's top; going down by its height less one
  // reaches its bottom row, the native origin. With height 100, y 10 and a rectangle 20 high: 89 -
  // 19 = 70. An empty rectangle stays on its top row.
  const double y = T(Top(height) - rect.mY) - std::max(0, rect.mHeight - 1);
  return NSMakeRect(rect.mX, y, rect.mWidth, rect.mHeight);
}

Core::C2DRectangle OSXRectFromNative(CGRect rect, double height)
{
  // The inverse of OSXRectToNative: origin 70 and height 20 give top row 89, and 99 - 89 = 10.
  // Position is truncated while size is rounded, so fractional frames may lose part of a pixel in
  // position.
  return Core::C2DRectangle(T(rect.origin.x), T(Top(height) - (std::max(0.0, rect.size.height - 1.0) + rect.origin.y)),
                            OSXRoundSize(rect.size.width), OSXRoundSize(rect.size.height));
}

// Halves go up, so 20.5 gives 21 and 20.4 gives 20. Because T truncates toward zero, this is
// rounding to nearest only for values from zero up, which sizes are expected to be.
int32_t OSXRoundSize(double value)
{
  return T(value + 0.5);
}

CGPoint OSXPointToView(void* view, Core::C2DPoint const& point)
{
  id v = OSXAsView(view);
  if (v == nullptr || IsFlipped(v))
    return CGPoint{static_cast<double>(point.mX), static_cast<double>(point.mY)};
  return OSXPointToNative(point, Frame(v).size.height);
}

// Fractions are cut toward zero even when no flip is needed, so 10.9 gives 10 and -0.5 gives 0.
Core::C2DPoint OSXPointFromView(void* view, CGPoint point)
{
  id v = OSXAsView(view);
  if (v == nullptr || IsFlipped(v))
    return Core::C2DPoint(T(point.x), T(point.y));
  return OSXPointFromNative(point, Frame(v).size.height);
}

// The view passed must be the one whose coordinates the rectangle is in: the superview for a
// frame, the view itself for an area to redraw. Passing the wrong one uses the wrong height and
// the wrong flip.
CGRect OSXRectToView(void* view, Core::C2DRectangle const& rect)
{
  id v = OSXAsView(view);
  if (v == nullptr || IsFlipped(v))
    return NSMakeRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
  return OSXRectToNative(rect, Frame(v).size.height);
}

Core::C2DRectangle OSXRectFromView(void* view, CGRect rect)
{
  id v = OSXAsView(view);
  if (v == nullptr || IsFlipped(v))
    return Core::C2DRectangle(T(rect.origin.x), T(rect.origin.y), OSXRoundSize(rect.size.width),
                              OSXRoundSize(rect.size.height));
  return OSXRectFromNative(rect, Frame(v).size.height);
}

// The content view is special throughout: its window places it, so its position reads as (0, 0),
// moving it is ignored, and it has no parent as far as the toolkit can tell.
bool OSXIsContentView(void* view)
{
  id v = OSXAsView(view);
  if (v == nullptr)
    return false;
  id window = ObjCSend<id>(v, "window");
  return window != nullptr && ObjCSend<id>(window, "contentView") == v;
}

void OSXInvalidateRect(void* view, Core::C2DRectangle const& rect)
{
  if (id v = OSXAsView(view))
    ObjCSend<void, CGRect>(v, "setNeedsDisplayInRect:", OSXRectToView(v, rect));
}

void OSXInvalidateView(void* view)
{
  if (id v = OSXAsView(view))
    ObjCSend<void, BOOL>(v, "setNeedsDisplay:", YES);
}

void OSXMoveViewBy(void* view, Core::C2DVector const& offset)
{
  id v = OSXAsView(view);
  if (v == nullptr || (offset.mDx == 0 && offset.mDy == 0))
    return;
  const CGRect frame = Frame(v);
  // The toolkit's y grows downward, so a positive vertical offset lowers the native y.
  ObjCSend<void, CGPoint>(v, "setFrameOrigin:", CGPoint{frame.origin.x + offset.mDx, frame.origin.y - offset.mDy});
  ObjCSend<void, BOOL>(v, "setNeedsDisplay:", YES);
}

void OSXSetViewPosition(void* view, Core::C2DPoint const& position)
{
  id v = OSXAsView(view);
  if (v == nullptr || OSXIsContentView(v))
    return;
  // The size has to be part of the conversion, because the native origin is the bottom edge and
  // depends on the height as well as on the requested top.
  const Core::C2DRectangle rect(position, RoundedSize(Frame(v).size));
  ObjCSend<void, CGRect>(v, "setFrame:", OSXRectToView(ObjCSend<id>(v, "superview"), rect));
  ObjCSend<void, BOOL>(v, "setNeedsDisplay:", YES);
}

void OSXSetViewRect(void* view, Core::C2DPoint const& position)
{
  OSXSetViewPosition(view, position);
}

Core::C2DSize OSXGetViewSize(void* view)
{
  id v = OSXAsView(view);
  return v != nullptr ? RoundedSize(Frame(v).size) : Core::C2DSize(0, 0);
}

void OSXSetViewVisible(void* view, bool visible)
{
  if (id v = OSXAsView(view))
    ObjCSend<void, BOOL>(v, "setHidden:", visible ? NO : YES);
}

void OSXSetViewEnabled(void* view, bool enabled)
{
  id v = OSXAsView(view);
  // Plain views have no enabled state; setEnabled: comes with controls, so other views are left
  // alone.
  if (v != nullptr && RespondsTo(v, "setEnabled:"))
    ObjCSend<void, BOOL>(v, "setEnabled:", enabled ? YES : NO);
}

// Resizes a view and then repairs what the bottom-left origin would disturb: the view's own top
// edge, the subviews that belong to widgets, and the window when the view is its content view.
void OSXSetViewSize(void* view, Core::C2DSize const& size)
{
  id v = OSXAsView(view);
  if (v == nullptr)
    return;
  const CGRect frame = Frame(v);
  // How far the top row moves up: growing from 100 to 130 gives 129 - 99 = 30, and shrinking gives
  // a negative value.
  const double d = Top(size.GetHeight()) - Top(frame.size.height);
  id superview = ObjCSend<id>(v, "superview");
  // Position is read before the frame changes, so this rectangle pairs the old top-left corner
  // with the new size.
  const CGRect rect = OSXRectToView(superview, Core::C2DRectangle(OSXGetViewPosition(v), size));
  const bool hasWidget = OSXGetWidgetFromView(v) != nullptr || OSXFindAdaptedWidget(v) != nullptr;
  // A view without a widget keeps its native origin by default and only changes size; one with a
  // widget keeps its top-left corner. A view that implements the selector below overrides either
  // default with its own answer.
  bool staysAtOrigin = !hasWidget;
  if (RespondsTo(v, "qvaExtShouldNotMoveWhileResize"))
    staysAtOrigin = ObjCSend<BOOL>(v, "qvaExtShouldNotMoveWhileResize") != NO;
  const bool isContent = OSXIsContentView(v);
  if (!staysAtOrigin && !isContent)
    ObjCSend<void, CGRect>(v, "setFrame:", rect);
  else
    ObjCSend<void, CGSize>(v, "setFrameSize:", CGSize{static_cast<double>(size.GetWidth()),
                                                       static_cast<double>(size.GetHeight())});
  // Subviews of a view that is not flipped are placed from its bottom edge, so a height change
  // would shift them relative to the top. Those with widgets are moved by the same distance: after
  // growing by 30, a subview at y 70 goes to 100. This is done only when the resized view has no
  // widget itself.
  if (T(d) != 0 && !IsFlipped(v) && !hasWidget)
  {
    for (id subview : NSViewSubviews(v))
    {
      // A subview that answers yes here keeps its native origin and so its distance from the
      // bottom edge.
      if (RespondsTo(subview, "qvaExtShouldNotMoveWhileResize") &&
          ObjCSend<BOOL>(subview, "qvaExtShouldNotMoveWhileResize") != NO)
        continue;
      if (OSXGetWidgetFromView(subview) == nullptr && OSXFindAdaptedWidget(subview) == nullptr)
        continue;
      const CGRect subframe = Frame(subview);
      ObjCSend<void, CGPoint>(subview, "setFrameOrigin:", CGPoint{subframe.origin.x, subframe.origin.y + T(d)});
      ObjCSend<void, BOOL>(subview, "setNeedsDisplay:", YES);
    }
  }
  // The window must follow its content view, or the two sizes would disagree.
  if (isContent)
    OSXSetWindowContentSize(ObjCSend<id>(v, "window"), size);
  ObjCSend<void, BOOL>(v, "setNeedsDisplay:", YES);
}

Core::C2DPoint OSXGetViewPosition(void* view)
{
  // A frame is expressed in the superview's coordinates, hence the conversion against the
  // superview and not the view.
  id v = OSXAsView(view);
  if (v == nullptr || OSXIsContentView(v))
    return Core::C2DPoint(0, 0);
  const Core::C2DRectangle rect = OSXRectFromView(ObjCSend<id>(v, "superview"), Frame(v));
  return Core::C2DPoint(rect.mX, rect.mY);
}

Core::C2DPoint OSXGetViewPositionInWindow(void* view)
{
  return OSXGetViewPosition(view);
}

Core::C2DSize OSXGetViewFrameSize(void* view)
{
  return OSXGetViewSize(view);
}

Core::C2DRectangle OSXGetViewRect(void* view)
{
  const Core::C2DSize size = OSXGetViewSize(view);
  return Core::C2DRectangle(0, 0, size.GetWidth(), size.GetHeight());
}

void OSXRemoveView(void* view)
{
  if (id v = OSXAsView(view))
  {
    CAutoreleasePool pool;
    ObjCSend(v, "removeFromSuperview");
  }
}

void OSXBringViewToFront(void* view)
{
  id v = OSXAsView(view);
  id superview = v != nullptr ? ObjCSend<id>(v, "superview") : nullptr;
  if (superview != nullptr)
    ObjCSend<void, id, NSWindowOrderingMode, id>(superview, "addSubview:positioned:relativeTo:", v, NSWindowAbove,
                                                 nullptr);
}

// Adding a view that is already a subview only reorders it. With a null other the view goes above
// all its siblings, as in OSXBringViewToFront.
void OSXPlaceViewAbove(void* view, void* other)
{
  id v = OSXAsView(view);
  id superview = v != nullptr ? ObjCSend<id>(v, "superview") : nullptr;
  if (superview != nullptr)
    ObjCSend<void, id, NSWindowOrderingMode, id>(superview, "addSubview:positioned:relativeTo:", v, NSWindowAbove,
                                                 OSXAsView(other));
}

void OSXSetFocus(void* view)
{
  id v = OSXAsView(view);
  id window = v != nullptr ? ObjCSend<id>(v, "window") : nullptr;
  if (window == nullptr)
    return;
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", v);
  ObjCSend(window, "makeKeyWindow");
}

void OSXSetParentView(void* view, void* parent)
{
  id v = OSXAsView(view);
  id p = OSXAsView(parent);
  if (v == nullptr || p == nullptr)
    return;
  // Read while the view is still in its old parent, because the native frame only has meaning
  // against that parent's height and flip. It is applied again after the move, converted for the
  // new parent.
  const Core::C2DPoint position = OSXGetViewPosition(v);
  if (ObjCSend<id>(v, "superview") == p)
    return;
  // The superview holds a reference that removal drops, and it may be the last one; this retain
  // keeps the view alive until the new parent holds it.
  objc_retain(v);
  ObjCSend(v, "removeFromSuperview");
  ObjCSend<void, id>(p, "addSubview:", v);
  objc_release(v);
  OSXSetViewPosition(v, position);
  ObjCSend<void, BOOL>(v, "setNeedsDisplay:", YES);
  ObjCSend<void, BOOL>(p, "setNeedsDisplay:", YES);
}

Core::C2DPoint OSXScreenToView(void* view, Core::C2DPoint const& point)
{
  id v = OSXAsView(view);
  id window = v != nullptr ? ObjCSend<id>(v, "window") : nullptr;
  if (window == nullptr)
    return Core::C2DPoint(0, 0);
  // The point goes from toolkit screen to native screen, then window base, then view coordinates,
  // and last to the view's toolkit coordinates. The null view in convertPoint:fromView: stands for
  // the window's base system. OSXViewToScreen takes the same steps in reverse.
  const CGPoint screen = OSXPointToNative(point, ScreenHeight());
  const CGPoint base = ObjCSend<CGPoint, CGPoint>(window, "convertScreenToBase:", screen);
  const CGPoint local = ObjCSend<CGPoint, CGPoint, id>(v, "convertPoint:fromView:", base, nullptr);
  return OSXPointFromView(v, local);
}

Core::C2DPoint OSXViewToScreen(void* view, Core::C2DPoint const& point)
{
  id v = OSXAsView(view);
  id window = v != nullptr ? ObjCSend<id>(v, "window") : nullptr;
  if (window == nullptr)
    return Core::C2DPoint(0, 0);
  const CGPoint local = OSXPointToView(v, point);
  const CGPoint base = ObjCSend<CGPoint, CGPoint, id>(v, "convertPoint:toView:", local, nullptr);
  const CGPoint screen = ObjCSend<CGPoint, CGPoint>(window, "convertBaseToScreen:", base);
  return OSXPointFromNative(screen, ScreenHeight());
}

// Looks at the hidden flags of the view and its ancestors only; a view in a window that is not on
// screen can still count as visible.
bool OSXIsViewVisible(void* view)
{
  id v = OSXAsView(view);
  return v != nullptr && ObjCSend<BOOL>(v, "isHiddenOrHasHiddenAncestor") == NO;
}

bool OSXIsViewOpaque(void* view)
{
  id v = OSXAsView(view);
  return v != nullptr && ObjCSend<BOOL>(v, "isOpaque") != NO;
}

Core::C2DPoint OSXGetViewScreenPosition(void* view)
{
  return OSXViewToScreen(view, Core::C2DPoint(0, 0));
}

void* OSXGetParentView(void* view)
{
  id v = OSXAsView(view);
  // Stops the parent chain at the content view, whose superview is a frame view belonging to
  // AppKit.
  if (v == nullptr || OSXIsContentView(v))
    return nullptr;
  return ObjCSend<id>(v, "superview");
}

void* OSXGetViewWindow(void* view)
{
  id v = OSXAsView(view);
  return v != nullptr ? ObjCSend<id>(v, "window") : nullptr;
}

// Being first responder is not enough: each window has its own, and only the key window's receives
// the keys.
bool OSXHasFocus(void* view)
{
  id v = OSXAsView(view);
  id window = v != nullptr ? ObjCSend<id>(v, "window") : nullptr;
  return window != nullptr && ObjCSend<id>(window, "firstResponder") == v &&
         ObjCSend<BOOL>(window, "isKeyWindow") != NO;
}

// The answer is the deepest view under the point, which may be view itself, or null when the point
// misses it.
void* OSXHitTest(void* view, Core::C2DPoint const& point)
{
  id v = OSXAsView(view);
  if (v == nullptr)
    return nullptr;
  // hitTest: takes the point in the superview's coordinates.
  const CGPoint local = OSXPointToView(v, point);
  const CGPoint inSuper = ObjCSend<CGPoint, CGPoint, id>(v, "convertPoint:toView:", local, ObjCSend<id>(v, "superview"));
  return ObjCSend<id, CGPoint>(v, "hitTest:", inSuper);
}

void OSXMoveWindowBy(void* window, Core::C2DVector const& offset)
{
  if (id w = OSXAsWindow(window))
  {
    const CGRect frame = Frame(w);
    ObjCSend<void, CGPoint>(w, "setFrameOrigin:", CGPoint{frame.origin.x + offset.mDx, frame.origin.y - offset.mDy});
  }
}

void OSXSetWindowPosition(void* window, Core::C2DVector const& offset)
{
  OSXMoveWindowBy(window, offset);
}

void OSXSetWindowTopLeft(void* window, Core::C2DPoint const& point)
{
  // The frame's top pixel row goes to the point's row, the row its position is read back from (a window of
  // any height, none included), so that a position read and set again stays where it was.
  if (id w = OSXAsWindow(window))
  {
    // With a screen 1000 high and a point at y 100 the top row is 999 - 100 = 899; a window 300
    // high then gets origin 899 - 299 = 600, putting its top edge at 900, 100 below the screen's
    // top.
    const CGPoint top = OSXPointToNative(point, ScreenHeight());
    ObjCSend<void, CGPoint>(w, "setFrameOrigin:", CGPoint{top.x, top.y - Top(Frame(w).size.height)});
  }
}

void OSXSetWindowSize(void* window, Core::C2DSize const& size)
{
  if (id w = OSXAsWindow(window))
    SetFrameKeepingTop(w, size);
}

void OSXSetWindowRect(void* window, Core::C2DSize const& size)
{
  OSXSetWindowSize(window, size);
}

void OSXSetWindowContentSize(void* window, Core::C2DSize const& size)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return;
  // The size asked for is that of the content, so the title bar and borders are added first; the
  // resulting frame is then set with its top edge kept.
  const CGRect frame =
      ObjCSend<CGRect, CGRect>(w, "frameRectForContentRect:", NSMakeRect(0, 0, size.GetWidth(), size.GetHeight()));
  SetFrameKeepingTop(w, RoundedSize(frame.size));
}

void OSXShowWindow(void* window, bool visible)
{
  // orderFront: shows the window without making it key, so showing does not take the keyboard from
  // another window.
  if (id w = OSXAsWindow(window))
    ObjCSend<void, id>(w, visible ? "orderFront:" : "orderOut:", nullptr);
}

void OSXSetWindowEnabled(void*, bool)
{
}

void OSXCloseWindow(void* window)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return;
  CAutoreleasePool pool;
  // A parent window keeps a list of its children, so the link is undone before the window closes.
  if (id parent = ObjCSend<id>(w, "parentWindow"))
    ObjCSend<void, id>(parent, "removeChildWindow:", w);
  ObjCSend(w, "close");
}

void OSXBringWindowToFront(void* window)
{
  if (id w = OSXAsWindow(window))
    ObjCSend<void, id>(w, "makeKeyAndOrderFront:", nullptr);
}

void OSXShowWindowOnTop(void* window)
{
  if (id w = OSXAsWindow(window))
  {
    // The level is raised before ordering, so the window comes to the front among windows of its
    // new level.
    ObjCSend<void, NSInteger>(w, "setLevel:", CGWindowLevelForKey(kCGScreenSaverWindowLevelKey));
    ObjCSend<void, id>(w, "makeKeyAndOrderFront:", nullptr);
  }
}

void OSXMakeKeyWindow(void* window)
{
  if (id w = OSXAsWindow(window))
    ObjCSend(w, "makeKeyWindow");
}

void OSXSetWindowAlpha(void* window, float alpha)
{
  if (id w = OSXAsWindow(window))
    ObjCSend<void, CGFloat>(w, "setAlphaValue:", alpha);
}

void OSXSetWindowTitle(void* window, char const* title)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return;
  CAutoreleasePool pool;
  id text = OSXNewString(title);
  ObjCSend<void, id>(w, "setTitle:", text);
  // The window keeps its own copy of the title, so the reference made here is given up.
  objc_release(text);
}

Core::CCharString OSXGetWindowTitle(void* window)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return Core::CCharString();
  return Core::CCharString(NSStringUTF8(ObjCSend<id>(w, "title")));
}

bool OSXIsWindowVisible(void* window)
{
  id w = OSXAsWindow(window);
  return w != nullptr && ObjCSend<BOOL>(w, "isVisible") != NO;
}

bool OSXIsKeyWindow(void* window)
{
  id w = OSXAsWindow(window);
  return w != nullptr && ObjCSend<BOOL>(w, "isKeyWindow") != NO;
}

bool OSXIsWindowOpaque(void* window)
{
  id w = OSXAsWindow(window);
  // Judged by the window's alpha alone, so any value below exactly 1.0 counts as not opaque.
  return w != nullptr && ObjCSend<CGFloat>(w, "alphaValue") == 1.0;
}

Core::C2DSize OSXGetWindowSize(void* window)
{
  id w = OSXAsWindow(window);
  return w != nullptr ? RoundedSize(Frame(w).size) : Core::C2DSize(0, 0);
}

Core::C2DSize OSXGetWindowClientSize(void* window)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return Core::C2DSize(0, 0);
  return RoundedSize(ObjCSend<CGRect, CGRect>(w, "contentRectForFrameRect:", Frame(w)).size);
}

Core::C2DRectangle OSXGetWindowClientRect(void* window)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return Core::C2DRectangle(0, 0, 0, 0);
  // The content rectangle stays in screen coordinates, so it is converted against the screen
  // height and its position is a screen position.
  return OSXRectFromNative(ObjCSend<CGRect, CGRect>(w, "contentRectForFrameRect:", Frame(w)), ScreenHeight());
}

void* OSXGetOwnerWindow(void* window)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return nullptr;
  // A window can follow an owner without being its Cocoa child, in which case parentWindow would
  // not tell; a window that implements this selector is therefore asked first.
  if (RespondsTo(w, "CWindowBase_GetOwningWindow"))
    return ObjCSend<id>(w, "CWindowBase_GetOwningWindow");
  return ObjCSend<id>(w, "parentWindow");
}

Core::C2DPoint OSXWindowToScreen(void* window, Core::C2DPoint const& point)
{
  id w = OSXAsWindow(window);
  if (w == nullptr)
    return Core::C2DPoint(0, 0);
  // The reference is the whole frame's height, so point (0, 0) is the frame's top-left corner,
  // title bar included, and not that of the content.
  const CGPoint base = OSXPointToNative(point, Frame(w).size.height);
  return OSXPointFromNative(ObjCSend<CGPoint, CGPoint>(w, "convertBaseToScreen:", base), ScreenHeight());
}

id OSXBoxOwnerWindow(void* parent)
{
  if (id window = OSXAsWindow(parent))
    return window;
  if (id view = OSXAsView(parent))
    return ObjCSend<id>(view, "window");
  return nullptr;
}

void OSXShowAlert(char const* text, char const* title, int style, void* parent)
{
  CAutoreleasePool pool;
  id alert = NSAlertNew();
  id informative = OSXNewString(text);
  id message = OSXNewString(title);
  ObjCSend<void, id>(alert, "setInformativeText:", informative);
  ObjCSend<void, id>(alert, "setMessageText:", message);
  ObjCSend<void, NSAlertStyle>(alert, "setAlertStyle:", style);
  objc_release(informative);
  objc_release(message);
  // Blocks in the alert's modal loop while the alert's window is attached to the owner; the alert
  // is released only after it has been detached.
  OSXRunOnOwner(ObjCSend<id>(alert, "window"), parent, [&] { return ObjCSend<NSModalResponse>(alert, "runModal"); });
  objc_release(alert);
}

void* OSXColorFromRGB(unsigned char red, unsigned char green, unsigned char blue)
{
  const float scale = 1.0f / 255.0f;
  return NSColorCalibrated(red * scale, green * scale, blue * scale, 1.0);
}

uint32_t OSXColorToRGB(void* color)
{
  id c = static_cast<id>(color);
  if (c == nullptr)
    return 0;
  CAutoreleasePool pool;
  id rgb = ObjCSend<id, char const*>(c, "colorUsingColorSpaceName:", "NSCalibratedRGBColorSpace");
  if (rgb == nullptr)
    rgb = ObjCSend<id, char const*>(c, "colorUsingColorSpaceName:", "NSDeviceRGBColorSpace");
  if (rgb == nullptr)
    return 0;  // pattern colours: no RGB components here
  // Components are cut, not rounded, so 0.5 gives 127 from 127.5.
  const uint32_t red = static_cast<uint32_t>(static_cast<int>(ObjCSend<CGFloat>(rgb, "redComponent") * 255.0));
  const uint32_t green = static_cast<uint32_t>(static_cast<int>(ObjCSend<CGFloat>(rgb, "greenComponent") * 255.0));
  const uint32_t blue = static_cast<uint32_t>(static_cast<int>(ObjCSend<CGFloat>(rgb, "blueComponent") * 255.0));
  // Red is the lowest byte: red 0x10, green 0x20 and blue 0x30 give 0x302010.
  return red | green << 8 | blue << 16;
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
