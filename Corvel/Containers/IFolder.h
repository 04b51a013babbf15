#pragma once
// IFolder<T>: one folder of a tree of items (the presets menu's folders): its name, the items that lie
// directly in it and its sub-folders.

#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Containers {

template <class T>
class IFolder
{
public:
  // Never null.
  virtual char const* GetName() const = 0;
  virtual IConstVector<T> const& GetItems() const = 0;
  virtual IConstVector<IFolder<T>> const& GetSubFolders() const = 0;
  virtual ~IFolder() {}
};

} // namespace Containers
} // namespace Corvel
