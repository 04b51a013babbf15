#include "Corvel/DataModel/GUIWidgets/CGUIColorScaleViewer.h"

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

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig* config)
    : mInvalidateCommand(this, &CColorScaleGraphics::OnConfigChanged),
      mOrientation(0),
      mConfig(config),
      mStrip(C2DSize(0, 0), 32)
{
  mConfig->GetConfigChangedEvent().AddListener(&mInvalidateCommand);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
  mConfig->GetConfigChangedEvent().RemoveAllListenersOf(&mInvalidateCommand);
}

void CColorScaleGraphics::SetLowColor(Graphics::CColor const& color)
{
  mGradient.SetStartColor(color);
  InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(Graphics::CColor const& color)
{
  mGradient.SetEndColor(color);
  InvalidateAll();
}

void CColorScaleGraphics::SetOrientation(int32_t orientation)
{
  if (orientation == mOrientation)
    return;
  mOrientation = orientation;
  InvalidateAll();
}

Graphics::CColor CColorScaleGraphics::ColorAtPosition(double position) const
{
  Objects::IConstParamInfo const& info = mConfig->GetParamInfo();
  double const minimum = info.GetMin();
  double const maximum = info.GetMax();
  double const value = mConfig->PositionToValue(position);
  double const t = maximum == minimum ? value - minimum : (value - minimum) / (maximum - minimum);
  Graphics::CColor color;
  mGradient.GetColorAt(t, color);
  return color;
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  C2DRectangle const area(0, 0, width, height);
  surface.ClipToRectangle(area);
  bool const vertical = mOrientation == 1;

  double count = vertical ? height : width;
  double const span = mConfig->GetZoomedPositionsSpan();
  if (span != -1.0)
    count = std::trunc(Private::LimitCount(span + 0.5, Private::kMaxSamplesPerAxis));
  if (count < 2.0)
  {
    // A single position shows the colour of its value over the whole bar.
    if (width > 0 && height > 0)
    {
      surface.SetFillColor(ColorAtPosition(vertical ? 1.0 : 0.0));
      surface.FillRectangle(area);
    }
    return;
  }
  int const n = static_cast<int>(count);

  int const length = std::max(n, vertical ? height : width);
  C2DSize const stripSize = mStrip.GetSize();
  if ((vertical ? stripSize.mHeight : stripSize.mWidth) < length)
    mStrip.SetSize(vertical ? C2DSize(1, length) : C2DSize(length, 1));
  // A refused size leaves no pixels: nothing is computed or drawn beyond what was allocated.
  C2DSize const allocated = mStrip.GetSize();
  uint32_t* pixels = static_cast<uint32_t*>(mStrip.GetPixels());
  if (pixels == nullptr || (vertical ? allocated.mHeight : allocated.mWidth) < n ||
      (vertical ? allocated.mWidth : allocated.mHeight) < 1)
    return;

  // In a one-pixel-wide bitmap every row is one 32-bit pixel; in a one-row bitmap pixels follow each other.
  size_t const stride = vertical ? static_cast<size_t>(allocated.mWidth) : 1u;
  // Positions by division rather than accumulation, so the last pixel is exactly at the far end (an
  // accumulated 0.99999... truncates the high colour's components by one).
  double const steps = n - 1.0;
  for (int i = 0; i < n; ++i)
  {
    double const position = vertical ? 1.0 - i / steps : i / steps;
    Graphics::CColor const color = ColorAtPosition(position);
    pixels[i * stride] = 0xFF000000u | (static_cast<uint32_t>(color.mRed) << 16) |
                         (static_cast<uint32_t>(color.mGreen) << 8) | color.mBlue;
  }
  C2DRectangle const source = vertical ? C2DRectangle(0, 0, 1, n) : C2DRectangle(0, 0, n, 1);
  surface.StretchBitmap(mStrip, source, area);
}

CGUIColorScaleViewer::CGUIColorScaleViewer(Objects::IConstParamInfo const& info)
    : mConfig(info), mGraphics(&mConfig)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
