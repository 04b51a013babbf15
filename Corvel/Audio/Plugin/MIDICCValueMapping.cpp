/*
 * Converts between a controller position and a parameter value by working in the parameter's
 * position space, where both bounds of the assignment are first mapped. The two functions mirror
 * each other, so a change to one needs its counterpart in the other.
 */
#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"

#include "Corvel/Math/GetMappingFunctions.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

double NormalizedToParamValue(DataModel::Objects::IConstParamInfo const& info, IMIDICCSetting const& setting,
                              double position)
{
  Math::IFunction const* forward = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetMappingFunctions(setting.GetCurve(), forward, inverse);
  DataModel::Objects::IParamPositionMapper const& mapper = info.GetPositionMapper();
  const double pmin = mapper.ValueToPosition(setting.GetMin());
  const double pmax = mapper.ValueToPosition(setting.GetMax());
  // The position goes to the curve unclamped. Bounds may run downwards: with a linear curve and
  // pmin 0.8, pmax 0.2, position 0.25 gives 0.8 - 0.6 * 0.25 = 0.65.
  return mapper.PositionToValue(pmin + (pmax - pmin) * forward->Evaluate(position));
}

double ParamValueToNormalized(DataModel::Objects::IConstParamInfo const& info, IMIDICCSetting const& setting,
                              double value)
{
  Math::IFunction const* forward = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetMappingFunctions(setting.GetCurve(), forward, inverse);
  DataModel::Objects::IParamPositionMapper const& mapper = info.GetPositionMapper();
  const double pmin = mapper.ValueToPosition(setting.GetMin());
  const double pmax = mapper.ValueToPosition(setting.GetMax());
  double t = mapper.ValueToPosition(value) - pmin;
  // With equal bounds t stays the plain offset from pmin, which avoids dividing by zero.
  if (pmax != pmin)
    t /= pmax - pmin;
  // Values outside the assigned bounds land on the nearer end.
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return inverse->Evaluate(t);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
