#pragma once
// The live adapter list: every widget adapter attached to a foreign view, as its IObjectAdapter part.
// Destroying the list (image unload) detaches and deletes the adapters still in it, so that no host view
// keeps a class whose code goes away with the image.

#include <vector>

#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace GUI {

class IObjectAdapter
{
public:
  virtual void Detach() = 0;
  virtual ~IObjectAdapter() {}
};

class CLockedPointerList
{
public:
  CLockedPointerList() = default;
  // Detaches, then deletes, every adapter still listed, in list order.
  ~CLockedPointerList();
  CLockedPointerList(CLockedPointerList const&) = delete;
  CLockedPointerList& operator=(CLockedPointerList const&) = delete;

  void Add(IObjectAdapter* adapter);
  // Removes every occurrence.
  void Remove(IObjectAdapter* adapter);
  std::size_t GetCount();

private:
  System::CCriticalSection mLock;
  std::vector<IObjectAdapter*> mList;
};

namespace Private {

// The process's list, made on first use (after the class registry, so destroyed before it).
CLockedPointerList& GetLiveAdapterList();

} // namespace Private
} // namespace GUI
} // namespace Corvel
