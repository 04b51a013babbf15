#pragma once
// The range rule of the parameter objects: a value below the minimum becomes the minimum, then a value
// above the maximum becomes the maximum (so with the minimum above the maximum everything becomes the
// maximum); a value that is not a number stays one and is then ignored, since it never differs.

namespace Corvel {
namespace DataModel {
namespace Private {

inline double ClampParamValue(double value, double minimum, double maximum)
{
  const double raised = minimum > value ? minimum : value;
  return maximum < raised ? maximum : raised;
}

// True when a compares less or greater than b (never for a value that is not a number).
inline bool ParamValueDiffers(double a, double b)
{
  return a < b || a > b;
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
