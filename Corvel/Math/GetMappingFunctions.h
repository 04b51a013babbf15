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

} // namespace Math
} // namespace Corvel
