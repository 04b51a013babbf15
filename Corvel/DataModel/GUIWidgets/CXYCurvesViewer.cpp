/*
 * Plots two curves against each other: a common input runs from 0 to 1, the x curve gives the
 * column and the y curve the height. The graphics listens to both curve viewers, with one command
 * for zoom and size and another for curve changes. Draw evaluates the curves anew on each call and
 * keeps no points. The viewer widget holds the curve viewers and hands them to the graphics.
 */
#include "Corvel/DataModel/GUIWidgets/CXYCurvesViewer.h"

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

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer* xViewer, Controls::ICurveViewer* yViewer)
    : mXViewer(xViewer),
      mYViewer(yViewer),
      mColor(0, 0, 0),
      mPenStyle(0),
      mGraphStyle(eDots),
      mAntiAlias(false),
      mPositionsCount(1024),
      mZoomCommand(this, &CXYCurvesGraphics::OnZoomChanged),
      mCurveCommand(this, &CXYCurvesGraphics::OnCurveChanged)
{
  // The extra pixels depend on both zooms and on the drawer's size, so these three events share
  // one command.
  mXViewer->GetZoomChangedEvent().AddListener(&mZoomCommand);
  mYViewer->GetZoomChangedEvent().AddListener(&mZoomCommand);
  GetSizeChangedEvent().AddListener(&mZoomCommand);
  mXViewer->GetChangedEvent().AddListener(&mCurveCommand);
  mYViewer->GetChangedEvent().AddListener(&mCurveCommand);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
  // Undoes each registration of the constructor, so neither curve viewer keeps a pointer to a
  // destroyed command.
  mXViewer->GetZoomChangedEvent().RemoveAllListenersOf(&mZoomCommand);
  mYViewer->GetZoomChangedEvent().RemoveAllListenersOf(&mZoomCommand);
  GetSizeChangedEvent().RemoveAllListenersOf(&mZoomCommand);
  mXViewer->GetChangedEvent().RemoveAllListenersOf(&mCurveCommand);
  mYViewer->GetChangedEvent().RemoveAllListenersOf(&mCurveCommand);
}

void CXYCurvesGraphics::SetColor(Graphics::CColor const& color) { Store(mColor, color); }
void CXYCurvesGraphics::SetPenStyle(int32_t style) { Store(mPenStyle, style); }
void CXYCurvesGraphics::SetGraphStyle(int32_t style) { Store(mGraphStyle, style); }
void CXYCurvesGraphics::SetAntiAlias(bool antiAlias) { Store(mAntiAlias, antiAlias); }
void CXYCurvesGraphics::SetPositionsCount(int32_t count) { Store(mPositionsCount, count); }

// The part of the zoomed width that does not fit: zoom 1 gives 0, zoom 2.5 at a width of 200 gives
// 300.
double CXYCurvesGraphics::GetXExtraPixels()
{
  return (mXViewer->GetOutputRange().GetZoom() - 1.0) * mSize.mWidth;
}

double CXYCurvesGraphics::GetYExtraPixels()
{
  return (mYViewer->GetOutputRange().GetZoom() - 1.0) * mSize.mHeight;
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  // A single sample would make the step below divide by zero. Returning before SaveState also
  // keeps save and restore paired.
  if (mPositionsCount < 2)
    return;
  // Limits the work of one draw; the stored count stays as it was set.
  int const count = mPositionsCount > Private::kMaxSamplesPerAxis ? Private::kMaxSamplesPerAxis : mPositionsCount;
  surface.SaveState();
  surface.SetBackgroundTransparent(true);
  surface.SetColor(mColor);
  surface.SetPenStyle(mPenStyle);

  // An output of 1 must land on the last pixel, which is 199 for a width of 200.
  double const lastX = mSize.mWidth - 1.0;
  double const lastY = mSize.mHeight - 1.0;
  // The samples include both ends, so there is one interval fewer than samples: 5 samples give a
  // step of 0.25.
  double const step = 1.0 / (count - 1);
  double t = 0.0;
  if (mAntiAlias)
  {
    std::vector<C2DFloatPair> points(static_cast<size_t>(count));
    for (C2DFloatPair& point : points)
    {
      double const xo = mXViewer->Evaluate(t, false);
      double const yo = mYViewer->Evaluate(t, false);
      // Row 0 is at the top, so the height is subtracted: with lastY 100, an output of 0.25 lands
      // at 75. Fractions are kept for the anti-aliased drawing.
      point = C2DFloatPair(static_cast<float>(xo * lastX), static_cast<float>(lastY - yo * lastY));
      t += step;
    }
    // Any style other than eCurve is drawn as dots.
    if (mGraphStyle == eCurve)
      surface.DrawPolyline(points.data(), count);
    else
      surface.DrawPoints(points.data(), count);
  }
  else
  {
    int const lastRow = mSize.mHeight - 1;
    std::vector<C2DPoint> points(static_cast<size_t>(count));
    for (C2DPoint& point : points)
    {
      double const xo = mXViewer->Evaluate(t, false);
      double const yo = mYViewer->Evaluate(t, false);
      // Here both coordinates become whole pixels, and the height is converted before it is
      // subtracted from the last row.
      point = C2DPoint(RoundToPixel(xo * lastX), lastRow - RoundToPixel(yo * lastY));
      t += step;
    }
    if (mGraphStyle == eCurve)
      surface.DrawPolyline(points.data(), count);
    else
      surface.DrawPoints(points.data(), count);
  }
  surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve)
    : mXViewer(xCurve), mYViewer(yCurve), mGraphics(&mXViewer, &mYViewer)
{
  // Runs in the body because the graphics member has to be constructed before it is connected.
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CXYCurvesViewer::~CXYCurvesViewer()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
