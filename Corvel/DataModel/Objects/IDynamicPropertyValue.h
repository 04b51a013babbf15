#pragma once
// The value of a custom property: any object known to the type registry that can answer keys, clone itself,
// compare itself and be stored (the hosted plug-in slots, the parameter-mapping and MIDI-routing tables,
// sub-skin data). CEmptyDynamicPropertyValue is the value a custom property starts from.

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject, public virtual Serialization::ITypeSerializable
{
public:
  static constexpr char const* kInterfaceID = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
  static constexpr char const* kInterfaceName = "IDynamicPropertyValue";

  // A new copy, owned by the caller.
  virtual IDynamicPropertyValue* Clone() const = 0;
  virtual bool IsEqual(IDynamicPropertyValue const& other) const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
