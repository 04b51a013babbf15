#pragma once
// Harness of the skin model object tests: a log that records every message with its type, a timer
// provider on a manual clock, an invoker that queues posted commands until they are run, a fake script
// engine (and its factory) that records what the model factory asks of it, and the path of the fixtures.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/IAppScriptEngine.h"
#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"
#include "Support/TestData.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

// Every message, in order, with its type (0 error, 1 warning, 2 information).
class CRecordingLog : public Core::IMessageLog
{
public:
  void AddMessage(int type, char const* text, unsigned) override
  {
    mEntries.emplace_back(type, text != nullptr ? text : "");
  }
  void Clear() override { mEntries.clear(); }
  void RemoveMessages(int type) override
  {
    std::vector<std::pair<int, std::string>> kept;
    for (auto const& entry : mEntries)
      if (entry.first != type)
        kept.push_back(entry);
    mEntries.swap(kept);
  }
  int GetMessagesCount() const override { return static_cast<int>(mEntries.size()); }
  int GetMessagesCount(int type) const override { return static_cast<int>(Texts(type).size()); }

  std::vector<std::string> Texts(int type) const
  {
    std::vector<std::string> texts;
    for (auto const& entry : mEntries)
      if (entry.first == type)
        texts.push_back(entry.second);
    return texts;
  }
  std::vector<std::string> Errors() const { return Texts(0); }
  std::vector<std::string> Warnings() const { return Texts(1); }
  std::vector<std::string> Infos() const { return Texts(2); }

  std::vector<std::pair<int, std::string>> mEntries;
};

// A timer provider whose clock moves only when Advance is called: each command runs once per whole period
// elapsed since it was registered.
class CManualTimers : public System::ITimerProvider
{
public:
  ~CManualTimers() override
  {
    for (auto& timer : mTimers)
      delete timer.mCommand;
  }
  void RegisterTimer(int periodMs, Core::ICommand* command) override
  {
    mTimers.push_back(STimer{periodMs > 0 ? periodMs : 1, mNow, command});
  }
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    for (auto it = mTimers.begin(); it != mTimers.end();)
      it = it->mCommand == command ? mTimers.erase(it) : it + 1;
    if (destroy)
      delete command;
  }
  void Advance(long long ms)
  {
    const long long end = mNow + ms;
    while (mNow < end)
    {
      ++mNow;
      for (std::size_t i = 0; i < mTimers.size(); ++i)
      {
        if ((mNow - mTimers[i].mStart) % mTimers[i].mPeriod == 0)
          mTimers[i].mCommand->Execute();
      }
    }
  }
  int GetPeriodOf(int index) const { return mTimers[index].mPeriod; }
  int GetTimersCount() const { return static_cast<int>(mTimers.size()); }

private:
  struct STimer
  {
    int mPeriod;
    long long mStart;
    Core::ICommand* mCommand;
  };
  std::vector<STimer> mTimers;
  long long mNow = 0;
};

// Posted commands wait in a queue until RunAll; Invoke runs at once.
class CQueueInvoker : public System::IThreadInvoker
{
public:
  ~CQueueInvoker() override { Drop(); }
  bool Invoke(Core::ICommand* command, int ownershipMode) override
  {
    command->Execute();
    if (ownershipMode == 1)
      delete command;
    return true;
  }
  bool Post(Core::ICommand* command, int ownershipMode) override
  {
    mQueue.emplace_back(command, ownershipMode);
    return true;
  }
  bool IsInvokerThread() override { return true; }
  int RunAll()
  {
    std::vector<std::pair<Core::ICommand*, int>> queue;
    queue.swap(mQueue);
    for (auto& entry : queue)
    {
      entry.first->Execute();
      if (entry.second == 1)
        delete entry.first;
    }
    return static_cast<int>(queue.size());
  }
  void Drop()
  {
    for (auto& entry : mQueue)
      if (entry.second == 1)
        delete entry.first;
    mQueue.clear();
  }

private:
  std::vector<std::pair<Core::ICommand*, int>> mQueue;
};

// What the fake engine was asked, shared with the test (the model owns and deletes the engine).
struct SScriptRecord
{
  std::vector<std::string> mCalls;
  std::vector<std::string> mDeclared;
  std::vector<std::string> mRegistered;
  // The code of every LoadScriptCode, "<null>" for none.
  std::vector<std::string> mCodes;
  // Per created command: code, this name, runs.
  struct SCommand
  {
    std::string mCode;
    std::string mThisName;
    int mRuns = 0;
    bool mCompiled = false;
  };
  std::vector<std::shared_ptr<SCommand>> mCommands;
  bool mCompileResult = true;
  int mDisconnects = 0;
};

class CFakeScriptEngine : public IAppScriptEngine
{
public:
  explicit CFakeScriptEngine(SScriptRecord* record) : mRecord(record) {}
  void Disconnect() override { ++mRecord->mDisconnects; }
  bool LoadScriptFile(char const* path, Core::IMessageLog*) override
  {
    mRecord->mCalls.push_back(std::string("LoadScriptFile ") + (path != nullptr ? path : ""));
    return true;
  }
  // A file the factory opened is loaded as a file too.
  bool LoadOpenedScriptFile(char const* path, int, Core::IMessageLog* log) override { return LoadScriptFile(path, log); }
  bool LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog*) override
  {
    mRecord->mCalls.push_back(std::string("LoadScriptCode ") + (sectionName != nullptr ? sectionName : ""));
    mRecord->mCodes.push_back(code != nullptr ? code : "<null>");
    return true;
  }
  bool EnableExtension(char const*) override { return false; }
  Core::ICommand* CreateCommand(char const* code, char const* thisName, char const*, int) override
  {
    mRecord->mCalls.push_back("CreateCommand");
    auto command = std::make_shared<SScriptRecord::SCommand>();
    command->mCode = code != nullptr ? code : "";
    command->mThisName = thisName != nullptr ? thisName : "";
    mRecord->mCommands.push_back(command);
    return new CCommand(command);
  }
  bool CompileScripts(Core::IMessageLog*) override
  {
    mRecord->mCalls.push_back("CompileScripts");
    for (auto& command : mRecord->mCommands)
      command->mCompiled = mRecord->mCompileResult;
    return mRecord->mCompileResult;
  }
  bool DeclareObjects(IConstSkinDynamicObjectsDictionary const& objects) override
  {
    mRecord->mCalls.push_back("DeclareObjects");
    mRecord->mDeclared = Names(objects);
    return true;
  }
  bool RegisterObjects(IConstSkinDynamicObjectsDictionary const& objects) override
  {
    mRecord->mCalls.push_back("RegisterObjects");
    mRecord->mRegistered = Names(objects);
    return true;
  }

private:
  // Runs only once compiled, as a real snippet does.
  class CCommand : public Core::ICommand
  {
  public:
    explicit CCommand(std::shared_ptr<SScriptRecord::SCommand> record) : mRecord(std::move(record)) {}
    void Execute() override
    {
      if (mRecord->mCompiled)
        ++mRecord->mRuns;
    }

  private:
    std::shared_ptr<SScriptRecord::SCommand> mRecord;
  };

  static std::vector<std::string> Names(IConstSkinDynamicObjectsDictionary const& objects);

  SScriptRecord* mRecord;
};

class CFakeScriptEngineFactory : public IAppScriptEngineFactory
{
public:
  IAppScriptEngine* Create() override { return new CFakeScriptEngine(&mRecord); }
  SScriptRecord mRecord;
};

inline std::vector<std::string> CFakeScriptEngine::Names(IConstSkinDynamicObjectsDictionary const& objects)
{
  std::vector<std::string> names;
  Containers::IConstValueIterator<char const*>* const iterator = objects.CreateNamesIterator();
  for (iterator->First(); !iterator->IsDone(); iterator->Next())
    names.push_back(iterator->GetValue());
  delete iterator;
  std::sort(names.begin(), names.end());
  return names;
}

// The path of a fixture under tests/data/AppEngine, or empty when the test data folder is not set.
inline std::string ModelFixture(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/" + name;
}

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
