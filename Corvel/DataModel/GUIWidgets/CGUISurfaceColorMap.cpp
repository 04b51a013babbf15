/*
 * Paints a surface as a colour map. Draw picks a sample count for each axis, evaluates the viewer
 * on that grid, turns each result into a gradient colour in an off-screen bitmap and stretches the
 * used part over the widget. The bitmap is kept between draws and only grows. Colour, sample rate
 * and anti-alias setters announce a settings change, while a new orientation just invalidates the
 * drawer.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"

#include <algorithm>
#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/Private/GraphLimits.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DRectangle;
using Core::C2DSize;

// The bitmap starts empty at 32 bits per pixel, matching the uint32_t cells Draw writes; Draw
// gives it its size.
CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer* viewer)
    : mViewer(viewer),
      mLowColor(0, 0, 0),
      mHighColor(255, 255, 255),
      mSampleRate(1.0f),
      mAntiAlias(false),
      mCells(C2DSize(0, 0), 32),
      mZoomCommand(this, &CGUISurfaceColorMapDrawer::OnZoomChanged),
      mSurfaceCommand(this, &CGUISurfaceColorMapDrawer::OnSurfaceChanged),
      mOrientation(0)
{
  GetSizeChangedEvent().AddListener(&mZoomCommand);
  mViewer->GetZoomChangedEvent().AddListener(&mZoomCommand);
  mViewer->GetChangedEvent().AddListener(&mSurfaceCommand);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
  // The viewer's lists hold pointers to commands inside this drawer, so they must go before it
  // does.
  GetSizeChangedEvent().RemoveAllListenersOf(&mZoomCommand);
  mViewer->GetZoomChangedEvent().RemoveAllListenersOf(&mZoomCommand);
  mViewer->GetChangedEvent().RemoveAllListenersOf(&mSurfaceCommand);
}

void CGUISurfaceColorMapDrawer::SetLowColor(Graphics::CColor const& color)
{
  if (color == mLowColor)
    return;
  mLowColor = color;
  // The gradient holds the colour used for painting and mLowColor the one compared above, so both
  // must be updated together.
  mGradient.SetStartColor(color);
  mSettingsChangedEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetHighColor(Graphics::CColor const& color)
{
  if (color == mHighColor)
    return;
  mHighColor = color;
  mGradient.SetEndColor(color);
  mSettingsChangedEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float rate)
{
  // Equal rates pass neither comparison and neither does NaN, so both leave the stored rate alone.
  if (!(rate < mSampleRate) && !(rate > mSampleRate))
    return;
  mSampleRate = rate;
  mSettingsChangedEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetAntiAlias(bool antiAlias)
{
  if (antiAlias == mAntiAlias)
    return;
  mAntiAlias = antiAlias;
  mSettingsChangedEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetOrientation(int32_t orientation)
{
  if (orientation == mOrientation)
    return;
  mOrientation = orientation;
  InvalidateAll();
}

double CGUISurfaceColorMapDrawer::GetXExtraPixels()
{
  // Width added by zooming: zoom 2.5 on 200 pixels gives 300, zoom 1 gives 0.
  return (mViewer->GetXConfig().GetZoom() - 1.0) * mSize.mWidth;
}

double CGUISurfaceColorMapDrawer::GetYExtraPixels()
{
  return (mViewer->GetYConfig().GetZoom() - 1.0) * mSize.mHeight;
}

double CGUISurfaceColorMapDrawer::SampleCount(Controls::IParamViewerConfig const& config, int length) const
{
  double const span = config.GetZoomedPositionsSpan();
  // A continuous axis (-1) scales with the widget: 300 pixels at rate 0.5 give 150 samples.
  // Otherwise the span is rounded, so 4.6 gives 5.
  double const count = span == -1.0 ? std::trunc(static_cast<double>(static_cast<float>(length) * mSampleRate))
                                    : std::trunc(span + 0.5);
  return Private::LimitCount(count, Private::kMaxSamplesPerAxis);
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  int const xCount = static_cast<int>(SampleCount(mViewer->GetXConfig(), width));
  int const yCount = static_cast<int>(SampleCount(mViewer->GetYConfig(), height));
  bool const vertical = mOrientation == 1;
  // In the vertical orientation the axes trade places: y samples run along the columns and x
  // samples along the rows.
  int const columns = vertical ? yCount : xCount;
  int const rows = vertical ? xCount : yCount;

  C2DSize const current = mCells.GetSize();
  C2DSize const needed(std::max(width, columns), std::max(height, rows));
  // Each side keeps its larger value: a 200 x 100 bitmap that needs 150 x 300 becomes 200 x 300.
  if (current.mWidth < needed.mWidth || current.mHeight < needed.mHeight)
    mCells.SetSize(C2DSize(std::max(current.mWidth, needed.mWidth), std::max(current.mHeight, needed.mHeight)));
  // A size the toolkit refuses leaves no pixels: nothing is computed or drawn beyond what was allocated.
  C2DSize const allocated = mCells.GetSize();
  uint32_t* pixels = static_cast<uint32_t*>(mCells.GetPixels());
  if (pixels == nullptr || allocated.mWidth < columns || allocated.mHeight < rows || columns < 1 || rows < 1)
    return;

  // A single column or row would make a step below divide by 0.
  if (columns > 1 && rows > 1)
  {
    // Rows are spaced by the allocated width, which can exceed the columns in use.
    size_t const stride = static_cast<size_t>(allocated.mWidth);
    double const uStep = 1.0 / (columns - 1);
    double const vStep = 1.0 / (rows - 1);
    double v = 0.0;
    for (int j = 0; j < rows; ++j)
    {
      // Fills from the last used row upwards, so v = 0 lies at the bottom: with 3 rows, j = 0
      // writes row 2.
      uint32_t* row = pixels + static_cast<size_t>(rows - 1 - j) * stride;
      double u = 0.0;
      for (int i = 0; i < columns; ++i)
      {
        // Evaluate takes x first; when vertical, x follows the rows, so v is passed first.
        double const z = vertical ? mViewer->Evaluate(v, u, true) : mViewer->Evaluate(u, v, true);
        Graphics::CColor color;
        mGradient.GetColorAt(z, color);
        // Packs opaque alpha, red, green and blue from the top byte down: (255, 128, 0) becomes
        // 0xFFFF8000.
        row[i] = 0xFF000000u | (static_cast<uint32_t>(color.mRed) << 16) |
                 (static_cast<uint32_t>(color.mGreen) << 8) | color.mBlue;
        u += uStep;
      }
      v += vStep;
    }
  }
  // The source is limited to the cells in use, because the bitmap may be larger after earlier
  // draws.
  surface.StretchBitmap(mCells, C2DRectangle(0, 0, columns, rows), C2DRectangle(0, 0, width, height));
}

// The drawer's constructor already registers with the viewer, so mViewer must be built first.
CGUISurfaceColorMap::CGUISurfaceColorMap(Objects::IConstCaptureSurface* surface) : mViewer(surface), mDrawer(&mViewer)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
  // Ends the connection while the drawer member still exists.
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
