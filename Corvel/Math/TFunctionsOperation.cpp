/*
 * Evaluates a list of functions at one x and folds the results with F, taking the list itself from
 * TNFunctionsAggregate. The template bodies are compiled here for four operations, which the
 * header declares extern, and each is registered under IFunction so that it can be recreated from
 * its class identifier.
 */
#include "Corvel/Math/TFunctionsOperation.h"

#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Math {

// These pointers are constant-initialised from literals, so they are set before any registration
// code runs at load.
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Sum>::kClassID =
    "{B8280134-87FF-44ae-809E-1B645160B214}";
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Difference>::kClassID =
    "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Product>::kClassID =
    "{3D5E106B-C306-476c-8817-24E755168A5C}";
template <> char const* const TFunctionsOperation<&FunctionsLibrary::Division>::kClassID =
    "{41B8F3B2-540C-4c85-B874-FFA435C71129}";

template <double (*F)(double, double)>
TFunctionsOperation<F>::TFunctionsOperation(int count, int ownershipMode)
    : TNFunctionsAggregate<IFunction>(count, ownershipMode)
{
}

template <double (*F)(double, double)>
TFunctionsOperation<F>::~TFunctionsOperation()
{
}

template <double (*F)(double, double)>
char const* TFunctionsOperation<F>::GetClassID() const
{
  return kClassID;
}

// Folds from the left; null entries are skipped and a null entry 0 starts from 0.
template <double (*F)(double, double)>
double TFunctionsOperation<F>::Evaluate(double x) const
{
  const int count = mFunctions.GetSize();
  if (count == 0)
    return 0.0;
  // Zero is not neutral for every F: Product over (null, 3) gives 0 * 3 = 0, not 3.
  double accumulator = mFunctions[0] != nullptr ? mFunctions[0]->Evaluate(x) : 0.0;
  for (int i = 1; i < count; ++i)
  {
    // Skipping leaves the accumulator as it is: Difference over 5, null, 2 gives 5 - 2 = 3.
    if (mFunctions[i] != nullptr)
      accumulator = F(accumulator, mFunctions[i]->Evaluate(x));
  }
  return accumulator;
}

// The base copy constructor clones every non-null entry and takes ownership, so the copy does not
// depend on entries the original merely borrowed.
template <double (*F)(double, double)>
IFunction* TFunctionsOperation<F>::Clone() const
{
  return new TFunctionsOperation(*this);
}

template <double (*F)(double, double)>
TNFunctionsAggregate<IFunction>* TFunctionsOperation<F>::CloneAggregate() const
{
  return new TFunctionsOperation(*this);
}

// Another F needs an instantiation here besides its identifier and registration, because the
// header does not contain the member bodies.
template class TFunctionsOperation<&FunctionsLibrary::Sum>;
template class TFunctionsOperation<&FunctionsLibrary::Difference>;
template class TFunctionsOperation<&FunctionsLibrary::Product>;
template class TFunctionsOperation<&FunctionsLibrary::Division>;

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Sum>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Difference>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Product>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Division>,
                             Corvel::Math::IFunction);
