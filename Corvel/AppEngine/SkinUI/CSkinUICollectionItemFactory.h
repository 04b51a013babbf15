#pragma once
// The user-interface items of a collection in a skin document: each item is a small skin of its own (its
// widgets, cells, windows and model objects in its own skin data), built by an elements handler from the
// collection's recorded content with the item attributes as parameters. Its objects are published into
// the owner skin's model, and an item continues the layout where the previous one ended (the handler state
// after an item is the state the next one starts from). During a resize the parent cell's layout is off,
// so adding several items lays the parent out once. Once the skin's account has stopped it, items are built
// only on the user's input.

#include <memory>
#include <vector>

#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/IParsedTemplate.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/Serialization/CMemDataObject.h"

namespace Corvel {
namespace GUI {
class CResourcesManager;
} // namespace GUI
namespace AppEngine {

class CSkinUICollectionItem : public ISkinCollectionItem
{
public:
  // Adds the item's skin data to owner as a capture: an edit gesture in the item is one of the skin.
  explicit CSkinUICollectionItem(ISkinUI* owner);
  // Disconnects (when not done yet), then unloads the item's skin data.
  ~CSkinUICollectionItem() override;
  CSkinUICollectionItem(CSkinUICollectionItem const&) = delete;
  CSkinUICollectionItem& operator=(CSkinUICollectionItem const&) = delete;

  // Removes the capture and the item's objects from the owner, then disconnects the item's skin data.
  void Disconnect() override;
  CGUISkinData& GetSkinData() { return mSkinData; }

private:
  ISkinUI* mOwner;
  CGUISkinData mSkinData;
  bool mDisconnected = false;
};

class CSkinUICollectionItemFactory : public ISkinCollectionItemFactory, public ISkinCollectionItemFactoryWithOpenList
{
public:
  // Takes content (owned); state is the context of the element, publicState the parser state the items
  // start from; resources may be null (the process's manager).
  CSkinUICollectionItemFactory(ISkinUI* owner, IParsedTemplate* content, void* ownerContext,
                               CSkinUIElementsHandler::CHandlerState const& state,
                               Serialization::CMemDataObject const& publicState, GUI::CResourcesManager* resources);
  ~CSkinUICollectionItemFactory() override;
  CSkinUICollectionItemFactory(CSkinUICollectionItemFactory const&) = delete;
  CSkinUICollectionItemFactory& operator=(CSkinUICollectionItemFactory const&) = delete;

  int GetCount() const override { return static_cast<int>(mItems.size()); }
  void BeginResize(int delta) override;
  bool CreateItem(int index, Containers::IConstNamedAttributes const& attributes) override;
  bool CreateTemplateItem(int index, Containers::IConstNamedAttributes const& attributes) override;
  void DeleteItem(int index) override;
  ISkinCollectionItem* GetItem(int index) override;
  void EndResize(int delta) override;

  // The list the items' windows queue their opening in; null: each item opens its windows at once.
  ISkinWidgetOpenList* GetOpenList() override { return mOpenList; }
  void SetOpenList(ISkinWidgetOpenList* list) override { mOpenList = list; }

  // Whether the element of this factory stood where state says (same parent cell and insertion point).
  bool StandsAt(CSkinUIElementsHandler::CHandlerState const& state) const;
  // The factory of the collection element that stood at the same place earlier in the document (not owned,
  // living as long as this one): the first item goes after that collection's last item, so collections side
  // by side keep their document order whichever builds its items first.
  void SetPreceding(CSkinUICollectionItemFactory const* preceding) { mPreceding = preceding; }

private:
  bool BuildItem(int index, Containers::IConstNamedAttributes const& attributes, bool isTemplate);
  // The state item 0 starts from: the element's context, after the preceding collection's items.
  CSkinUIElementsHandler::CHandlerState FirstState() const;
  // The state after the last item built, else FirstState.
  CSkinUIElementsHandler::CHandlerState EndState() const;

  ISkinUI* mOwner;
  std::unique_ptr<IParsedTemplate> mContent;
  void* mOwnerContext;
  GUI::CResourcesManager* mResources;
  Serialization::CMemDataObject mPublicState;
  bool mSavedLayout = true;
  ISkinWidgetOpenList* mOpenList = nullptr;
  // One more than the item slots: state 0 is the element's context, state i + 1 where item i ended.
  std::vector<CSkinUIElementsHandler::CHandlerState> mStates;
  std::vector<CSkinUICollectionItem*> mItems;
  CSkinUICollectionItemFactory const* mPreceding = nullptr;
};

} // namespace AppEngine
} // namespace Corvel
