#pragma once
// The model part of collection items in model documents: each item is a skin model of its own, built by a
// skin model factory from the collection's recorded content (with the item attributes as parameters) and
// published into the collection's model, where the rest of the document finds its objects. The errors and
// warnings of an item's build are passed on to the report log given at construction.

#include <memory>
#include <vector>

#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/IParsedTemplate.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Serialization/CMemDataObject.h"

namespace Corvel
{
namespace AppEngine
{

class CSkinModelCollectionItem : public ISkinCollectionItem
{
public:
  explicit CSkinModelCollectionItem(ISkinModel* owner);
  ~CSkinModelCollectionItem() override;
  CSkinModelCollectionItem(CSkinModelCollectionItem const&) = delete;
  CSkinModelCollectionItem& operator=(CSkinModelCollectionItem const&) = delete;

  // Removes the item's objects from the owner model, then releases the item's model.
  void Disconnect() override;
  CSkinModel& GetModel() { return mModel; }

private:
  ISkinModel* mOwner;
  CSkinModel mModel;
};

class CSkinModelCollectionItemFactory : public ISkinCollectionItemFactory
{
public:
  // Takes content (owned); state holds the parser state the items start from; report may be null.
  CSkinModelCollectionItemFactory(ISkinModel* owner, IParsedTemplate* content,
                                  Serialization::CMemDataObject const& state, Core::IMessageLog* report);
  ~CSkinModelCollectionItemFactory() override;
  CSkinModelCollectionItemFactory(CSkinModelCollectionItemFactory const&) = delete;
  CSkinModelCollectionItemFactory& operator=(CSkinModelCollectionItemFactory const&) = delete;

  int GetCount() const override { return static_cast<int>(mItems.size()); }
  void BeginResize(int delta) override;
  bool CreateItem(int index, Containers::IConstNamedAttributes const& attributes) override;
  bool CreateTemplateItem(int index, Containers::IConstNamedAttributes const& attributes) override;
  void DeleteItem(int index) override;
  ISkinCollectionItem* GetItem(int index) override;
  void EndResize(int delta) override;

private:
  bool BuildItem(int index, Containers::IConstNamedAttributes const& attributes, bool prototype);

  std::vector<CSkinModelCollectionItem*> mItems;
  ISkinModel* mOwner;
  std::unique_ptr<IParsedTemplate> mContent;
  Serialization::CMemDataObject mState;
  Core::IMessageLog* mReport;
};

} // namespace AppEngine
} // namespace Corvel
