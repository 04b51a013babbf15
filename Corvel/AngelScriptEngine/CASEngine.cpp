/*
 * Runs scripts under limits on time, memory and call depth. Init builds the engine, its types and
 * one context; the load methods add sections to a single module; BuildScripts compiles it and
 * initialises its globals; snippets are then compiled against it and run. Before this process
 * compiles a text, CheckCompile requires that it has passed in a child process. Around script
 * execution a CRunScope sets the deadline and the memory account, LineCallback aborts a run that
 * is over budget, and Finish reports it. A CSinkScope decides where messages go meanwhile.
 */
#include "Corvel/AngelScriptEngine/CASEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scriptmath.h>

#include "Corvel/AngelScriptEngine/ASOpenGL.h"
#include "Corvel/AngelScriptEngine/ASSnippets.h"
#include "Corvel/AngelScriptEngine/Private/CompileCheck.h"
#include "Corvel/AngelScriptEngine/Private/ConfinedScriptFile.h"
#include "Corvel/AngelScriptEngine/Private/MessageTexts.h"
#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"
#include "Corvel/AngelScriptEngine/Private/ScriptPaths.h"
#include "Corvel/AngelScriptEngine/Private/ScriptStringType.h"
#include "Corvel/AngelScriptEngine/ScriptStrings.h"
#include "Corvel/Core/OwnedPtr.h"
#include "Corvel/Core/RefCountItem.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AngelScriptEngine {

using namespace AngelScript;

namespace {

typedef Core::RefCountItem<IASScript&, Core::OwnedPtr<IASScript>> CBytecodeHolder;

std::once_flag gMultithreadPrepared;

void UnprepareMultithread()
{
  asUnprepareMultithread();
}

void PrepareMultithreadOnce()
{
  std::call_once(gMultithreadPrepared, [] {
    asPrepareMultithread();
    std::atexit(UnprepareMultithread);
  });
}

void OnMessage(asSMessageInfo const* message, void* wrapper)
{
  static_cast<CASEngine*>(wrapper)->MessageCallback(message);
}

void OnException(asIScriptContext* context, void* wrapper)
{
  static_cast<CASEngine*>(wrapper)->ExceptionCallback(context);
}

// The globals that take a script string, called generically: the string is read by ReadScriptString.
CASEngine& WrapperOf(asIScriptGeneric* generic)
{
  return *static_cast<CASEngine*>(generic->GetAuxiliary());
}
std::string StringArgument(asIScriptGeneric* generic)
{
  return ReadScriptString(generic->GetArgAddress(0));
}
void PrintGeneric(asIScriptGeneric* generic)
{
  WrapperOf(generic).Print(StringArgument(generic));
}
void ExecGeneric(asIScriptGeneric* generic)
{
  generic->SetReturnByte(WrapperOf(generic).Exec(StringArgument(generic)) ? 1 : 0);
}
void CompileGeneric(asIScriptGeneric* generic)
{
  // SetReturnAddress passes the pointer on without adding a reference, so the one that comes with
  // the returned object goes to the script. Null becomes a null handle.
  generic->SetReturnAddress(WrapperOf(generic).Compile(StringArgument(generic)));
}
void EvalGeneric(asIScriptGeneric* generic)
{
  generic->SetReturnAddress(WrapperOf(generic).Eval(StringArgument(generic)));
}
void CompileEvalGeneric(asIScriptGeneric* generic)
{
  generic->SetReturnAddress(WrapperOf(generic).CompileEval(StringArgument(generic)));
}

// Why a run was stopped. The first cause found stays, since the later checks change the value only
// while it is kWithinBudget, and so the report names one reason.
enum EOverBudget
{
  kWithinBudget,
  kOverTime,
  kOverCallDepth,
  kOverMemory
};

// How often a run charges the keys of its dictionaries (and once at its end).
constexpr double kKeyChargeSeconds = 0.005;
// What one key of a dictionary takes besides its text: the hash node and the value.
constexpr std::size_t kDictionaryNodeBytes = 64;

double SteadySeconds(void*)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Makes a non-null sink the one in force for a call and restores the previous one on every way out.
class CASEngine::CSinkScope
{
public:
  CSinkScope(CASEngine& engine, Core::IMessageLog* sink) : mEngine(engine), mPrevious(engine.mSink)
  {
    if (sink != nullptr)
      mEngine.mSink = sink;
  }
  ~CSinkScope() { mEngine.mSink = mPrevious; }

private:
  CASEngine& mEngine;
  Core::IMessageLog* mPrevious;
};

// The budget of one run of script code: the outermost run sets the deadline and charges the engine's memory
// account on this thread; Finish reports a run over budget once, at the outermost level.
class CASEngine::CRunScope
{
public:
  // A nested run, such as an exec inside a script, keeps the outer deadline, so nesting does not
  // buy more time. The initialisers depend on their order: mRunDepth is raised once, in mOuter,
  // and mClock must be complete before its address is given to the thread. It holds a pointer to
  // mDeadline rather than a copy, so time credited during the run is seen through it.
  CRunScope(CASEngine& engine, double seconds)
      : mEngine(engine),
        mOuter(engine.mRunDepth++ == 0),
        mPrevious(nullptr),
        mClock{engine.mClock, engine.mClockUser, &engine.mDeadline},
        mPreviousClock(Private::SetThreadRunClock(&mClock))
  {
    if (mOuter)
    {
      mEngine.mDeadline = mEngine.Now() + seconds;
      mEngine.mOverBudget = kWithinBudget;
      mEngine.mRunException.clear();
      // If the memory is over its limit already, the run starts with the flag set and stops at its
      // first line; otherwise a flag left by an earlier run is cleared.
      mEngine.mMemory->mExceeded = mEngine.mMemory->IsOver();
      mEngine.mNextKeyCharge = mEngine.Now() + kKeyChargeSeconds;
      mTime.reset(new Core::CSkinAccount::CTimeScope(mEngine.mAccount.get()));
    }
    mPrevious = Private::SetThreadMemoryAccount(mEngine.mMemory.get());
  }
  // Puts back the clock and the account the thread had before. mClock dies with this scope, so its
  // address must not stay registered.
  ~CRunScope()
  {
    Private::SetThreadRunClock(mPreviousClock);
    Private::SetThreadMemoryAccount(mPrevious);
    --mEngine.mRunDepth;
    mTime.reset();
  }
  // Whether the outermost run went over a budget; reported here.
  bool Finish(double seconds)
  {
    if (!mOuter)
      return false;
    // Keys added since the last periodic count are charged now, before the memory flag is read, so
    // a run too short for that count is measured too.
    mEngine.ChargeDictionaryKeys();
    if (mEngine.mOverBudget == kWithinBudget && mEngine.mMemory->mExceeded)
      mEngine.mOverBudget = kOverMemory;
    // Time spent in native calls after the last line counts too.
    if (mEngine.mOverBudget == kWithinBudget && mEngine.Now() > mEngine.mDeadline)
      mEngine.mOverBudget = kOverTime;
    if (mEngine.mOverBudget == kWithinBudget)
      return false;
    // A budget of 0.25 s is printed as 250 ms, and a limit of 67108864 bytes, shifted right by 20,
    // as 64 MB. Of the engine's and the skin's memory limits the smaller is named.
    std::string text = "Error: Script stopped: ";
    if (mEngine.mOverBudget == kOverTime)
      text += "it ran longer than its time budget of " + std::to_string(std::lround(seconds * 1000.0)) + " ms";
    else if (mEngine.mOverBudget == kOverCallDepth)
      text += "its calls nested deeper than " + std::to_string(kMaxCallDepth);
    else
      text += "it allocated more than its memory budget of " +
              std::to_string(std::min(mEngine.mMemory->mLimit, mEngine.mAccount->GetMemoryLimit()) >> 20) +
              " MB" + (mEngine.mAccount->IsMemoryExceeded() ? " (the skin's, for all its scripts)" : "");
    Core::IMessageLog* const sink = mEngine.mSink != nullptr ? mEngine.mSink : mEngine.mRunReportSink;
    if (sink != nullptr)
      sink->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
    return true;
  }

private:
  CASEngine& mEngine;
  const bool mOuter;
  Private::SMemoryAccount* mPrevious;
  const Private::SRunClock mClock;
  Private::SRunClock const* const mPreviousClock;
  std::unique_ptr<Core::CSkinAccount::CTimeScope> mTime;
};

CASEngine::CASEngine()
    : mEngine(nullptr),
      mContext(nullptr),
      mModule(nullptr),
      mBuilder(nullptr),
      mSink(nullptr),
      mRunReportSink(nullptr),
      mOpenGL(false),
      mAnyTypeId(0),
      mClock(&SteadySeconds),
      mClockUser(nullptr),
      mLoadSeconds(kLoadSeconds),
      mRunSeconds(kRunSeconds),
      mRunDepth(0),
      mDeadline(0.0),
      mOverBudget(kWithinBudget),
      mLoadDepth(0),
      mLoadDeadline(0.0),
      mNextKeyCharge(0.0),
      mMemory(new Private::SMemoryAccount),
      mAccount(std::make_shared<Core::CSkinAccount>()),
      mSections(new Private::CCompileKey),
      mScriptTextBytes(0),
      mScriptTextLines(0),
      mScriptTextBudget(kMaxScriptTextBytes)
{
  mMemory->mLimit = kMemoryBudgetBytes;
  mMemory->mSkin = mAccount.get();
  mGenerator.Seed();
}

void CASEngine::SetAccount(std::shared_ptr<Core::CSkinAccount> account)
{
  if (account == nullptr || account == mAccount)
    return;
  // The memory account refers to the skin's account by plain pointer, so it is moved over while
  // mAccount still keeps the old one alive.
  Private::MoveMemoryAccount(mMemory.get(), account.get());
  mAccount = std::move(account);
}

std::size_t CASEngine::GetMemoryUsed() const
{
  return mMemory->mUsed.load();
}

void CASEngine::SetClock(FClock clock, void* user)
{
  mClock = clock != nullptr ? clock : &SteadySeconds;
  mClockUser = clock != nullptr ? user : nullptr;
}

void CASEngine::SetTimeBudgets(double loadSeconds, double runSeconds)
{
  mLoadSeconds = loadSeconds;
  mRunSeconds = runSeconds;
}

void CASEngine::SetMemoryBudget(std::size_t bytes)
{
  mMemory->mLimit = bytes;
}

void CASEngine::BeginLoad()
{
  // Only the outermost load sets the deadline. A caller that brackets several loads and
  // BuildScripts with BeginLoad and EndLoad gives them one shared budget, as the inner pair in
  // BuildScripts then leaves the deadline alone.
  if (mLoadDepth++ == 0)
    mLoadDeadline = Now() + mLoadSeconds;
}

void CASEngine::EndLoad()
{
  if (mLoadDepth > 0)
    --mLoadDepth;
}

double CASEngine::BudgetLeft() const
{
  // A run's deadline goes before a load's, because script code also runs during a load. The answer
  // may be zero or negative, which CheckCompile takes as no time left.
  if (mRunDepth > 0)
    return mDeadline - Now();
  if (mLoadDepth > 0)
    return mLoadDeadline - Now();
  return mLoadSeconds;
}

void CASEngine::CreditCheckWait(double seconds)
{
  // Gives back time spent waiting for the test process, as far as the allowance grants it. If it
  // grants 0.2 s of a 0.3 s wait, the deadline moves by 0.2 s and the other 0.1 s is spent.
  const double taken = mAccount->TakeCheckAllowance(seconds);
  if (mRunDepth > 0)
    mDeadline += taken;
  else if (mLoadDepth > 0)
    mLoadDeadline += taken;
}

double CASEngine::Now() const
{
  return mClock(mClockUser);
}

// The context calls this between script statements, so that is where a run can be stopped; a
// native call in progress is not interrupted from here. The clock is read each time while the run
// is within budget, but the dictionary keys are counted only every kKeyChargeSeconds, because that
// walks the collector's whole object list. Memory is tested before time, so it is the reason given
// when both are exceeded.
void CASEngine::LineCallback(asIScriptContext* context, void* wrapper)
{
  CASEngine* const self = static_cast<CASEngine*>(wrapper);
  if (self->mRunDepth == 0)
    return;
  if (self->mOverBudget == kWithinBudget)
  {
    const double now = self->Now();
    if (now >= self->mNextKeyCharge)
    {
      self->ChargeDictionaryKeys();
      self->mNextKeyCharge = now + kKeyChargeSeconds;
    }
    if (self->mMemory->mExceeded)
      self->mOverBudget = kOverMemory;
    else if (now > self->mDeadline)
      self->mOverBudget = kOverTime;
  }
  // The mark stays until the next outermost run begins, so once a nested run has been aborted, the
  // script that started it is aborted at its own next line.
  if (self->mOverBudget != kWithinBudget)
    context->Abort();
}

// Estimates the memory taken by dictionary keys. It finds the dictionaries through the garbage
// collector, which tracks them because they can hold references in a cycle. The total is counted
// from zero each time, so removed keys drop out of it.
void CASEngine::ChargeDictionaryKeys()
{
  if (mEngine == nullptr)
    return;
  asITypeInfo const* const dictionary = mEngine->GetTypeInfoByName("dictionary");
  if (dictionary == nullptr)
    return;
  asUINT objects = 0;
  mEngine->GetGCStatistics(&objects);
  std::size_t bytes = 0;
  for (asUINT i = 0; i < objects; ++i)
  {
    void* object = nullptr;
    asITypeInfo* type = nullptr;
    if (mEngine->GetObjectInGC(i, nullptr, &object, &type) < 0 || type != dictionary || object == nullptr)
      continue;
    CScriptDictionary const& keys = *static_cast<CScriptDictionary const*>(object);
    for (CScriptDictionary::CIterator it = keys.begin(); it != keys.end(); ++it)
    {
      std::string const& key = it.GetKey();
      // A key with a capacity of 10 counts 64 bytes; one with a capacity of 31 counts 64 + 32 =
      // 96, the extra byte being the terminator.
      bytes += kDictionaryNodeBytes + (key.capacity() > 15 ? key.capacity() + 1 : 0);
    }
  }
  // A pseudo-block: no block starts inside the account's own object.
  Private::SetKeyedCharge(reinterpret_cast<char const*>(mMemory.get()) + 1, bytes);
}

CASEngine::~CASEngine()
{
  // Script objects are released first, while the memory account still exists; then that account is
  // detached from the skin's, which other owners may keep alive.
  Reset();
  Private::MoveMemoryAccount(mMemory.get(), nullptr);
}

// May be called again, since Reset drops what an earlier call built. After a failure the parts
// made so far stay in the members until the next Reset, which accepts null ones.
bool CASEngine::Init(Core::IMessageLog* sink)
{
  CSinkScope scope(*this, sink);
  Reset();
  PrepareMultithreadOnce();
  // Must come before the engine is created: AngelScript's memory functions are global, and memory
  // taken with one allocator must not be freed with another.
  Private::InstallScriptMemoryFunctions();

  mEngine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (mEngine == nullptr)
    return false;
  mEngine->SetUserData(this, Private::kWrapperUserData);
  if (mEngine->SetMessageCallback(asFUNCTION(OnMessage), this, asCALL_CDECL) < 0)
    return false;

  mEngine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, 0);
  mEngine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
  // Line cues let the budgets stop a run; global variables are initialised under the load budget.
  mEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 0);
  mEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallDepth);
  mEngine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, 0);
  mEngine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
  const int characterLiterals = mEngine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
  mEngine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 1);
  // No JIT compiler is attached: none is packaged, and scripts behave the same without one.
  if (characterLiterals < 0)
    return false;

  // The string type is ours: its buffers count against the memory budget.
  Private::RegisterScriptString(mEngine);
  // The order matters. The string type comes first because the add-ons after it declare functions
  // that use it, and the array comes before the string utilities and the dictionary, which return
  // arrays. The true makes T[] another way to write array<T>.
  RegisterScriptArray(mEngine, true);
  Private::RegisterScriptStringUtils(mEngine);
  RegisterScriptMath(mEngine);
  Private::RegisterConfinedScriptFile(mEngine);
  RegisterScriptHandle(mEngine);
  RegisterScriptAny(mEngine);
  RegisterScriptDictionary(mEngine);

  // Available only once RegisterScriptAny has run. The eval functions use it as their return type,
  // so a result arrives as a reference-counted handle.
  mAnyTypeId = mEngine->GetTypeIdByDecl("any@");

  mEngine->RegisterGlobalFunction("void print(const string &in)", asFUNCTION(PrintGeneric), asCALL_GENERIC, this);
  mEngine->RegisterGlobalFunction("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Random),
                                  asCALL_THISCALL_ASGLOBAL, this);
  // The type has to precede the functions that name it. It gets no factory, so a script cannot
  // construct one and obtains it from compile or compileEval.
  mEngine->RegisterObjectType("bytecode", 0, asOBJ_REF);
  mEngine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()", asMETHOD(IBytecode, AddRef),
                                   asCALL_THISCALL);
  mEngine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()", asMETHOD(IBytecode, Release),
                                   asCALL_THISCALL);
  mEngine->RegisterGlobalFunction("bool exec(const string &in)", asFUNCTION(ExecGeneric), asCALL_GENERIC, this);
  mEngine->RegisterGlobalFunction("bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecBytecode),
                                  asCALL_THISCALL_ASGLOBAL, this);
  mEngine->RegisterGlobalFunction("bytecode@ compile(const string &in)", asFUNCTION(CompileGeneric), asCALL_GENERIC,
                                  this);
  mEngine->RegisterGlobalFunction("any@ eval(const string &in)", asFUNCTION(EvalGeneric), asCALL_GENERIC, this);
  mEngine->RegisterGlobalFunction("any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalBytecode),
                                  asCALL_THISCALL_ASGLOBAL, this);
  if (mEngine->RegisterGlobalFunction("bytecode@ compileEval(const string &in)", asFUNCTION(CompileEvalGeneric),
                                      asCALL_GENERIC, this) < 0)
    return false;

  // One context serves the runs of this engine, and a script that calls back into it nests there
  // with PushState. The line callback set here is what enforces the budgets, so script run on a
  // context without it would not be stopped.
  mContext = mEngine->CreateContext();
  if (mContext == nullptr)
    return false;
  mContext->SetExceptionCallback(asFUNCTION(OnException), this, asCALL_CDECL);
  mContext->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);

  mBuilder = new CScriptBuilder();
  mBuilder->SetIncludeCallback(&CASEngine::IncludeCallback, this);
  return true;
}

void CASEngine::Reset()
{
  // The context goes before the engine it belongs to. The module is only forgotten, as the engine
  // owns it. The keys and section lists describe that module and are cleared with it: an old
  // mModuleKey would let a snippet pass as known for a module that no longer exists.
  if (mContext != nullptr)
  {
    mContext->Release();
    mContext = nullptr;
  }
  if (mEngine != nullptr)
  {
    mEngine->ShutDownAndRelease();
    mEngine = nullptr;
  }
  delete mBuilder;
  mBuilder = nullptr;
  mOpenGL = false;
  mModule = nullptr;
  mScriptFolders.clear();
  mSections.reset(new Private::CCompileKey);
  mSectionNames.clear();
  mFileSections.clear();
  mScriptTextBytes = 0;
  mScriptTextLines = 0;
  mModuleKey.clear();
  mEngineKey.clear();
  mEngineShape.clear();
  Private::ForgetMemoryAccount(mMemory.get());
  asThreadCleanup();
}

void CASEngine::CollectGarbageStep()
{
  if (mEngine != nullptr)
    mEngine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::CollectGarbage()
{
  if (mEngine != nullptr)
    mEngine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

bool CASEngine::EnableExtension(char const* name)
{
  if (name == nullptr || mOpenGL || std::strcmp(name, "OpenGL") != 0 || mEngine == nullptr)
    return false;
  mOpenGL = true;
  // RegisterOpenGL relies on native cdecl calls, which a library built with AS_MAX_PORTABILITY
  // cannot make. Nothing is registered then, though the answer is still true.
  if (std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") == nullptr)
    RegisterOpenGL(mEngine);
  return true;
}

bool CASEngine::EnsureModule()
{
  if (mModule != nullptr)
    return true;
  if (mBuilder == nullptr || mEngine == nullptr)
    return false;
  if (mBuilder->StartNewModule(mEngine, "") < 0)
    return false;
  mModule = mBuilder->GetModule();
  return mModule != nullptr;
}

void CASEngine::AddScriptFolderOf(char const* sectionName)
{
  const std::string folder = Private::FolderOfSection(sectionName);
  if (folder.empty())
    return;
  // The folders keep the order in which they were first seen, and ResolveScriptFilePath falls back
  // to the front one, so the first script with a folder decides the default.
  for (auto const& known : mScriptFolders)
    if (known == folder)
      return;
  mScriptFolders.push_back(folder);
}

bool CASEngine::AdmitScriptText(char const* text, std::size_t bytes, std::string const& section, char const* from)
{
  const std::size_t lines = text != nullptr ? static_cast<std::size_t>(std::count(text, text + bytes, '\n')) : 0;
  // Subtracting the smaller of used and budget keeps the unsigned difference from wrapping. With a
  // budget of 100 and 70 used, 30 bytes fit and 31 do not; with 120 used, the room is 0. Text is
  // counted only when it passes this test and the one for lines.
  const bool fits = bytes <= mScriptTextBudget - std::min(mScriptTextBytes, mScriptTextBudget);
  if (fits && lines <= kMaxScriptTextLines - std::min(mScriptTextLines, kMaxScriptTextLines))
  {
    mScriptTextBytes += bytes;
    mScriptTextLines += lines;
    return true;
  }
  const std::string message =
      "Cannot load script '" + section + "': the skin's script text would pass " +
      (fits ? std::to_string(kMaxScriptTextLines) + " lines" : std::to_string(mScriptTextBudget >> 20) + " MB") +
      " in all";
  if (mEngine != nullptr)
    mEngine->WriteMessage(from != nullptr ? from : section.c_str(), 0, 0, asMSGTYPE_ERROR, message.c_str());
  return false;
}

int CASEngine::AddFileSection(std::string const& path, char const* from, int descriptor)
{
  // A file already added is not read again (the builder would pass it over).
  if (std::find(mFileSections.begin(), mFileSections.end(), path) != mFileSections.end())
    return 0;
  std::string text;
  const std::size_t left = mScriptTextBudget - std::min(mScriptTextBytes, mScriptTextBudget);
  const std::size_t bound = std::min(kMaxScriptFileBytes, left);
  const System::EReadResult read = descriptor >= 0 ? System::ReadRegularFile(descriptor, bound, text)
                                                   : System::ReadRegularFile(path.c_str(), bound, text);
  if (read == System::kReadTooLarge && left < kMaxScriptFileBytes)
  {
    // Past what is left of the module's text: refused without reading it.
    AdmitScriptText(nullptr, left + 1, path, from);
    return -1;
  }
  if (read != System::kReadDone)
  {
    const std::string message = "Cannot load script '" + path + "': " + System::ReadResultText(read);
    if (mEngine != nullptr)
      mEngine->WriteMessage(from != nullptr ? from : path.c_str(), 0, 0, asMSGTYPE_ERROR, message.c_str());
    return -1;
  }
  if (!AdmitScriptText(text.data(), text.size(), path, from))
    return -1;
  // Recorded before the builder sees the text, because the builder follows #include lines while
  // adding a section and calls IncludeCallback, which comes back here. Two files that include each
  // other therefore end at the lookup above.
  mFileSections.push_back(path);
  mSections->Add(path).Add(text);
  return mBuilder->AddSectionFromMemory(path.c_str(), text.c_str(), static_cast<unsigned int>(text.size()), 0);
}

bool CASEngine::LoadScriptFile(char const* path, Core::IMessageLog* sink, int descriptor)
{
  CSinkScope scope(*this, sink);
  if (path == nullptr || path[0] == '\0' || !EnsureModule())
    return false;
  // Named by its absolute, normalised path: the builder never sees "..".
  const std::string normalised = Private::ResolveAgainst(path, std::string());
  if (normalised.empty())
    return false;
  mSectionNames.push_back(normalised);
  if (AddFileSection(normalised, nullptr, descriptor) < 0)
    return false;
  AddScriptFolderOf(normalised.c_str());
  return true;
}

bool CASEngine::LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* sink)
{
  CSinkScope scope(*this, sink);
  if (sectionName == nullptr || code == nullptr || !EnsureModule())
    return false;
  if (!AdmitScriptText(code, std::strlen(code), sectionName, nullptr))
    return false;
  mSections->Add(sectionName).Add(code);
  mSectionNames.push_back(sectionName);
  if (mBuilder->AddSectionFromMemory(sectionName, code, 0, 0) < 0)
    return false;
  AddScriptFolderOf(sectionName);
  return true;
}

bool CASEngine::BuildScripts(Core::IMessageLog* sink)
{
  CSinkScope scope(*this, sink);
  if (!EnsureModule())
    return false;
  // The compile in this process counts against the load's time budget; the test compile's wait does not, up to
  // the skin's allowance.
  struct SLoad
  {
    explicit SLoad(CASEngine& engine) : mEngine(engine) { mEngine.BeginLoad(); }
    ~SLoad() { mEngine.EndLoad(); }
    CASEngine& mEngine;
  } const load(*this);
  std::string place;
  for (std::string const& name : mSectionNames)
    place += (place.empty() ? " in " : ", ") + name;
  // A build without sections compiles no text, and leaves the module empty.
  if (!mSectionNames.empty())
  {
    // Included files were read when their sections were added, so the digest in this key covers
    // their text too, and a change in an include leads to a new check.
    const std::string key = BuildKey();
    if (!CheckCompile(key, [this] { mBuilder->BuildModule(); }, place))
      return false;
    // Set only once the build is admitted. Snippets checked later mix it into their own keys,
    // since whether they compile depends on the module's globals.
    mModuleKey = key;
  }
  const int built = mBuilder->BuildModule();
  // Gives the global initialisers what is left of the load: with 0.3 s left, mDeadline becomes now
  // plus 0.3 s. The scope can start after BuildModule because, with initialisation switched off in
  // Init, building runs no script code.
  CRunScope run(*this, mLoadDeadline - Now());
  if (built < 0)
    return false;
  // Past the budget already: the global initialisation does not start.
  const int initialised = Now() > mDeadline ? 0 : mModule->ResetGlobalVars(mContext);
  // Finish is called first so that a run over budget is reported even when its abort made the
  // initialisation fail.
  return !run.Finish(mLoadSeconds) && initialised >= 0;
}

int CASEngine::IncludeCallback(char const* include, char const* from, CScriptBuilder* builder, void* user)
{
  CASEngine* const self = static_cast<CASEngine*>(user);
  // An include is resolved against the folder of the file that names it and must stay under that
  // folder; a section without a folder can include nothing. The negative return tells the builder
  // that the include failed.
  const std::string folder = Private::FolderOfSection(from);
  const std::string path = folder.empty() ? std::string() : Private::ResolveAgainst(include, folder);
  auto const refuse = [&](std::string const& text) {
    if (self->mEngine != nullptr)
      self->mEngine->WriteMessage(from != nullptr ? from : "", 0, 0, asMSGTYPE_ERROR, text.c_str());
    return -1;
  };
  if (path.empty() || !Private::IsInsideFolder(path, folder))
    return refuse(std::string("Cannot include '") + include + "': outside the folder of the including script");
  // Read beneath the folder: a link swapped in after the check never leads outside.
  const int descriptor = Private::OpenInsideFolder(path, folder, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0)
  {
    const std::string reason = Private::BeneathRefusal(errno, "the folder of the including script");
    if (!reason.empty())
      return refuse(std::string("Cannot include '") + include + "': " + reason);
    return refuse("Cannot load script '" + path + "': " + System::ReadResultText(System::kReadCannotOpen));
  }
  const int added = self->AddFileSection(path, from, descriptor);
  ::close(descriptor);
  return added;
}

bool CASEngine::ResolveScriptFilePath(std::string const& path, char const* callingSection,
                                      std::string& resolved, std::string* allowing) const
{
  if (path.empty() || mScriptFolders.empty())
    return false;
  std::string base = Private::FolderOfSection(callingSection);
  if (base.empty())
    base = mScriptFolders.front();
  // With the folders /s/a and /s/b, a script in /s/a asking for ../b/x.txt gets the candidate
  // /s/b/x.txt, which the second folder admits. ../c/x.txt lies in neither, so the answer is false
  // and resolved stays as it was.
  const std::string candidate = Private::ResolveAgainst(path, base);
  for (auto const& folder : mScriptFolders)
  {
    if (Private::IsInsideFolder(candidate, folder))
    {
      resolved = candidate;
      if (allowing != nullptr)
        *allowing = folder;
      return true;
    }
  }
  return false;
}

IASScript* CASEngine::CreateScript(char const* code, Core::IMessageLog* sink, char const* sectionName, int line)
{
  CSinkScope scope(*this, sink);
  if (!EnsureModule() || mContext == nullptr)
    return nullptr;
  if (!CheckSnippet(code, 0, sectionName, line))
    return nullptr;
  asIScriptFunction* const function = WrapSnippet(mEngine, code, 0, mModule, sectionName, line);
  // The script takes over the function's reference but keeps this engine by plain pointer, so it
  // must not be run once the engine object is gone.
  return function != nullptr ? new CASScript(function, this) : nullptr;
}

IASScript* CASEngine::CreateEvalScript(char const* code, int returnTypeId, Core::IMessageLog* sink)
{
  CSinkScope scope(*this, sink);
  if (!EnsureModule() || mContext == nullptr)
    return nullptr;
  if (!CheckSnippet(code, returnTypeId, nullptr, 0))
    return nullptr;
  asIScriptFunction* const function = WrapSnippet(mEngine, code, returnTypeId, mModule, nullptr, 0);
  return function != nullptr ? new CASScript(function, this) : nullptr;
}

// Digests what is registered with the engine, since the same script text may compile or fail
// depending on it. Walking all of it is costly, so the last digest is reused while the
// registration counts are unchanged; registering OpenGL, for example, changes them and leads to a
// new one.
std::string const& CASEngine::EngineKey()
{
  // The shape: the counts of every kind of registration.
  std::vector<unsigned> shape = {mEngine->GetGlobalFunctionCount(), mEngine->GetGlobalPropertyCount(),
                                 mEngine->GetObjectTypeCount(),     mEngine->GetEnumCount(),
                                 mEngine->GetFuncdefCount(),        mEngine->GetTypedefCount()};
  // Counting per type as well makes a method added to an existing type show, although the number
  // of types stays the same.
  for (asUINT i = 0; i < mEngine->GetObjectTypeCount(); ++i)
  {
    asITypeInfo const* const type = mEngine->GetObjectTypeByIndex(i);
    shape.push_back(type->GetMethodCount() + type->GetPropertyCount() + type->GetBehaviourCount() +
                    type->GetFactoryCount());
  }
  if (!mEngineKey.empty() && shape == mEngineShape)
    return mEngineKey;
  Private::CCompileKey key;
  auto addFunction = [&key](asIScriptFunction const* function) {
    key.Add(function != nullptr ? function->GetDeclaration(true, true, true) : nullptr);
  };
  for (asUINT i = 0; i < mEngine->GetGlobalFunctionCount(); ++i)
    addFunction(mEngine->GetGlobalFunctionByIndex(i));
  for (asUINT i = 0; i < mEngine->GetGlobalPropertyCount(); ++i)
  {
    char const* name = nullptr;
    char const* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    mEngine->GetGlobalPropertyByIndex(i, &name, &nameSpace, &typeId, &isConst);
    key.Add(name).Add(nameSpace).Add(mEngine->GetTypeDeclaration(typeId, true));
    key.Add(static_cast<long long>(isConst ? 1 : 0));
  }
  for (asUINT i = 0; i < mEngine->GetObjectTypeCount(); ++i)
  {
    asITypeInfo const* const type = mEngine->GetObjectTypeByIndex(i);
    key.Add(type->GetName()).Add(type->GetNamespace()).Add(static_cast<long long>(type->GetFlags()));
    key.Add(static_cast<long long>(type->GetSize()));
    for (asUINT m = 0; m < type->GetMethodCount(); ++m)
      addFunction(type->GetMethodByIndex(m));
    for (asUINT m = 0; m < type->GetPropertyCount(); ++m)
      key.Add(type->GetPropertyDeclaration(m, true));
    for (asUINT m = 0; m < type->GetBehaviourCount(); ++m)
    {
      asEBehaviours behaviour = asBEHAVE_CONSTRUCT;
      addFunction(type->GetBehaviourByIndex(m, &behaviour));
      // Add-ref and release are both declared as void f(), so the kind is added to tell them
      // apart.
      key.Add(static_cast<long long>(behaviour));
    }
    for (asUINT m = 0; m < type->GetFactoryCount(); ++m)
      addFunction(type->GetFactoryByIndex(m));
  }
  for (asUINT i = 0; i < mEngine->GetEnumCount(); ++i)
  {
    asITypeInfo const* const type = mEngine->GetEnumByIndex(i);
    key.Add(type->GetName()).Add(type->GetNamespace());
    for (asUINT v = 0; v < type->GetEnumValueCount(); ++v)
    {
      int value = 0;
      key.Add(type->GetEnumValueByIndex(v, &value)).Add(static_cast<long long>(value));
    }
  }
  for (asUINT i = 0; i < mEngine->GetFuncdefCount(); ++i)
    addFunction(mEngine->GetFuncdefByIndex(i)->GetFuncdefSignature());
  for (asUINT i = 0; i < mEngine->GetTypedefCount(); ++i)
  {
    asITypeInfo const* const type = mEngine->GetTypedefByIndex(i);
    key.Add(type->GetName()).Add(type->GetNamespace()).Add(static_cast<long long>(type->GetTypedefTypeId()));
  }
  mEngineShape = std::move(shape);
  mEngineKey = key.Digest();
  return mEngineKey;
}

std::string CASEngine::BuildKey()
{
  // The leading word keeps build keys apart from snippet keys, as both are looked up in the same
  // records of good and failed compiles.
  return Private::CCompileKey().Add("build").Add(EngineKey()).Add(mSections->Digest()).Digest();
}

std::string CASEngine::SnippetKey(std::string const& moduleKey, char const* code, int returnTypeId)
{
  // The section name and line are not part of the key, so the same code in two places shares one
  // verdict, and what CheckCompiles tried without a name serves CreateScript later. The return
  // type is part of it because it changes the wrapped text.
  return Private::CCompileKey()
      .Add("snippet")
      .Add(EngineKey())
      .Add(moduleKey)
      .Add(static_cast<long long>(returnTypeId))
      .Add(code != nullptr ? code : "")
      .Digest();
}

std::string CASEngine::RefusalText(Private::SCompileCheck const& check, double budget)
{
  if (check.mOverTime)
    return "compiling it takes more than the " + std::to_string(std::lround(budget * 1000.0)) +
           " ms left of its time budget";
  return "the script compiler failed on it in a test process (" + check.mReason + ")";
}

void CASEngine::ReportRefusal(std::string const& text, std::string const& place)
{
  Core::IMessageLog* const sink = mSink != nullptr ? mSink : mRunReportSink;
  if (sink == nullptr)
    return;
  const std::string line = "Error: Script refused: " + text + place;
  sink->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
}

// The child's compiles are the skin's work on the GUI thread's behalf: they count against its share.
void CASEngine::ChargeCheckedCompiles(Private::SCompileCheck const& check)
{
  double seconds = 0.0;
  for (double const compile : check.mSeconds)
    seconds += compile;
  mAccount->ChargeThreadTime(seconds);
}

// Decides whether this process may compile a text, cheapest test first: a known failure is
// refused, a known success skips the child, and only an unknown text is tried there. In the end
// the measured time must also fit the budget, because LineCallback cannot stop a compile.
bool CASEngine::CheckCompile(std::string const& key, std::function<void()> const& compile, std::string const& place)
{
  std::string reason;
  bool report = false;
  if (mAccount->IsFailedCompile(key, &reason, &report))
  {
    // The flag tells whether this refusal still has to be shown. CheckCompiles records failures
    // without reporting them, so the first use of such a text reports it here.
    if (report)
      ReportRefusal(reason, place);
    return false;
  }
  // Past the budget: a run is stopped at its next line and reported there; a load is refused here.
  auto const outOfTime = [this, &place] {
    // This is not recorded as a failed compile: a lack of time says nothing about the text, which
    // may be tried again later.
    if (mRunDepth == 0)
      ReportRefusal("no time was left of the load's time budget to compile it", place);
    return false;
  };
  double seconds = 0.0;
  double budget = BudgetLeft();
  if (!Private::IsKnownGoodCompile(key, &seconds))
  {
    if (budget <= 0.0)
      return outOfTime();
    // The child may take the budget plus the remaining allowance, capped by kCompileCheckSeconds:
    // 0.5 s of budget and 2 s of allowance give 2.5 s under a higher cap. The budget is also
    // passed alone, and that is the figure RefusalText names.
    const double started = Now();
    // The child reports nothing: its sinks belong to the parent.
    const Private::SCompileCheck check = Private::CheckCompilesInChild(
        {[this, &compile] {
          mSink = nullptr;
          mRunReportSink = nullptr;
          compile();
        }},
        std::min(kCompileCheckSeconds, mAccount->GetCheckAllowanceLeft() + budget), budget);
    mAccount->CountCheckedCompile();
    CreditCheckWait(Now() - started);
    ChargeCheckedCompiles(check);
    if (!check.mPassed)
    {
      const std::string text = RefusalText(check, budget);
      mAccount->AddFailedCompile(key, text);
      // Reported here, not again.
      mAccount->IsFailedCompile(key, nullptr, &report);
      ReportRefusal(text, place);
      return false;
    }
    seconds = check.mSeconds.empty() ? 0.0 : check.mSeconds.front();
    Private::AddKnownGoodCompile(key, seconds);
    // Read again, because a wait beyond the allowance has used up part of the budget.
    budget = BudgetLeft();
  }
  if (budget <= 0.0)
    return outOfTime();
  // The compile in this process takes about what it took in the child: it must fit what is left.
  if (seconds > budget)
  {
    // A child time of 0.12 s against 0.08 s left reads as 120 ms and 80 ms. A text known to be
    // good can end here too, since its time was measured under another budget.
    const std::string text = "compiling it takes " + std::to_string(std::lround(seconds * 1000.0)) +
                             " ms, more than the " + std::to_string(std::lround(budget * 1000.0)) +
                             " ms left of its time budget";
    mAccount->AddFailedCompile(key, text);
    mAccount->IsFailedCompile(key, nullptr, &report);
    ReportRefusal(text, place);
    return false;
  }
  return true;
}

bool CASEngine::CheckSnippet(char const* code, int returnTypeId, char const* sectionName, int line)
{
  auto compile = [&] {
    if (asIScriptFunction* const function = WrapSnippet(mEngine, code, returnTypeId, mModule, sectionName, line))
      function->Release();
  };
  // The compile is called only for an unknown key, and it releases its function at once because
  // only the outcome counts. line + 1 is the number of the snippet's first line in compiler
  // messages.
  return CheckCompile(SnippetKey(mModuleKey, code, returnTypeId), compile,
                      Private::PlaceText(sectionName, line + 1, 0));
}

// Tries many texts in one child, so that later CheckCompile calls find the verdicts ready and need
// no child each. It returns and reports nothing; a failure surfaces when the text is used.
void CASEngine::CheckCompiles(bool withBuild, std::vector<std::string> const& snippets)
{
  withBuild = withBuild && !mSectionNames.empty();
  if ((!withBuild && snippets.empty()) || !EnsureModule())
    return;
  const std::string buildKey = withBuild ? BuildKey() : std::string();
  // Snippets are keyed to the module as it will be after the build, with the key that BuildScripts
  // will store in mModuleKey.
  const std::string moduleKey = withBuild ? buildKey : mModuleKey;
  if (withBuild && mAccount->IsFailedCompile(buildKey))
    return;
  // The build first (the snippets compile against its module), then each snippet not yet known, once.
  std::vector<std::string> keys;
  std::vector<std::function<void()>> compiles;
  // Counts only texts without a verdict. A known good build is still compiled in the child,
  // because the snippets need its module, but it is no reason to start one by itself.
  std::size_t unknown = 0;
  if (withBuild)
  {
    keys.push_back(buildKey);
    compiles.push_back([this] { mBuilder->BuildModule(); });
    unknown += Private::IsKnownGoodCompile(buildKey) ? 0 : 1;
  }
  for (std::string const& code : snippets)
  {
    std::string key = SnippetKey(moduleKey, code.c_str(), 0);
    if (Private::IsKnownGoodCompile(key) || mAccount->IsFailedCompile(key) ||
        std::find(keys.begin(), keys.end(), key) != keys.end())
      continue;
    keys.push_back(std::move(key));
    compiles.push_back([this, &code] {
      if (asIScriptFunction* const function = WrapSnippet(mEngine, code.c_str(), 0, mModule, nullptr, 0))
        function->Release();
    });
    ++unknown;
  }
  const double budget = BudgetLeft();
  if (unknown == 0 || budget <= 0.0)
    return;
  // The child reports nothing: its sinks belong to the parent.
  std::function<void()> const first = compiles.front();
  // first has to be a copy, since this assignment replaces the function it was taken from and the
  // new one calls it.
  compiles.front() = [this, &first] {
    mSink = nullptr;
    mRunReportSink = nullptr;
    first();
  };
  const double started = Now();
  const Private::SCompileCheck check = Private::CheckCompilesInChild(
      compiles, std::min(kCompileCheckSeconds, mAccount->GetCheckAllowanceLeft() + budget), budget);
  CreditCheckWait(Now() - started);
  ChargeCheckedCompiles(check);
  // mSeconds has one time for each finished compile, in the order of keys. If three were queued
  // and the child ended during the second, done is 1: keys[0] is recorded as good, keys[1] as
  // failed, and keys[2] stays unknown.
  const std::size_t done = std::min(check.mSeconds.size(), keys.size());
  mAccount->CountCheckedCompile(std::min(unknown, done + (check.mPassed ? 0 : 1)));
  for (std::size_t i = 0; i < done; ++i)
    Private::AddKnownGoodCompile(keys[i], check.mSeconds[i]);
  // The compile in progress when the child ended is refused; those after it are checked on their own.
  if (!check.mPassed && done < keys.size())
    mAccount->AddFailedCompile(keys[done], RefusalText(check, budget));
}

void CASEngine::Print(std::string const& text)
{
  // Without a sink the text goes to standard output with no line feed added; the %s format keeps
  // percent signs in it literal.
  if (mSink != nullptr)
    mSink->AddMessage(Core::IMessageLog::kInformation, text.c_str(), 0);
  else if (!text.empty())
    std::printf("%s", text.c_str());
}

double CASEngine::Random(double min, double max)
{
  return mGenerator.GetDouble(min, max);
}

std::string CASEngine::RewriteEval(std::string const& text) const
{
  if (text.find("return") != std::string::npos)
    return text;
  // The text 1 + 2; becomes return any(1 + 2); so its value comes back inside an any. The final
  // semicolon is removed because it would otherwise land inside the parentheses. Code with its own
  // return is passed on unchanged and has to return an any itself.
  std::string rewritten = "return any(" + text;
  if (!rewritten.empty() && rewritten.back() == ';')
    rewritten.pop_back();
  rewritten += ");";
  return rewritten;
}

bool CASEngine::Exec(std::string const& text)
{
  if (!EnsureModule())
    return false;
  // Opened before the snippet is checked, so that compiling counts against the run's budget or,
  // for an exec called from a script, against that of the outer run.
  CRunScope run(*this, mRunSeconds);
  if (!CheckSnippet(text.c_str(), 0, nullptr, 0))
    return false;
  const int r = ExecuteSnippet(mEngine, text.c_str(), nullptr, 0, mModule, mContext);
  return !run.Finish(mRunSeconds) && r == asEXECUTION_FINISHED;
}

bool CASEngine::ExecBytecode(IBytecode const& bytecode)
{
  // A null sink leaves the one in force unchanged, so the output goes where that of the calling
  // script goes.
  return bytecode.GetValue().Execute(nullptr);
}

CASEngine::IBytecode* CASEngine::Compile(std::string const& text)
{
  IASScript* const script = CreateScript(text.c_str(), nullptr, nullptr, 0);
  return script != nullptr ? new CBytecodeHolder(script) : nullptr;
}

CScriptAny* CASEngine::Eval(std::string const& text)
{
  const std::string code = RewriteEval(text);
  if (!EnsureModule())
    return nullptr;
  CScriptAny* result = nullptr;
  CRunScope run(*this, mRunSeconds);
  if (!CheckSnippet(code.c_str(), mAnyTypeId, nullptr, 0))
    return nullptr;
  const int r = ExecuteSnippet(mEngine, code.c_str(), &result, mAnyTypeId, mModule, mContext);
  if (run.Finish(mRunSeconds) || r != asEXECUTION_FINISHED)
  {
    // CopyReturnValue gave result a reference of its own. A run can finish and still be over
    // budget, so the reference is given back here before null is returned.
    if (result != nullptr)
      result->Release();
    return nullptr;
  }
  return result;
}

CScriptAny* CASEngine::EvalBytecode(IBytecode const& bytecode)
{
  CScriptAny* result = nullptr;
  // Bytecode made by compile returns void, which does not match mAnyTypeId: it is executed, but
  // eval answers null.
  if (!bytecode.GetValue().Evaluate(&result, mAnyTypeId, nullptr))
    return nullptr;
  return result;
}

CASEngine::IBytecode* CASEngine::CompileEval(std::string const& text)
{
  IASScript* const script = CreateEvalScript(RewriteEval(text).c_str(), mAnyTypeId, nullptr);
  return script != nullptr ? new CBytecodeHolder(script) : nullptr;
}

void CASEngine::MessageCallback(asSMessageInfo const* message)
{
  if (mSink == nullptr)
    return;
  if (message == nullptr)
  {
    mSink->AddMessage(Core::IMessageLog::kInformation, "Unknown Error", 0);
    return;
  }
  int type = Core::IMessageLog::kInformation;
  std::string text;
  if (message->type == asMSGTYPE_ERROR)
  {
    type = Core::IMessageLog::kError;
    text = "Error: ";
  }
  else if (message->type == asMSGTYPE_WARNING)
  {
    type = Core::IMessageLog::kWarning;
    text = "Warning: ";
  }
  text += message->message != nullptr ? message->message : "";
  text += Private::PlaceText(message->section, message->row, message->col);
  mSink->AddMessage(type, text.c_str(), 0);
}

void CASEngine::ExceptionCallback(asIScriptContext* context)
{
  if (context == nullptr)
    return;
  // Past the call depth the engine raises this exception; the run is over budget and stops at its next line.
  char const* const exception = context->GetExceptionString();
  // Marking the run matters because a script may catch the exception, but it cannot catch the
  // abort that LineCallback then makes at the next line.
  if (mRunDepth > 0 && mOverBudget == kWithinBudget && exception != nullptr &&
      std::strcmp(exception, "Stack overflow") == 0)
    mOverBudget = mMemory->mExceeded ? kOverMemory : kOverCallDepth;
  int column = 0;
  char const* section = nullptr;
  const int line = context->GetExceptionLineNumber(&column, &section);
  const std::string text = Private::ExceptionText(context->GetExceptionString(), section, line, column);
  // Without a sink the text is kept only for a run within budget, since Finish reports the others;
  // Run fetches it through TakeRunException.
  if (mSink != nullptr)
    mSink->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
  else if (mRunDepth > 0 && mOverBudget == kWithinBudget)
    // The last one is the one that ended the run.
    mRunException = text;
}

std::string CASEngine::TakeRunException()
{
  std::string text;
  text.swap(mRunException);
  return text;
}

CASEngine::CASScript::CASScript(asIScriptFunction* function, CASEngine* owner)
    : mFunction(function), mOwner(owner), mDisabled(false), mExceptionReported(false)
{
}

CASEngine::CASScript::~CASScript()
{
  if (mFunction != nullptr)
    mFunction->Release();
}

// Execute and Evaluate both end here. The answer is true only if the script finished, returned the
// wanted type where one was asked for, and stayed within budget. With a wrong type the script has
// still been executed, so its side effects remain.
bool CASEngine::CASScript::Run(void* result, int typeId, bool wantsResult, Core::IMessageLog* sink)
{
  CSinkScope scope(*mOwner, sink);
  asIScriptContext* const context = mOwner->mContext;
  if (mFunction == nullptr || context == nullptr || mDisabled)
    return false;
  // A skin stopped for taking more than its share of the GUI thread runs only what the user does.
  if (mOwner->mRunDepth == 0 && mOwner->mAccount->IsStopped() && !mOwner->mAccount->IsUserInput())
    return false;
  // When this context is already executing, its state is pushed so that Prepare does not overwrite
  // the interrupted script, and it is popped once the result has been read.
  const bool nested = asGetActiveContext() == context;
  if (nested && context->PushState() < 0)
    return false;
  CRunScope run(*mOwner, mOwner->mRunSeconds);
  bool answer = false;
  int executed = asEXECUTION_ERROR;
  if (context->Prepare(mFunction) >= 0)
  {
    executed = context->Execute();
    answer = executed == asEXECUTION_FINISHED;
    if (answer && wantsResult)
    {
      answer = mFunction->GetReturnTypeId() == typeId;
      if (answer && result != nullptr && typeId != 0)
        CopyReturnValue(context, result, typeId);
    }
  }
  if (nested)
    context->PopState();
  if (run.Finish(mOwner->mRunSeconds))
  {
    // Stays set for the life of this object, so a script that ran over budget once is refused from
    // then on. Finish answers false for a nested run, so only an outermost one gets here.
    mDisabled = true;
    answer = false;
  }
  else if (!nested && mOwner->mRunDepth == 1)
  {
    // A run ended by an exception no sink took: reported as a stopped run is, once for this script.
    const std::string exception = mOwner->TakeRunException();
    Core::IMessageLog* const report = mOwner->mRunReportSink;
    if (executed == asEXECUTION_EXCEPTION && !exception.empty() && !mExceptionReported && report != nullptr)
    {
      mExceptionReported = true;
      const std::string text = "Error: Script stopped: " + exception;
      report->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
    }
  }
  return answer;
}

bool CASEngine::CASScript::Execute(Core::IMessageLog* sink)
{
  return Run(nullptr, 0, false, sink);
}

bool CASEngine::CASScript::Evaluate(void* result, int typeId, Core::IMessageLog* sink)
{
  return Run(result, typeId, true, sink);
}

} // namespace AngelScriptEngine
} // namespace Corvel
