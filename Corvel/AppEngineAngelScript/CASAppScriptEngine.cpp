/*
 * Shows the model's objects to AngelScript as nested script types with global properties, and
 * compiles the commands that use them. Object names are split into a name tree; DeclareObjects
 * turns the tree into script types with sizes, and RegisterObjects constructs proxies in one
 * memory block at the offsets those sizes give. The order is Initialize, DeclareObjects,
 * RegisterObjects, then CompileScripts for what CreateCommand queued. When a collection changes,
 * the tree is built again and only collection elements are rebound. Commands and engine point at
 * each other, and either may be destroyed first.
 */
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Containers/IIterator.h"

using namespace AngelScript;

namespace Corvel {
namespace AppEngineAngelScript {

namespace {

char const kIdentifierAlphabet[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

bool IsIdentifierCharacter(char c)
{
  // strchr also finds the terminating zero of the alphabet, so '\0' has to be excluded first.
  return c != '\0' && std::strchr(kIdentifierAlphabet, c) != nullptr;
}

} // namespace

// A command made by the engine: it tells the engine when it is destroyed, and the engine takes its script
// (and forgets it) when the engine disconnects or goes away.
class CASAppScriptEngine::CTrackedCommand : public AngelScriptEngine::CASCommand
{
public:
  explicit CTrackedCommand(CASAppScriptEngine* owner) : CASCommand(nullptr, 0, nullptr), mOwner(owner) {}
  ~CTrackedCommand() override
  {
    if (mOwner != nullptr)
      mOwner->Forget(this);
  }
  // Called by the engine's destructor, so that a command that outlives the engine does not call
  // Forget on it.
  void Orphan() { mOwner = nullptr; }

private:
  CASAppScriptEngine* mOwner;
};

CASAppScriptEngine::CASAppScriptEngine(Core::IMessageLog* sink)
    : mTypeCounter(0), mDeclaredSize(0), mBlock(nullptr), mDictionary(nullptr),
      mBeginCollectionUpdate(this, &CASAppScriptEngine::BeginCollectionUpdate),
      mEndCollectionUpdate(this, &CASAppScriptEngine::EndCollectionUpdate), mUpdateCounter(0), mBuilt(false)
{
  mEngine.SetMessageSink(sink);
}

CASAppScriptEngine::~CASAppScriptEngine()
{
  // Takes the scripts away while the commands are still listed. The commands themselves are not
  // deleted here, only orphaned.
  Disconnect();
  for (CTrackedCommand* const command : mCommands)
    command->Orphan();
  mCommands.clear();
}

bool CASAppScriptEngine::Initialize()
{
  // Starts from an empty state, so Initialize may be called again; declarations, blocks and
  // pending commands of the earlier run are dropped.
  Disconnect();
  if (!mEngine.Init(nullptr))
    return false;
  asIScriptEngine* const engine = mEngine.GetScriptEngine();
  if (engine == nullptr)
    return false;
  CASProxyBase::RegisterScriptType(engine);
  CASEventProviderProxy::RegisterScriptType(engine);
  CASConstCaptureParamProxy::RegisterScriptType(engine);
  CASCaptureParamProxy::RegisterScriptType(engine);
  CASConstCaptureCurveProxy::RegisterScriptType(engine);
  CASCaptureCurveProxy::RegisterScriptType(engine);
  CASConstCaptureSurfaceProxy::RegisterScriptType(engine);
  CASCaptureSurfaceProxy::RegisterScriptType(engine);
  CASConstCaptureStringProxy::RegisterScriptType(engine);
  CASCaptureStringProxy::RegisterScriptType(engine);
  CASConstActionProxy::RegisterScriptType(engine);
  return true;
}

void CASAppScriptEngine::Disconnect()
{
  mBuilt = false;
  // Every script compiled on the wrapper goes before the wrapper is reset: pending or not.
  for (CTrackedCommand* const command : mCommands)
    command->SetScript(nullptr, 0);
  // The commands stay in mCommands but lose their place in the queue: a later CompileScripts gives
  // them no script, so they have to be created again.
  mPendingCommands.clear();
  ReleaseBlocks();
  mDeclared.reset();
  mDeclaredSize = 0;
  mDictionary = nullptr;
  mTopLevelTypes.clear();
  mElementSizes.clear();
  mEngine.Reset();
}

void CASAppScriptEngine::ReleaseBlocks()
{
  if (mBlock != nullptr)
  {
    CASProxyBlock* const block = mBlock;
    // The member is cleared before the proxies detach, so a collection update ending meanwhile
    // would find no block to rebind.
    mBlock = nullptr;
    block->DetachAll();
    block->Release();
  }
  // Retired blocks were detached when RegisterObjects replaced them, so they only need releasing.
  std::vector<CASProxyBlock*> retired;
  retired.swap(mRetiredBlocks);
  for (CASProxyBlock* const block : retired)
    block->Release();
}

// Runs from the command's destructor. It clears both lists, because Disconnect and CompileScripts
// call through the pointers they hold.
void CASAppScriptEngine::Forget(CTrackedCommand* command)
{
  mCommands.erase(std::remove(mCommands.begin(), mCommands.end(), command), mCommands.end());
  mPendingCommands.erase(std::remove_if(mPendingCommands.begin(), mPendingCommands.end(),
                                        [command](CPendingCommand const& pending) {
                                          return pending.mCommand == command;
                                        }),
                         mPendingCommands.end());
}

// Name trees

std::unique_ptr<CASAppScriptEngine::CNameNode> CASAppScriptEngine::BuildTree(
    Runtime::IConstDynamicObjectsDictionary const& objects)
{
  std::unique_ptr<CNameNode> root(new CNameNode);
  root->mRoot = true;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(objects.CreateNamesIterator());
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> values(objects.CreateIterator());
  if (names == nullptr || values == nullptr)
    return root;
  // Names and objects are paired by position, so this relies on the dictionary listing both in the
  // same order; the walk stops at the end of the shorter one.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    AddObjectPath(*root, names->GetValue(), values->GetCurrent());
  return root;
}

// Walks or creates one node per component and puts the object on the last. "Knobs[2].Gain" gives
// the components "Knobs", "[2]" and "Gain" with the paths "Knobs", "Knobs[]" and "Knobs[].Gain":
// the path drops the index, so all elements of a collection share it. A name that occurs twice
// keeps the later object.
void CASAppScriptEngine::AddObjectPath(CNameNode& root, char const* name, Runtime::IDynamicObject* object)
{
  if (name == nullptr)
    return;
  std::string const text = name;
  std::string path;
  CNameNode* node = &root;
  std::size_t start = 0;
  while (start <= text.size())
  {
    std::size_t end = text.find('.', start);
    if (end == std::string::npos)
      end = text.size();
    std::string const piece = text.substr(start, end - start);
    start = end + 1;
    // Leading, doubled and trailing dots give empty pieces, which are skipped: "a..b" leads to the
    // same node as "a.b".
    if (piece.empty())
      continue;
    std::size_t partStart = 0;
    bool first = true;
    while (partStart <= piece.size())
    {
      std::size_t partEnd = piece.find('[', partStart);
      if (partEnd == std::string::npos)
        partEnd = piece.size();
      std::string const part = piece.substr(partStart, partEnd - partStart);
      partStart = partEnd + 1;
      std::string component;
      if (first)
      {
        first = false;
        // A piece that begins with a bracket has nothing before it, so "a.[3]" leads to the same
        // node as "a[3]".
        if (part.empty())
          continue;
        component = part;
        if (!path.empty())
          path += '.';
        path += part;
      }
      else
      {
        component = "[" + part;
        path += "[]";
      }
      // Null means a malformed index such as "[3" without its closing bracket. The object is then
      // left out, while nodes already made for the front of the name stay without it.
      node = GetChildNode(*node, component, path);
      if (node == nullptr)
        return;
    }
  }
  // A name without any component, such as "" or ".", ends at the root, which carries no object.
  if (node != &root)
    node->mObject = object;
}

CASAppScriptEngine::CNameNode* CASAppScriptEngine::GetChildNode(CNameNode& node, std::string const& component,
                                                                std::string const& path)
{
  if (component.empty())
    return nullptr;
  std::map<std::string, std::unique_ptr<CNameNode>>* children = &node.mNamed;
  // "default" is a keyword of the script language and could not be declared as a property, so its
  // node is keyed, and seen by scripts, as defaultValue. mPath keeps the dictionary's spelling.
  std::string key = component;
  if (component[0] == '[')
  {
    // Only the closing bracket is checked here. A key such as "[x]" gets its node, and
    // BindElements skips it because ParseIndex refuses it.
    if (component.back() != ']')
      return nullptr;
    children = &node.mIndexed;
  }
  else if (component == "default")
    key = "defaultValue";
  std::unique_ptr<CNameNode>& child = (*children)[key];
  if (child == nullptr)
    child.reset(new CNameNode);
  child->mPath = path;
  return child.get();
}

// Reads "[12]" as 12 and gives -1 for anything that is not a plain decimal index within int, the
// type the proxies count in.
long CASAppScriptEngine::ParseIndex(std::string const& key)
{
  if (key.size() < 3 || key.front() != '[' || key.back() != ']')
    return -1;
  std::string const digits = key.substr(1, key.size() - 2);
  // strtol would accept leading spaces and a sign, so the first character must be a digit: "[+1]"
  // and "[ 1]" are refused.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9')
    return -1;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for one of this call.
  errno = 0;
  char* end = nullptr;
  const long index = std::strtol(digits.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || index < 0 || index > INT_MAX)
    return -1;
  return index;
}

// Declaration

bool CASAppScriptEngine::IsScriptIdentifier(asIScriptEngine const* engine, std::string const& name)
{
  asUINT length = 0;
  // ParseToken reads just the first token, so its length must cover the whole name: "a b" starts
  // with an identifier of length 1 but is 3 long and is refused. Keywords fail because they have
  // another token class.
  return engine != nullptr && !name.empty() &&
         engine->ParseToken(name.c_str(), name.size(), &length) == asTC_IDENTIFIER && length == name.size();
}

// Works from the leaves up, because the type of a member or element must be registered before the
// type that contains it. A result with size 0 or no type tells the caller to leave the node out.
std::unique_ptr<CASAppScriptEngine::CDeclaredNode> CASAppScriptEngine::DeclareNode(CNameNode const& node)
{
  std::unique_ptr<CDeclaredNode> declared(new CDeclaredNode);
  asIScriptEngine* const engine = mEngine.GetScriptEngine();
  for (auto const& child : node.mNamed)
  {
    // A name that is not one identifier of the script language is left out with everything under it:
    // no declaration is built from it.
    if (!IsScriptIdentifier(engine, child.first))
      continue;
    std::unique_ptr<CDeclaredNode> member = DeclareNode(*child.second);
    if (member->mSize > 0 && !member->mType.empty())
      declared->mMembers.emplace_back(child.first, std::move(member));
  }
  std::unique_ptr<CDeclaredNode> element;
  if (!node.mIndexed.empty())
  {
    // The first element stands for all of them: its shape becomes the element type. The map orders
    // keys as text, so "[10]" comes before "[2]". Members that only other elements have are not
    // declared.
    auto const& first = *node.mIndexed.begin();
    element = DeclareNode(*first.second);
    if (element->mSize == 0 || element->mType.empty() || first.first.empty())
      element.reset();
  }
  if (node.mRoot)
  {
    // The root has no proxy and no script type of its own. Its size is the sum of its members, and
    // their types are kept for the global properties BindNode registers.
    for (auto const& member : declared->mMembers)
    {
      mTopLevelTypes[member.first] = member.second->mType;
      declared->mSize += member.second->mSize;
    }
    return declared;
  }
  const int kind = GetProxyKind(node.mObject);
  declared->mKind = kind;
  declared->mProxySize = GetProxySize(kind);
  std::string const base = GetProxyTypeName(kind);
  if ((declared->mMembers.empty() && element == nullptr) || engine == nullptr)
  {
    // A leaf: the members and elements, if any, are not declared.
    declared->mMembers.clear();
    declared->mType = base;
    declared->mSize = declared->mProxySize;
    return declared;
  }
  // The counter keeps type names apart when several nodes have the same kind; with the counter at
  // 2, the next name ends in "_Class3".
  declared->mType = "_" + base + "_Class" + std::to_string(++mTypeCounter);
  if (kind == kProxyCollection)
  {
    CASCollectionProxy::RegisterScriptType(engine, declared->mType.c_str(),
                                           element != nullptr ? element->mType.c_str() : nullptr);
    if (element != nullptr)
    {
      // The size is needed again when the proxy is constructed, since each element lives in a
      // block of its own rather than inside the parent's.
      mElementSizes[node.mPath] = element->mSize;
      declared->mElementSize = element->mSize;
      declared->mElement = std::move(element);
    }
  }
  else
    RegisterProxyScriptType(kind, engine, declared->mType.c_str());
  // The node's own proxy comes first and the members follow back to back. With a proxy of 16 bytes
  // and members of 24 and 8, the members lie at 16 and 40 and the total is 48. BindNode and
  // RebindCollections repeat this sum, so a change of layout must be made in all three.
  std::size_t offset = declared->mProxySize;
  {
    char const* const previous = engine->GetDefaultNamespace();
    // Copied because the pointer belongs to the engine, whose default namespace is changed next.
    // Inside "Cv" the member types can be written without a prefix.
    std::string const saved = previous != nullptr ? previous : "";
    engine->SetDefaultNamespace("Cv");
    for (auto const& member : declared->mMembers)
    {
      std::string const declaration = member.second->mType + " " + member.first;
      engine->RegisterObjectProperty(declared->mType.c_str(), declaration.c_str(), static_cast<int>(offset));
      offset += member.second->mSize;
    }
    engine->SetDefaultNamespace(saved.c_str());
  }
  declared->mSize = offset;
  return declared;
}

// Needs an initialised engine: without one no name passes as an identifier, so nothing is declared
// and the size is 0. The objects are not bound yet; only their names and kinds are used.
bool CASAppScriptEngine::DeclareObjects(AppEngine::IConstSkinDynamicObjectsDictionary const& objects)
{
  std::unique_ptr<CNameNode> const tree = BuildTree(objects);
  mDeclared = DeclareNode(*tree);
  mDeclaredSize = mDeclared->mSize;
  return true;
}

// Binding

std::size_t CASAppScriptEngine::BindNode(CNameNode const* node, CDeclaredNode const& declared, CASProxyBlock& block,
                                         std::size_t offset)
{
  // Offset 0 is the start of a block. The mark makes BindElements leave a bound element block
  // alone instead of constructing proxies over existing ones.
  if (offset == 0)
    block.MarkBound();
  asIScriptEngine* const engine = mEngine.GetScriptEngine();
  if (engine == nullptr || block.GetAddress(0) == nullptr)
    return 0;
  if (node != nullptr && node->mRoot)
  {
    std::size_t at = 0;
    for (auto const& member : declared.mMembers)
    {
      auto const child = node->mNamed.find(member.first);
      CNameNode const* const childNode = child != node->mNamed.end() ? child->second.get() : nullptr;
      void* const address = block.GetAddress(at);
      // Returns 0 when the member does not fit the block, and then no global is registered for it.
      const std::size_t bound = BindNode(childNode, *member.second, block, at);
      auto const type = mTopLevelTypes.find(member.first);
      if (bound > 0 && type != mTopLevelTypes.end())
      {
        std::string const declaration = "Cv::" + type->second + " " + member.first;
        engine->RegisterGlobalProperty(declaration.c_str(), address);
      }
      // Advances by the declared size even when nothing was bound, so the following members keep
      // the offsets they were declared with.
      at += member.second->mSize;
    }
    return at;
  }
  // Only what was declared, and only inside the block.
  if (offset + declared.mSize > block.GetSize())
    return 0;
  Runtime::IDynamicObject* const object = node != nullptr ? node->mObject : nullptr;
  // An object of another kind than declared would not match its script type: the slot stays detached.
  Runtime::IDynamicObject* const bound = GetProxyKind(object) == declared.mKind ? object : nullptr;
  // A proxy is constructed in every declared slot that fits, with or without an object, because
  // the script type exposes that offset either way.
  CASProxyBase* const proxy = ConstructProxy(declared.mKind, block.GetAddress(offset), &block, bound,
                                             declared.mElementSize, &mBeginCollectionUpdate, &mEndCollectionUpdate);
  if (declared.mKind == kProxyCollection && node != nullptr && bound != nullptr)
    BindElements(*static_cast<CASCollectionProxy*>(proxy), *node, declared, 0, false);
  std::size_t at = offset + declared.mProxySize;
  for (auto const& member : declared.mMembers)
  {
    // A member that was declared but is missing from the current tree is bound with a null node,
    // which leaves its proxies detached.
    CNameNode const* childNode = nullptr;
    if (node != nullptr)
    {
      auto const child = node->mNamed.find(member.first);
      if (child != node->mNamed.end())
        childNode = child->second.get();
    }
    BindNode(childNode, *member.second, block, at);
    at += member.second->mSize;
  }
  return declared.mSize;
}

void CASAppScriptEngine::BindElements(CASCollectionProxy& proxy, CNameNode const& node, CDeclaredNode const& declared,
                                      int oldCount, bool rebind)
{
  // The number of keys is only a first value; the loop raises it to the highest index plus one.
  // Keys "[0]" and "[5]" start with a count of 2 and end with 6, and the elements between them are
  // not bound here.
  proxy.SetCount(static_cast<int>(node.mIndexed.size()));
  for (auto const& child : node.mIndexed)
  {
    // No collection builds more items than CSkinCollection does: a larger index names no item.
    const long index = ParseIndex(child.first);
    if (index < 0 || index >= AppEngine::CSkinCollection::kMaxItems)
      continue;
    if (proxy.GetCount() < index + 1)
      proxy.SetCount(static_cast<int>(index + 1));
    CASProxyBlock* const element = proxy.GetElement(static_cast<int>(index));
    if (declared.mElement == nullptr)
      continue;
    // An element that was already there keeps its proxies, and only the collections inside it are
    // brought up to date. A block not yet bound gets its proxies from BindNode.
    if (rebind && index < oldCount && element->IsBound())
      RebindCollections(child.second.get(), *declared.mElement, *element, 0);
    else if (!element->IsBound())
      BindNode(child.second.get(), *declared.mElement, *element, 0);
  }
}

// Follows the same layout as BindNode but constructs nothing at this level: it finds the proxies
// already in the block and refreshes the elements of those that are attached collections.
void CASAppScriptEngine::RebindCollections(CNameNode const* node, CDeclaredNode const& declared,
                                           CASProxyBlock& block, std::size_t offset)
{
  std::size_t at = offset;
  if (node == nullptr || !node->mRoot)
  {
    CASProxyBase* const proxy = block.FindProxy(offset);
    if (proxy != nullptr && proxy->GetKind() == kProxyCollection && node != nullptr &&
        GetProxyKind(node->mObject) == kProxyCollection)
    {
      CASCollectionProxy* const collection = static_cast<CASCollectionProxy*>(proxy);
      // The count is read before BindElements changes it, so it separates old elements from new
      // ones.
      if (collection->GetCollection() != nullptr)
        BindElements(*collection, *node, declared, collection->GetCount(), true);
    }
    at += declared.mProxySize;
  }
  for (auto const& member : declared.mMembers)
  {
    CNameNode const* childNode = nullptr;
    if (node != nullptr)
    {
      auto const child = node->mNamed.find(member.first);
      if (child != node->mNamed.end())
        childNode = child->second.get();
    }
    RebindCollections(childNode, *member.second, block, at);
    at += member.second->mSize;
  }
}

bool CASAppScriptEngine::RegisterObjects(AppEngine::IConstSkinDynamicObjectsDictionary const& objects)
{
  // Kept for EndCollectionUpdate, so the dictionary must live until Disconnect or the next
  // RegisterObjects.
  mDictionary = &objects;
  std::unique_ptr<CNameNode> const tree = BuildTree(objects);
  if (mBlock != nullptr)
  {
    // Globals registered into the old block stay: it is kept, detached, until Disconnect.
    mBlock->DetachAll();
    mRetiredBlocks.push_back(mBlock);
    mBlock = nullptr;
  }
  // The size comes from DeclareObjects, so objects that appear later get a slot only as elements
  // of a declared collection.
  mBlock = new CASProxyBlock(mDeclared != nullptr ? mDeclaredSize : 0);
  if (mDeclared != nullptr)
    BindNode(tree.get(), *mDeclared, *mBlock, 0);
  else
    mBlock->MarkBound();
  // With the map empty, BindNode registers no more globals until DeclareObjects fills it again.
  mTopLevelTypes.clear();
  return true;
}

void CASAppScriptEngine::BeginCollectionUpdate()
{
  ++mUpdateCounter;
}

void CASAppScriptEngine::EndCollectionUpdate()
{
  --mUpdateCounter;
  // Updates may be nested, and only the outermost end rebinds: after two begins the first end
  // leaves the counter at 1 and returns, the second brings it to 0 and reads the dictionary anew.
  if (mUpdateCounter != 0 || mDictionary == nullptr)
    return;
  std::unique_ptr<CNameNode> const tree = BuildTree(*mDictionary);
  if (mBlock != nullptr && mDeclared != nullptr)
    RebindCollections(tree.get(), *mDeclared, *mBlock, 0);
}

// Sources have to be loaded before the first CompileScripts, which builds them once until
// Disconnect.
bool CASAppScriptEngine::LoadScriptFile(char const* path, Core::IMessageLog* log)
{
  return mEngine.LoadScriptFile(path, log);
}

bool CASAppScriptEngine::LoadOpenedScriptFile(char const* path, int descriptor, Core::IMessageLog* log)
{
  return mEngine.LoadScriptFile(path, log, descriptor);
}

bool CASAppScriptEngine::LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* log)
{
  return mEngine.LoadScriptCode(sectionName, code, log);
}

bool CASAppScriptEngine::EnableExtension(char const* name)
{
  return mEngine.EnableExtension(name);
}

// Replaces "this" only as a whole word: with the name "Knob", "this.Value = thisOne" becomes
// "Knob.Value = thisOne". A null or empty name leaves the code as it is.
std::string CASAppScriptEngine::ReplaceThis(char const* code, char const* thisName)
{
  std::string const text = code != nullptr ? code : "";
  if (thisName == nullptr || thisName[0] == '\0')
    return text;
  static char const kThis[] = "this";
  const std::size_t length = sizeof kThis - 1;
  std::string result;
  std::size_t copied = 0;
  for (std::size_t at = text.find(kThis); at != std::string::npos; at = text.find(kThis, at + length))
  {
    const bool before = at > 0 && IsIdentifierCharacter(text[at - 1]);
    const bool after = at + length < text.size() && IsIdentifierCharacter(text[at + length]);
    // The copy position is not moved, so the skipped text goes out with the next append. The
    // search runs over the original text, so a name that itself contains "this" is not replaced
    // again.
    if (before || after)
      continue;
    result.append(text, copied, at - copied);
    result += thisName;
    copied = at + length;
  }
  result.append(text, copied, std::string::npos);
  return result;
}

// The command has no script until CompileScripts runs. The engine keeps a pointer but does not
// delete the command; that is left to the caller.
Core::ICommand* CASAppScriptEngine::CreateCommand(char const* code, char const* thisName, char const* sectionName,
                                                  int lineOffset)
{
  CTrackedCommand* const command = new CTrackedCommand(this);
  mCommands.push_back(command);
  mPendingCommands.push_back(CPendingCommand{thisName != nullptr ? thisName : "", ReplaceThis(code, thisName),
                                             sectionName != nullptr ? sectionName : "", lineOffset, command});
  return command;
}

bool CASAppScriptEngine::CompileScripts(Core::IMessageLog* log)
{
  // The build and the snippets share the load's budget.
  struct SLoad
  {
    explicit SLoad(AngelScriptEngine::CASEngine& engine) : mEngine(engine) { mEngine.BeginLoad(); }
    // Ending the load in the destructor also covers the early return after a failed build.
    ~SLoad() { mEngine.EndLoad(); }
    AngelScriptEngine::CASEngine& mEngine;
  } const load(mEngine);
  // One test process for the build and every pending command, instead of one for each.
  std::vector<std::string> snippets;
  // Uses the same test as the compile loop below, so the snippets checked are the ones compiled
  // there.
  for (CPendingCommand const& pending : mPendingCommands)
    if (!pending.mCommand->HasScript())
      snippets.push_back(pending.mCode);
  mEngine.CheckCompiles(!mBuilt, snippets);
  if (!mBuilt)
  {
    // Set before the build, so a later call does not repeat a failed one. The pending commands
    // stay queued on that return.
    mBuilt = true;
    if (!mEngine.BuildScripts(log))
      return false;
  }
  bool success = true;
  // Compiling cannot destroy a command, so the list stays as it is while it is walked.
  for (CPendingCommand const& pending : mPendingCommands)
  {
    if (pending.mCommand->HasScript())
      continue;
    AngelScriptEngine::IASScript* const script = mEngine.CreateScript(
        pending.mCode.c_str(), log, pending.mSectionName.empty() ? nullptr : pending.mSectionName.c_str(),
        pending.mLineOffset);
    // A failed snippet gives its command a null script and makes the result false, but the
    // remaining commands are still compiled.
    pending.mCommand->SetScript(script, 1);
    success = script != nullptr && success;
  }
  // Failed commands leave the queue too, so a second call does not try them again.
  mPendingCommands.clear();
  return success;
}

} // namespace AppEngineAngelScript
} // namespace Corvel
