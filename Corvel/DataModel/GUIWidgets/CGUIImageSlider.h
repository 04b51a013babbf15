#pragma once
// CSkinLinearParamSlider: the widget of "IMAGE_PARAM_SLIDER". A track that fills up to the parameter's
// position and a thumb at that position, one image set per light-widget state (0 disabled, 1 normal,
// 2 focused, 3 mouse over). The user drags the thumb, clicks on the track to jump there and drag on, turns
// the wheel, uses the keys, or resets to the default, as on the knob (whose keyboard part it uses and
// whose mouse part its own extends). The drag and key sensitivity follows the track's travel length.
//
// GUI thread only.

#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"
#include "Corvel/DataModel/GUIWidgets/TGUISkinParamLinearMeterGraphics.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CSkinParamLinearSliderGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>
{
public:
  CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer,
                                 Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
      : TGUISkinParamLinearMeterGraphics(viewer, state)
  {
  }
};

// The knob's mouse part with a press of its own: on the thumb it starts a drag as on the knob; elsewhere
// it first moves the position to the point clicked on the track (unless the reset key is down).
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
  // widget, state, control and drawer are not owned and must outlive the part.
  CParamSliderMouseTarget(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget, CPushableWidgetState& state,
                          Controls::IParamControl& control, CSkinParamLinearSliderGraphics& drawer);

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;

private:
  CSkinParamLinearSliderGraphics& mDrawer;  // not owned
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the slider.
  explicit CSkinLinearParamSlider(Objects::ICaptureParam* param);
  ~CSkinLinearParamSlider() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  // Track orientation and drag direction.
  void SetOrientation(bool horizontal);
  // Pixel range of both parts; lasts until the track is resized.
  void SetPixelRange(int pixels);
  // Sets both parts' pixel range to the travel length of the track.
  void UpdatePixelRange();

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CSkinParamLinearSliderGraphics& GetSliderGraphics() { return mGraphics; }
  CParamSliderMouseTarget& GetMousePart() { return mMousePart; }
  CParamKnobKeyboardControl& GetKeyboardPart() { return mKeyboardPart; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  CSkinParamLinearSliderGraphics mGraphics;
  CParamSliderMouseTarget mMousePart;
  CParamKnobKeyboardControl mKeyboardPart;
  Core::TCommand<CSkinLinearParamSlider> mTrackSizeCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
