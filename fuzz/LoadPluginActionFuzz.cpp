// The attributes of a skin's "load_plugin_action" element: the input split at newlines into "name=value"
// lines, read by a new action, which is connected to a model without objects (every look-up is reported)
// and then maps parameter indexes taken from the input on a table of input-given size. Checked: the slot
// index is -1 or the number after "dsp.input_property", and a mapping never grows the table beyond the
// number of mapping controls.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvel/AppEngine/IAppModelConnect.h"
#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/IMessageLog.h"

namespace {

using Corvel::Audio::PluginHost::CLoadAudioPluginAction;
using Corvel::Audio::PluginHost::CParamsMappingTable;

class CServices : public CLoadAudioPluginAction::IServices
{
public:
  void BeginChange() override {}
  void EndChange() override {}
  void NotifyStateChanged() override {}
  bool IsOfflineRender() override { return false; }
  Corvel::Runtime::INamedObjectsFactory* GetPreferences() override { return nullptr; }
};

class CEmptyModel : public Corvel::AppEngine::IAppModelConnect
{
public:
  Corvel::Runtime::IDynamicObject* FindObject(char const*) override { return nullptr; }
  Corvel::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  Corvel::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
};

class CLog : public Corvel::Core::IMessageLog
{
public:
  void AddMessage(int, char const*, unsigned) override { ++mCount; }
  void Clear() override { mCount = 0; }
  void RemoveMessages(int) override {}
  int GetMessagesCount() const override { return mCount; }
  int GetMessagesCount(int) const override { return mCount; }
  int mCount = 0;
};

void Require(bool condition, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "load_plugin_action: %s\n", what);
  std::abort();
}

// The decimal number after "dsp.input_property" (at most 2^31 - 1), else -1.
int ExpectedSlot(char const* id)
{
  std::string const prefix = "dsp.input_property";
  std::string const text = id != nullptr ? id : "";
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size())
    return -1;
  long long value = 0;
  for (size_t i = prefix.size(); i < text.size(); ++i)
  {
    if (text[i] < '0' || text[i] > '9')
      return -1;
    value = value * 10 + (text[i] - '0');
    if (value > 0x7FFFFFFF)
      return -1;
  }
  return static_cast<int>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
  std::string const input(reinterpret_cast<char const*>(data), size);
  Corvel::Containers::CNamedAttributes attributes;
  std::vector<int> indexes;
  size_t start = 0;
  while (start <= input.size())
  {
    size_t const end = input.find('\n', start);
    std::string const line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t const equal = line.find('=');
    if (equal != std::string::npos)
      attributes.SetValue(line.substr(0, equal).c_str(), line.substr(equal + 1).c_str());
    else if (!line.empty())
      indexes.push_back(std::atoi(line.c_str()));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }

  CServices services;
  CLog log;
  CLoadAudioPluginAction action(services, attributes);
  action.SetLog(&log);
  CEmptyModel model;
  Require(!action.Connect(model), "nothing to bind");
  Require(log.mCount > 0, "the missing objects are reported");

  Require(action.GetSlotIndex() == ExpectedSlot(attributes.GetValue("plugin_property_id")), "slot index");

  int const controls = static_cast<int>(action.GetMappingControls().size());
  CParamsMappingTable table(indexes.empty() ? 0 : (indexes.front() & 63));
  for (size_t i = 1; i < indexes.size() && i < 64; ++i)
  {
    int const before = table.GetSize();
    action.AssignParam(table, indexes[i]);
    Require(table.GetSize() == before || table.GetSize() <= controls, "no growth beyond the controls");
  }
  action.Disconnect();
  return 0;
}
