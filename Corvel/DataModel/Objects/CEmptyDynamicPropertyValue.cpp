/*
 * Implements a property value without state, so cloning is plain construction and equality is only
 * a question of type. GetMember answers the class identifier, and IsEqual relies on that answer
 * from the other object.
 */
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"

#include <cstring>

#include "Corvel/Runtime/TStaticFactory.h"

CORVEL_REGISTER_OBJECT_CLASS(Corvel::DataModel::Objects::CEmptyDynamicPropertyValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace Corvel {
namespace DataModel {
namespace Objects {

CEmptyDynamicPropertyValue::CEmptyDynamicPropertyValue() = default;

CEmptyDynamicPropertyValue::~CEmptyDynamicPropertyValue() = default;

Runtime::IDynamicObject* CEmptyDynamicPropertyValue::GetMember(char const* key)
{
  // The null test comes first because strcmp needs a valid string.
  if (key == nullptr || std::strcmp(key, kClassID) != 0)
    return nullptr;
  IDynamicPropertyValue* self = this;
  return self;
}

Runtime::IDynamicObject* CEmptyDynamicPropertyValue::GetMember(char const* key) const
{
  return const_cast<CEmptyDynamicPropertyValue*>(this)->GetMember(key);
}

IDynamicPropertyValue* CEmptyDynamicPropertyValue::Clone() const
{
  return new CEmptyDynamicPropertyValue();
}

bool CEmptyDynamicPropertyValue::IsEqual(IDynamicPropertyValue const& other) const
{
  return other.GetMember(kClassID) != nullptr;
}

bool CEmptyDynamicPropertyValue::Serialize(Serialization::IWriteDataStream&) const
{
  // Writing nothing counts as success, and DeSerialize likewise succeeds without reading, so the
  // two leave matching stream positions.
  return true;
}

bool CEmptyDynamicPropertyValue::DeSerialize(Serialization::IReadDataStream const&)
{
  return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
