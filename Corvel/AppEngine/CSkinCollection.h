#pragma once
// The collections of COLLECTION and FOREACH elements and the factory interface that builds their items.
// CSkinCollectionBase keeps the requested count and an item factory, and UpdateItems makes the factory's
// items match the count: new items get the item attribute (item id name = collection name + "[i]"),
// removed items are disconnected first and deleted afterwards. CSkinCollection is resizable (its count
// is kept within its range and kMaxItems); CForEachSkinCollection has the smallest count of its sources.
// Used on the thread that owns the skin.

#include <string>
#include <vector>

#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel
{
namespace AppEngine
{

// One built item of a collection.
class ISkinCollectionItem : public virtual Core::IDisconnect
{
public:
  ~ISkinCollectionItem() override {}
};

// Builds the items of one collection; GetCount is the number of item slots.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
  ~ISkinCollectionItemFactory() override {}
  virtual void BeginResize(int delta) = 0;
  // True when the item was built without error; the item keeps its slot either way.
  virtual bool CreateItem(int index, Containers::IConstNamedAttributes const& attributes) = 0;
  virtual bool CreateTemplateItem(int index, Containers::IConstNamedAttributes const& attributes) = 0;
  virtual void DeleteItem(int index) = 0;
  virtual ISkinCollectionItem* GetItem(int index) = 0;
  virtual void EndResize(int delta) = 0;
};

class CSkinCollectionBase : public virtual DataModel::IConstCollection, public virtual Core::IValueChangedEventProvider
{
public:
  explicit CSkinCollectionBase(char const* name);
  // Drops every item, then deletes the item factory.
  ~CSkinCollectionBase() override;
  CSkinCollectionBase(CSkinCollectionBase const&) = delete;
  CSkinCollectionBase& operator=(CSkinCollectionBase const&) = delete;

  int GetCount() const override { return mCount; }
  Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mCountChangingEvent; }
  Core::IEventProvider& GetItemsChangedEvent() override { return mItemsChangedEvent; }
  // The count changes with the items.
  Core::IEventProvider& GetValueChangedEvent() override { return mItemsChangedEvent; }
  bool Precompile() override;
  void Disconnect() override { DisconnectItems(); }

  virtual void DisconnectItems();
  // Adds the attributes of item index (-1: the template item) beyond the item id.
  virtual void AddItemAttributes(Containers::CNamedAttributes& attributes, int index);
  virtual bool PrecompileSources() { return true; }

  char const* GetName() const { return mName.GetText(); }
  char const* GetItemName() const { return mItemName.GetText(); }
  void SetItemName(char const* name) { mItemName = name; }
  // Takes the factory (owned; a previous one is deleted) and builds the items of the current count.
  void SetItemFactory(ISkinCollectionItemFactory* factory);
  ISkinCollectionItemFactory* GetItemFactory() const { return mItemFactory; }
  void UpdateItems();
  void DisconnectTemplateItem();
  void RemoveTemplateItem();
  bool HasTemplateItem() const { return mTemplate; }

protected:
  int mCount;

private:
  Core::CCharString mName;
  Core::CCharString mItemName;
  ISkinCollectionItemFactory* mItemFactory;
  bool mTemplate;
  Core::TArgEventProvider<int> mCountChangingEvent;
  Core::CEventProvider mItemsChangedEvent;
};

class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
  // The most items a collection builds, whatever count it is given.
  static constexpr int kMaxItems = 10000;

  explicit CSkinCollection(char const* name) : CSkinCollectionBase(name), mMinCount(0), mMaxCount(kMaxItems) {}

  int GetCount() const override { return mCount; }
  // Stores count kept within the range and kMaxItems, then builds or drops items to match.
  void SetCount(int count) override;
  // The range of SetCount ("min_count", "max_count").
  void SetRange(int minCount, int maxCount);
  // The count as a parameter value: NaN is ignored, other values clamped as SetCount does.
  void SetCountValue(double count);
  double GetCountValue() const { return mCount; }

private:
  int mMinCount;
  int mMaxCount;
};

class CForEachSkinCollection : public CSkinCollectionBase
{
public:
  explicit CForEachSkinCollection(char const* name);
  ~CForEachSkinCollection() override;

  // Adds a source (not owned) and follows its count.
  void AddSourceCollection(char const* name, DataModel::IConstCollection& collection);
  void AddItemAttributes(Containers::CNamedAttributes& attributes, int index) override;
  bool PrecompileSources() override;
  void Disconnect() override;

private:
  struct SSource
  {
    std::string mName;
    DataModel::IConstCollection* mCollection;
  };

  void OnSourceCountChanging(int count);
  void OnSourceItemsChanged();
  int SmallestSourceCount() const;

  std::vector<SSource> mSources;
  Core::TArgCommand<CForEachSkinCollection, int> mCountChangingCommand;
  Core::TCommand<CForEachSkinCollection> mItemsChangedCommand;
};

} // namespace AppEngine
} // namespace Corvel
