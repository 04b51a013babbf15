// The organising elements of a MODEL section: PERSISTENT_PARAMS, PERSISTENT_OBJECTS, EXPOSED_OBJECTS,
// COLLECTION, FOREACH, GROUP and SCRIPT.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Corvel/AppEngine/CObjectsGroup.h"
#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/CSkinModelCollectionItemFactory.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/Private/IdLists.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/PathConfinement.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Presents a collection's size as a parameter that can be read and written. The wrapper for
// foreach collections below is given no setter, so their count can only be read.
typedef DataModel::TCaptureValueWrapper<CSkinCollection, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, double>
    CCollectionCountWrapper;
typedef DataModel::TConstCaptureValueWrapper<CForEachSkinCollection, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, int>
    CForEachCountWrapper;

// Fills the description for both kinds of count parameter. It does not check that initial lies
// between minimum and maximum; OnCollectionStart clamps the value before calling.
void MakeCountInfo(DataModel::Objects::CParamInfo& info, std::string const& name, int minimum, int maximum,
                   int initial)
{
  info.SetType(DataModel::Objects::kParamTypeInteger);
  info.SetName(name.c_str());
  info.SetMin(minimum);
  info.SetMax(maximum);
  info.SetDefault(initial);
}

// The folder of the file being read, with its final "/", or empty.
std::string CurrentScriptFolder(CSkinParser* parser)
{
  // Without a parser there is no current file, and the empty result leaves the caller's source
  // path as it was given.
  if (parser == nullptr)
    return std::string();
  std::string const file = parser->GetCurrentFile() != nullptr ? parser->GetCurrentFile() : "";
  // Cuts just after the last slash, so "skins/a/main.xml" gives "skins/a/". A file name without a
  // slash falls back to the parser's current folder, which may lack the final slash; OnScriptStart
  // adds it.
  std::size_t const slash = file.rfind('/');
  if (slash != std::string::npos)
    return file.substr(0, slash + 1);
  return parser->GetCurrentFolder() != nullptr ? parser->GetCurrentFolder() : "";
}

typedef Core::TArgCommand<CSkinCollection, int> CSetCountCall;

// The collection-count queue's command: SetCount with the initial count.
class CInitialCountCommand : public Core::TIReturnCommand<bool>
{
public:
  typedef Core::TArgCommandWrapper<CSetCountCall> CSetCount;
  explicit CInitialCountCommand(CSetCount const& call) : mCall(call) {}
  // The queue's commands return a bool, and SetCount's own outcome is not looked at, so this
  // reports success each time.
  bool Execute() override
  {
    mCall.Execute();
    return true;
  }

private:
  // The call was built with the collection's address, so the collection must still exist when the
  // queue is run.
  CSetCount mCall;
};

} // namespace

// object_ids is read only when param_ids is absent. A param_ids given as "" still wins, because
// the test is for null and not for empty text.
bool CSkinModelFactory::OnPersistentObjectsStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const params = attributes.GetValue("param_ids");
  AddIdList(*this, params != nullptr ? params : attributes.GetValue("object_ids"), &mPersistentNames);
  return true;
}

bool CSkinModelFactory::OnExposedObjectsStart(Containers::IConstNamedAttributes const& attributes)
{
  if (mExposedNames != nullptr)
    AddIdList(*this, attributes.GetValue("object_ids"), mExposedNames);
  return true;
}

// Creates the collection and registers it, but its children are only recorded here.
// OnCollectionEnd later turns the recording into the item factory of the collection left in
// mPendingCollection.
bool CSkinModelFactory::OnCollectionStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  CSkinCollection* const collection = id != nullptr && id[0] != '\0' ? new CSkinCollection(id) : nullptr;
  // Recording starts even when the id is missing and collection is null. OnCollectionEnd ends a
  // recording in either case, so each start needs its counterpart here.
  if (mParser != nullptr)
    mParser->BeginContentRecording(collection);
  if (collection == nullptr)
  {
    // The recorded content finds no pending collection and is dropped.
    mPendingCollection = nullptr;
    AddMessage(0, "Cannot create collection, id field is empty.");
    return false;
  }
  if (mDefaultModel == nullptr)
  {
    delete collection;
    return false;
  }
  // Setting one pending pointer clears the other, so the content recorded next can reach only the
  // collection it was read for.
  mPendingCollection = collection;
  mPendingForEach = nullptr;
  if (char const* const itemName = attributes.GetValue("item_name"))
    collection->SetItemName(itemName);
  mDefaultModel->AddCollection(id, collection, nullptr, 1);
  std::string const countName = std::string(id) + ".count";
  if (Containers::AttributeEquals(attributes, "persistent", "true"))
    mPersistentNames.AddName(id);
  // Exposing a collection exposes two names: for the id "rows" both "rows" and "rows.count" are
  // added.
  if (mExposedNames != nullptr && Containers::AttributeEquals(attributes, "exposed", "true"))
  {
    mExposedNames->AddName(id);
    mExposedNames->AddName(countName.c_str());
  }

  const int count = Containers::GetIntAttribute(attributes, "count", 0);
  const int lowest = Containers::GetIntAttribute(attributes, "min_count", 0);
  const int highest = Containers::GetIntAttribute(attributes, "max_count", 2147483647);
  // Raises the count to the minimum, then caps it at the maximum: a count of 9 with a range of 1
  // to 5 becomes 5, and a missing count with min_count 2 becomes 2. As the cap is applied last,
  // the maximum wins if the two bounds cross.
  const int initial = std::min(std::max(count, lowest), highest);
  collection->SetRange(lowest, highest);

  bool result = true;
  // The count parameter is built only when something refers to "<id>.count". The items-changed
  // event goes to the wrapper along with the getter and setter.
  if (mReferencedNames != nullptr && mReferencedNames->HasName(countName.c_str()))
  {
    CCollectionCountWrapper* const wrapper =
        new CCollectionCountWrapper(collection, &CSkinCollection::GetCountValue, &CSkinCollection::SetCountValue,
                                    nullptr, nullptr, &collection->GetItemsChangedEvent());
    MakeCountInfo(wrapper->GetInfoObject(), countName, lowest, highest, initial);
    result = mDefaultModel->AddParamWrapper(countName.c_str(), wrapper, mReferencedNames, 1);
  }
  mCollections.push_back(collection);
  // The initial count is queued and not set here, because the collection gets its item factory
  // only when the end of the element is reached.
  mCollectionCountQueue.emplace_back(new CInitialCountCommand(
      CInitialCountCommand::CSetCount(CSetCountCall(collection, &CSkinCollection::SetCount), initial)));
  return result;
}

// Creates a collection whose items come from other collections. Unlike OnCollectionStart it needs
// collection_id and not an id, and it queues no initial count, since the count is not an attribute
// of the element.
bool CSkinModelFactory::OnForEachStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const sources = attributes.GetValue("collection_id");
  char const* const id = attributes.GetValue("id");
  CForEachSkinCollection* const collection = sources != nullptr ? new CForEachSkinCollection(id) : nullptr;
  if (mParser != nullptr)
    mParser->BeginContentRecording(collection);
  if (collection == nullptr)
  {
    mPendingForEach = nullptr;
    AddMessage(0, "Cannot create \"foreach\" collection, collection_id field is empty.");
    return false;
  }
  if (mDefaultModel == nullptr)
  {
    delete collection;
    return false;
  }
  mPendingForEach = collection;
  mPendingCollection = nullptr;
  if (char const* const itemName = attributes.GetValue("item_name"))
    collection->SetItemName(itemName);
  // Without an id the collection cannot be registered by name, so the model takes it as a plain
  // disconnectable object.
  if (id != nullptr && id[0] != '\0')
    mDefaultModel->AddConstCollection(id, collection, nullptr, 1);
  else
    mDefaultModel->AddDisconnectable(collection, 1);
  std::string const countName = std::string(id != nullptr ? id : "") + ".count";
  if (mExposedNames != nullptr && Containers::AttributeEquals(attributes, "exposed", "true"))
    mExposedNames->AddName(countName.c_str());

  bool result = true;
  if (mReferencedNames != nullptr && mReferencedNames->HasName(countName.c_str()))
  {
    // The wrapper has a getter only. The default written into its description is the count at this
    // moment, before the source collections queued below have been connected.
    CForEachCountWrapper* const wrapper = new CForEachCountWrapper(
        collection, &CForEachSkinCollection::GetCount, &collection->GetItemsChangedEvent());
    MakeCountInfo(wrapper->GetInfoObject(), countName, 0, 2147483647, collection->GetCount());
    result = mDefaultModel->AddConstParamWrapper(countName.c_str(), wrapper, mReferencedNames, 1);
  }
  for (std::string const& source : Private::SplitIdList(sources))
  {
    // The sources are named by id and connected later, in the order in which collection_id lists
    // them. These commands go to mPreLinkQueue and not through AddLinkCommand, so they are kept
    // apart from the ordinary link commands.
    mPreLinkQueue.emplace_back(
        new TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>(
            mObjects, collection, &CForEachSkinCollection::AddSourceCollection, source.c_str(), nullptr));
  }
  mCollections.push_back(collection);
  return result;
}

bool CSkinModelFactory::OnCollectionEnd()
{
  return TakeRecordedContent(false);
}

bool CSkinModelFactory::OnForEachEnd()
{
  return TakeRecordedContent(true);
}

// Shared end step of both collection elements: ends the recording, wraps the content in an item
// factory together with the parser's state, and passes it to the collection that is pending.
bool CSkinModelFactory::TakeRecordedContent(bool forEach)
{
  if (mParser == nullptr)
    return true;
  void* owner = nullptr;
  // EndContentRecording needs somewhere to write the owner, but the value is not used: the pending
  // pointers decide who gets the content.
  IParsedTemplate* const content = mParser->EndContentRecording(owner);
  if (content == nullptr)
    return true;
  Serialization::CMemDataObject state;
  {
    // The parser's public state is saved as it stands at the end of the element, so the factory
    // has its own record of it and does not depend on where the parser goes next.
    std::unique_ptr<CSkinParser::CPublicState> view(mParser->CreatePublicState(CSkinParser::kAllParts));
    view->Serialize(state);
  }
  ISkinCollectionItemFactory* const factory = new CSkinModelCollectionItemFactory(GetModel(), content, state, mLog);
  return forEach ? TakeForEachContent(factory) : TakeCollectionContent(factory);
}

bool CSkinModelFactory::TakeCollectionContent(ISkinCollectionItemFactory* factory)
{
  CSkinCollection* const pending = mPendingCollection;
  // Cleared before anything else, so that a later recording cannot reach this collection again.
  mPendingCollection = nullptr;
  // No collection is waiting when the start handler refused the element for lack of an id. The
  // factory then has no taker and must be deleted here.
  if (pending == nullptr)
    delete factory;
  else if (factory != nullptr)
    pending->SetItemFactory(factory);
  return true;
}

// Counterpart of TakeCollectionContent for foreach elements, with the same rule: the pending
// pointer is used once, and a factory without a taker is deleted.
bool CSkinModelFactory::TakeForEachContent(ISkinCollectionItemFactory* factory)
{
  CForEachSkinCollection* const pending = mPendingForEach;
  mPendingForEach = nullptr;
  if (pending == nullptr)
    delete factory;
  else if (factory != nullptr)
    pending->SetItemFactory(factory);
  return true;
}

bool CSkinModelFactory::OnGroupStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  if (id == nullptr || id[0] == '\0')
  {
    AddMessage(0, "Cannot create group, id field is empty.");
    return false;
  }
  // A group that nothing refers to is skipped with success, and its aliases are not checked.
  if (mReferencedNames == nullptr || !mReferencedNames->HasName(id) || mDefaultModel == nullptr)
    return true;
  CObjectsGroup* const group = new CObjectsGroup;
  ParseNameAndComment(group->GetInfo(), attributes, nullptr);
  bool result = true;
  std::vector<std::string> const members = Private::SplitIdList(attributes.GetValue("object_ids"));
  std::vector<std::string> const aliases = Private::SplitIdList(attributes.GetValue("object_aliases"));
  // Aliases match members by position. With the members a, b and c and the aliases x and y, a
  // becomes x, b becomes y, and c is linked with a null alias. An empty alias makes the result
  // false, yet its member is still linked, also with a null alias.
  for (std::size_t i = 0; i < members.size(); ++i)
  {
    char const* alias = nullptr;
    if (i < aliases.size())
    {
      if (aliases[i].empty())
      {
        AddMessage(0, "Cannot create group with empty alias.");
        result = false;
      }
      else
        alias = aliases[i].c_str();
    }
    AddLinkCommand(new TConnectByRefWithIdCommand<CObjectsGroup, Runtime::IDynamicObject, bool>(
        mObjects, group, &CObjectsGroup::AddObject, members[i].c_str(), alias));
  }
  mDefaultModel->AddObjectsGroup(id, group, mReferencedNames, 1);
  MarkPersistentAndExposed(attributes, id);
  return result;
}

// Loads a script either straight from the opened file or, with preprocess="true", as text after
// the parser's substitutions. The path is settled and checked before anything is opened.
bool CSkinModelFactory::OnScriptStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const source = attributes.GetValue("src");
  if (source == nullptr)
  {
    AddMessage(0, "SCRIPT: missing mandatory src attribute.");
    return false;
  }
  IScriptLoader* const loader = GetScriptEngine();
  if (loader == nullptr)
  {
    AddMessage(1, "SCRIPT: current engine does not supports scripts.");
    return false;
  }
  // A target model is set while the content of a collection is being built, where scripts are
  // refused.
  if (mTargetModel != nullptr)
  {
    AddMessage(0, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
    return false;
  }
  if (mExposedNames != nullptr)
    AddIdList(*this, attributes.GetValue("requires"), mExposedNames);

  // A relative source lies beside the current file; an absolute one stands as given.
  std::string path = source[0] == '/' ? std::string() : CurrentScriptFolder(mParser);
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += source;
  // The source is read where the skin may read (the parser's rule), from the file the rule opened beneath the
  // allowed folder; its section is named by the path it was opened as.
  char const* const skinFolder = mParser != nullptr ? mParser->GetCurrentFolder() : nullptr;
  System::CFilePath normalised(path.c_str());
  normalised.Normalize();
  // A path that is still relative is taken from the skin folder: "lib/a.txt" under "/skins/one"
  // becomes "/skins/one/lib/a.txt".
  if (skinFolder != nullptr && skinFolder[0] != '\0' && !normalised.IsAbsolute())
    normalised.MakeAbsolute(skinFolder);
  // Without a skin folder there is nothing to measure the path against, so even an absolute source
  // is refused.
  if (skinFolder == nullptr || skinFolder[0] == '\0' || !normalised.IsAbsolute())
  {
    AddMessage(0, (std::string("SCRIPT: source refused (outside the skin's folder): ") + source).c_str());
    return false;
  }
  // No null test is needed for mParser from here on: a non-empty skin folder can only have come
  // from a parser.
  if (!mParser->MayRead(normalised.GetText()))
    return false;
  bool const preprocess = Containers::AttributeEquals(attributes, "preprocess", "true");
  bool refused = false;
  // On return, refused tells a path turned down by the rule from a file that could not be opened,
  // and path receives the name used for messages and sections below.
  int const file = mParser->OpenToRead(normalised.GetText(), false, refused, &path);
  if (file < 0)
  {
    // Only a plain failure to open is reported here; a refusal returns false without a further
    // message.
    if (!refused)
      AddMessage(0, ((preprocess ? "Failed to open file '" : "Cannot load script '") + std::string(normalised.GetText()) +
                     (preprocess ? "'" : "': cannot be opened"))
                        .c_str());
    return false;
  }
  if (!preprocess)
  {
    // The descriptor belongs to this method, which closes it after the call, so the loader must
    // leave it open.
    bool const loaded = loader->LoadOpenedScriptFile(path.c_str(), file, mLog);
    ::close(file);
    return loaded;
  }

  std::string content;
  // Reading is limited to kMaxBytesRead, and any result other than kReadDone drops the content.
  System::EReadResult const result = System::ReadRegularFile(file, CSkinParser::kMaxBytesRead, content);
  ::close(file);
  if (result != System::kReadDone)
  {
    AddMessage(0, ("Failed to load file '" + path + "': " + System::ReadResultText(result)).c_str());
    return false;
  }
  // SubstituteText is given a writable, null-terminated buffer, so the content is copied with one
  // extra byte for the terminator.
  std::unique_ptr<char[]> text(new char[content.size() + 1]);
  std::memcpy(text.get(), content.c_str(), content.size() + 1);
  char* substituted = nullptr;
  if (mParser != nullptr)
    mParser->SubstituteText(text.get(), substituted);
  // The smart pointer releases the substituted text with delete[], so SubstituteText must hand
  // back an array made with new[].
  std::unique_ptr<char[]> code(mParser != nullptr ? substituted : text.release());
  // The counter keeps section names apart when one file is loaded repeatedly: a path whose counter
  // stood at 1 now gets the suffix "#2".
  const int counter = ++mScriptCounters[path];
  std::string const section = path + "#" + std::to_string(counter);
  return loader->LoadScriptCode(section.c_str(), code.get(), mLog);
}

} // namespace AppEngine
} // namespace Corvel
