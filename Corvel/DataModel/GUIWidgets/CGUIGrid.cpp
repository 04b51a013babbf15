/*
 * Draws vertical x lines and horizontal y lines by walking outward from the default position of an
 * axis, one step at a time, until a line falls off the edge. Draw first turns the positions of
 * both axes into line counts bounded by the pixel size, and DrawXLines and DrawYLines derive their
 * step from that count. Pens are switched on the shared surface as the walk alternates between
 * subdivision and main lines, so the order of the Select calls matters. Setters go through Store,
 * which repaints just when a value really changes.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/Private/GraphLimits.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DPoint;
using Private::RoundToPixel;

namespace {

// The subdivision count actually drawn: none below 0, and no more than leaves one line per pixel when the
// intervals of a count-position axis are laid over length pixels.
int32_t LimitSubdivisions(int32_t subdivisions, double count, int length)
{
  if (subdivisions <= 0)
    return 0;
  // A length of 101 with 11 positions gives intervals of 10.1 pixels, so at most 9 lines fit
  // between two main lines. Callers pass a count above 1, which keeps the divisor positive.
  double const fit = std::floor(length / (count - 1.0)) - 1.0;
  if (!(fit > 0.0))
    return 0;
  // The cast is made just when fit is below an int32 value, so it cannot overflow.
  return subdivisions > fit ? static_cast<int32_t>(fit) : subdivisions;
}

// Pixel offset of subdivision k of subdivisions within an interval of step positions over span pixels.
int SubdivOffset(int k, int subdivisions, double step, int span)
{
  // Four subdivisions cut an interval into five parts: with step 0.1 over a span of 100, k = 1 is
  // 2 pixels from the main line and k = 4 is 8.
  return RoundToPixel(static_cast<float>(k) * step / static_cast<float>(subdivisions + 1) * span);
}

} // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig* xConfig, Controls::IParamViewerConfig* yConfig)
    : mXConfig(xConfig),
      mYConfig(yConfig),
      mShowXLines(true),
      mShowYLines(true),
      mColor(0, 0, 0),
      mPenStyle(0),
      mOriginColor(0, 0, 0),
      mOriginPenStyle(0),
      mSubdivColor(0, 0, 0),
      mSubdivPenStyle(0),
      mXSubdivCount(0),
      mYSubdivCount(0),
      mExtraPixelsCommand(this, &CGridGraphics::OnExtraPixelsChanged),
      mInvalidateCommand(this, &CGridGraphics::OnConfigChanged)
{
  // Configuration changes repaint the grid, while zoom and size changes are passed on as a change
  // of the extra pixels.
  mXConfig->GetConfigChangedEvent().AddListener(&mInvalidateCommand);
  mYConfig->GetConfigChangedEvent().AddListener(&mInvalidateCommand);
  GetSizeChangedEvent().AddListener(&mExtraPixelsCommand);
  mXConfig->GetZoomChangedEvent().AddListener(&mExtraPixelsCommand);
  mYConfig->GetZoomChangedEvent().AddListener(&mExtraPixelsCommand);
}

CGridGraphics::~CGridGraphics()
{
  // The configurations outlive the drawer, so their events must drop these commands before the
  // commands are destroyed.
  mXConfig->GetConfigChangedEvent().RemoveAllListenersOf(&mInvalidateCommand);
  mYConfig->GetConfigChangedEvent().RemoveAllListenersOf(&mInvalidateCommand);
  GetSizeChangedEvent().RemoveAllListenersOf(&mExtraPixelsCommand);
  mXConfig->GetZoomChangedEvent().RemoveAllListenersOf(&mExtraPixelsCommand);
  mYConfig->GetZoomChangedEvent().RemoveAllListenersOf(&mExtraPixelsCommand);
}

void CGridGraphics::SetShowXLines(bool show) { Store(mShowXLines, show); }
void CGridGraphics::SetShowYLines(bool show) { Store(mShowYLines, show); }
void CGridGraphics::SetColor(Graphics::CColor const& color) { Store(mColor, color); }
void CGridGraphics::SetPenStyle(int32_t style) { Store(mPenStyle, style); }
void CGridGraphics::SetOriginColor(Graphics::CColor const& color) { Store(mOriginColor, color); }
void CGridGraphics::SetOriginPenStyle(int32_t style) { Store(mOriginPenStyle, style); }
void CGridGraphics::SetSubdivColor(Graphics::CColor const& color) { Store(mSubdivColor, color); }
void CGridGraphics::SetSubdivPenStyle(int32_t style) { Store(mSubdivPenStyle, style); }
void CGridGraphics::SetXSubdivCount(int32_t count) { Store(mXSubdivCount, count); }
void CGridGraphics::SetYSubdivCount(int32_t count) { Store(mYSubdivCount, count); }

double CGridGraphics::GetXExtraPixels()
{
  return (mXConfig->GetZoom() - 1.0) * mSize.mWidth;
}

double CGridGraphics::GetYExtraPixels()
{
  return (mYConfig->GetZoom() - 1.0) * mSize.mHeight;
}

void CGridGraphics::SelectMain(Graphics::IDrawSurface& surface)
{
  surface.SetColor(mColor);
  surface.SetPenStyle(mPenStyle);
}

void CGridGraphics::SelectSubdiv(Graphics::IDrawSurface& surface)
{
  surface.SetColor(mSubdivColor);
  surface.SetPenStyle(mSubdivPenStyle);
}

void CGridGraphics::SelectOrigin(Graphics::IDrawSurface& surface)
{
  surface.SetColor(mOriginColor);
  surface.SetPenStyle(mOriginPenStyle);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  if (width <= 0 || height <= 0)
    return;
  // Paired with RestoreState at the end, so the pen and background changes do not reach whatever
  // is drawn next. The early return for an empty size comes before it, and a return inside the
  // line routines still comes back here.
  surface.SaveState();
  surface.SetBackgroundTransparent(true);

  // At most one line per pixel column or row, whatever the positions count.
  double xCount = width;
  double const xSpan = mXConfig->GetZoomedPositionsSpan();
  // A span of -1 leaves one line per pixel column. Otherwise the count is capped: 5000 positions
  // over a width of 300 are drawn as 300 lines.
  if (xSpan != -1.0)
    xCount = xSpan > width ? width : xSpan;
  // The step is 1 / (count - 1), so a single position must not get this far.
  if (xCount > 1.0 && mShowXLines)
    DrawXLines(surface, xCount);

  double yCount = height;
  double const ySpan = mYConfig->GetZoomedPositionsSpan();
  if (ySpan != -1.0)
    yCount = ySpan > height ? height : ySpan;
  if (yCount > 1.0 && mShowYLines)
    DrawYLines(surface, yCount);

  // Painted after both sets of lines so that it stays on top of them. The test is against 0, not
  // 1, so an axis with a single position still shows its origin.
  if (xCount > 0.0 && mShowXLines)
  {
    SelectOrigin(surface);
    int const x = RoundToPixel(mXConfig->GetDefaultPosition(false) * (width - 1));
    surface.DrawLine(C2DPoint(x, 0), C2DPoint(x, height));
  }
  surface.RestoreState();
}

void CGridGraphics::DrawXLines(Graphics::IDrawSurface& surface, double count)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  int const span = width - 1;
  // Positions run from 0 to 1 with both ends included, so 11 of them are 0.1 apart.
  double const step = 1.0 / (count - 1.0);
  double const origin = mXConfig->GetDefaultPosition(false);
  // The walks count outward from the origin until they pass an edge, which needs a finite starting
  // point.
  if (!std::isfinite(origin))
    return;
  int const subdivisions = LimitSubdivisions(mXSubdivCount, count, width);

  // p advances before it is used, so the start itself gets no main line here. From 0.5 with step
  // 0.1 over a span of 100, main lines fall on 60, 70, 80, 90 and 100, and 110 ends the loop at a
  // width of 101.
  double p = Private::StartOfUpwardWalk(origin, step);
  int x;
  for (;;)
  {
    p += step;
    x = RoundToPixel(p * span);
    // Selected before the exit test so that the loop after the walk, which draws the last partial
    // interval, already has the subdivision pen.
    SelectSubdiv(surface);
    if (x >= width)
      break;
    for (int k = 1; k <= subdivisions; ++k)
    {
      // Subdivisions are measured back toward the origin: with four of them, a main line at 60 is
      // preceded by 58, 56, 54 and 52.
      int const xs = x - SubdivOffset(k, subdivisions, step, span);
      surface.DrawLine(C2DPoint(xs, 0), C2DPoint(xs, height));
    }
    SelectMain(surface);
    surface.DrawLine(C2DPoint(x, 0), C2DPoint(x, height));
  }
  // x now lies past the right edge, but part of its interval may still be visible. At a width of
  // 101 and x = 105 the candidates are 103, 101, 99 and 97, and the last two are drawn.
  for (int k = 1; k <= subdivisions; ++k)
  {
    int const xs = x - SubdivOffset(k, subdivisions, step, span);
    if (xs < width)
      surface.DrawLine(C2DPoint(xs, 0), C2DPoint(xs, height));
  }

  // The mirror of the walk above: subdivisions now lie to the right of their main line, and the
  // walk ends once x is negative. An x of -5 still leaves lines at 1 and 3.
  p = Private::StartOfDownwardWalk(origin, step);
  for (;;)
  {
    p -= step;
    x = RoundToPixel(p * span);
    SelectSubdiv(surface);
    if (x < 0)
      break;
    for (int k = 1; k <= subdivisions; ++k)
    {
      int const xs = x + SubdivOffset(k, subdivisions, step, span);
      surface.DrawLine(C2DPoint(xs, 0), C2DPoint(xs, height));
    }
    SelectMain(surface);
    surface.DrawLine(C2DPoint(x, 0), C2DPoint(x, height));
  }
  for (int k = 1; k <= subdivisions; ++k)
  {
    int const xs = x + SubdivOffset(k, subdivisions, step, span);
    if (xs >= 0)
      surface.DrawLine(C2DPoint(xs, 0), C2DPoint(xs, height));
  }
}

void CGridGraphics::DrawYLines(Graphics::IDrawSurface& surface, double count)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  int const span = height - 1;
  double const step = 1.0 / (count - 1.0);
  double const origin = mYConfig->GetDefaultPosition(false);
  if (!std::isfinite(origin))
    return;
  int const subdivisions = LimitSubdivisions(mYSubdivCount, count, height);
  // Flips the axis so that position 0 is the bottom row: with a span of 100, position 0.25 is row
  // 75.
  auto row = [span](double position) { return span - RoundToPixel(position * span); };

  // The y origin is drawn here, before its walks, whereas Draw paints the x origin after both
  // axes; where the two cross, the x origin is on top.
  SelectOrigin(surface);
  int const originRow = row(origin);
  surface.DrawLine(C2DPoint(0, originRow), C2DPoint(width, originRow));

  double p = Private::StartOfUpwardWalk(origin, step);
  int y;
  for (;;)
  {
    p += step;
    y = row(p);
    SelectSubdiv(surface);
    // Rising positions mean falling rows, so the upward walk leaves at the top edge and its
    // subdivisions are added to y to lie back toward the origin.
    if (y < 0)
      break;
    for (int k = 1; k <= subdivisions; ++k)
    {
      int const ys = y + SubdivOffset(k, subdivisions, step, span);
      surface.DrawLine(C2DPoint(0, ys), C2DPoint(width, ys));
    }
    SelectMain(surface);
    surface.DrawLine(C2DPoint(0, y), C2DPoint(width, y));
  }
  for (int k = 1; k <= subdivisions; ++k)
  {
    int const ys = y + SubdivOffset(k, subdivisions, step, span);
    if (ys >= 0)
      surface.DrawLine(C2DPoint(0, ys), C2DPoint(width, ys));
  }

  p = Private::StartOfDownwardWalk(origin, step);
  for (;;)
  {
    p -= step;
    y = row(p);
    SelectSubdiv(surface);
    // Falling positions move down the widget, so this walk ends at the bottom edge and its
    // subdivisions are subtracted from y.
    if (y >= height)
      break;
    for (int k = 1; k <= subdivisions; ++k)
    {
      int const ys = y - SubdivOffset(k, subdivisions, step, span);
      surface.DrawLine(C2DPoint(0, ys), C2DPoint(width, ys));
    }
    SelectMain(surface);
    surface.DrawLine(C2DPoint(0, y), C2DPoint(width, y));
  }
  for (int k = 1; k <= subdivisions; ++k)
  {
    int const ys = y - SubdivOffset(k, subdivisions, step, span);
    surface.DrawLine(C2DPoint(0, ys), C2DPoint(width, ys));
  }
}

// The graphics keep pointers to both configurations and use them again when destroyed, so the
// configurations must stay declared before mGraphics.
CGUIGrid::CGUIGrid(Objects::IConstParamInfo const& xInfo, Objects::IConstParamInfo const& yInfo)
    : mXConfig(xInfo), mYConfig(yInfo), mGraphics(&mXConfig, &mYConfig)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIGrid::~CGUIGrid()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
