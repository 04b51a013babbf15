#pragma once
// The script engine wrapper: one AngelScript engine with its one execution context, the script builder and
// the shared module into which a skin's script files are compiled, the message sink that receives compiler
// messages, script exceptions and print output, and the random generator of the script function rand.
//
// Scripts see the add-ons (string, array, string utilities, math, file, handle, any, dictionary) and the
// globals print, rand, exec, compile, eval, compileEval and the type bytecode. Files are confined: a
// script opens only files inside the folders of the script sections loaded from files, and a section
// includes only files inside its own folder.
//
// Every run of script code has a budget: the build at BuildScripts (the compile in this process and global
// initialisation) a time budget for the load,
// every other run (snippets, commands, their nested runs included) a time budget per outermost run; calls
// nest at most kMaxCallDepth deep, and the blocks AngelScript allocates while the engine's scripts run stay
// within the engine's memory budget (Private/ScriptMemory.h). A run over budget is aborted and reported to
// the sink in force as an error, and a compiled snippet whose run went over budget is disabled.
//
// Debian's AngelScript aborts the process when it fails one of its own checks while compiling some texts: so
// every compile this process has not yet seen end normally (the build of the sections, snippets, the texts
// scripts hand to exec, compile, eval and compileEval) runs first in a short-lived child process
// (Private/CompileCheck.h). A compile that fails there is refused and reported to the sink in force as an
// error ("Error: Script refused: ..."); the engine goes on without it. The wait for a test compile does not
// count against the time budget of the run or load that starts it as long as the skin's allowance lasts
// (Core::CSkinAccount, kCheckAllowanceSeconds per load of the skin, for all its engines together); past it the
// wait counts. The compile in this process after a check takes about what it took in the child, so a check
// passes only when its compile fits the budget left: a child is ended once its compiles have taken that much
// processor time. A text refused is remembered by the skin and never checked or compiled again.
//
// A run with no sink of its own that ends in a script exception is reported to the run-report sink, once for
// each compiled snippet.
//
// Not thread-safe: one wrapper and its scripts are used from one thread at a time. Objects made through the
// wrapper (compiled scripts, bytecode holders, script commands) use its context and engine and are destroyed
// before it is reset or destroyed.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <angelscript.h>

#include "Corvel/AngelScriptEngine/IASScript.h"
#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/IRefCountItem.h"
#include "Corvel/Math/CRandomGenerator.h"

namespace AngelScript {
class CScriptBuilder;
class CScriptAny;
} // namespace AngelScript

namespace Corvel {
namespace AngelScriptEngine {

namespace Private {
struct SMemoryAccount;
class CCompileKey;
struct SCompileCheck;
} // namespace Private

class CASEngine
{
public:
  // A compiled snippet; holds one reference to its function.
  class CASScript : public IASScript
  {
  public:
    CASScript(AngelScript::asIScriptFunction* function, CASEngine* owner);
    bool Execute(Core::IMessageLog* sink) override;
    bool Evaluate(void* result, int typeId, Core::IMessageLog* sink) override;
    ~CASScript() override;

  private:
    CASScript(CASScript const&) = delete;
    CASScript& operator=(CASScript const&) = delete;
    // Runs the function on the owner's context, nesting when that context runs a script; copies the return
    // value into result when typeId matches. Returns whether it finished (and matched, with wantsResult).
    bool Run(void* result, int typeId, bool wantsResult, Core::IMessageLog* sink);

    AngelScript::asIScriptFunction* mFunction;
    CASEngine* mOwner;
    bool mDisabled;
    bool mExceptionReported;
  };

  // The budgets of script runs.
  static constexpr double kLoadSeconds = 1.0;
  static constexpr double kRunSeconds = 0.1;
  static constexpr unsigned kMaxCallDepth = 1000;
  static constexpr std::size_t kMemoryBudgetBytes = std::size_t(256) << 20;
  // A monotonic clock in seconds; the default reads the steady clock.
  typedef double (*FClock)(void* user);

  // What the script type bytecode holds.
  typedef Core::IRefCountItem<IASScript&> IBytecode;

  CASEngine();
  virtual ~CASEngine();
  virtual void CollectGarbageStep();
  virtual void CollectGarbage();

  // Creates and configures the engine; sink (may be null) receives the messages of this call.
  bool Init(Core::IMessageLog* sink);
  // Releases everything Init made; the sink and the generator stay.
  void Reset();
  // Replaces the clock of the time budgets (tests); null restores the steady clock.
  void SetClock(FClock clock, void* user);
  // The time budgets in seconds (tests); the memory budget in bytes.
  void SetTimeBudgets(double loadSeconds, double runSeconds);
  void SetMemoryBudget(std::size_t bytes);
  // The account of the skin the engine belongs to, shared with the skin's other engines: the memory of every
  // run is charged to it as well, and so is the GUI thread's time of every outermost run outside the document
  // load; its compile checks take the skin's allowance and its failed compiles are the skin's. A new engine
  // has an account of its own. Null keeps the one in force.
  void SetAccount(std::shared_ptr<Core::CSkinAccount> account);
  Core::CSkinAccount& GetAccount() const { return *mAccount; }
  // What the engine's scripts hold now (its own figure, within the skin's).
  std::size_t GetMemoryUsed() const;
  // Where reports of runs over budget go when no sink is in force.
  void SetRunReportSink(Core::IMessageLog* sink) { mRunReportSink = sink; }
  // The sink in force outside calls that bring their own.
  void SetMessageSink(Core::IMessageLog* sink) { mSink = sink; }
  // The engine, null before Init.
  AngelScript::asIScriptEngine* GetScriptEngine() const { return mEngine; }
  AngelScript::asIScriptContext* GetContext() const { return mContext; }

  // True only when it newly enabled a known extension ("OpenGL").
  bool EnableExtension(char const* name);
  bool IsOpenGLEnabled() const { return mOpenGL; }

  // The longest wait for a test compile in a child process.
  static constexpr double kCompileCheckSeconds = 10.0;
  // The load of a skin model: from BeginLoad to EndLoad the build and the snippets compiled share one load
  // budget. A build outside such a bracket has one of its own.
  void BeginLoad();
  void EndLoad();

  // Checks at once, in one child process, the build of the loaded sections (withBuild, when BuildScripts
  // has not run) and the snippets as CreateScript compiles them, when any of them is not yet known good.
  // The compiles that end there are known good; the one the child was in when it ended is refused; the
  // rest BuildScripts and CreateScript check on their own. Nothing is reported here.
  void CheckCompiles(bool withBuild, std::vector<std::string> const& snippets);

  // Script files and their includes are regular files of at most this size (the bound of skin documents),
  // and the script text of the module (files, includes and code sections) is at most kMaxScriptTextBytes in
  // all: a section past it is refused.
  static constexpr std::size_t kMaxScriptFileBytes = std::size_t(64) << 20;
  static constexpr std::size_t kMaxScriptTextBytes = std::size_t(64) << 20;
  // The compiler keeps a record of every line: the module's script text has at most this many lines in all.
  static constexpr std::size_t kMaxScriptTextLines = 1000000;
  // The bound of the module's script text (tests).
  void SetScriptTextBudget(std::size_t bytes) { mScriptTextBudget = bytes; }

  // Add a section to the shared module; a file's folder becomes one the scripts may read and write (the
  // caller confines path to the skin's folders).
  // descriptor (when not -1): the file open already, read from it instead of opening path (left open).
  bool LoadScriptFile(char const* path, Core::IMessageLog* sink, int descriptor = -1);
  bool LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* sink);
  // Compiles the sections added so far into the shared module.
  bool BuildScripts(Core::IMessageLog* sink);

  // A compiled snippet without return value (owned by the caller), or null; its first line is numbered
  // line + 1 in messages of section sectionName.
  IASScript* CreateScript(char const* code, Core::IMessageLog* sink, char const* sectionName, int line);
  // A compiled snippet returning returnTypeId, or null.
  IASScript* CreateEvalScript(char const* code, int returnTypeId, Core::IMessageLog* sink);

  // Script globals.
  void Print(std::string const& text);
  double Random(double min, double max);
  bool Exec(std::string const& text);
  bool ExecBytecode(IBytecode const& bytecode);
  IBytecode* Compile(std::string const& text);
  AngelScript::CScriptAny* Eval(std::string const& text);
  AngelScript::CScriptAny* EvalBytecode(IBytecode const& bytecode);
  IBytecode* CompileEval(std::string const& text);

  // Callbacks of the engine and of the context.
  void MessageCallback(AngelScript::asSMessageInfo const* message);
  void ExceptionCallback(AngelScript::asIScriptContext* context);

  // Whether a script may open path (absolute, or relative to the folder of the section that calls);
  // resolved is the absolute path to open, folder the script folder that allows it (to open it beneath).
  bool ResolveScriptFilePath(std::string const& path, char const* callingSection, std::string& resolved,
                             std::string* folder = nullptr) const;
  // The script folders in force (absolute, normalised).
  std::vector<std::string> const& GetScriptFolders() const { return mScriptFolders; }

private:
  class CSinkScope;
  friend class CSinkScope;
  class CRunScope;
  friend class CRunScope;

  CASEngine(CASEngine const&) = delete;
  CASEngine& operator=(CASEngine const&) = delete;

  // The shared module, made on first need; null when there is no builder or engine.
  bool EnsureModule();
  void AddScriptFolderOf(char const* sectionName);
  // Reads the file at the absolute, normalised path into a section of the module; errors are reported as
  // messages of section from (or of the file).
  // descriptor (when not -1): the file open already.
  int AddFileSection(std::string const& path, char const* from, int descriptor = -1);
  // Whether bytes more of script text (text, when given, to count its lines) fit the module's bounds; when not,
  // the refusal of section is reported.
  bool AdmitScriptText(char const* text, std::size_t bytes, std::string const& section, char const* from);
  std::string RewriteEval(std::string const& text) const;
  // The key of everything registered with the engine, remade when the registrations change.
  std::string const& EngineKey();
  // The keys of the build of the loaded sections and of a snippet compiled against moduleKey.
  std::string BuildKey();
  std::string SnippetKey(std::string const& moduleKey, char const* code, int returnTypeId);
  // Whether the compile that compile does may run in this process: its key is known good, or a child
  // process ran it and ended normally (the key becomes known good). A refusal is reported to the sink in
  // force, with place.
  bool CheckCompile(std::string const& key, std::function<void()> const& compile, std::string const& place);
  void ChargeCheckedCompiles(Private::SCompileCheck const& check);
  // What is left of the budget of the run or the load in progress (the load budget when there is none).
  double BudgetLeft() const;
  // Charges the wait for a test compile to the skin's allowance; what it covers does not count against the
  // budget in progress.
  void CreditCheckWait(double seconds);
  // The text of a refused check, and its report to the sink in force (else the run-report sink).
  static std::string RefusalText(Private::SCompileCheck const& check, double budget);
  void ReportRefusal(std::string const& text, std::string const& place);
  // The first exception of the outermost run, when no sink took it; emptied.
  std::string TakeRunException();
  // CheckCompile of a snippet as WrapSnippet compiles it against the module.
  bool CheckSnippet(char const* code, int returnTypeId, char const* sectionName, int line);
  static void LineCallback(AngelScript::asIScriptContext* context, void* wrapper);
  // Charges the keys of every dictionary the scripts hold to the account of this thread's run: Debian's
  // add-on keeps them in strings of the global heap, which the memory functions never see.
  void ChargeDictionaryKeys();
  double Now() const;
  static int IncludeCallback(char const* include, char const* from, AngelScript::CScriptBuilder* builder,
                             void* user);

  AngelScript::asIScriptEngine* mEngine;
  AngelScript::asIScriptContext* mContext;
  AngelScript::asIScriptModule* mModule;
  AngelScript::CScriptBuilder* mBuilder;
  Core::IMessageLog* mSink;
  Core::IMessageLog* mRunReportSink;
  bool mOpenGL;
  int mAnyTypeId;
  Math::CRandomGenerator mGenerator;
  std::vector<std::string> mScriptFolders;
  FClock mClock;
  void* mClockUser;
  double mLoadSeconds;
  double mRunSeconds;
  // The run in progress: nesting depth, deadline, the budget it went over (0 while within).
  int mRunDepth;
  double mDeadline;
  int mOverBudget;
  // The load bracket: depth and deadline.
  int mLoadDepth;
  double mLoadDeadline;
  std::string mRunException;
  // When the run next charges the dictionaries' keys.
  double mNextKeyCharge;
  std::unique_ptr<Private::SMemoryAccount> mMemory;
  std::shared_ptr<Core::CSkinAccount> mAccount;
  // The texts added to the module's sections (includes too), and their top-level names.
  std::unique_ptr<Private::CCompileKey> mSections;
  std::vector<std::string> mSectionNames;
  // The files added as sections (each read once), and the size of the module's script text so far.
  std::vector<std::string> mFileSections;
  std::size_t mScriptTextBytes;
  std::size_t mScriptTextLines;
  std::size_t mScriptTextBudget;
  // The key of the module's build (empty before BuildScripts), and the registrations' key and shape.
  std::string mModuleKey;
  std::string mEngineKey;
  std::vector<unsigned> mEngineShape;
};

} // namespace AngelScriptEngine
} // namespace Corvel
