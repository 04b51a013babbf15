#pragma once
// CParamKnobGraphics: the drawer of the image knob and the image parameter button: one film strip per
// pushable state (index table of CPushableWidgetState), showing the frame nearest to the control's
// position. GUI thread only.

#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/DataModel/GUIWidgets/TParamFilmStripGraphics.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CParamKnobGraphics : public TParamFilmStripGraphics<PushableWidget::EStateValue, PushableWidget::kStatesCount>
{
public:
  CParamKnobGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<PushableWidget::EStateValue>& state)
      : TParamFilmStripGraphics(viewer, state)
  {
  }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
