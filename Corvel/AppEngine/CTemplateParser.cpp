/*
 * Records template definitions as trees of nodes and replays them, with parameters filled in, as
 * start and end calls on an element handler. While recording, BeginTemplate puts a root in the
 * map, and RecordStart and RecordEnd move a stack of open nodes along the tree until EndTemplate.
 * The map and the parent nodes own the tree; the stack only points into it. Playback is set up by
 * Instantiate, and each Continue runs to the next content point, where the caller can supply the
 * inner content, or to the end. The map can also be written to a stream and rebuilt from it.
 */
#include "Corvel/AppEngine/CTemplateParser.h"

#include <cstdio>
#include <cstring>

#include "Corvel/AppEngine/IParserElementHandler.h"
#include "Corvel/Serialization/CNamedAttributesSerializer.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/Serialization/TSerializableNamedPointer.h"

namespace Corvel {
namespace AppEngine {
namespace {

// Stored counts beyond this are refused rather than walked item by item.
constexpr int kMaxStoredItems = 1 << 20;

std::string IndexedName(char const* prefix, int index)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%s%d", prefix, index);
  return buffer;
}

void AdoptText(Core::CCharString& target, char* text)
{
  if (text == nullptr)
    target.Clear(false);
  else
    target.Adopt(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Nodes

CTemplateNode::CTemplateNode() {}

CTemplateNode::CTemplateNode(char const* name, Containers::IConstNamedAttributes const* attributes) : mName(name)
{
  if (attributes != nullptr)
    mAttributes = *attributes;
}

CTemplateNode::~CTemplateNode() {}

void CTemplateNode::AppendChild(CTemplateNode* child)
{
  mChildren.emplace_back(child);
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteString("name", mName.GetText());
  Serialization::CNamedAttributesSerializer attributes(mAttributes);
  result = stream.WriteObject("attributes", attributes) && result;
  const int count = GetChildrenCount();
  result = stream.WriteInt("childrenCount", count) && result;
  // The mark is stored only for content nodes, so its absence on reading means a plain node.
  if (IsContentNode())
  {
    const int contentMark = 1;
    result = stream.WriteInt("content", contentMark) && result;
  }
  for (int i = 0; i < count; ++i)
    result = stream.WriteObject(IndexedName("child", i).c_str(), *mChildren[static_cast<std::size_t>(i)]) && result;
  return result;
}

bool CTemplateNode::DeSerialize(Serialization::IReadDataStream const& stream)
{
  char* name = nullptr;
  const bool nameRead = stream.ReadString("name", name);
  if (nameRead)
    AdoptText(mName, name);
  Serialization::CNamedAttributesDeSerializer attributes(mAttributes);
  const bool attributesRead = stream.ReadObject("attributes", attributes);
  int count = 0;
  const bool countRead = stream.ReadInt("childrenCount", count);
  int contentMark = 0;
  if (stream.ReadInt("content", contentMark))
    mStoredContentMark = contentMark != 0;
  // Children are read only when name, attributes and count all arrived; a leaf ends here with
  // success, and an incomplete node succeeds only on an incremental stream.
  bool result = nameRead && attributesRead && countRead;
  if (!result || count <= 0)
    return result || stream.IsIncremental();
  // Bounds both the loop and the recursion for stored input; a leaf at the depth limit has already
  // returned above and is accepted.
  if (count > kMaxStoredItems || mStoredDepth >= kMaxStoredDepth)
    return false;
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<CTemplateNode> child(new CTemplateNode());
    child->mStoredDepth = mStoredDepth + 1;
    if (!stream.ReadObject(IndexedName("child", i).c_str(), *child))
    {
      result = false;
      continue;
    }
    // The kind of node is known only once its mark has been read, so the data is first read into a
    // plain node and then moved into a content node, whose CreateInstance differs.
    if (child->mStoredContentMark)
    {
      std::unique_ptr<CTemplateNode> content(new CTemplateContentNode(child->GetName(), nullptr));
      content->mAttributes = child->mAttributes;
      content->mChildren = std::move(child->mChildren);
      child = std::move(content);
    }
    mChildren.push_back(std::move(child));
  }
  return result;
}

// Plays the subtree at once. Null means it ran to the end; otherwise the returned instance, now
// the caller's, is paused at a content point further down and must be run again to finish.
CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(Containers::IConstNamedAttributes const& parameters,
                                                           IParserElementHandler& handler)
{
  std::unique_ptr<CParsedTemplateNodeInstance> instance(new CParsedTemplateNodeInstance(handler, *this));
  if (instance->Run(parameters))
    return nullptr;
  return instance.release();
}

CTemplateContentNode::CTemplateContentNode(char const* name, Containers::IConstNamedAttributes const* attributes)
    : CTemplateNode(name, attributes)
{
}

CTemplateContentNode::~CTemplateContentNode() {}

// Never null, even though nothing has been played: this is what makes RunChildren in the parent
// stop at the content point.
CParsedTemplateNodeInstance* CTemplateContentNode::CreateInstance(Containers::IConstNamedAttributes const&,
                                                                  IParserElementHandler& handler)
{
  return new CParsedTemplateContentNodeInstance(handler, *this);
}

CTemplateRootNode::CTemplateRootNode() {}

CTemplateRootNode::CTemplateRootNode(char const* name, Containers::IConstNamedAttributes const* defaults)
    : CTemplateNode(name, defaults)
{
}

CTemplateRootNode::~CTemplateRootNode() {}

IParsedTemplateInstance* CTemplateRootNode::Instantiate(Containers::IConstNamedAttributes const& attributes,
                                                        IParserElementHandler& handler)
{
  return new CParsedTemplateRootNodeInstance(handler, *this, attributes);
}

// ---------------------------------------------------------------------------------------------------------
// Instances

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler& handler, CTemplateNode const& node)
    : mHandler(handler), mNode(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() {}

bool CParsedTemplateNodeInstance::Run(Containers::IConstNamedAttributes const& parameters)
{
  // Run is called again after a pause, so the flag keeps the start call from being repeated.
  if (!mStarted)
  {
    mStarted = true;
    // A copy is substituted, leaving the recorded attributes as they are for the next instance.
    Containers::CNamedAttributes attributes(mNode.GetAttributes());
    if (mHandler.SubstituteParameters(parameters, attributes))
      mHandler.OnStartElement(mNode.GetName(), attributes);
  }
  if (!RunChildren(parameters))
    return false;
  mHandler.OnEndElement(mNode.GetName());
  return true;
}

// Returns false when playback pauses and true when the children are used up. With plain children A
// and B around a content point, the first call plays A and returns false; the second finishes the
// pending content point, plays B and returns true.
bool CParsedTemplateNodeInstance::RunChildren(Containers::IConstNamedAttributes const& parameters)
{
  if (mPending)
  {
    if (!mPending->Run(parameters))
      return false;
    mPending.reset();
  }
  while (mPosition < mNode.GetChildrenCount())
  {
    CParsedTemplateNodeInstance* const child = mNode.GetChild(mPosition++)->CreateInstance(parameters, mHandler);
    if (child != nullptr)
    {
      mPending.reset(child);
      return false;
    }
  }
  return true;
}

CParsedTemplateContentNodeInstance::CParsedTemplateContentNodeInstance(IParserElementHandler& handler,
                                                                       CTemplateNode const& node)
    : CParsedTemplateNodeInstance(handler, node)
{
}

CParsedTemplateContentNodeInstance::~CParsedTemplateContentNodeInstance() {}

// Reached only on resuming; true lets the parent drop this instance and move on to the next
// sibling. No start or end call is sent for the content element itself.
bool CParsedTemplateContentNodeInstance::Run(Containers::IConstNamedAttributes const&)
{
  return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler& handler, CTemplateRootNode& root,
                                                                 Containers::IConstNamedAttributes const& attributes)
    : CParsedTemplateNodeInstance(handler, root), mRoot(root), mParameters(root.GetAttributes())
{
  // mParameters starts with the template's defaults and takes the caller's values on top: defaults
  // w=5 and h=7 with a given w=9 lead to w=9, h=7. The two iterators step together to pair each
  // name with its value.
  Containers::IConstValueIterator<char const*>* const names = attributes.CreateNamesIterator();
  Containers::IConstValueIterator<char const*>* const values = attributes.CreateValuesIterator();
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    mParameters.SetValue(names->GetValue(), values->GetValue());
  delete names;
  delete values;
  mRoot.AddInstance();
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
  // Paused descendants refer to nodes of the root, so they go first; left to the base destructor,
  // they would outlive RemoveInstance.
  mPending.reset();
  mRoot.RemoveInstance();
}

bool CParsedTemplateRootNodeInstance::Continue()
{
  // Calls RunChildren rather than Run, so the template's own root sends no start or end call;
  // false means stopped at a content point, true means finished.
  return RunChildren(mParameters);
}

void CParsedTemplateRootNodeInstance::Substitute(char const* text, char*& newText)
{
  Core::CCharString result(text);
  Containers::ReplaceAttributeVariables(mParameters, result, '$');
  newText = result.Duplicate();
}

// ---------------------------------------------------------------------------------------------------------
// Templates map

CTemplateParser::CTemplatesMap::CTemplatesMap() {}

CTemplateParser::CTemplatesMap::~CTemplatesMap() {}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("itemsCount", static_cast<int>(mTemplates.size()));
  int index = 0;
  for (auto const& entry : mTemplates)
  {
    Serialization::TSerializableNamedPointer<CTemplateNode> item(entry.first.c_str(), entry.second.get());
    result = stream.WriteObject(IndexedName("item", index++).c_str(), item) && result;
  }
  return result;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Find(char const* name)
{
  return FindRoot(name);
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::FindRoot(char const* name)
{
  if (name == nullptr || mTemplates.empty())
    return nullptr;
  auto const found = mTemplates.find(name);
  return found == mTemplates.end() ? nullptr : found->second.get();
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Take(char const* name)
{
  if (name == nullptr)
    return nullptr;
  auto const found = mTemplates.find(name);
  if (found == mTemplates.end())
    return nullptr;
  // Ownership goes to the caller before the entry is erased, so erasing doesn't destroy the root;
  // afterwards the name is free to be defined again.
  CTemplateRootNode* const root = found->second.release();
  mTemplates.erase(found);
  return root;
}

bool CTemplateParser::CTemplatesMap::DeSerialize(Serialization::IReadDataStream const& stream)
{
  int count = 0;
  if (!stream.ReadInt("itemsCount", count))
    return false;
  if (count > kMaxStoredItems)
    return false;
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<CTemplateRootNode> root(new CTemplateRootNode());
    Serialization::TSerializableNamedPointer<CTemplateNode> item(nullptr, root.get());
    if (!stream.ReadObject(IndexedName("item", i).c_str(), item))
      return false;
    // The first template of a name wins, whether it was already in the map or came earlier in the
    // stream; a later one is read and discarded. Items read before a failure stay in the map.
    const std::string name = item.GetName();
    if (mTemplates.find(name) == mTemplates.end())
      mTemplates.emplace(name, std::move(root));
  }
  return true;
}

bool CTemplateParser::CTemplatesMap::Insert(CTemplateRootNode* root)
{
  // Takes ownership at once, so on a duplicate name root is deleted and the caller must not touch
  // it again.
  std::unique_ptr<CTemplateRootNode> owned(root);
  const std::string name = root->GetName();
  if (mTemplates.find(name) != mTemplates.end())
    return false;
  mTemplates.emplace(name, std::move(owned));
  return true;
}

void CTemplateParser::CTemplatesMap::Clear()
{
  mTemplates.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Recording

CTemplateParser::CTemplateParser(char const* templateElementName, char const* innerContentElementName,
                                 Core::IMessageLog* log)
    : mLog(log), mTemplateElementName(templateElementName), mInnerContentElementName(innerContentElementName)
{
}

CTemplateParser::~CTemplateParser() {}

bool CTemplateParser::BeginTemplate(Containers::IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  if (id == nullptr)
  {
    if (mLog == nullptr)
      return true;
    mLog->AddMessage(Core::IMessageLog::kError, "id attribute missing in template definition.", 0);
    return false;
  }
  if (!AddTemplate(id, attributes) && mLog != nullptr)
  {
    Core::CCharString message("'");
    message.Append(id, false);
    message.Append("': template already defined.", false);
    mLog->AddMessage(Core::IMessageLog::kError, message.GetText(), 0);
    return false;
  }
  return true;
}

bool CTemplateParser::AddTemplate(char const* id, Containers::IConstNamedAttributes const& attributes)
{
  Containers::CNamedAttributes defaults(attributes);
  // The id names the template and isn't a parameter: id="box" w="5" gives template "box" with the
  // default w=5.
  defaults.RemoveValue("id");
  CTemplateRootNode* const root = new CTemplateRootNode(id, &defaults);
  if (!mTemplates.Insert(root))
    return false;
  mOpenNodes.push_back(root);
  return true;
}

void CTemplateParser::RecordStart(char const* name, Containers::IConstNamedAttributes const& attributes)
{
  // Counted even while no template is open, as RecordEnd counts down likewise; a content element
  // inside a nested template element is recorded as a plain node.
  const bool isTemplateElement = mTemplateElementName.GetLength() > 0 && mTemplateElementName == name;
  if (isTemplateElement)
    ++mNesting;
  if (mOpenNodes.empty())
    return;
  CTemplateNode* node = nullptr;
  const bool isContentPoint =
      mInnerContentElementName.GetLength() > 0 && mInnerContentElementName == name && mNesting == 0;
  // With a log, a second content point in the same template is warned about and becomes a plain
  // node; without one, it becomes another content point.
  if (isContentPoint && (!mInnerContentUsed || mLog == nullptr))
  {
    node = new CTemplateContentNode(name, &attributes);
    mInnerContentUsed = true;
  }
  else
  {
    if (isContentPoint && mLog != nullptr)
    {
      Core::CCharString message(mInnerContentElementName);
      message.Append(": cannot be used multiple times within a TEMPLATE", false);
      mLog->AddMessage(Core::IMessageLog::kWarning, message.GetText(), 0);
    }
    node = new CTemplateNode(name, &attributes);
  }
  mOpenNodes.back()->AppendChild(node);
  mOpenNodes.push_back(node);
}

void CTemplateParser::RecordEnd(char const* name)
{
  // Calls must mirror RecordStart, with the same name, or the stack and mNesting drift from the
  // element being recorded.
  if (!mOpenNodes.empty())
    mOpenNodes.pop_back();
  if (mTemplateElementName.GetLength() > 0 && mTemplateElementName == name)
    --mNesting;
}

bool CTemplateParser::EndTemplate()
{
  // With balanced RecordStart and RecordEnd calls the one node left is the root, which stays in
  // the map. Clearing the flag gives the next template its own content point.
  if (!mOpenNodes.empty())
    mOpenNodes.pop_back();
  mInnerContentUsed = false;
  return true;
}

void CTemplateParser::Reset()
{
  mTemplates.Clear();
  mNesting = 0;
  // These pointers lead into trees the map has just destroyed, so they must go too.
  mOpenNodes.clear();
  mInnerContentUsed = false;
}

} // namespace AppEngine
} // namespace Corvel
