#pragma once
// IBinaryFunction: a serialisable function of two variables, f(x, y): the values of surfaces, compiled
// two-variable formulas and the combining functions of the combinators. Same contract as IFunction:
// Evaluate only reads and never allocates; Clone is a deep copy owned by the caller.

#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Math {

class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
  // "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"
  static char const* const kInterfaceID;
  static char const* const kInterfaceName;

  virtual double Evaluate(double x, double y) const = 0;
  // A deep copy, owned by the caller.
  virtual IBinaryFunction* Clone() const = 0;
  ~IBinaryFunction() override {}
};

} // namespace Math
} // namespace Corvel
