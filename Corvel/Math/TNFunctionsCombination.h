#pragma once
// Combinations of two sub-functions through a combining function of two variables: the result is
// combineFunction(func1(args), func2(args)), func1 evaluated first. The formula builders compile every
// operator with two operands into one. Three concrete classes differ only in the kind I of their
// sub-functions and in the default a missing sub-function takes when loading:
//
//   CFunctionsCombination        I = IFunction         args (x)      default: a copy of Identity
//   CBinaryFunctionsCombination  I = IBinaryFunction   args (x, y)   default: a copy of Average
//   CConstantsCombination        I = IConstant         no args       default: a new CConstant of 0
//
// One ownership mode covers all three sub-functions (1: owned and deleted by the combination; any other
// value: borrowed). None of them is ever null. Stored items: typed pointers "func1", "func2" and
// "combineFunction". Clone, and every successful load, leave a combination that owns all three.

#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

template <class I>
class TNFunctionsCombination : public virtual I
{
public:
  // Takes the three sub-functions with the given mode; none may be null.
  TNFunctionsCombination(I const* func1, I const* func2, IBinaryFunction const* combineFunction,
                         int ownershipMode);
  TNFunctionsCombination(TNFunctionsCombination const&) = delete;
  TNFunctionsCombination& operator=(TNFunctionsCombination const&) = delete;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~TNFunctionsCombination() override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // A new default sub-function of kind I, owned by the caller.
  virtual I* CreateDefaultFunction() const = 0;

  I const* GetFunc1() const { return mFunc1; }
  I const* GetFunc2() const { return mFunc2; }
  IBinaryFunction const* GetCombineFunction() const { return mCombineFunction; }
  int GetOwnershipMode() const { return mOwnershipMode; }

protected:
  bool OwnsFunctions() const { return mOwnershipMode == 1; }

  I const* mFunc1;
  I const* mFunc2;
  IBinaryFunction const* mCombineFunction;
  int mOwnershipMode;
};

extern template class TNFunctionsCombination<IFunction>;
extern template class TNFunctionsCombination<IBinaryFunction>;
extern template class TNFunctionsCombination<IConstant>;

class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
  // "{FA439331-DF20-4e00-8922-1FEEE83F9B39}"
  static char const* const kClassID;

  // The shared Identity function twice and the shared Average function, borrowed: evaluates to x.
  CFunctionsCombination();
  CFunctionsCombination(IFunction const* func1, IFunction const* func2, IBinaryFunction const* combineFunction,
                        int ownershipMode);

  ~CFunctionsCombination() override;
  char const* GetClassID() const override;
  double Evaluate(double x) const override;
  IFunction* Clone() const override;
  IFunction* CreateDefaultFunction() const override;
};

class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
  // "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}"
  static char const* const kClassID;

  // The shared Average function three times, borrowed: evaluates to (x + y) * 0.5.
  CBinaryFunctionsCombination();
  CBinaryFunctionsCombination(IBinaryFunction const* func1, IBinaryFunction const* func2,
                              IBinaryFunction const* combineFunction, int ownershipMode);

  ~CBinaryFunctionsCombination() override;
  char const* GetClassID() const override;
  double Evaluate(double x, double y) const override;
  IBinaryFunction* Clone() const override;
  IBinaryFunction* CreateDefaultFunction() const override;
};

class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
  // "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}"
  static char const* const kClassID;

  // A shared constant of value 0 twice and the shared Average function, borrowed: value 0.
  CConstantsCombination();
  CConstantsCombination(IConstant const* func1, IConstant const* func2, IBinaryFunction const* combineFunction,
                        int ownershipMode);

  ~CConstantsCombination() override;
  char const* GetClassID() const override;
  double GetValue() const override;
  IConstant* Clone() const override;
  IConstant* CreateDefaultFunction() const override;
};

} // namespace Math
} // namespace Corvel
