#pragma once
// Native view and window functions. The toolkit never sends Cocoa messages itself: it calls these, which
// take native handles as untyped pointers, check them and do nothing (answering zero, false or null) for a
// wrong kind of handle. Framework coordinates are integers with the origin top-left and y down; Cocoa's are
// doubles with the origin bottom-left unless a view is flipped. A framework point (x, y) against a
// reference of height H is the native point (x, t(max(0, H - 1) - y)), t truncating toward zero; sizes read
// from native frames are rounded as t(v + 0.5).

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/Core/CCharString.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {
namespace Private {

// Conversions against a reference of height H.
CGPoint OSXPointToNative(Core::C2DPoint const& point, double height);
Core::C2DPoint OSXPointFromNative(CGPoint point, double height);
CGRect OSXRectToNative(Core::C2DRectangle const& rect, double height);
Core::C2DRectangle OSXRectFromNative(CGRect rect, double height);
int32_t OSXRoundSize(double value);
// Against a view: only a non-flipped view converts; without a view the values are copied.
CGPoint OSXPointToView(void* view, Core::C2DPoint const& point);
Core::C2DPoint OSXPointFromView(void* view, CGPoint point);
CGRect OSXRectToView(void* view, Core::C2DRectangle const& rect);
Core::C2DRectangle OSXRectFromView(void* view, CGRect rect);

// Views.
void OSXInvalidateRect(void* view, Core::C2DRectangle const& rect);
void OSXInvalidateView(void* view);
void OSXMoveViewBy(void* view, Core::C2DVector const& offset);
void OSXSetViewPosition(void* view, Core::C2DPoint const& position);
// Moves the view's top-left corner to position, its size kept (the same as OSXSetViewPosition).
void OSXSetViewRect(void* view, Core::C2DPoint const& position);
Core::C2DSize OSXGetViewSize(void* view);
void OSXSetViewVisible(void* view, bool visible);
void OSXSetViewEnabled(void* view, bool enabled);
void OSXSetViewSize(void* view, Core::C2DSize const& size);
Core::C2DPoint OSXGetViewPosition(void* view);
Core::C2DPoint OSXGetViewPositionInWindow(void* view);
Core::C2DSize OSXGetViewFrameSize(void* view);
Core::C2DRectangle OSXGetViewRect(void* view);
void OSXRemoveView(void* view);
void OSXBringViewToFront(void* view);
void OSXPlaceViewAbove(void* view, void* other);
void OSXSetFocus(void* view);
void OSXSetParentView(void* view, void* parent);
Core::C2DPoint OSXScreenToView(void* view, Core::C2DPoint const& point);
Core::C2DPoint OSXViewToScreen(void* view, Core::C2DPoint const& point);
bool OSXIsViewVisible(void* view);
bool OSXIsViewOpaque(void* view);
Core::C2DPoint OSXGetViewScreenPosition(void* view);
void* OSXGetParentView(void* view);
void* OSXGetViewWindow(void* view);
bool OSXHasFocus(void* view);
void* OSXHitTest(void* view, Core::C2DPoint const& point);
bool OSXIsContentView(void* view);

// Windows.
void OSXMoveWindowBy(void* window, Core::C2DVector const& offset);
// Moves the window by an offset (the same as OSXMoveWindowBy).
void OSXSetWindowPosition(void* window, Core::C2DVector const& offset);
void OSXSetWindowTopLeft(void* window, Core::C2DPoint const& point);
void OSXSetWindowSize(void* window, Core::C2DSize const& size);
// New size, top-left corner kept (the same as OSXSetWindowSize).
void OSXSetWindowRect(void* window, Core::C2DSize const& size);
void OSXSetWindowContentSize(void* window, Core::C2DSize const& size);
void OSXShowWindow(void* window, bool visible);
void OSXSetWindowEnabled(void* window, bool enabled);
void OSXCloseWindow(void* window);
void OSXBringWindowToFront(void* window);
void OSXShowWindowOnTop(void* window);
void OSXMakeKeyWindow(void* window);
void OSXSetWindowAlpha(void* window, float alpha);
void OSXSetWindowTitle(void* window, char const* title);
Core::CCharString OSXGetWindowTitle(void* window);
bool OSXIsWindowVisible(void* window);
bool OSXIsKeyWindow(void* window);
bool OSXIsWindowOpaque(void* window);
Core::C2DSize OSXGetWindowSize(void* window);
Core::C2DSize OSXGetWindowClientSize(void* window);
Core::C2DRectangle OSXGetWindowClientRect(void* window);
void* OSXGetOwnerWindow(void* window);
Core::C2DPoint OSXWindowToScreen(void* window, Core::C2DPoint const& point);

// Alerts and colours. A box opened for a view or a window (parent, may be null) stands on that window:
// its child, centred on it.
void OSXShowAlert(char const* text, char const* title, int style, void* parent = nullptr);
// The window of parent (a view or a window), null when it has none.
id OSXBoxOwnerWindow(void* parent);
// Runs the modal panel (a box's window or a file panel) run as the owner's child while it is up.
template <class Run>
auto OSXRunOnOwner(id panel, void* parent, Run const& run)
{
  id const owner = OSXBoxOwnerWindow(parent);
  if (owner != nullptr && owner != panel)
    ObjCSend<void, id, NSInteger>(owner, "addChildWindow:ordered:", panel, 1);
  auto const answer = run();
  // The owner may have gone meanwhile (closed from outside): its children then have no parent.
  if (owner != nullptr && owner != panel && ObjCSend<id>(panel, "parentWindow") == owner)
    ObjCSend<void, id>(owner, "removeChildWindow:", panel);
  return answer;
}
// A new calibrated colour (retained for the caller).
void* OSXColorFromRGB(unsigned char red, unsigned char green, unsigned char blue);
// 0x00BBGGRR; 0 for colours without RGB components.
uint32_t OSXColorToRGB(void* color);

} // namespace Private
} // namespace GUI
} // namespace Corvel
