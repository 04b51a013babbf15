#pragma once
// ISurfaceViewer: what a surface display follows of a surface: a configuration per axis (x and y the
// surface's inputs, z its value) and the position of the surface above a point of the x-y plane. The
// capture state is the surface's.

#include "Corvel/DataModel/Controls/IParamViewerConfig.h"
#include "Corvel/DataModel/ICapture.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
  virtual IParamViewerConfig const& GetXConfig() const = 0;
  virtual IParamViewerConfig& GetXConfig() = 0;
  virtual IParamViewerConfig const& GetYConfig() const = 0;
  virtual IParamViewerConfig& GetYConfig() = 0;
  virtual IParamViewerConfig const& GetZConfig() const = 0;
  virtual IParamViewerConfig& GetZConfig() = 0;
  // The z position of the surface above the point (xPosition, yPosition).
  virtual double Evaluate(double xPosition, double yPosition, bool clamp) = 0;
  // Every axis back to its natural positions count.
  virtual void ResetPositionsCount() = 0;
  // Anything shown changed: the surface, its value or a configuration.
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual Objects::IConstCaptureSurface& GetSurface() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
