/*
 * Shares one native cursor among clones through a counted record. Cloning raises the count;
 * destruction or setting another native cursor lowers it, and the last holder to leave releases
 * the native cursor. Both changes notify the record's event.
 */
#include "Corvel/GUI/CCursor.h"

#include "Corvel/Core/CEventProvider.h"
#include "Platform/ObjCRuntime/ObjCRuntime.h"

namespace Corvel {
namespace GUI {

// The shared record: owns-flag, change event, native cursor, share count.
struct CCursor::SHolder
{
  bool mOwns = true;
  Core::CEventProvider mChanged;
  void* mNative = nullptr;
  int mShareCount = 1;
};

CCursor::CCursor(void* nativeCursor) : mHolder(nullptr)
{
  // No retain here: the record takes over the caller's reference.
  if (nativeCursor != nullptr)
  {
    mHolder = new SHolder;
    mHolder->mNative = nativeCursor;
  }
}

CCursor::CCursor(SHolder* holder) : mHolder(holder)
{
  // The creator counts as 1, so the first clone makes 2.
  ++mHolder->mShareCount;
  mHolder->mChanged.Notify();
}

CCursor::~CCursor()
{
  Drop();
}

void CCursor::Drop()
{
  if (mHolder == nullptr)
    return;
  SHolder* holder = mHolder;
  // Detached before Notify, so a listener querying this cursor already sees a share count of 0.
  mHolder = nullptr;
  --holder->mShareCount;
  holder->mChanged.Notify();
  if (holder->mShareCount == 0)
  {
    if (holder->mOwns && holder->mNative != nullptr)
      objc_release(static_cast<id>(holder->mNative));
    delete holder;
  }
}

void* CCursor::GetNativeCursor()
{
  return mHolder != nullptr ? mHolder->mNative : nullptr;
}

void const* CCursor::GetNativeCursor() const
{
  return mHolder != nullptr ? mHolder->mNative : nullptr;
}

ICursor* CCursor::Clone()
{
  if (mHolder == nullptr)
    mHolder = new SHolder;  // a cursor without holder clones into one with a null native cursor
  return new CCursor(mHolder);
}

ICursor const* CCursor::Clone() const
{
  return const_cast<CCursor*>(this)->Clone();
}

void CCursor::SetNativeCursor(void* nativeCursor)
{
  // Clones keep the old record. Even null gets a new one, so the count then reads 1, not 0.
  Drop();
  mHolder = new SHolder;
  mHolder->mNative = nativeCursor;
}

int CCursor::GetShareCount() const
{
  return mHolder != nullptr ? mHolder->mShareCount : 0;
}

} // namespace GUI
} // namespace Corvel
