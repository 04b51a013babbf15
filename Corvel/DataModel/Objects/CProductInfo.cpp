/*
 * Holds the product texts as its own and fills them from any other description through that
 * description's getters. Copy construction ends in the constructor taking the interface and
 * assignment goes through CopyFrom, so the source's class makes no difference. The change event is
 * not copied, so listeners stay with the object they registered on.
 */
#include "Corvel/DataModel/Objects/CProductInfo.h"

#include "Corvel/DataModel/Private/OwnedText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

using Private::CopyText;

CProductInfo::CProductInfo(char const* identifier, char const* name, char const* version, char const* copyright,
                           char const* comment)
    : mIdentifier(identifier),
      mName(CopyText(name)),
      mVersion(CopyText(version)),
      mCopyright(CopyText(copyright)),
      mComment(CopyText(comment))
{
}

CProductInfo::CProductInfo(CProductInfo const& other) : CProductInfo(static_cast<IConstProductInfo const&>(other)) {}

// An empty full name does not survive copying: for name "A" without a full name the getter yields
// "A", which the copy stores as its full name.
CProductInfo::CProductInfo(IConstProductInfo const& other)
    : mIdentifier(other.GetIdentifier()),
      mName(CopyText(other.GetName())),
      mVersion(CopyText(other.GetVersion())),
      mCopyright(CopyText(other.GetCopyright())),
      mComment(CopyText(other.GetComment())),
      mFullName(other.GetFullName())
{
}

CProductInfo& CProductInfo::operator=(CProductInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CProductInfo::~CProductInfo() = default;

char const* CProductInfo::GetFullName() const
{
  return mFullName.GetLength() > 0 ? mFullName.GetText() : mName.get();
}

void CProductInfo::CopyFrom(IConstProductInfo const& other)
{
  // Without this exit, copying an object onto itself would store the fallback name as its full
  // name.
  if (&other == static_cast<IConstProductInfo const*>(this))
  {
    mChangedEvent.Notify();
    return;
  }
  mComment = CopyText(other.GetComment());
  // A listener called here sees the new comment beside the old name and version.
  mChangedEvent.Notify();
  mCopyright = CopyText(other.GetCopyright());
  mChangedEvent.Notify();
  mName = CopyText(other.GetName());
  mChangedEvent.Notify();
  if (mFullName != other.GetFullName())
  {
    mFullName = other.GetFullName();
    mChangedEvent.Notify();
  }
  mVersion = CopyText(other.GetVersion());
  mChangedEvent.Notify();
  if (mIdentifier != other.GetIdentifier())
  {
    mIdentifier = other.GetIdentifier();
    mChangedEvent.Notify();
  }
  mChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
