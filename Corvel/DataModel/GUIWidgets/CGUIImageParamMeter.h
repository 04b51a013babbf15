#pragma once
// The display-only meter widgets; both take no input and let the mouse pass.
//
// CGUIImageParamMeter ("IMAGE_PARAM_METER"): one frame of a film strip chosen by the parameter's position,
// from the plain strip while enabled and the "_disabled" strip while disabled.
//
// CGUIImageParamLinearMeter ("IMAGE_PARAM_LINEAR_METER"): a track filled up to the position with an
// optional thumb at the position (the slider's drawer with two states: 1 plain, 0 "_disabled").
//
// GUI thread only.

#include "Corvel/DataModel/Controls/CParamViewer.h"
#include "Corvel/DataModel/GUIWidgets/CInactiveWidgetState.h"
#include "Corvel/DataModel/GUIWidgets/TGUISkinParamLinearMeterGraphics.h"
#include "Corvel/DataModel/GUIWidgets/TParamFilmStripGraphics.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamMeterGraphics
    : public TParamFilmStripGraphics<InactiveWidget::EStateValue, InactiveWidget::kStatesCount>
{
public:
  CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<InactiveWidget::EStateValue>& state)
      : TParamFilmStripGraphics(viewer, state)
  {
  }
};

class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, InactiveWidget::kStatesCount,
                                              GUI::IWidgetBase::EWidgetState>
{
public:
  CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer,
                                    Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
      : TGUISkinParamLinearMeterGraphics(viewer, state)
  {
    Refresh();
  }

protected:
  // 0 (inactive) while disabled, else 1.
  int MapState(GUI::IWidgetBase::EWidgetState state) const override
  {
    return state == GUI::IWidgetBase::kDisabled ? InactiveWidget::kInactive : InactiveWidget::kActive;
  }
};

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the meter (or the next Connect of the viewer).
  explicit CGUIImageParamMeter(Objects::IConstCaptureParam* param);
  ~CGUIImageParamMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  Controls::CParamViewer& GetViewer() { return mViewer; }
  CInactiveWidgetState& GetWidgetState() { return mState; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() { return mGraphics; }

private:
  Controls::CParamViewer mViewer;
  CInactiveWidgetState mState;
  CGUIImageParamMeterGraphics mGraphics;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the meter (or the next Connect of the viewer).
  explicit CGUIImageParamLinearMeter(Objects::IConstCaptureParam* param);
  ~CGUIImageParamLinearMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  Controls::CParamViewer& GetViewer() { return mViewer; }
  CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return mGraphics; }

private:
  Controls::CParamViewer mViewer;
  CGUIImageParamLinearMeterGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
