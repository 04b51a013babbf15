#pragma once
// Function proxies: stand-ins that forward every evaluation to a replaceable target. The formula builders
// put one wherever a parametrized formula names a function parameter; the parametrized function later
// points all proxies of that name at the function the model binds to it, so a compiled formula takes new
// functions without being parsed again.
//
// A proxy always has a target: without one (construction with null, a failed load from a complete stream,
// a stored null) it uses its default, borrowed: the shared Identity function for CFunctionProxy, the shared
// Average function for CBinaryFunctionProxy. Stored item: the target as the typed pointer "value".

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CFunctionProxy : public virtual IFunction
{
public:
  // "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}"
  static char const* const kClassID;

  // Takes target with the mode (1: owned); a null target gives the default target, borrowed.
  explicit CFunctionProxy(IFunction const* target = nullptr, int ownershipMode = 0);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CFunctionProxy() override;
  char const* GetClassID() const override;
  double Evaluate(double x) const override;
  // A proxy owning a clone of the target.
  IFunction* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Replaces the target; the previous one is deleted when owned and different. Null gives the default.
  void SetTarget(IFunction const* target, int ownershipMode);
  IFunction const* GetTarget() const { return mTarget.Get(); }
  int GetOwnershipMode() const { return mTarget.GetMode(); }

private:
  Core::TOwnershipWithClone<IFunction const> mTarget;
};

class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
  // "{3F409A8F-20F5-4531-80DA-99441215C125}"
  static char const* const kClassID;

  // Takes target with the mode (1: owned); a null target gives the default target, borrowed.
  explicit CBinaryFunctionProxy(IBinaryFunction const* target = nullptr, int ownershipMode = 0);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CBinaryFunctionProxy() override;
  char const* GetClassID() const override;
  double Evaluate(double x, double y) const override;
  // A proxy owning a clone of the target.
  IBinaryFunction* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Replaces the target; the previous one is deleted when owned and different. Null gives the default.
  void SetTarget(IBinaryFunction const* target, int ownershipMode);
  IBinaryFunction const* GetTarget() const { return mTarget.Get(); }
  int GetOwnershipMode() const { return mTarget.GetMode(); }

private:
  Core::TOwnershipWithClone<IBinaryFunction const> mTarget;
};

} // namespace Math
} // namespace Corvel
