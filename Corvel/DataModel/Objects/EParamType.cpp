/*
 * Fits a value to its parameter type, either as given or after clamping it to the range.
 */
#include "Corvel/DataModel/Objects/EParamType.h"

#include <cmath>

#include "Corvel/DataModel/Private/ParamClamp.h"
#include "Corvel/Math/FunctionsLibrary.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

double ConstrainParamValue(EParamType type, double value, double minimum, double maximum)
{
  if (IsTwoStateParamType(type))
    return (value - minimum > (maximum - minimum) * 0.5) ? maximum : minimum;
  if (type == kParamTypeInteger)
    return Math::RoundToSignificantDigits(-1, value);
  return value;
}

double LimitParamValue(EParamType type, double value, double minimum, double maximum)
{
  // This test must come first: a two-state type would otherwise turn a value that is not a number
  // into an end of the range.
  if (std::isnan(value))
    return value;
  return ConstrainParamValue(type, Private::ClampParamValue(value, minimum, maximum), minimum, maximum);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
