#pragma once
// IParamViewer: the model side of a widget that shows a parameter as a position on a normalised axis (the
// angle of a knob, the travel of a slider, the fill of a meter). It maps the parameter's value with its
// configuration, follows the parameter and tells its widget when the position changes. The capture
// state is the viewer's own gesture (only a control has one); the parameter-capture mirror is captured
// while the parameter is.

#include "Corvel/DataModel/ICapture.h"
#include "Corvel/DataModel/Controls/IParamViewerConfig.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
  // The viewed parameter.
  virtual Objects::IConstCaptureParam* GetConstParam() = 0;
  // The last computed position.
  virtual double GetPosition() = 0;
  // Captured while the viewed parameter is captured.
  virtual Core::ICapture& GetParamCapture() = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
