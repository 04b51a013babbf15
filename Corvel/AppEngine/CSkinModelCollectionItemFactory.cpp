/*
 * Builds and owns one small skin model per collection item. CreateItem and CreateTemplateItem both
 * go through BuildItem, which replays the recorded content through a parser and a factory made for
 * that one item; the factory then publishes the item's objects into the owner model. Disconnect
 * undoes the publishing. BeginResize must make the slots before items are created in them, and
 * EndResize drops slots when the collection shrinks.
 */
#include "Corvel/AppEngine/CSkinModelCollectionItemFactory.h"

#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Replays of one item stop after this many content points (recorded content has none).
constexpr int kMaxItemReplayPauses = 4096;

} // namespace

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel* owner)
    : mOwner(owner),
      mModel(owner != nullptr ? owner->GetTimerProvider() : nullptr,
             owner != nullptr ? owner->GetThreadInvoker() : nullptr, nullptr)
{
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
  // The owner model lists pointers to objects of mModel, so they are taken out of it before the
  // model is cleared.
  Disconnect();
  mModel.Clear();
}

void CSkinModelCollectionItem::Disconnect()
{
  if (mOwner != nullptr)
  {
    std::vector<std::string> names;
    Containers::IConstValueIterator<char const*>* const iterator = mModel.GetObjects().CreateNamesIterator();
    if (iterator != nullptr)
    {
      for (iterator->First(); !iterator->IsDone(); iterator->Next())
      {
        if (iterator->GetValue() != nullptr)
          names.emplace_back(iterator->GetValue());
      }
      delete iterator;
    }
    ISkinDynamicObjectsDictionary& owned = mOwner->GetObjects();
    for (std::string const& name : names)
    {
      // Only entries that are this item's objects: a name refused as a duplicate belongs to someone else.
      if (owned.FindObject(name.c_str()) == mModel.GetObjects().FindObject(name.c_str()))
        mOwner->RemoveObject(name.c_str());
    }
  }
  // Comes last because the loop above still compares against the objects of this model.
  mModel.ReleaseObjects();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel* owner, IParsedTemplate* content,
                                                                 Serialization::CMemDataObject const& state,
                                                                 Core::IMessageLog* report)
    : mOwner(owner), mContent(content), mState(state), mReport(report)
{
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
  for (CSkinModelCollectionItem* item : mItems)
    delete item;
}

void CSkinModelCollectionItemFactory::BeginResize(int delta)
{
  if (delta > 0)
    mItems.resize(mItems.size() + static_cast<std::size_t>(delta), nullptr);
}

void CSkinModelCollectionItemFactory::EndResize(int delta)
{
  // With 5 slots and delta -2 the unsigned sum wraps round to 3, so slots 3 and 4 are deleted and
  // 3 remain; a delta below minus the count changes nothing.
  if (delta < 0 && static_cast<int>(mItems.size()) + delta >= 0)
  {
    for (std::size_t i = mItems.size() + static_cast<std::size_t>(delta); i < mItems.size(); ++i)
      delete mItems[i];
    mItems.resize(mItems.size() + static_cast<std::size_t>(delta));
  }
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, Containers::IConstNamedAttributes const& attributes)
{
  return BuildItem(index, attributes, false);
}

bool CSkinModelCollectionItemFactory::CreateTemplateItem(int index,
                                                         Containers::IConstNamedAttributes const& attributes)
{
  return BuildItem(index, attributes, true);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, Containers::IConstNamedAttributes const& attributes,
                                                bool prototype)
{
  if (index < 0 || index >= GetCount())
    return false;
  delete mItems[index];
  CSkinModelCollectionItem* const item = new CSkinModelCollectionItem(mOwner);
  // Stored before the build, so a failed build still leaves the item in its slot, for GetItem to
  // return and DeleteItem to remove.
  mItems[index] = item;

  CoreUtilities::CMemMessageLog log;
  bool built = true;
  {
    CSkinParser parser(&log);
    std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(CSkinParser::kAllParts));
    state->DeSerialize(mState);
    // The item's model is the one being filled and mOwner the target that OnModelEnd publishes to.
    // The constructor also registers the create handlers, so it must run before the replay.
    CSkinModelFactory factory(&log, &parser, &item->GetModel(), mOwner);
    factory.ApplyDefines();
    factory.BeginModel(Containers::CNamedAttributes(), prototype);
    if (mContent)
    {
      std::unique_ptr<IParsedTemplateInstance> replay(mContent->Instantiate(attributes, parser));
      // Continue does the work and returns true once finished; reaching the limit ends the loop
      // too, and the build still goes on to OnModelEnd.
      for (int pauses = 0; replay && !replay->Continue() && pauses < kMaxItemReplayPauses; ++pauses)
      {
      }
    }
    built = factory.OnModelEnd();
  }
  if (mReport != nullptr)
  {
    CoreUtilities::CMemMessageLog::Entries const& messages = log.GetMessages();
    for (int i = 0; i < messages.GetSize(); ++i)
    {
      CoreUtilities::CMemMessageLog::SEntry const& entry = messages[i];
      // Type 2 progress texts of the factory stay out of the report.
      if (entry.mType == 0 || entry.mType == 1)
        mReport->AddMessage(entry.mType, entry.mText.GetText(), entry.mLevel);
    }
  }
  return built && log.GetMessagesCount(0) == 0;
}

void CSkinModelCollectionItemFactory::DeleteItem(int index)
{
  if (index < 0 || index >= GetCount())
    return;
  delete mItems[index];
  mItems[index] = nullptr;
}

ISkinCollectionItem* CSkinModelCollectionItemFactory::GetItem(int index)
{
  return index >= 0 && index < GetCount() ? mItems[index] : nullptr;
}

} // namespace AppEngine
} // namespace Corvel
