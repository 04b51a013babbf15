#pragma once
// CBinaryFunctionComposition: a function of one variable applied to a function of two variables,
// function(binaryFunction(x, y)); the formula builders compile a call such as sin(e) in a two-variable
// formula into one. Each sub-function has its own ownership holder (pointer plus mode; copying a holder
// clones). Stored items: typed pointers "function" and "binaryFunction". A missing item on a complete
// stream falls back to the shared Identity or Average function, borrowed.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CBinaryFunctionComposition : public virtual IBinaryFunction
{
public:
  // "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}"
  static char const* const kClassID;

  // The shared Identity and Average functions, borrowed: evaluates to (x + y) * 0.5.
  CBinaryFunctionComposition();
  // Both holders take the given mode; a null sub-function is replaced by the shared default, borrowed.
  CBinaryFunctionComposition(IFunction const* function, IBinaryFunction const* binaryFunction, int ownershipMode);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CBinaryFunctionComposition() override;
  char const* GetClassID() const override;
  double Evaluate(double x, double y) const override;
  IBinaryFunction* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  IFunction const* GetFunction() const { return mFunction.Get(); }
  IBinaryFunction const* GetBinaryFunction() const { return mBinaryFunction.Get(); }

private:
  Core::TOwnershipWithClone<IFunction const> mFunction;
  Core::TOwnershipWithClone<IBinaryFunction const> mBinaryFunction;
};

} // namespace Math
} // namespace Corvel
