#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"

#include <algorithm>
#include <cstring>

namespace Corvel {
namespace AppEngineAngelScript {

namespace {

char const kIdentifierAlphabet[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

bool IsIdentifierCharacter(char c)
{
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
  void Orphan() { mOwner = nullptr; }

private:
  CASAppScriptEngine* mOwner;
};

CASAppScriptEngine::CASAppScriptEngine(Core::IMessageLog* sink) : mBuilt(false)
{
  mEngine.SetMessageSink(sink);
}

CASAppScriptEngine::~CASAppScriptEngine()
{
  Disconnect();
  for (CTrackedCommand* const command : mCommands)
    command->Orphan();
  mCommands.clear();
}

bool CASAppScriptEngine::Initialize()
{
  Disconnect();
  if (!mEngine.Init(nullptr))
    return false;
  return mEngine.GetScriptEngine() != nullptr;
}

void CASAppScriptEngine::Disconnect()
{
  mBuilt = false;
  // Every script compiled on the wrapper goes before the wrapper is reset: pending or not.
  for (CTrackedCommand* const command : mCommands)
    command->SetScript(nullptr, 0);
  mPendingCommands.clear();
  mEngine.Reset();
}

void CASAppScriptEngine::Forget(CTrackedCommand* command)
{
  mCommands.erase(std::remove(mCommands.begin(), mCommands.end(), command), mCommands.end());
  mPendingCommands.erase(std::remove_if(mPendingCommands.begin(), mPendingCommands.end(),
                                        [command](CPendingCommand const& pending) {
                                          return pending.mCommand == command;
                                        }),
                         mPendingCommands.end());
}

bool CASAppScriptEngine::DeclareObjects(AppEngine::IConstSkinDynamicObjectsDictionary const&)
{
  // The model's objects are not declared to scripts yet.
  return true;
}

bool CASAppScriptEngine::RegisterObjects(AppEngine::IConstSkinDynamicObjectsDictionary const&)
{
  return true;
}

bool CASAppScriptEngine::LoadScriptFile(char const* path, Core::IMessageLog* log)
{
  return mEngine.LoadScriptFile(path, log);
}

bool CASAppScriptEngine::LoadScriptCode(char const* sectionName, char const* code, Core::IMessageLog* log)
{
  return mEngine.LoadScriptCode(sectionName, code, log);
}

bool CASAppScriptEngine::EnableExtension(char const* name)
{
  return mEngine.EnableExtension(name);
}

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
    if (before || after)
      continue;
    result.append(text, copied, at - copied);
    result += thisName;
    copied = at + length;
  }
  result.append(text, copied, std::string::npos);
  return result;
}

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
  if (!mBuilt)
  {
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
    pending.mCommand->SetScript(script, 1);
    success = script != nullptr && success;
  }
  mPendingCommands.clear();
  return success;
}

} // namespace AppEngineAngelScript
} // namespace Corvel
