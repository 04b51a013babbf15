// Script text: the part before a line "%%" is loaded as a script section and built into the module, the part
// after it (or the whole text) is compiled as a snippet against that module. Nothing is run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/Core/IMessageLog.h"
#include "FuzzSupport.h"

namespace {

// Keeps only a count, so the messages' texts are still built.
class CCountingLog : public Corvel::Core::IMessageLog
{
public:
  void AddMessage(int, char const* text, unsigned) override { mCount += text != nullptr ? 1 : 0; }
  void Clear() override { mCount = 0; }
  void RemoveMessages(int) override {}
  int GetMessagesCount() const override { return mCount; }
  int GetMessagesCount(int) const override { return mCount; }

private:
  int mCount = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  static char const kSeparator[] = "\n%%\n";
  const std::size_t split = text.find(kSeparator);
  const std::string module = split != std::string::npos ? text.substr(0, split) : text;
  const std::string snippet = split != std::string::npos ? text.substr(split + sizeof kSeparator - 1) : text;

  CCountingLog log;
  Corvel::AngelScriptEngine::CASEngine engine;
  if (!engine.Init(nullptr))
    return 0;
  engine.LoadScriptCode("fuzz", module.c_str(), &log);
  engine.BuildScripts(&log);
  std::unique_ptr<Corvel::AngelScriptEngine::IASScript> script(
      engine.CreateScript(snippet.c_str(), &log, "fuzz-snippet", 1));
  std::unique_ptr<Corvel::AngelScriptEngine::IASScript> evalScript(
      engine.CreateEvalScript(snippet.c_str(), engine.GetScriptEngine()->GetTypeIdByDecl("any@"), &log));
  return 0;
}
