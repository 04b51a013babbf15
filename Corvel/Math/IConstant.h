#pragma once
// IConstant: a serialisable value without variables: the literals of compiled formulas and the constant
// trees built from them. Same contract as IFunction: GetValue only reads; Clone is a deep copy owned by the
// caller.

#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Math {

class IConstant : public virtual Serialization::ITypeSerializable
{
public:
  // "{EAD44198-7EE3-4880-BC12-476597EF40AA}"
  static char const* const kInterfaceID;
  static char const* const kInterfaceName;

  virtual double GetValue() const = 0;
  // A deep copy, owned by the caller.
  virtual IConstant* Clone() const = 0;
  ~IConstant() override {}
};

} // namespace Math
} // namespace Corvel
