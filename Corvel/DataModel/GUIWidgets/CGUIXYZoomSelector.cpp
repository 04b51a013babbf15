/*
 * Turns a mouse drag over a pad into zoom and offset values that make the dragged area fill the
 * view. The mouse part remembers the press point, reshapes the drawer's selection while the
 * pointer moves and computes the new view on release, after which the selection shrinks to
 * nothing. View changes happen between BeginViewCapture and EndViewCapture on the same four
 * controls, so a path that begins a capture must also end it. The selector owns the controls, the
 * drawer and the mouse part, and its mouse handler delegates to that part.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIXYZoomSelector.h"

#include <algorithm>

#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace ZoomSelector {

// The rectangle spanning a and b, both included, in either direction.
Core::C2DRectangle Span(Core::C2DPoint const& a, Core::C2DPoint const& b)
{
  // Sorting each axis lets a drag run in any direction: (30, 5) and (10, 25) give the corners (10,
  // 5) and (30, 25).
  return Core::C2DRectangle(Core::C2DPoint(std::min(a.mX, b.mX), std::min(a.mY, b.mY)),
                            Core::C2DPoint(std::max(a.mX, b.mX), std::max(a.mY, b.mY)));
}

} // namespace ZoomSelector

// CGUIXYZoomSelectorGraphics

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
    : mRedrawForwarder(this, &CGUIXYZoomSelectorGraphics::OnSelectionRedraw), mSelectionOrigin(0, 0)
{
  mSelection.GetInvalidateEvent().AddListener(&mRedrawForwarder);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
  // mRedrawForwarder is declared after mSelection and so is destroyed before it; if it stayed
  // registered, the event would hold a dangling listener.
  mSelection.GetInvalidateEvent().RemoveAllListenersOf(&mRedrawForwarder);
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  Core::C2DSize const size = mSelection.GetSize();
  // An empty size is how the selection is hidden between drags.
  if (size.mWidth <= 0 || size.mHeight <= 0)
    return;
  // The saved state keeps the translation and the fill colour from affecting whatever is drawn
  // next on this surface.
  surface.SaveState();
  surface.Translate(Core::C2DVector(mSelectionOrigin.mX, mSelectionOrigin.mY));
  surface.SetFillColor(mSelection.GetColor());
  surface.FillRectangle(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
  surface.RestoreState();
}

bool CGUIXYZoomSelectorGraphics::HitTest(Core::C2DPoint const&)
{
  // Accepts points outside the selection too, so that a drag can start where nothing is drawn yet.
  return true;
}

bool CGUIXYZoomSelectorGraphics::IsTransparent()
{
  // Only the selection is painted, so what lies under the pad has to be drawn as well.
  return true;
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetSelection()
{
  return Core::C2DRectangle(mSelectionOrigin, mSelection.GetSize());
}

void CGUIXYZoomSelectorGraphics::SetSelection(Core::C2DRectangle const& rectangle)
{
  // Copied before the members change, so that the area being left can still be redrawn.
  Core::C2DRectangle const old = GetSelection();
  Core::C2DPoint const origin(rectangle.mX, rectangle.mY);
  Core::C2DSize const size(rectangle.mWidth, rectangle.mHeight);
  bool const moved = origin.mX != old.mX || origin.mY != old.mY;
  bool const resized = size.mWidth != old.mWidth || size.mHeight != old.mHeight;
  if (!moved && !resized)
    return;
  if (moved)
    mSelectionOrigin = origin;
  if (resized)
    mSelection.SetSize(size);
  NotifyInvalidate(old);
  NotifyInvalidate(rectangle);
}

void CGUIXYZoomSelectorGraphics::OnSelectionRedraw(Core::C2DRectangle const& rectangle)
{
  NotifyInvalidate(rectangle);
}

// CGUIXYZoomSelectorMouseControl

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* delegate,
                                                               CGUIXYZoomSelector& selector)
    : CMouseCoordinatesMouseControl(delegate, selector.GetSelectorGraphics(), selector.GetXControl(),
                                    selector.GetYControl()),
      mSelector(selector),
      mPressPoint(0, 0),
      mDragging(false),
      mResetModifierKey(GUI::IMouseEvent::kAltKey)
{
}

CGUIXYZoomSelectorMouseControl::~CGUIXYZoomSelectorMouseControl() = default;

void CGUIXYZoomSelectorMouseControl::BeginViewCapture()
{
  mSelector.GetXZoomControl().BeginCapture();
  mSelector.GetYZoomControl().BeginCapture();
  mSelector.GetXOffsetControl().BeginCapture();
  mSelector.GetYOffsetControl().BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::ResetView()
{
  mSelector.GetXZoomControl().ResetToDefault();
  mSelector.GetYZoomControl().ResetToDefault();
  mSelector.GetXOffsetControl().ResetToDefault();
  mSelector.GetYOffsetControl().ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::EndViewCapture()
{
  mSelector.GetXZoomControl().EndCapture();
  mSelector.GetYZoomControl().EndCapture();
  mSelector.GetXOffsetControl().EndCapture();
  mSelector.GetYOffsetControl().EndCapture();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  if (event.IsModifierKeyDown(mResetModifierKey))
  {
    // The reset click opens and closes its capture within the press. mDragging stays false, so the
    // release neither zooms nor ends a second capture.
    BeginViewCapture();
    ResetView();
    EndViewCapture();
  }
  else
  {
    mDragging = true;
    mPressPoint = event.GetPosition();
    mSelector.GetSelectorGraphics().SetSelection(Core::C2DRectangle(mPressPoint, Core::C2DSize(1, 1)));
    // Stays open during the drag; Zoom closes it on release.
    BeginViewCapture();
  }
  CMouseTarget::OnLeftButtonDown(event);
}

void CGUIXYZoomSelectorMouseControl::OnMouseDrag(GUI::IMouseEvent const& event)
{
  if (mDragging)
    mSelector.GetSelectorGraphics().SetSelection(ZoomSelector::Span(mPressPoint, event.GetPosition()));
  TrackPointer(event);
  CMouseTarget::OnMouseDrag(event);
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  if (mDragging)
  {
    mDragging = false;
    Zoom(event.GetPosition());
  }
  // Hides the selection again, since Draw skips an empty one.
  mSelector.GetSelectorGraphics().SetSelection(Core::C2DRectangle(event.GetPosition(), Core::C2DSize(0, 0)));
  CMouseTarget::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(GUI::IMouseEvent const&)
{
  // Closed by OnRightButtonUp, which does the reset. Unlike the left button handlers, neither
  // right button handler passes the event to CMouseTarget.
  BeginViewCapture();
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(GUI::IMouseEvent const&)
{
  ResetView();
  EndViewCapture();
}

// Pad position p (0 to 1) shows the point ((zoom - 1) * offset + p) / zoom of the range. The
// method finds the range point under the selection's centre with the old view, then solves the
// same formula for the offset that puts it at p = 0.5 under the new zoom.
void CGUIXYZoomSelectorMouseControl::Zoom(Core::C2DPoint point)
{
  Core::C2DSize const size = mSelector.GetSelectorGraphics().GetSize();
  double const width = size.mWidth;
  double const height = size.mHeight;
  // Positions are divided by width - 1 and height - 1 below, so a pad one pixel wide or high must
  // not get there.
  if (size.mWidth > 1 && size.mHeight > 1)
  {
    Controls::CParamControl& x = mSelector.GetXControl();
    Controls::CParamControl& y = mSelector.GetYControl();
    // The old view is read in full before the first SetValue, because both offset formulas still
    // need it.
    double const zx = x.GetZoom();
    double const ox = x.GetOffset();
    double const zy = y.GetZoom();
    double const oy = y.GetOffset();

    // Limit the release point to the part of the pad that shows the range.
    double const a = (zx - 1.0) * ox;
    // With width 101, zoom 2 and offset 0.5, a is 0.5 and x is kept within -49 to 150; at zoom 1
    // the limits are 0 and 100, the pad itself.
    point.mX = std::max(point.mX, static_cast<int32_t>(0.5 - a * (width - 1.0)));
    point.mX = std::min(point.mX, static_cast<int32_t>((zx - a) * (width - 1.0) + 0.5));
    double const b = (zy - 1.0) * (1.0 - oy);
    point.mY = std::max(point.mY, static_cast<int32_t>(0.5 - b * (height - 1.0)));
    point.mY = std::min(point.mY, static_cast<int32_t>((zy - b) * (height - 1.0) + 0.5));

    Core::C2DRectangle const r = ZoomSelector::Span(mPressPoint, point);
    mSelector.GetSelectorGraphics().SetSelection(r);
    double const w = r.mWidth;
    double const h = r.mHeight;
    // A selection one pixel wide, as from a plain click, keeps the zoom on that axis and only
    // recentres the view.
    double const kx = w > 1.0 ? width / w : 1.0;
    double const ky = h > 1.0 ? height / h : 1.0;

    Objects::ICaptureParam* xZoom = mSelector.GetXZoomControl().GetParam();
    Objects::ICaptureParam* yZoom = mSelector.GetYZoomControl().GetParam();
    xZoom->SetValue(kx * zx);
    yZoom->SetValue(ky * zy);
    // Read back so that the offsets fit the zoom the parameters really hold, should it differ from
    // the requested one.
    double const nzx = xZoom->GetValue();
    double const nzy = yZoom->GetValue();
    // At zoom 1 the whole range is visible, so the offset has no effect, and the formula would
    // divide by zero.
    if (nzx != 1.0)
    {
      double const cx = (r.mX + (r.mX + w)) / 2.0;
      // With width 100 and old zoom 1, a selection of pixels 20 to 39 gives zoom 5 and cx 30; 30 /
      // 99 is about 0.303, so the offset is (0.303 * 5 - 0.5) / 4, about 0.254.
      double const offset = ((ox * (zx - 1.0) + cx / (width - 1.0)) / zx * nzx - 0.5) / (nzx - 1.0);
      mSelector.GetXOffsetControl().GetParam()->SetValue(offset);
    }
    if (nzy != 1.0)
    {
      double const cy = (r.mY + (r.mY + h)) / 2.0;
      // Pixels count downward while the range counts upward, hence the 1.0 - cy / (height - 1.0)
      // here and the 1.0 - oy in b.
      double const offset = ((oy * (zy - 1.0) + (1.0 - cy / (height - 1.0))) / zy * nzy - 0.5) / (nzy - 1.0);
      mSelector.GetYOffsetControl().GetParam()->SetValue(offset);
    }
  }
  // Runs even when the pad is too small to zoom, because the press has already begun the capture.
  EndViewCapture();
}

// CGUIXYZoomSelector

CGUIXYZoomSelector::CGUIXYZoomSelector(Objects::ICaptureParam* x, Objects::ICaptureParam* y,
                                       Objects::ICaptureParam* xZoom, Objects::ICaptureParam* xOffset,
                                       Objects::ICaptureParam* yZoom, Objects::ICaptureParam* yOffset)
    : mXControl(x),
      mYControl(y),
      mXZoomControl(xZoom),
      mYZoomControl(yZoom),
      mXOffsetControl(xOffset),
      mYOffsetControl(yOffset),
      mMousePart(nullptr, *this)
{
  ConnectGraphics();
  GetMouseHandler().SetDelegate(&mMousePart);
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
  // The handler points at a member of this object, so the link is cut before the members are
  // destroyed.
  GetMouseHandler().SetDelegate(nullptr);
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
