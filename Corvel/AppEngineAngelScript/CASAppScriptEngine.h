#pragma once
// The script engine of one skin model: it adds the skin's script files and script code to one script
// engine wrapper, enables the "OpenGL" extension on request, turns code snippets of skin attributes into
// commands whose compilation waits until the model is complete, and builds the module and compiles every
// waiting snippet in one step (CompileScripts).
//
// The engine keeps every command it made until the command is destroyed; Disconnect (and so a new
// Initialize and destruction) first takes their scripts away, since those use the wrapper's engine and
// context. A command without its script does nothing.

#include <string>
#include <vector>

#include "Corvel/AngelScriptEngine/CASCommand.h"
#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/AppEngine/IAppScriptEngine.h"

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
  bool LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* log) override;
  bool EnableExtension(char const* name) override;
  bool CompileScripts(Core::IMessageLog* log) override;
  Core::ICommand* CreateCommand(char const* code, char const* thisName, char const* sectionName,
                                int lineOffset) override;

  // Disconnects, then sets the wrapper up anew. Returns false when it has no engine.
  bool Initialize();

  AngelScriptEngine::CASEngine& GetEngine() { return mEngine; }

  // code with every whole word this replaced by thisName (unchanged when thisName is null or empty).
  static std::string ReplaceThis(char const* code, char const* thisName);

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

  AngelScriptEngine::CASEngine mEngine;
  std::vector<CPendingCommand> mPendingCommands;
  std::vector<CTrackedCommand*> mCommands;
  bool mBuilt;
};

} // namespace AppEngineAngelScript
} // namespace Corvel
