#pragma once
// IFunction: a serialisable function of one variable, f(x). Function objects are the curves of the data
// model, the response curves of parameters, compiled skin formulas and DSP responses. Every concrete class
// knows its class identifier, so a stored tree of functions is recreated object by object through the type
// registry, and every object can be deep-copied with Clone.
//
// Contract of every implementation: Evaluate only reads the object (several threads may evaluate one object
// at once), never allocates and never fails; Clone returns a new object owned by the caller that shares
// nothing with this one. Functions are held and called through IFunction const.

#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Math {

class IFunction : public virtual Serialization::ITypeSerializable
{
public:
  // "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"
  static char const* const kInterfaceID;
  static char const* const kInterfaceName;

  virtual double Evaluate(double x) const = 0;
  // A deep copy, owned by the caller.
  virtual IFunction* Clone() const = 0;
  ~IFunction() override {}
};

} // namespace Math
} // namespace Corvel
