#pragma once
// TFunctionsOperation<&F>: an n-ary operation over a list of functions of one variable, folded from the
// left with a primitive of two variables: Sum (e0 + e1 + ...), Difference (e0 - e1 - ...), Product and
// Division (e0 / e1 / ..., no guard against a zero divisor). Null entries are skipped; a null entry 0
// starts the fold from 0, and an empty list gives 0. The list, its storage and ownership are those of
// TNFunctionsAggregate.

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TNFunctionsAggregate.h"

namespace Corvel {
namespace Math {

template <double (*F)(double, double)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
  static char const* const kClassID;

  explicit TFunctionsOperation(int count = 0, int ownershipMode = 0);
  TFunctionsOperation(TFunctionsOperation const& other) = default;
  TFunctionsOperation& operator=(TFunctionsOperation const& other) = default;

  ~TFunctionsOperation() override;
  char const* GetClassID() const override;
  double Evaluate(double x) const override;
  IFunction* Clone() const override;
  TNFunctionsAggregate<IFunction>* CloneAggregate() const override;
};

// Class identifiers, defined in TFunctionsOperation.cpp.
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Sum>::kClassID;
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Difference>::kClassID;
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Product>::kClassID;
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Division>::kClassID;

extern template class TFunctionsOperation<&FunctionsLibrary::Sum>;
extern template class TFunctionsOperation<&FunctionsLibrary::Difference>;
extern template class TFunctionsOperation<&FunctionsLibrary::Product>;
extern template class TFunctionsOperation<&FunctionsLibrary::Division>;

} // namespace Math
} // namespace Corvel
