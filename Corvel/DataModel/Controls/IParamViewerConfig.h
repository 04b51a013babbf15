#pragma once
// IParamViewerConfig: how a viewer maps a parameter's value to a position on a normalised axis (0..1) and
// back: the number of discrete positions, reversal, a response curve, a logarithmic scale or the
// parameter's own position mapper, and a zoom window with an offset. Skins set these through the
// attributes "positions_count", "reverse", "response_curve", "scale" ("log"), "use_parameter_curve",
// "zoom", "offset", "enable_positions_zoom", "positions_zoom_base_factor" and "max_positions_zoom".

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/DataModel/IReverse.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class IParamViewerConfig : public virtual IReverse
{
public:
  // The parameter description in use.
  virtual Objects::IConstParamInfo const& GetParamInfo() const = 0;
  // The response curve by its code (EParamValueCurve).
  virtual void SetResponseCurve(int code) = 0;
  // The response curve as a pair: function maps a position to a normalised value, inverse the other way.
  // Both are borrowed and must outlive the configuration.
  virtual void SetMappingFunctions(Math::IFunction const* function, Math::IFunction const* inverse) = 0;
  virtual void SetLogScale(bool logScale) = 0;
  // Use the description's own position mapper (on by default).
  virtual void SetUseParameterCurve(bool use) = 0;
  virtual void SetZoom(double zoom) = 0;
  virtual double GetZoom() const = 0;
  virtual void SetOffset(double offset) = 0;
  virtual double GetOffset() const = 0;
  virtual void EnablePositionsZoom(bool enable) = 0;
  virtual bool IsPositionsZoomEnabled() const = 0;
  virtual void SetPositionsZoomBaseFactor(int factor) = 0;
  // -1: no limit.
  virtual void SetMaxPositionsZoom(int maximum) = 0;
  // -1: continuous. Discrete parameter types are limited to their natural count.
  virtual void SetPositionsCount(int count) = 0;
  virtual int GetPositionsCount() const = 0;
  // The positions count multiplied by the positions zoom.
  virtual int GetZoomedPositionsCount() const = 0;
  // The number of positions that the visible window spans.
  virtual double GetZoomedPositionsSpan() const = 0;
  // Back to the natural count of the parameter type.
  virtual void ResetPositionsCount() = 0;
  // The position of the description's default value.
  virtual double GetDefaultPosition(bool clamp) const = 0;
  // The positions of the minimum and the maximum (swapped when reversed).
  virtual double GetStartPosition(bool clamp) const = 0;
  virtual double GetEndPosition(bool clamp) const = 0;
  virtual double ValueToPosition(double value, bool clamp) const = 0;
  virtual double PositionToValue(double position) const = 0;
  // Fired on every change of the mapping.
  virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual Core::IEventProvider& GetOffsetChangedEvent() = 0;
  // Fired when another description is set.
  virtual Core::IEventProvider& GetParamInfoChangedEvent() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
