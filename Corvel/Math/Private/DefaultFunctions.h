#pragma once
// The shared function instances the compositions start from and fall back to: the identity and the
// average, and the stored item name of a composition's inner function.

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"

namespace Corvel {
namespace Math {
namespace Detail {

constexpr char const* kFunctionItemName = "function";

inline IFunction const& SharedIdentity() { return TFunction<&FunctionsLibrary::Identity>::GetInstance(); }
inline IBinaryFunction const& SharedAverage()
{
  return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

} // namespace Detail
} // namespace Math
} // namespace Corvel
