/*
 * Holds the live adapters in a vector that is read and changed under a lock, and disposes of those
 * left when the list is destroyed.
 */
#include "Corvel/GUI/OSX/CLockedPointerList.h"

#include <algorithm>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

CLockedPointerList::~CLockedPointerList()
{
  std::vector<IObjectAdapter*> list;
  {
    // The lock covers the swap only; an adapter that calls Remove from Detach or its destructor
    // then finds an empty list and leaves the loop's vector alone.
    Core::CAutoLock lock(mLock);
    list.swap(mList);
  }
  for (IObjectAdapter* adapter : list)
  {
    adapter->Detach();
    delete adapter;
  }
}

void CLockedPointerList::Add(IObjectAdapter* adapter)
{
  Core::CAutoLock lock(mLock);
  mList.push_back(adapter);
}

void CLockedPointerList::Remove(IObjectAdapter* adapter)
{
  Core::CAutoLock lock(mLock);
  mList.erase(std::remove(mList.begin(), mList.end(), adapter), mList.end());
}

std::size_t CLockedPointerList::GetCount()
{
  Core::CAutoLock lock(mLock);
  return mList.size();
}

namespace Private {

CLockedPointerList& GetLiveAdapterList()
{
  GetObjCClassRegistry();  // made first, so its classes outlive the adapters using them
  static CLockedPointerList list;
  return list;
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
