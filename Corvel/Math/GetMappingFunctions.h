#pragma once
// The function pair of a response-curve code (EParamValueCurve): the response function, which maps a
// position to a normalised value, and its inverse. Both are shared library instances that live as long as
// the program: the caller never deletes them and keeps them borrowed (ownership mode 0). Any call may come
// from any thread.

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

// Writes both out parameters, always; codes outside 0..12 give the Identity function twice.
void GetMappingFunctions(int code, IFunction const*& function, IFunction const*& inverse);

// The response-curve code (EParamValueCurve) of a skin's curve name: "log3", "log2", "log1",
// "square_root", "log", "exp", "square", "exp1", "exp2", "exp3", compared exactly (case sensitive, not
// trimmed). Null and every other text, "linear" among them, give kLinear; no name gives 3 or 9.
int GetResponseCurveCode(char const* name);

} // namespace Math
} // namespace Corvel
