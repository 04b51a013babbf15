#pragma once
// Functions that return a constant whatever their arguments: CConstantFunction (one variable) and
// CConstantBinaryFunction (two variables). The formula builders make them for the literals of formulas of
// one and two variables; a parametrized function changes the ones that stand for a named numeric
// parameter with SetValue. Stored item: double "value".

#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CConstantFunction : public virtual IFunction
{
public:
  // "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}"
  static char const* const kClassID;

  explicit CConstantFunction(double value = 0.0);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CConstantFunction() override;
  char const* GetClassID() const override;
  double Evaluate(double x) const override;
  IFunction* Clone() const override;
  // A missing "value" sets 0 on a complete stream (result false); kept on an incremental one.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  double GetValue() const { return mValue; }
  void SetValue(double value) { mValue = value; }

private:
  double mValue;
};

class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
  // "{D21815E0-885C-4996-B493-90E08E953055}"
  static char const* const kClassID;

  explicit CConstantBinaryFunction(double value = 0.0);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CConstantBinaryFunction() override;
  char const* GetClassID() const override;
  double Evaluate(double x, double y) const override;
  IBinaryFunction* Clone() const override;
  // A missing "value" sets 0 on a complete stream (result false); kept on an incremental one.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  double GetValue() const { return mValue; }
  void SetValue(double value) { mValue = value; }

private:
  double mValue;
};

} // namespace Math
} // namespace Corvel
