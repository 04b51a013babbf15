/*
 * Adds a jump to the clicked point to the knob's mouse handling and builds the slider around it. A
 * press off the thumb sets the position from the track's geometry, then goes on as an ordinary
 * knob press, so the drag continues from there. Each size change of the track resets the pixel
 * range of the mouse and keyboard parts.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageSlider.h"

#include <algorithm>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget,
                                                 CPushableWidgetState& state, Controls::IParamControl& control,
                                                 CSkinParamLinearSliderGraphics& drawer)
    : CParamKnobMouseControl(delegate, widget, control, state), mDrawer(drawer)
{
}

void CParamSliderMouseTarget::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  Core::C2DPoint const point = event.GetPosition();
  // With the reset key down the position isn't moved here; the press goes straight to PressLeft.
  if (!mDrawer.ThumbHits(point) && !event.IsModifierKeyDown(mResetModifierKey))
  {
    // Capture starts before SetPosition so that the jump is part of the gesture.
    mControl.BeginCapture();
    CMultiBitmapLinearDrawer& track = mDrawer.GetTrack();
    Core::C2DPoint const offset = mDrawer.GetTrackOffset();
    int const length = mDrawer.GetTravelLength();
    double position = 0.0;
    // Without travel the position stays 0, which also avoids dividing by zero.
    if (length > 0)
    {
      // The margin and the track's offset are taken off the point first. With margin 10, offset 5
      // and length 200, a click at x = 65 gives 50 / 200 = 0.25. On a vertical track pixels count
      // down from the top, where the position is 1, so the same numbers give 0.75.
      if (track.IsHorizontal())
        position = static_cast<double>(point.mX - track.GetMarginBefore() - offset.mX) / length;
      else
        position = 1.0 - static_cast<double>(point.mY - track.GetMarginAfter() - offset.mY) / length;
    }
    mControl.SetPosition(position);
  }
  PressLeft(event);
  CMouseTarget::OnLeftButtonDown(event);
}

// The drawer follows the widget's GetState(), while the pushable mState goes to the mouse part.
CSkinLinearParamSlider::CSkinLinearParamSlider(Objects::ICaptureParam* param)
    : mControl(param),
      mState(this),
      mGraphics(mControl, GetState()),
      mMousePart(nullptr, *this, mState, mControl, mGraphics),
      mKeyboardPart(nullptr, mControl, *this),
      mTrackSizeCommand(this, &CSkinLinearParamSlider::UpdatePixelRange)
{
  ConnectGraphics();
  ParamWidget::AttachInputParts(*this, &mMousePart, &mKeyboardPart);
  mGraphics.GetTrack().GetSizeChangedEvent().AddListener(&mTrackSizeCommand);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
  mGraphics.GetTrack().GetSizeChangedEvent().RemoveAllListenersOf(&mTrackSizeCommand);
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

// The drawing and the drag direction are held separately and must change together, or the thumb
// would move across the drag.
void CSkinLinearParamSlider::SetOrientation(bool horizontal)
{
  mGraphics.GetTrack().SetOrientation(horizontal);
  mMousePart.SetOrientation(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
  mMousePart.SetPixelRange(pixels);
  mKeyboardPart.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::UpdatePixelRange()
{
  // Margins wider than the track leave no travel (never a negative one, which would drag backwards).
  SetPixelRange(std::max(0, mGraphics.GetTravelLength()));
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
