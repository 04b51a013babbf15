#pragma once

// TIParametrizedFunction<I>: a formula compiled once and kept open. Every name in it that is neither "pi", nor a
// variable, nor a library function is a parameter, bound later by name to a number, to a function of one variable
// or to a function of two variables, as often as the owner likes, without compiling again. The skin model's formula
// objects bind each name to the model object of the same identifier and rebind it whenever that object changes.
//
// I is the kind of the compiled root: IConstant, IFunction or IBinaryFunction. Made by the parametrized entries of
// ParseFormula.h; the caller deletes it. No locks: bind and evaluate on one thread, or serialise them.

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

template <class I>
class TIParametrizedFunction
{
public:
  // The compiled root, owned by this object and valid while it lives.
  virtual I const* GetFunction() const = 0;
  // Sets every number parameter of that name; false for a null or unknown name.
  virtual bool SetParameter(char const* name, double value) = 0;
  // Points every function parameter of that name at one copy of function (the function itself is not kept);
  // false for a null or unknown name.
  virtual bool SetParameter(char const* name, IFunction const& function) = 0;
  virtual bool SetParameter(char const* name, IBinaryFunction const& function) = 0;
  // New iterators over the parameter names of each kind, each name once, in no particular order; the caller
  // deletes them. The texts stay valid while this object lives.
  virtual Containers::IConstValueIterator<char const*>* GetConstantParameterNames() const = 0;
  virtual Containers::IConstValueIterator<char const*>* GetFunctionParameterNames() const = 0;
  virtual Containers::IConstValueIterator<char const*>* GetBinaryFunctionParameterNames() const = 0;
  virtual ~TIParametrizedFunction() {}
};

} // namespace Math
} // namespace Corvel
