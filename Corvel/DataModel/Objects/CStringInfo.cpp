/*
 * Adds a default text to the base description; both assignments go through CopyFrom.
 */
#include "Corvel/DataModel/Objects/CStringInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CStringInfo::CStringInfo() : CObjectInfo("", ""), mDefaultValue("") {}

// The most derived class constructs the virtual bases, hence their place in this list.
CStringInfo::CStringInfo(CStringInfo const& other)
    : IConstObjectInfo(), IObjectInfo(), IConstStringInfo(), CObjectInfo(other), mDefaultValue(other.mDefaultValue)
{
}

CStringInfo& CStringInfo::operator=(CStringInfo const& other)
{
  CopyFrom(static_cast<IConstStringInfo const&>(other));
  return *this;
}

CStringInfo& CStringInfo::operator=(IConstStringInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CStringInfo::~CStringInfo() = default;

void CStringInfo::SetDefaultValue(char const* text)
{
  mDefaultValue = text;
  NotifyChanged();
}

void CStringInfo::CopyFrom(IConstStringInfo const& other)
{
  InitFrom(other);
  // The local copy keeps the text intact when other is this object, whose getter points into
  // mDefaultValue.
  Core::CCharString defaultValue(other.GetDefaultValue());
  mDefaultValue = defaultValue;
  NotifyChanged();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
