#pragma once
// Folder<T, S>: a folder of a tree held by value: a name, a growable list of sub-folders and a growable list
// of items of type S, seen as IFolder<T>. Copying a folder copies its name, its sub-folders (recursively)
// and its items.

#include "Corvel/Containers/IFolder.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

namespace Corvel {
namespace Containers {

template <class T, class S = T>
class Folder : public virtual IFolder<T>
{
public:
  typedef CoreUtilities::TDynamicCollection<Folder, IFolder<T>> SubFolders;
  typedef CoreUtilities::TDynamicCollection<S, T> Items;

  Folder() = default;
  Folder(Folder const& other) = default;
  Folder& operator=(Folder const& other) = default;
  ~Folder() override {}

  char const* GetName() const override { return mName.GetText(); }
  IConstVector<T> const& GetItems() const override { return mItems; }
  IConstVector<IFolder<T>> const& GetSubFolders() const override { return mSubFolders; }

  void SetName(char const* name) { mName = name != nullptr ? name : ""; }
  SubFolders& GetSubFolderList() { return mSubFolders; }
  Items& GetItemList() { return mItems; }

  // Appends an empty sub-folder with that name and returns it (valid until the list grows again).
  Folder& AddSubFolder(char const* name)
  {
    const int count = mSubFolders.GetCount();
    mSubFolders.SetSize(count + 1, false);
    Folder& folder = mSubFolders.GetElement(count);
    folder = Folder();
    folder.SetName(name);
    return folder;
  }
  void AddItem(S const& item)
  {
    const int count = mItems.GetCount();
    mItems.SetSize(count + 1, false);
    mItems.GetElement(count) = item;
  }
  // Empties the name, the sub-folders and the items.
  void Clear()
  {
    mName = "";
    mSubFolders.SetSize(0, true);
    mItems.SetSize(0, true);
  }

private:
  Core::CCharString mName;
  SubFolders mSubFolders;
  Items mItems;
};

} // namespace Containers
} // namespace Corvel
