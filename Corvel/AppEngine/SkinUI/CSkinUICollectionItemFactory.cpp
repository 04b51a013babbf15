/*
 * Builds the items of a collection by replaying one parsed template per item, each into skin data
 * of its own tied to the owner skin. A chain of handler states links the items: each build starts
 * from the state stored at its index and stores its end state one place further, so items depend
 * on being built in ascending order. BeginResize makes room before new items are built, and
 * EndResize drops slots at the end after a shrink. A factory can also follow a preceding one,
 * whose end settings then flow into its first item.
 */
#include "Corvel/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"

#include <algorithm>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Layout/IGroupLayoutCell.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUICollectionItemFactoryUnit {
namespace {

// Replays of one item stop after this many content points (recorded content has none).
constexpr int kMaxItemReplayPauses = 4096;

// Points a dictionary's log (duplicate names, failed lookups) at another log while it lives.
class CDictionaryLogScope
{
public:
  CDictionaryLogScope(IConstSkinDynamicObjectsDictionary* dictionary, Core::IMessageLog* log)
      : mDictionary(dictionary), mPrevious(dictionary != nullptr ? dictionary->SetLog(log) : nullptr)
  {
  }
  ~CDictionaryLogScope()
  {
    // The log set by BuildItem is a local there, so the dictionary must get its earlier log back
    // before that local goes.
    if (mDictionary != nullptr)
      mDictionary->SetLog(mPrevious);
  }
  // A copy would put the earlier log back a second time, possibly over one set in between.
  CDictionaryLogScope(CDictionaryLogScope const&) = delete;
  CDictionaryLogScope& operator=(CDictionaryLogScope const&) = delete;

private:
  IConstSkinDynamicObjectsDictionary* mDictionary;
  Core::IMessageLog* mPrevious;
};

} // namespace
} // namespace CSkinUICollectionItemFactoryUnit
using namespace CSkinUICollectionItemFactoryUnit;

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI* owner)
    : mOwner(owner),
      mSkinData(owner != nullptr ? owner->GetModel().GetTimerProvider() : nullptr,
                owner != nullptr ? owner->GetModel().GetThreadInvoker() : nullptr, nullptr)
{
  if (mOwner == nullptr)
    return;
  mSkinData.ShareAccount(mOwner->GetModel().GetAccount());
  // Paired with RemoveCapture in Disconnect, which the destructor reaches too.
  mOwner->AddCapture(&mSkinData);
  // Runs stopped and problems of the item are the owner's skin's.
  if (CSkinModel* const ownerModel = dynamic_cast<CSkinModel*>(&mOwner->GetModel()))
  {
    mSkinData.GetSkinModel().SetRunReportLog(ownerModel->GetRunReportLog());
    mSkinData.GetSkinModel().ShareFileGrants(ownerModel->GetFileGrants());
  }
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
  Disconnect();
  mSkinData.Unload();
}

void CSkinUICollectionItem::Disconnect()
{
  // The destructor calls Disconnect again after an explicit one, so the second call must do
  // nothing.
  if (mDisconnected)
    return;
  mDisconnected = true;
  if (mOwner != nullptr)
  {
    mOwner->RemoveCapture(&mSkinData);
    // Takes the item's objects out of the owner's model while the item's model still exists; the
    // destructor unloads the skin data only afterwards.
    RemoveObjectsOf(&mOwner->GetModel(), &mSkinData.GetModel());
  }
  mSkinData.Disconnect();
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI* owner, IParsedTemplate* content,
                                                           void* ownerContext,
                                                           CSkinUIElementsHandler::CHandlerState const& state,
                                                           Serialization::CMemDataObject const& publicState,
                                                           GUI::CResourcesManager* resources)
    : mOwner(owner), mContent(content), mOwnerContext(ownerContext), mResources(resources),
      mPublicState(publicState), mStates(1, state)
{
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
  for (CSkinUICollectionItem* item : mItems)
    delete item;
}

void CSkinUICollectionItemFactory::BeginResize(int delta)
{
  if (!mStates.empty() && mStates[0].mRootCell != nullptr)
  {
    mSavedLayout = mStates[0].mRootCell->IsLayoutEnabled();
    mStates[0].mRootCell->EnableLayout(false);
  }
  if (delta > 0)
  {
    // There is one state more than there are items. With 2 items and delta 3, states grow from 3
    // to 6 and items from 2 to 5; the new item slots stay null until built.
    mStates.resize(mStates.size() + static_cast<std::size_t>(delta));
    mItems.resize(mItems.size() + static_cast<std::size_t>(delta), nullptr);
  }
}

void CSkinUICollectionItemFactory::EndResize(int delta)
{
  if (!mStates.empty() && mStates[0].mRootCell != nullptr)
    mStates[0].mRootCell->EnableLayout(mSavedLayout);
  if (delta >= 0)
    return;
  std::size_t const shrink = static_cast<std::size_t>(-delta);
  if (mStates.size() >= shrink)
    mStates.resize(mStates.size() - shrink);
  if (mItems.size() >= shrink)
  {
    // Slots already emptied by DeleteItem are null, so nothing is deleted twice. With 5 items and
    // delta -2, items 3 and 4 go and 4 states remain.
    for (std::size_t i = mItems.size() - shrink; i < mItems.size(); ++i)
      delete mItems[i];
    mItems.resize(mItems.size() - shrink);
  }
}

bool CSkinUICollectionItemFactory::CreateItem(int index, Containers::IConstNamedAttributes const& attributes)
{
  return BuildItem(index, attributes, false);
}

bool CSkinUICollectionItemFactory::CreateTemplateItem(int index, Containers::IConstNamedAttributes const& attributes)
{
  return BuildItem(index, attributes, true);
}

// Returns false for an index out of range, a stopped account or a logged error. Only in the last
// case does the slot hold an item afterwards.
bool CSkinUICollectionItemFactory::BuildItem(int index, Containers::IConstNamedAttributes const& attributes,
                                             bool isTemplate)
{
  if (index < 0 || index >= GetCount())
    return false;
  // The old item goes first, so the names it published have left the owner's model before its
  // successor publishes the same ones. The slot is nulled because the return below may leave it
  // empty.
  delete mItems[index];
  mItems[index] = nullptr;
  // A skin its account stopped builds no more items but on the user's input; the next item starts where
  // this one would have.
  std::shared_ptr<Core::CSkinAccount> const account = mOwner != nullptr ? mOwner->GetModel().GetAccount() : nullptr;
  if (account != nullptr && account->IsStopped() && !account->IsUserInput())
  {
    std::size_t const at = static_cast<std::size_t>(index);
    // If item 2 is skipped, state 3 becomes a copy of state 2, so item 3 does not start from a
    // stale state.
    if (at + 1 < mStates.size())
      mStates[at + 1] = index == 0 ? FirstState() : mStates[at];
    return false;
  }
  CSkinUICollectionItem* const item = new CSkinUICollectionItem(mOwner);

  // Declared outside the block so that it outlives the scopes, parser and handler that point at
  // it, and can still be read for the report.
  CoreUtilities::CMemMessageLog log;
  {
    // What goes wrong while the item is built is the item's: the names it publishes into the owner's model
    // and the lookups it makes there report to the item's log, which the item's report shows.
    CDictionaryLogScope const ownerLog(mOwner != nullptr ? &mOwner->GetModel().GetObjects() : nullptr, &log);
    CDictionaryLogScope const itemLog(&item->GetSkinData().GetModel().GetObjects(), &log);
    CSkinParser parser(&log);
    {
      std::unique_ptr<CSkinParser::CPublicState> const state(parser.CreatePublicState(CSkinParser::kAllParts));
      state->DeSerialize(mPublicState);
    }
    CSkinUIElementsHandler handler(&log, &parser, &item->GetSkinData(), mResources,
                                   mOwner != nullptr ? &mOwner->GetModel() : nullptr, mOwner, mOwnerContext);
    // Without a list of its own the item's handler queues its windows itself and its Build opens them.
    bool const pushed = !isTemplate && mOpenList != nullptr;
    if (pushed)
      handler.PushOpenList(mOpenList);
    handler.SetState(index == 0 ? FirstState() : mStates[static_cast<std::size_t>(index)]);
    handler.SetLayoutActivation(false);
    handler.BeginBuild(Containers::CNamedAttributes(), isTemplate);
    if (mContent)
    {
      std::unique_ptr<IParsedTemplateInstance> replay(mContent->Instantiate(attributes, parser));
      // The condition does all the work: Continue runs until it returns true. Since it is called
      // before the limit is tested, it runs at most 4097 times; Build then works with whatever was
      // replayed.
      for (int pauses = 0; replay && !replay->Continue() && pauses < kMaxItemReplayPauses; ++pauses)
      {
      }
    }
    handler.Build();
    // Taken after Build, so the next item starts where this one really ended.
    if (static_cast<std::size_t>(index) + 1 < mStates.size())
      mStates[static_cast<std::size_t>(index) + 1] = handler.GetState();
    if (pushed)
      handler.PopOpenList();
  }
  bool const failed = log.GetMessagesCount(0) > 0;
  // A template item also reports messages of level 1, but those alone do not make the build fail.
  if (failed || (isTemplate && log.GetMessagesCount(1) > 0))
    ShowPartLoadReport(item->GetSkinData().GetSkinModel().GetAccount().get(), log, true, false, nullptr);
  // A failed item is kept too, so GetItem returns it although the caller got false.
  mItems[index] = item;
  return !failed;
}

// Compares the factory's own starting state, without the settings a preceding factory would
// contribute.
bool CSkinUICollectionItemFactory::StandsAt(CSkinUIElementsHandler::CHandlerState const& state) const
{
  CSkinUIElementsHandler::CHandlerState const& own = mStates[0];
  return own.mRootCell == state.mRootCell && own.mRootCellSetting == state.mRootCellSetting &&
         own.mTableCell == state.mTableCell && own.mTableCellSetting == state.mTableCellSetting;
}

// The cells are the factory's own; only the two settings come from the preceding factory. That
// one's EndState may ask its own predecessor in turn, so the chain must not form a loop.
CSkinUIElementsHandler::CHandlerState CSkinUICollectionItemFactory::FirstState() const
{
  CSkinUIElementsHandler::CHandlerState state = mStates[0];
  if (mPreceding != nullptr)
  {
    CSkinUIElementsHandler::CHandlerState const end = mPreceding->EndState();
    state.mRootCellSetting = end.mRootCellSetting;
    state.mTableCellSetting = end.mTableCellSetting;
  }
  return state;
}

CSkinUIElementsHandler::CHandlerState CSkinUICollectionItemFactory::EndState() const
{
  // Looks for the last slot holding an item. With 3 slots and the last one empty, i = 3 is passed
  // over and state 2 is returned. The min keeps the index valid for both lists, and the
  // subtraction relies on at least one state being present.
  for (std::size_t i = std::min(mItems.size(), mStates.size() - 1); i > 0; --i)
    if (mItems[i - 1] != nullptr)
      return mStates[i];
  return FirstState();
}

// Empties the slot but keeps it and the states, so other indexes do not shift; EndResize removes
// slots.
void CSkinUICollectionItemFactory::DeleteItem(int index)
{
  if (index < 0 || index >= GetCount())
    return;
  CSkinUICollectionItem* const item = mItems[index];
  // The item's queued open commands must leave the shared list before the item they belong to is
  // deleted.
  if (item != nullptr && mOpenList != nullptr)
    item->GetSkinData().RemoveOpenCommands(*mOpenList);
  delete item;
  mItems[index] = nullptr;
}

ISkinCollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
  // Null means either an index out of range or a slot with no item.
  return index >= 0 && index < GetCount() ? mItems[index] : nullptr;
}

} // namespace AppEngine
} // namespace Corvel
