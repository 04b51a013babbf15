/*
 * Describes a custom property by adding an owned default value and an optional owned objects
 * factory to the name and comment of its base. Copies are deep: construction and CopyFrom clone
 * both parts from the source, so two descriptions never share them.
 */
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"

#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

// Passes null through as "no factory"; otherwise the caller owns the returned clone.
Runtime::IClonableNamedObjectsFactory* CloneFactory(Runtime::IClonableNamedObjectsFactory const* factory)
{
  return factory != nullptr ? factory->Clone() : nullptr;
}

} // namespace

CCustomPropertyInfo::CCustomPropertyInfo(char const* name, char const* comment,
                                         Runtime::IClonableNamedObjectsFactory const* objectsFactory)
    : CObjectInfo(name, comment),
      mDefaultValue(new CEmptyDynamicPropertyValue()),
      mObjectsFactory(CloneFactory(objectsFactory))
{
}

CCustomPropertyInfo::CCustomPropertyInfo(CCustomPropertyInfo const& other)
    : CCustomPropertyInfo(static_cast<IConstCustomPropertyInfo const&>(other))
{
}

CCustomPropertyInfo::CCustomPropertyInfo(IConstCustomPropertyInfo const& other)
    : CObjectInfo(other.GetName(), other.GetComment()),
      mDefaultValue(other.GetDefaultValue().Clone()),
      mObjectsFactory(CloneFactory(other.GetObjectsFactory()))
{
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(CCustomPropertyInfo const& other)
{
  // The base class's CopyFrom is also visible here, so the cast names the overload that takes the
  // default value and factory too.
  CopyFrom(static_cast<IConstCustomPropertyInfo const&>(other));
  return *this;
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(IConstCustomPropertyInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CCustomPropertyInfo::~CCustomPropertyInfo() = default;

void CCustomPropertyInfo::CopyFrom(IConstCustomPropertyInfo const& other)
{
  if (&other != static_cast<IConstCustomPropertyInfo const*>(this))
  {
    InitFrom(other);
    mDefaultValue.reset(other.GetDefaultValue().Clone());
    mObjectsFactory.reset(CloneFactory(other.GetObjectsFactory()));
  }
  // Stands outside the test, so copying an object onto itself changes nothing but still notifies.
  NotifyChanged();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
