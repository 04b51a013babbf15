#pragma once
// CConstant: the IConstant implementation, a number that can be stored, cloned and changed. The formula
// builders make one for every literal of a formula; parametrized functions change the value of the ones
// that stand for a named numeric parameter. Stored item: double "value".

#include "Corvel/Math/IConstant.h"

namespace Corvel {
namespace Math {

class CConstant : public virtual IConstant
{
public:
  // "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}"
  static char const* const kClassID;

  explicit CConstant(double value = 0.0);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CConstant() override;
  char const* GetClassID() const override;
  double GetValue() const override;
  IConstant* Clone() const override;
  // A missing "value" sets 0 and fails on a complete stream; keeps the value on an incremental one.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Replaces the value; nothing is notified. Called by the owner while no other thread uses the object.
  void SetValue(double value);

private:
  double mValue;
};

} // namespace Math
} // namespace Corvel
