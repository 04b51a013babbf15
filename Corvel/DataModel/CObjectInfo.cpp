/*
 * Holds a name and a comment and tells listeners when they are set. Both assignment operators go
 * through CopyFrom, where InitFrom replaces the two texts before a single notification, so no
 * listener sees a new name beside an old comment.
 */
#include "Corvel/DataModel/CObjectInfo.h"

#include "Corvel/Core/StringFunctions.h"

namespace Corvel {
namespace DataModel {

CObjectInfo::CObjectInfo(char const* name, char const* comment) : mName(name), mComment(comment) {}

CObjectInfo::CObjectInfo(CObjectInfo const& other)
    : IConstObjectInfo(), IObjectInfo(), mName(other.mName), mComment(other.mComment)
{
}

CObjectInfo& CObjectInfo::operator=(CObjectInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CObjectInfo::~CObjectInfo() = default;

void CObjectInfo::SetName(char const* name)
{
  mName = name;
  NotifyChanged();
}

void CObjectInfo::SetComment(char const* comment)
{
  mComment = comment;
  NotifyChanged();
}

void CObjectInfo::CopyFrom(IConstObjectInfo const& other)
{
  InitFrom(other);
  NotifyChanged();
}

CObjectInfo& CObjectInfo::operator=(IConstObjectInfo const& other)
{
  CopyFrom(other);
  return *this;
}

bool CObjectInfo::operator==(IConstObjectInfo const& other) const
{
  // Reads the other side through its getters, so it can be another implementation of the
  // interface; change events play no part.
  return Core::StrEqual(GetName(), other.GetName()) && Core::StrEqual(GetComment(), other.GetComment());
}

void CObjectInfo::InitFrom(IConstObjectInfo const& other)
{
  // Self-copy leaves the texts alone, though CopyFrom still notifies afterwards.
  if (&other == this)
    return;
  // Copies first: the other's texts may be ours.
  Core::CCharString name(other.GetName());
  Core::CCharString comment(other.GetComment());
  mName = name;
  mComment = comment;
}

} // namespace DataModel
} // namespace Corvel
