#pragma once
// The script engine of one skin model: it adds the skin's script files and script code to one script
// engine wrapper, enables the "OpenGL" extension on request, turns code snippets of skin attributes into
// commands whose compilation waits until the model is complete, and builds the module and compiles every
// waiting snippet in one step (CompileScripts).
//
// The engine keeps every command it made until the command is destroyed; Disconnect (and so a new
// Initialize and destruction) first takes their scripts away, since those use the wrapper's engine and
// context. A command without its script does nothing.
//
// The script model: DeclareObjects turns the dotted, indexed names of a dictionary into script types whose
// members sit at fixed offsets (one generated type per composite name, one global per top-level name);
// RegisterObjects lays out one block of proxies with that layout and registers the globals into it.
// Binding follows the declared layout alone: a name that was not declared, or that has another kind than
// declared, gets no proxy of its own, and a declared slot without its object holds a detached proxy. Every
// block bound by RegisterObjects stays referenced (detached once replaced) until Disconnect, since the
// globals of the first call keep pointing into it. A collection that changes size rebinds its elements
// once its outermost change ends.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Corvel/AngelScriptEngine/CASCommand.h"
#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/AppEngine/IAppScriptEngine.h"
#include "Corvel/AppEngineAngelScript/CASProxies.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Runtime/IConstDynamicObjectsDictionary.h"

namespace Corvel {
namespace AppEngineAngelScript {

class CASAppScriptEngine : public AppEngine::IAppScriptEngine
{
public:
  // sink (may be null): the wrapper's default message sink.
  explicit CASAppScriptEngine(Core::IMessageLog* sink);
  ~CASAppScriptEngine() override;

  void Disconnect() override;
  bool DeclareObjects(AppEngine::IConstSkinDynamicObjectsDictionary const& objects) override;
  bool RegisterObjects(AppEngine::IConstSkinDynamicObjectsDictionary const& objects) override;
  bool LoadScriptFile(char const* path, Core::IMessageLog* log) override;
  bool LoadOpenedScriptFile(char const* path, int descriptor, Core::IMessageLog* log) override;
  bool LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* log) override;
  bool EnableExtension(char const* name) override;
  bool CompileScripts(Core::IMessageLog* log) override;
  Core::ICommand* CreateCommand(char const* code, char const* thisName, char const* sectionName,
                                int lineOffset) override;

  // Disconnects, then sets the wrapper up anew. Returns false when it has no engine.
  bool Initialize();
  void SetRunReportLog(Core::IMessageLog* log) override { mEngine.SetRunReportSink(log); }
  void SetAccount(std::shared_ptr<Core::CSkinAccount> account) override { mEngine.SetAccount(std::move(account)); }

  AngelScriptEngine::CASEngine& GetEngine() { return mEngine; }

  // The script model, for inspection: the size of the top-level block, the block (null before
  // RegisterObjects), the element size of every declared collection path, the last generated type number.
  std::size_t GetDeclaredSize() const { return mDeclaredSize; }
  CASProxyBlock* GetProxyBlock() const { return mBlock; }
  std::unordered_map<std::string, std::size_t> const& GetElementSizes() const { return mElementSizes; }
  int GetTypeCounter() const { return mTypeCounter; }

  // The collection update commands handed to collection proxies.
  void BeginCollectionUpdate();
  void EndCollectionUpdate();

  // code with every whole word this replaced by thisName (unchanged when thisName is null or empty).
  static std::string ReplaceThis(char const* code, char const* thisName);

  // One node of a name tree.
  struct CNameNode
  {
    std::map<std::string, std::unique_ptr<CNameNode>> mNamed;
    std::map<std::string, std::unique_ptr<CNameNode>> mIndexed;
    Runtime::IDynamicObject* mObject = nullptr;
    std::string mPath;
    bool mRoot = false;
  };

  // The layout a node was declared with: its proxy kind and type, its whole size, its members in order and,
  // for a collection, the layout of one element.
  struct CDeclaredNode
  {
    int mKind = 0;
    std::string mType;
    std::size_t mProxySize = 0;
    std::size_t mSize = 0;
    std::vector<std::pair<std::string, std::unique_ptr<CDeclaredNode>>> mMembers;
    std::unique_ptr<CDeclaredNode> mElement;
    std::size_t mElementSize = 0;
  };

  // Builds the tree of a dictionary.
  static std::unique_ptr<CNameNode> BuildTree(Runtime::IConstDynamicObjectsDictionary const& objects);
  // Adds one name; a malformed name attaches nothing.
  static void AddObjectPath(CNameNode& root, char const* name, Runtime::IDynamicObject* object);
  // The child for component (created when missing), or null when component is malformed.
  static CNameNode* GetChildNode(CNameNode& node, std::string const& component, std::string const& path);
  // The index between the brackets of key, or -1 when it is no index of 0 or more.
  static long ParseIndex(std::string const& key);
  // Whether name is one identifier of the script language (no keyword, nothing around it).
  static bool IsScriptIdentifier(AngelScript::asIScriptEngine const* engine, std::string const& name);

private:
  class CTrackedCommand;
  friend class CTrackedCommand;

  struct CPendingCommand
  {
    std::string mThisName;
    std::string mCode;
    std::string mSectionName;
    int mLineOffset;
    AngelScriptEngine::CASCommand* mCommand;
  };

  CASAppScriptEngine(CASAppScriptEngine const&) = delete;
  CASAppScriptEngine& operator=(CASAppScriptEngine const&) = delete;

  // A command being destroyed leaves the lists.
  void Forget(CTrackedCommand* command);

  std::unique_ptr<CDeclaredNode> DeclareNode(CNameNode const& node);
  // Constructs the proxies of node's declared layout at offset; the bytes bound.
  std::size_t BindNode(CNameNode const* node, CDeclaredNode const& declared, CASProxyBlock& block,
                       std::size_t offset);
  void BindElements(CASCollectionProxy& proxy, CNameNode const& node, CDeclaredNode const& declared,
                    int oldCount, bool rebind);
  void RebindCollections(CNameNode const* node, CDeclaredNode const& declared, CASProxyBlock& block,
                         std::size_t offset);
  void ReleaseBlocks();

  AngelScriptEngine::CASEngine mEngine;
  int mTypeCounter;
  std::unordered_map<std::string, std::string> mTopLevelTypes;
  std::unordered_map<std::string, std::size_t> mElementSizes;
  std::unique_ptr<CDeclaredNode> mDeclared;
  std::size_t mDeclaredSize;
  CASProxyBlock* mBlock;
  // Blocks replaced by a later RegisterObjects: detached, still referenced.
  std::vector<CASProxyBlock*> mRetiredBlocks;
  AppEngine::IConstSkinDynamicObjectsDictionary const* mDictionary;
  Core::TCommand<CASAppScriptEngine> mBeginCollectionUpdate;
  Core::TCommand<CASAppScriptEngine> mEndCollectionUpdate;
  int32_t mUpdateCounter;
  std::vector<CPendingCommand> mPendingCommands;
  std::vector<CTrackedCommand*> mCommands;
  bool mBuilt;
};

} // namespace AppEngineAngelScript
} // namespace Corvel
