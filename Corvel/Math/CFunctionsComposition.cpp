/*
 * Runs a value through a list of one-variable functions, each taking the result of the one before.
 * The list comes from the aggregate base class; this class adds the evaluation order and the
 * cloning.
 */
#include "Corvel/Math/CFunctionsComposition.h"

#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Math {

char const* const CFunctionsComposition::kClassID = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

CFunctionsComposition::CFunctionsComposition(int count, int ownershipMode)
    : TNFunctionsAggregate<IFunction>(count, ownershipMode)
{
}

CFunctionsComposition::~CFunctionsComposition() {}

char const* CFunctionsComposition::GetClassID() const { return kClassID; }

// Entry 0 first; null entries pass the value through.
double CFunctionsComposition::Evaluate(double x) const
{
  // Starting from x makes an empty list return its argument.
  double value = x;
  const int count = mFunctions.GetSize();
  for (int i = 0; i < count; ++i)
  {
    if (mFunctions[i] != nullptr)
      value = mFunctions[i]->Evaluate(value);
  }
  return value;
}

// The copy constructor does the cloning, so the base class decides how the entries are copied.
IFunction* CFunctionsComposition::Clone() const { return new CFunctionsComposition(*this); }

TNFunctionsAggregate<IFunction>* CFunctionsComposition::CloneAggregate() const
{
  return new CFunctionsComposition(*this);
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CFunctionsComposition, Corvel::Math::IFunction);
