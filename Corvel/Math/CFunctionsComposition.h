#pragma once
// CFunctionsComposition: applies a list of functions of one variable in order, entry 0 first: the list
// [f, g] computes g(f(x)). Null entries pass the value through; an empty composition returns its argument.
// The formula builders compile a call such as sin(e) into a composition of two owned entries (entry 0 the
// argument e, entry 1 the function). The list, its storage and ownership are those of TNFunctionsAggregate.

#include "Corvel/Math/TNFunctionsAggregate.h"

namespace Corvel {
namespace Math {

class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
  // "{C6B18AB7-10C4-46c3-975E-91255060ECA9}"
  static char const* const kClassID;

  explicit CFunctionsComposition(int count = 0, int ownershipMode = 0);
  CFunctionsComposition(CFunctionsComposition const& other) = default;
  CFunctionsComposition& operator=(CFunctionsComposition const& other) = default;

  ~CFunctionsComposition() override;
  char const* GetClassID() const override;
  double Evaluate(double x) const override;
  IFunction* Clone() const override;
  TNFunctionsAggregate<IFunction>* CloneAggregate() const override;
};

} // namespace Math
} // namespace Corvel
