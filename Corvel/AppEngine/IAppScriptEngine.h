#pragma once
// The script engine of a skin model, as the model and its builders see it: script sections are loaded
// (IScriptLoader), snippets of skin attributes become commands whose compilation waits until the model is
// complete, the model's objects are declared and bound for the scripts, and everything is compiled in one
// step. The engine listens to the model's objects and is disconnected when the model releases them.
//
// The skin engine does not link the script library: the library installs its engine factory with
// SetAppScriptEngineFactory from a static initialiser, and a skin model factory without a target model
// takes it from GetAppScriptEngineFactory. Without it, models have no engine.

#include <cstddef>
#include <memory>
#include <string>

#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AppEngine {

class IConstSkinDynamicObjectsDictionary;

class IScriptLoader
{
public:
  static constexpr std::size_t kMaxOpenedScriptBytes = std::size_t(64) << 20;
  // Adds a script file to the engine's sections.
  virtual bool LoadScriptFile(char const* path, Core::IMessageLog* log) = 0;
  // Adds the script file open at descriptor (left open), read from it, under the section name path.
  virtual bool LoadOpenedScriptFile(char const* path, int descriptor, Core::IMessageLog* log)
  {
    std::string text;
    if (System::ReadRegularFile(descriptor, kMaxOpenedScriptBytes, text) != System::kReadDone)
      return false;
    return LoadScriptCode(path, text.c_str(), log);
  }
  // Adds code under a section name.
  virtual bool LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* log) = 0;
  // True only when it newly enabled the named extension.
  virtual bool EnableExtension(char const* name) = 0;
  // A new command (owned by the caller) that runs the snippet once CompileScripts has compiled it; thisName
  // (may be null) is the object the word this stands for; sectionName and lineOffset place its messages.
  virtual Core::ICommand* CreateCommand(char const* code, char const* thisName, char const* sectionName,
                                        int lineOffset) = 0;
  // Builds the loaded sections on the first call, then compiles every pending command; false when anything
  // failed (the reasons go to log).
  virtual bool CompileScripts(Core::IMessageLog* log) = 0;
  virtual ~IScriptLoader() {}
};

class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader
{
public:
  ~IAppScriptEngine() override {}
  // Declares the objects scripts will see, so that scripts compile against them.
  virtual bool DeclareObjects(IConstSkinDynamicObjectsDictionary const& objects) = 0;
  // Binds the exposed objects to their script proxies.
  virtual bool RegisterObjects(IConstSkinDynamicObjectsDictionary const& objects) = 0;
  // Where reports of script runs stopped over their budget go when the run brings no log of its own.
  virtual void SetRunReportLog(Core::IMessageLog* log) { static_cast<void>(log); }
  // The account of the top-level skin the engine's scripts charge their memory, time and compile checks to
  // (shared by the skin's engines).
  virtual void SetAccount(std::shared_ptr<Core::CSkinAccount> account) { static_cast<void>(account); }
};

class IAppScriptEngineFactory
{
public:
  // A new engine owned by the caller, or null.
  virtual IAppScriptEngine* Create() = 0;
  virtual ~IAppScriptEngineFactory() {}
};

// Installs the process-wide engine factory (not owned; null removes it); returns the previous one.
IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory);
// The installed engine factory, or null.
IAppScriptEngineFactory* GetAppScriptEngineFactory();

} // namespace AppEngine
} // namespace Corvel
