#pragma once
// Reading and printing a parameter value by parameter type (0 boolean, 1 integer, 2 real, 3 two-state), in
// the C locale whatever locale the host process has set.

#include "Corvel/DataModel/Objects/EParamType.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

// Reads text from its start (leading white space and a sign accepted, trailing characters ignored, at least
// one character consumed). Boolean and two-state: a base-10 integer, else exactly "true" or "yes" (1) and
// "false" or "no" (0); integer: a base-10 integer cut to 32 bits ("12.7" gives 12); other types: a real
// number. On success stores value and returns true; otherwise returns false and leaves value untouched.
bool TextToParamValue(char const* text, double& value, Objects::EParamType type);

// value printed with "%.0f" for types 0, 1 and 3 and with "%.2f" for the others, as a new array that the
// caller frees with delete[].
char* FormatParamValue(Objects::EParamType type, double value);

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
