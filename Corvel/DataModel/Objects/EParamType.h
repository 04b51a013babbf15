#pragma once
// The parameter type code of a parameter description, and the rule that constrains a value to its type:
// booleans and two-state parameters snap to an end of their range, integers (also enumerations) round to
// whole numbers, reals stay as they are. The code is 32-bit and comes from stored data too: codes outside
// 0..3 behave as real.

#include <cstdint>

namespace Corvel {
namespace DataModel {
namespace Objects {

enum EParamType : int32_t
{
  kParamTypeBoolean = 0,
  kParamTypeInteger = 1,
  kParamTypeReal = 2,
  kParamTypeTwoState = 3
};

// Types 0 and 3: the maximum when value - minimum > (maximum - minimum) * 0.5, else the minimum (the
// midpoint and a value that is not a number give the minimum). Type 1: rounded half away from zero. Other
// types: value unchanged. Never clamps to the range.
double ConstrainParamValue(EParamType type, double value, double minimum, double maximum);

// The value a parameter of that type and range keeps: clamped to the range as the parameter objects clamp
// (the minimum first, then the maximum), then constrained to the type. A value that is not a number stays
// one.
double LimitParamValue(EParamType type, double value, double minimum, double maximum);

// Returns whether type snaps values to the ends of the range (boolean or two-state).
inline bool IsTwoStateParamType(EParamType type)
{
  return type == kParamTypeBoolean || type == kParamTypeTwoState;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
