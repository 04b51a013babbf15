/*
 * Turns a curve into pixels. Draw works out a sample count and a step per axis, then passes
 * control to one of four routines: line or bars, with integer or fractional coordinates. They ask
 * the viewer for output positions and scale them by the size minus one, so that position 1 lands
 * on the last pixel. Nothing sampled is kept between draws: setters and the viewer's change event
 * just invalidate, and the next Draw evaluates the curve again.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"

#include <cmath>
#include <vector>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/Private/GraphLimits.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DFloatPair;
using Core::C2DPoint;
using Private::RoundToPixel;

// The extra pixels are a product of zoom and size, so both events feed the same command. A change
// of the curve goes to the other command, which repaints.
CCurveGraphics::CCurveGraphics(Controls::ICurveViewer* viewer)
    : mViewer(viewer),
      mColor(0, 0, 0),
      mPenStyle(0),
      mGraphStyle(0),
      mSampleRate(1.0f),
      mAntiAlias(false),
      mExtraPixelsCommand(this, &CCurveGraphics::OnExtraPixelsChanged),
      mInvalidateCommand(this, &CCurveGraphics::OnCurveChanged)
{
  mViewer->GetZoomChangedEvent().AddListener(&mExtraPixelsCommand);
  GetSizeChangedEvent().AddListener(&mExtraPixelsCommand);
  mViewer->GetChangedEvent().AddListener(&mInvalidateCommand);
}

CCurveGraphics::~CCurveGraphics()
{
  // The viewer outlives this object, so its events must let go of the commands before these
  // members are destroyed.
  mViewer->GetZoomChangedEvent().RemoveAllListenersOf(&mExtraPixelsCommand);
  GetSizeChangedEvent().RemoveAllListenersOf(&mExtraPixelsCommand);
  mViewer->GetChangedEvent().RemoveAllListenersOf(&mInvalidateCommand);
}

void CCurveGraphics::SetColor(Graphics::CColor const& color)
{
  if (color == mColor)
    return;
  mColor = color;
  InvalidateAll();
}

void CCurveGraphics::SetPenStyle(int32_t style)
{
  if (style == mPenStyle)
    return;
  mPenStyle = style;
  InvalidateAll();
}

void CCurveGraphics::SetGraphStyle(int32_t style)
{
  if (style == mGraphStyle)
    return;
  mGraphStyle = style;
  InvalidateAll();
}

void CCurveGraphics::SetSampleRate(float rate)
{
  // Both comparisons are false for NaN, so it takes the same early return as an equal rate and is
  // never stored.
  if (!(rate < mSampleRate) && !(rate > mSampleRate))
    return;
  mSampleRate = rate;
  InvalidateAll();
}

void CCurveGraphics::SetAntiAlias(bool antiAlias)
{
  if (antiAlias == mAntiAlias)
    return;
  mAntiAlias = antiAlias;
  InvalidateAll();
}

double CCurveGraphics::GetXExtraPixels()
{
  // A zoom of 1.5 on a width of 200 gives 100 extra pixels; a zoom of 1 gives none.
  return (mViewer->GetInputRange().GetZoom() - 1.0) * mSize.mWidth;
}

double CCurveGraphics::GetYExtraPixels()
{
  return (mViewer->GetOutputRange().GetZoom() - 1.0) * mSize.mHeight;
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  if (width <= 0 || height <= 0)
    return;
  bool const vertical = mViewer->IsVertical();
  // The input axis maps positions 0..1 onto length - 1 pixels: a single pixel has no room for a curve.
  if ((vertical ? height : width) < 2)
    return;

  // A rate of 0 becomes a step of 0 instead of a division by zero; on a continuous axis the step
  // check further down then rejects it.
  double step = mSampleRate == 0.0f ? 0.0 : 1.0 / mSampleRate;
  // A span of -1 marks a continuous input axis, which is sampled by pixel length. Other values are
  // the number of positions to sample.
  double const span = std::trunc(mViewer->GetInputRange().GetZoomedPositionsSpan());
  int count;
  double xStep;
  double yStep;
  if (span == -1.0)
  {
    double const length = vertical ? height : width;
    // A length of 200 at rate 0.5 gives 100 samples two pixels apart, the last at 198. The count
    // is limited while still a double, before it is cast to int.
    double const samples = std::trunc(length * static_cast<double>(mSampleRate) + 0.5);
    count = static_cast<int>(Private::LimitCount(samples, Private::kMaxSamplesPerAxis));
    // Beyond the limit the samples spread over the same length.
    if (samples > count && step > 0.0)
      step = length / count;
    // Both steps get the same value because the routines use just the one that belongs to the
    // input axis.
    xStep = step;
    yStep = step;
  }
  else
  {
    // A single position cannot form a curve, and the divisions by count - 1 below need at least
    // two.
    if (span < 2.0)
      return;
    count = static_cast<int>(Private::LimitCount(span, Private::kMaxSamplesPerAxis));
    // Dividing by count - 1 puts the first and last positions on the edges: 5 positions over a
    // width of 101 step by 25 and land on 0, 25, 50, 75 and 100.
    xStep = (width - 1.0) / (count - 1);
    yStep = (height - 1.0) / (count - 1);
  }
  // Written as negated comparisons so that a NaN step is refused too. The bar loops advance by the
  // step until they pass the edge, so a step of 0 would never end them.
  if (!(xStep > 0.0) || count < 2 || !(yStep > 0.0))
    return;

  surface.SetBackgroundTransparent(true);
  surface.SetColor(mColor);
  surface.SetPenStyle(mPenStyle);
  if (mGraphStyle == 1)
  {
    if (mAntiAlias)
      DrawBarsAntiAliased(surface, xStep, yStep);
    else
      DrawBars(surface, xStep, yStep);
  }
  else if (mAntiAlias)
    DrawLineAntiAliased(surface, count, xStep, yStep);
  else
    DrawLine(surface, count, xStep, yStep);
}

// Relies on the checks in Draw: count is at least 2, so points.back() exists, and the input axis
// has at least two pixels, so the division by lastX or lastY is not by zero.
void CCurveGraphics::DrawLine(Graphics::IDrawSurface& surface, int count, double xStep, double yStep)
{
  int const lastX = mSize.mWidth - 1;
  int const lastY = mSize.mHeight - 1;
  std::vector<C2DPoint> points(static_cast<size_t>(count));
  if (!mViewer->IsVertical())
  {
    double x = 0.0;
    for (C2DPoint& point : points)
    {
      // Rows grow downward, so the output is subtracted from the last row: with lastY 100, an
      // output of 0.25 lands on row 75.
      point = C2DPoint(RoundToPixel(x), lastY - RoundToPixel(mViewer->Evaluate(x / lastX, false) * lastY));
      x += xStep;
    }
    surface.DrawPolyline(points.data(), count);
    // x has already moved one step past the last sample, so x - xStep is where the polyline ended.
    // If that is short of the edge, as 198 is for a width of 200, a closing segment runs to the
    // curve's value at position 1.
    if (x - xStep < lastX)
      surface.DrawLine(points.back(), C2DPoint(lastX, lastY - RoundToPixel(mViewer->Evaluate(1.0, false) * lastY)));
  }
  else
  {
    double y = 0.0;
    for (C2DPoint& point : points)
    {
      // With a vertical input axis the row is the input position itself, unflipped: position 0 is
      // the top row and outputs grow to the right.
      point = C2DPoint(RoundToPixel(mViewer->Evaluate(y / lastY, false) * lastX), RoundToPixel(y));
      y += yStep;
    }
    surface.DrawPolyline(points.data(), count);
    if (y - yStep < lastY)
      surface.DrawLine(points.back(), C2DPoint(RoundToPixel(mViewer->Evaluate(1.0, false) * lastX), lastY));
  }
}

// Same walk and closing segment as DrawLine, but coordinates stay fractional, so neighbouring
// samples keep differences smaller than a pixel.
void CCurveGraphics::DrawLineAntiAliased(Graphics::IDrawSurface& surface, int count, double xStep, double yStep)
{
  double const lastX = mSize.mWidth - 1.0;
  double const lastY = mSize.mHeight - 1.0;
  std::vector<C2DFloatPair> points(static_cast<size_t>(count));
  if (!mViewer->IsVertical())
  {
    double x = 0.0;
    for (C2DFloatPair& point : points)
    {
      point = C2DFloatPair(static_cast<float>(x),
                           static_cast<float>(lastY - mViewer->Evaluate(x / lastX, false) * lastY));
      x += xStep;
    }
    surface.DrawPolyline(points.data(), count);
    if (x - xStep < lastX)
      surface.DrawLine(points.back(), C2DFloatPair(static_cast<float>(lastX),
                                                   static_cast<float>(lastY - mViewer->Evaluate(1.0, false) * lastY)));
  }
  else
  {
    double y = 0.0;
    for (C2DFloatPair& point : points)
    {
      point = C2DFloatPair(static_cast<float>(mViewer->Evaluate(y / lastY, false) * lastX), static_cast<float>(y));
      y += yStep;
    }
    surface.DrawPolyline(points.data(), count);
    if (y - yStep < lastY)
      surface.DrawLine(points.back(), C2DFloatPair(static_cast<float>(mViewer->Evaluate(1.0, false) * lastX),
                                                   static_cast<float>(lastY)));
  }
}

// Bars start at the output range's default position. The curve is evaluated at the rounded pixel
// rather than at the raw x or y, so a bar's length belongs to the column or row it is drawn in.
void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, double xStep, double yStep)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  int const lastX = width - 1;
  int const lastY = height - 1;
  double const base = mViewer->GetOutputRange().GetDefaultPosition(false);
  if (!mViewer->IsVertical())
  {
    int const y0 = lastY - RoundToPixel(base * lastY);
    for (double x = 0.0; x < width; x += xStep)
    {
      int const xi = RoundToPixel(x);
      int const yi = lastY - RoundToPixel(mViewer->Evaluate(static_cast<double>(xi) / lastX, false) * lastY);
      // A sample that lands on the base line has no length and is skipped, so a curve resting at
      // its default draws nothing.
      if (yi != y0)
        surface.DrawLine(C2DPoint(xi, y0), C2DPoint(xi, yi));
    }
  }
  else
  {
    int const x0 = RoundToPixel(base * lastX);
    for (double y = 0.0; y < height; y += yStep)
    {
      int const yi = RoundToPixel(y);
      int const xi = RoundToPixel(mViewer->Evaluate(static_cast<double>(yi) / lastY, false) * lastX);
      if (xi != x0)
        surface.DrawLine(C2DPoint(x0, yi), C2DPoint(xi, yi));
    }
  }
}

void CCurveGraphics::DrawBarsAntiAliased(Graphics::IDrawSurface& surface, double xStep, double yStep)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  double const lastX = width - 1.0;
  double const lastY = height - 1.0;
  double const base = mViewer->GetOutputRange().GetDefaultPosition(false);
  if (!mViewer->IsVertical())
  {
    float const y0 = static_cast<float>(lastY - base * lastY);
    for (double x = 0.0; x < width; x += xStep)
    {
      float const y = static_cast<float>(lastY - mViewer->Evaluate(x / lastX, false) * lastY);
      // Both ends come from the same arithmetic and the same cast to float, so an output exactly
      // equal to the default compares equal and is skipped.
      if (y != y0)
        surface.DrawLine(C2DFloatPair(static_cast<float>(x), y0), C2DFloatPair(static_cast<float>(x), y));
    }
  }
  else
  {
    float const x0 = static_cast<float>(base * lastX);
    for (double y = 0.0; y < height; y += yStep)
    {
      float const x = static_cast<float>(mViewer->Evaluate(y / lastY, false) * lastX);
      if (x != x0)
        surface.DrawLine(C2DFloatPair(x0, static_cast<float>(y)), C2DFloatPair(x, static_cast<float>(y)));
    }
  }
}

bool CCurveGraphics::HitTest(Core::C2DPoint const& point)
{
  int const lastX = mSize.mWidth - 1;
  int const lastY = mSize.mHeight - 1;
  if (lastX < 1)
    return false;
  int const yc = RoundToPixel(lastY * (1.0 - mViewer->Evaluate(static_cast<double>(point.mX) / lastX, false)));
  // The upper bound is exclusive: a curve at row 50 is hit on rows 48 to 51.
  if (mGraphStyle != 1)
    return yc - 2 <= point.mY && point.mY < yc + 2;
  int const y0 = RoundToPixel(lastY * (1.0 - mViewer->GetOutputRange().GetDefaultPosition(false)));
  // The side of the base line decides the test. With the base at row 100 and the curve at 40, row
  // 60 hits and row 120 does not; with the curve at 150 it is the other way round.
  return point.mY < y0 ? point.mY >= yc : point.mY <= yc;
}

// The graphics register with the viewer on construction and unregister on destruction, so mViewer
// must stay declared before mGraphics.
CGUICurveViewer::CGUICurveViewer(Objects::IConstCaptureCurve* curve) : mViewer(curve), mGraphics(&mViewer)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUICurveViewer::~CGUICurveViewer()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
