#pragma once
// ICurveViewer: what a curve display follows of a curve: a configuration per axis (input range for x,
// output range for y), the orientation of the display and the position at which the curve is drawn
// above a position of the x axis. The capture state is the curve's.

#include "Corvel/DataModel/Controls/IParamViewerConfig.h"
#include "Corvel/DataModel/ICapture.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class ICurveViewer : public virtual Core::IConstCapture
{
public:
  // Horizontal (false) or vertical (true) display.
  virtual void SetVertical(bool vertical) = 0;
  virtual bool IsVertical() = 0;
  // The configuration of the x axis (the curve's input).
  virtual IParamViewerConfig const& GetInputRange() const = 0;
  virtual IParamViewerConfig& GetInputRange() = 0;
  // The configuration of the y axis (the curve's value).
  virtual IParamViewerConfig const& GetOutputRange() const = 0;
  virtual IParamViewerConfig& GetOutputRange() = 0;
  virtual Objects::IConstCaptureCurve& GetCurve() = 0;
  // The y position of the curve above the x position xPosition.
  virtual double Evaluate(double xPosition, bool clamp) = 0;
  // Both axes back to their natural positions counts.
  virtual void ResetPositionsCount() = 0;
  // Anything shown changed: the curve, its value, a configuration or the orientation.
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  // A configuration or the orientation changed.
  virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
  // The zoom of an axis changed.
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
