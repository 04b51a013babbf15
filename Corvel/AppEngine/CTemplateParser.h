#pragma once
// Recording and replaying of element trees. CTemplateParser records the elements between a template's
// start and end into a tree of CTemplateNode objects kept in a map of named templates. The skin parser
// owns two of them (TEMPLATE, with its TEMPLATE_INNER_CONTENT point, and REPEAT bodies) and creates a
// third on demand to record the content of an element for a handler.
//
// A template is used through IParsedTemplate: each instance replays the tree into an element handler,
// passing every recorded attribute value through the "$" rule with the instance's parameters. An
// ordinary node dispatches its start, its children and its end; a content node pauses the replay of its
// root instance, so that the children of the using element are dispatched there.
//
// The stored form of a node (for carrying templates into another parser): "name", "attributes" (named
// values), "childrenCount", "child0", "child1"…; a content node adds the int "content" = 1, so that the
// receiving parser replays it as a content point again.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Corvel/AppEngine/IParsedTemplate.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace AppEngine {

class CParsedTemplateNodeInstance;

class CTemplateNode : public virtual Serialization::ISerializable
{
public:
  // Stored trees deeper than this are refused when read back.
  static constexpr int kMaxStoredDepth = 1000;

  CTemplateNode();
  CTemplateNode(char const* name, Containers::IConstNamedAttributes const* attributes);
  ~CTemplateNode() override;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // A new instance for the element handler, or null. An ordinary node's instance runs at once and is
  // returned only when it paused; a content node's instance is always returned, not run.
  virtual CParsedTemplateNodeInstance* CreateInstance(Containers::IConstNamedAttributes const& parameters,
                                                      IParserElementHandler& handler);
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  virtual bool IsContentNode() const { return false; }
  char const* GetName() const { return mName.GetText(); }
  Containers::CNamedAttributes const& GetAttributes() const { return mAttributes; }
  int GetChildrenCount() const { return static_cast<int>(mChildren.size()); }
  CTemplateNode* GetChild(int index) const { return mChildren[static_cast<std::size_t>(index)].get(); }
  // Appends an owned child.
  void AppendChild(CTemplateNode* child);

protected:
  Core::CCharString mName;
  Containers::CNamedAttributes mAttributes;
  std::vector<std::unique_ptr<CTemplateNode>> mChildren;
  // Nesting level while a stored tree is read back (0 for a root).
  int mStoredDepth = 0;
  // Set when the stored form marked the node as a content point.
  bool mStoredContentMark = false;
};

class CTemplateContentNode : public CTemplateNode
{
public:
  CTemplateContentNode(char const* name, Containers::IConstNamedAttributes const* attributes);
  ~CTemplateContentNode() override;
  CParsedTemplateNodeInstance* CreateInstance(Containers::IConstNamedAttributes const& parameters,
                                              IParserElementHandler& handler) override;
  bool IsContentNode() const override { return true; }
};

class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
  CTemplateRootNode();
  // name: the template name; defaults: the parameter defaults.
  CTemplateRootNode(char const* name, Containers::IConstNamedAttributes const* defaults);
  ~CTemplateRootNode() override;

  IParsedTemplateInstance* Instantiate(Containers::IConstNamedAttributes const& attributes,
                                       IParserElementHandler& handler) override;
  int GetInstanceCount() const override { return mInstanceCount; }

  void AddInstance() { ++mInstanceCount; }
  void RemoveInstance() { --mInstanceCount; }

private:
  int mInstanceCount = 0;
};

// The replay of one ordinary node.
class CParsedTemplateNodeInstance
{
public:
  CParsedTemplateNodeInstance(IParserElementHandler& handler, CTemplateNode const& node);
  virtual ~CParsedTemplateNodeInstance();
  // Replays the node (start, children, end) or resumes it; true when its end was dispatched, false when
  // it paused at a content point.
  virtual bool Run(Containers::IConstNamedAttributes const& parameters);

protected:
  // Resumes the pending child, then creates and runs the remaining children; true when all are done.
  bool RunChildren(Containers::IConstNamedAttributes const& parameters);

  IParserElementHandler& mHandler;
  CTemplateNode const& mNode;
  int mPosition = 0;
  bool mStarted = false;
  std::unique_ptr<CParsedTemplateNodeInstance> mPending;
};

class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
  CParsedTemplateContentNodeInstance(IParserElementHandler& handler, CTemplateNode const& node);
  ~CParsedTemplateContentNodeInstance() override;
  // The content point itself replays nothing.
  bool Run(Containers::IConstNamedAttributes const& parameters) override;
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public virtual IParsedTemplateInstance
{
public:
  CParsedTemplateRootNodeInstance(IParserElementHandler& handler, CTemplateRootNode& root,
                                  Containers::IConstNamedAttributes const& attributes);
  ~CParsedTemplateRootNodeInstance() override;
  bool Continue() override;
  void Substitute(char const* text, char*& newText) override;

private:
  CTemplateRootNode& mRoot;
  Containers::CNamedAttributes mParameters;
};

class CTemplateParser
{
public:
  class CTemplatesMap : public virtual IParsedTemplatesMap
  {
  public:
    CTemplatesMap();
    ~CTemplatesMap() override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    IParsedTemplate* Find(char const* name) override;
    IParsedTemplate* Take(char const* name) override;
    // Adds the templates read; a name already present keeps its template.
    bool DeSerialize(Serialization::IReadDataStream const& stream) override;

    // Inserts root under its name unless the name is taken (the root is then deleted); true when added.
    bool Insert(CTemplateRootNode* root);
    CTemplateRootNode* FindRoot(char const* name);
    void Clear();

  private:
    std::unordered_map<std::string, std::unique_ptr<CTemplateRootNode>> mTemplates;
  };

  // templateElementName: the element whose nesting is counted ("TEMPLATE", "REPEAT", or null);
  // innerContentElementName: the content point ("TEMPLATE_INNER_CONTENT", or null). log may be null.
  CTemplateParser(char const* templateElementName, char const* innerContentElementName, Core::IMessageLog* log);
  virtual ~CTemplateParser();

  IParsedTemplatesMap& GetTemplatesMap() { return mTemplates; }
  CTemplatesMap& GetTemplates() { return mTemplates; }

  // Starts recording the template named by the "id" attribute; the other attributes are its defaults.
  virtual bool BeginTemplate(Containers::IConstNamedAttributes const& attributes);
  virtual bool EndTemplate();
  virtual void RecordStart(char const* name, Containers::IConstNamedAttributes const& attributes);
  virtual void RecordEnd(char const* name);
  virtual bool AddTemplate(char const* id, Containers::IConstNamedAttributes const& attributes);

  void Reset();
  // The number of nodes open in the body being recorded, the template's root included.
  int GetOpenNodesCount() const { return static_cast<int>(mOpenNodes.size()); }
  // The number of elements named like the template element open inside the body.
  int GetNesting() const { return mNesting; }

private:
  CTemplatesMap mTemplates;
  Core::IMessageLog* mLog;
  std::vector<CTemplateNode*> mOpenNodes;
  Core::CCharString mTemplateElementName;
  Core::CCharString mInnerContentElementName;
  bool mInnerContentUsed = false;
  int mNesting = 0;
};

} // namespace AppEngine
} // namespace Corvel
