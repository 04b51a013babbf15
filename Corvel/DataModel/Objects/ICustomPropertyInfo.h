#pragma once
// The description of a custom property: its default value and, optionally, the factory with which the
// property creates the objects that its value holds.

#include "Corvel/DataModel/IObjectInfo.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
  virtual IDynamicPropertyValue const& GetDefaultValue() const = 0;
  // Null when there is none.
  virtual Runtime::IClonableNamedObjectsFactory* GetObjectsFactory() const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
