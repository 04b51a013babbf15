/*
 * Paints value labels along a horizontal or vertical scale. One private parameter, one text viewer
 * and one text drawer serve all labels: Draw puts a value into the parameter, which changes the
 * text and its measured size, then moves the surface origin and paints. Labels start at the
 * default position and step outwards to both ends. A change of the viewer configuration repaints
 * the whole ruler.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/Private/GraphLimits.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DPoint;
using Core::C2DVector;
using Private::RoundToPixel;

namespace {

// Positions this close to 0 or 1 are the ends of the range (the walks accumulate rounding errors).
constexpr double kEndTolerance = 1.0e-9;

// start moved so that [start, start + extent) lies within [0, length) when extent fits.
int KeepInside(int start, int extent, int length)
{
  if (extent > length)
    return start;
  // With length 100 and extent 20, start 95 moves to 80 and start -5 to 0.
  if (start + extent > length)
    start = length - extent;
  return start < 0 ? 0 : start;
}

} // namespace

// The label members form a chain, parameter to viewer to drawer, so their declaration order in the
// class must stay.
CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig* config)
    : mOrientation(0),
      mConfig(config),
      mMargin(0),
      mCentred(true),
      mLabelText(&mLabelParam),
      mTextDrawer(mLabelText),
      mConfigCommand(this, &CGUIRulerGraphics::OnConfigChanged)
{
  mTextDrawer.SetTransparent(true);
  // Draw places labels by the text drawer's size, so that size has to follow each new text.
  mTextDrawer.SetAutoSize(true);
  mConfig->GetConfigChangedEvent().AddListener(&mConfigCommand);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
  mConfig->GetConfigChangedEvent().RemoveAllListenersOf(&mConfigCommand);
}

void CGUIRulerGraphics::SetTextColor(Graphics::CColor const& color)
{
  if (color == mTextDrawer.GetTextColor())
    return;
  mTextDrawer.SetTextColor(color);
  // Nothing here listens to the text drawer's redraw event, so the ruler has to be invalidated
  // explicitly.
  InvalidateAll();
}

void CGUIRulerGraphics::SetFont(Graphics::IFont const& font)
{
  mTextDrawer.SetFont(font);
  InvalidateAll();
}

void CGUIRulerGraphics::SetOrientation(int32_t orientation) { Store(mOrientation, orientation); }
void CGUIRulerGraphics::SetMargin(int32_t margin) { Store(mMargin, margin); }
void CGUIRulerGraphics::SetTextAlign(bool centred) { Store(mCentred, centred); }

void CGUIRulerGraphics::UpdateSize()
{
  // Brings the measured size up to date before it is read; a height of 0 leaves the ruler's size
  // as it was.
  mTextDrawer.UpdateAfterChange();
  int const height = mTextDrawer.GetSize().mHeight;
  if (height > 0)
    SetSize(Core::C2DSize(mSize.mWidth, height));
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  surface.SetBackgroundTransparent(true);
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;
  bool const vertical = mOrientation == 1;

  // A span of -1 marks a continuous configuration, which has no count of its own.
  double count = mConfig->GetZoomedPositionsSpan();
  if (count == -1.0)
    count = width;
  // No more labels than pixels along the ruler.
  double const length = vertical ? height : width;
  if (count > length)
    count = length;
  // Keeps the divisor count - 1 above 0; written as a negation, it also rejects NaN.
  if (!(count > 1.0))
    return;

  mLabelParam.GetParamInfo().CopyFrom(mConfig->GetParamInfo());
  mLabelText.Update();
  // Five labels give a step of 1 / 4 = 0.25.
  double const step = 1.0 / (count - 1.0);
  // A default with no place on the scale (0 or below on a logarithmic one): the labels start at the minimum.
  double origin = mConfig->GetDefaultPosition(false);
  if (!std::isfinite(origin))
    origin = 0.0;

  surface.SaveState();
  C2DPoint previous(0, 0);
  bool first = true;
  int centringShift = 0;
  auto drawLabel = [&](double position) {
    // The value must be set before the size is read, because the size belongs to the new text.
    mLabelParam.SetValue(mConfig->PositionToValue(position));
    Core::C2DSize const text = mTextDrawer.GetSize();
    C2DPoint corner;
    if (!vertical)
    {
      int const span = width - 1 - 2 * mMargin;
      // With width 201, margin 10 and position 0.25, the graduation is at 45 + 10 = 55; a centred
      // text 30 wide starts at 40.
      int x = RoundToPixel(span * position) + mMargin;
      if (mCentred)
        x -= text.mWidth / 2;
      corner = C2DPoint(x, 0);
    }
    else
    {
      int const span = height - 1 - 2 * mMargin;
      // The first label's half height serves the whole column, so the spacing does not depend on
      // later texts.
      if (first)
        centringShift = mCentred ? text.mHeight / 2 : 0;
      // Labels are right-aligned and position 0 is at the bottom. With height 101, no margin and
      // centred text 10 high, position 0 gives 101 - 0 - 5 = 96, which KeepInside moves to 91.
      corner = C2DPoint((width - 1) - text.mWidth, (height - mMargin) - RoundToPixel(span * position) - centringShift);
    }
    first = false;
    // A label at an end of the range stays inside the ruler when it fits.
    if (position > -kEndTolerance && position < 1.0 + kEndTolerance)
    {
      if (!vertical)
        corner.mX = KeepInside(corner.mX, text.mWidth, width);
      else
        corner.mY = KeepInside(corner.mY, text.mHeight, height);
    }
    // Translations add up, so only the difference from the previous corner is applied.
    surface.Translate(C2DVector(corner.mX - previous.mX, corner.mY - previous.mY));
    previous = corner;
    mTextDrawer.Draw(surface, nullptr);
  };

  drawLabel(origin);
  // The half step beyond 1 keeps the end label when rounding lands just above 1; with step 0.25
  // the limit is 1.125.
  for (double p = Private::StartOfUpwardWalk(origin, step) + step; p <= 1.0 + step / 2.0; p += step)
    drawLabel(p);
  for (double p = Private::StartOfDownwardWalk(origin, step) - step; p >= -step / 2.0; p -= step)
    drawLabel(p);
  surface.RestoreState();
}

// The drawer registers with the configuration when built and unregisters when destroyed, so
// mConfig must be declared before mGraphics.
CGUIRuler::CGUIRuler(Objects::IConstParamInfo const& info) : mConfig(info), mGraphics(&mConfig)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIRuler::~CGUIRuler()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
