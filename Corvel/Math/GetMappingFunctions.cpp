/*
 * Turns a response-curve name into a code, and a code into two shared function objects, the curve
 * and its inverse. A skin's text goes through GetResponseCurveCode first, and the code it returns
 * can be passed straight to GetMappingFunctions. Both fall back to the linear curve on input they
 * do not know, so neither reports an error to its caller.
 */
#include "Corvel/Math/GetMappingFunctions.h"

#include <cstring>

#include "Corvel/Math/TFunction.h"

namespace Corvel {
namespace Math {

void GetMappingFunctions(int code, IFunction const*& function, IFunction const*& inverse)
{
  using namespace DataModel::Objects;
  // Starting from Identity covers every code without a case of its own; Identity is its own
  // inverse, so one instance serves both ways.
  IFunction const* forward = &TFunction<&FunctionsLibrary::Identity>::GetInstance();
  IFunction const* backward = forward;
  switch (code)
  {
  // Position 0.5 gives ln 501 / ln 1001, about 0.9, and NormExp3 brings 0.9 back to about 0.5.
  case kLog3:
    forward = &TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
    break;
  case kLog2:
    forward = &TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
    break;
  case kLog1:
    forward = &TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
    break;
  // The round trip holds for x >= 0 only: SquareRoot turns -0.5 into 0, and Square(0) stays 0.
  case kSquareRoot:
    forward = &TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::Square>::GetInstance();
    break;
  case kLog:
    forward = &TFunction<&FunctionsLibrary::NormLog>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormExp>::GetInstance();
    break;
  case kExp:
    forward = &TFunction<&FunctionsLibrary::NormExp>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormLog>::GetInstance();
    break;
  case kSquare:
    forward = &TFunction<&FunctionsLibrary::Square>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
    break;
  case kExp1:
    forward = &TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
    break;
  case kExp2:
    forward = &TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
    break;
  case kExp3:
    forward = &TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
    backward = &TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
    break;
  default: // kLog0, kLinear, kExp0 and codes outside the table
    break;
  }
  function = forward;
  inverse = backward;
}

int GetResponseCurveCode(char const* name)
{
  using namespace DataModel::Objects;
  struct SName
  {
    char const* mName;
    int mCode;
  };
  static const SName kNames[] = {
      {"log3", kLog3}, {"log2", kLog2}, {"log1", kLog1}, {"square_root", kSquareRoot}, {"log", kLog},
      {"exp", kExp},   {"square", kSquare}, {"exp1", kExp1}, {"exp2", kExp2}, {"exp3", kExp3},
  };
  // strcmp must not be given a null pointer.
  if (name == nullptr)
    return kLinear;
  for (SName const& entry : kNames)
  {
    // Whole strings are compared, so "log" does not stop at the earlier entry "log1".
    if (std::strcmp(name, entry.mName) == 0)
      return entry.mCode;
  }
  return kLinear;
}

} // namespace Math
} // namespace Corvel
