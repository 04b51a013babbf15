#pragma once
// CConstantComposition: a function of one variable applied to a constant, function(constFunction); the
// formula builders compile a call such as sin(2) in a constant formula into one. Each sub-function has its
// own ownership holder (pointer plus mode; copying a holder clones). Stored items: typed pointers
// "function" and "constFunction". A missing item on a complete stream falls back to the shared Identity
// function (borrowed) or a new constant of value 0 (owned).

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CConstantComposition : public virtual IConstant
{
public:
  // "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}"
  static char const* const kClassID;

  // An owned copy of the Identity function and an owned constant of value 0: value 0.
  CConstantComposition();
  // Both holders take the given mode; a null sub-function is replaced by its default (Identity borrowed,
  // a new constant 0 owned).
  CConstantComposition(IFunction const* function, IConstant const* constFunction, int ownershipMode);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CConstantComposition() override;
  char const* GetClassID() const override;
  double GetValue() const override;
  IConstant* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  IFunction const* GetFunction() const { return mFunction.Get(); }
  IConstant const* GetConstFunction() const { return mConstFunction.Get(); }

private:
  Core::TOwnershipWithClone<IFunction const> mFunction;
  Core::TOwnershipWithClone<IConstant const> mConstFunction;
};

} // namespace Math
} // namespace Corvel
