/*
 * Keeps a row of factory-built items as long as a wanted count. Changes of the count end in
 * UpdateItems, which adds or removes items at the tail between a count-changing and an
 * items-changed event. One collection takes its count from a clamped number; the other follows the
 * shortest of its source collections through those same two events. Precompile instead builds a
 * single template item that stands for any index.
 */
#include "Corvel/AppEngine/CSkinCollection.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Name "band" gives "band[2]" for index 2 and "band[]" for a negative index, the form the template
// item uses.
std::string ItemIdentifier(char const* name, int index)
{
  std::string text = name != nullptr ? name : "";
  return index < 0 ? text + "[]" : text + "[" + std::to_string(index) + "]";
}

} // namespace

CSkinCollectionBase::CSkinCollectionBase(char const* name)
    : mCount(0), mName(name != nullptr ? name : ""), mItemName("item_id"), mItemFactory(nullptr), mTemplate(false)
{
}

CSkinCollectionBase::~CSkinCollectionBase()
{
  // With a wanted count of 0, UpdateItems disconnects and deletes the remaining items while their
  // factory still exists.
  mCount = 0;
  UpdateItems();
  delete mItemFactory;
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
  // Setting the current factory again must stop here, or it would be deleted and then used.
  if (factory == mItemFactory)
    return;
  delete mItemFactory;
  mItemFactory = factory;
  UpdateItems();
}

void CSkinCollectionBase::AddItemAttributes(Containers::CNamedAttributes&, int) {}

void CSkinCollectionBase::UpdateItems()
{
  if (mItemFactory == nullptr)
    return;
  // The factory's own count is the record of what is built, so a call that changes nothing sends
  // no events.
  const int built = mItemFactory->GetCount();
  const int wanted = mCount;
  if (built == wanted)
    return;
  // Sent before any item is touched, so that a dependent collection can disconnect its own items
  // while the ones they were built on still exist.
  mCountChangingEvent.Notify(wanted);
  mItemFactory->BeginResize(wanted - built);
  if (wanted > built)
  {
    for (int i = built; i < wanted; ++i)
    {
      Containers::CNamedAttributes attributes;
      attributes.SetValue(GetItemName(), ItemIdentifier(GetName(), i).c_str());
      AddItemAttributes(attributes, i);
      mItemFactory->CreateItem(i, attributes);
    }
  }
  else
  {
    // All leaving items are disconnected before the first is deleted. Going from 5 to 3 deletes
    // index 3, then 4, so the factory must keep later indexes valid until EndResize.
    for (int i = wanted; i < built; ++i)
    {
      if (ISkinCollectionItem* const item = mItemFactory->GetItem(i))
        item->Disconnect();
    }
    for (int i = wanted; i < built; ++i)
      mItemFactory->DeleteItem(i);
  }
  mItemFactory->EndResize(wanted - built);
  mItemsChangedEvent.Notify();
}

bool CSkinCollectionBase::Precompile()
{
  if (mTemplate)
    return true;
  // Set before the sources are visited, so a repeated or circular call returns at once and no
  // second template item is built.
  mTemplate = true;
  const bool sources = PrecompileSources();
  if (mItemFactory == nullptr)
    return sources;
  Containers::CNamedAttributes attributes;
  attributes.SetValue(GetItemName(), ItemIdentifier(GetName(), -1).c_str());
  AddItemAttributes(attributes, -1);
  mItemFactory->BeginResize(1);
  const bool built = mItemFactory->CreateTemplateItem(0, attributes);
  mItemFactory->EndResize(1);
  return sources && built;
}

void CSkinCollectionBase::DisconnectTemplateItem()
{
  if (mTemplate && mItemFactory != nullptr && mItemFactory->GetCount() > 0)
  {
    if (ISkinCollectionItem* const item = mItemFactory->GetItem(0))
      item->Disconnect();
  }
}

// Deletes without disconnecting, so DisconnectTemplateItem belongs before it. The flag is cleared
// even when there was no item, which lets Precompile run again.
void CSkinCollectionBase::RemoveTemplateItem()
{
  if (mTemplate && mItemFactory != nullptr && mItemFactory->GetCount() > 0)
  {
    mItemFactory->BeginResize(-1);
    mItemFactory->DeleteItem(0);
    mItemFactory->EndResize(-1);
  }
  mTemplate = false;
}

void CSkinCollectionBase::DisconnectItems()
{
  if (mItemFactory == nullptr)
    return;
  for (int i = 0; i < mItemFactory->GetCount(); ++i)
  {
    if (ISkinCollectionItem* const item = mItemFactory->GetItem(i))
      item->Disconnect();
  }
}

// ---- CSkinCollection ---------------------------------------------------------------------------------

void CSkinCollection::SetRange(int minCount, int maxCount)
{
  // A negative minimum becomes 0 and a maximum below the minimum is raised to it before the cap.
  // The current count is not touched until the next SetCount.
  mMinCount = std::max(0, minCount);
  mMaxCount = std::min(std::max(mMinCount, maxCount), kMaxItems);
}

void CSkinCollection::SetCount(int count)
{
  mCount = std::min(std::max(count, mMinCount), mMaxCount);
  UpdateItems();
}

void CSkinCollection::SetCountValue(double count)
{
  // NaN has no integer value, so the current count stays.
  if (std::isnan(count))
    return;
  // Converting a double outside the int range is undefined, hence the clamp first; the cast then
  // drops the fraction, so 3.9 asks for 3 items.
  const double bounded = std::min(std::max(count, static_cast<double>(INT_MIN)), static_cast<double>(INT_MAX));
  SetCount(static_cast<int>(bounded));
}

// ---- CForEachSkinCollection --------------------------------------------------------------------------

CForEachSkinCollection::CForEachSkinCollection(char const* name)
    : CSkinCollectionBase(name),
      mCountChangingCommand(this, &CForEachSkinCollection::OnSourceCountChanging),
      mItemsChangedCommand(this, &CForEachSkinCollection::OnSourceItemsChanged)
{
}

CForEachSkinCollection::~CForEachSkinCollection()
{
  // The sources hold pointers to this object's two commands, which die before the base destructor
  // runs.
  Disconnect();
}

void CForEachSkinCollection::AddSourceCollection(char const* name, DataModel::IConstCollection& collection)
{
  mSources.push_back(SSource{name != nullptr ? name : "", &collection});
  collection.GetItemsChangedEvent().AddListener(&mItemsChangedCommand);
  collection.GetCountChangingEvent().AddListener(&mCountChangingCommand);
  // Each source can shorten the row: adding one of 8 items and then one of 5 builds 8 and cuts
  // back to 5.
  mCount = SmallestSourceCount();
  UpdateItems();
}

int CForEachSkinCollection::SmallestSourceCount() const
{
  // Tells "no source yet" from a real count of 0, so the first source sets the minimum instead of
  // being compared with 0.
  bool any = false;
  int smallest = 0;
  for (SSource const& source : mSources)
  {
    if (source.mCollection == nullptr)
      continue;
    const int count = source.mCollection->GetCount();
    smallest = any ? std::min(smallest, count) : count;
    any = true;
  }
  return std::max(0, smallest);
}

// Only disconnects; deletion waits for OnSourceItemsChanged. With 5 items here, a source going
// from 6 to 4 disconnects index 4, while one going to 5 changes nothing.
void CForEachSkinCollection::OnSourceCountChanging(int count)
{
  ISkinCollectionItemFactory* const factory = GetItemFactory();
  if (factory == nullptr || count >= mCount)
    return;
  for (int i = std::max(0, count); i < mCount && i < factory->GetCount(); ++i)
  {
    if (ISkinCollectionItem* const item = factory->GetItem(i))
      item->Disconnect();
  }
}

void CForEachSkinCollection::OnSourceItemsChanged()
{
  mCount = SmallestSourceCount();
  UpdateItems();
}

void CForEachSkinCollection::AddItemAttributes(Containers::CNamedAttributes& attributes, int index)
{
  for (SSource const& source : mSources)
  {
    // For a source "bands", item name "item_id" and index 2, this adds "bands_item_id" with the
    // value "bands[2]".
    std::string const name = source.mName + "_" + GetItemName();
    attributes.SetValue(name.c_str(), ItemIdentifier(source.mName.c_str(), index).c_str());
  }
}

bool CForEachSkinCollection::PrecompileSources()
{
  bool result = true;
  for (SSource const& source : mSources)
  {
    // Precompile stands first in the condition so that later sources are still precompiled after
    // one fails.
    if (source.mCollection != nullptr)
      result = source.mCollection->Precompile() && result;
  }
  return result;
}

void CForEachSkinCollection::Disconnect()
{
  // Items let go before the sources are forgotten. Sources are held as plain pointers and must
  // live until this call; a second call finds none left.
  DisconnectItems();
  for (SSource const& source : mSources)
  {
    if (source.mCollection == nullptr)
      continue;
    source.mCollection->GetItemsChangedEvent().RemoveAllListenersOf(&mItemsChangedCommand);
    source.mCollection->GetCountChangingEvent().RemoveAllListenersOf(&mCountChangingCommand);
  }
  mSources.clear();
}

} // namespace AppEngine
} // namespace Corvel
