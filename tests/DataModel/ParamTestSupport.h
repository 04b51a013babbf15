#pragma once
// Test helpers of the viewers, controls, proxies and time-driven captures: parameters set up in one call
// and a log of the notifications of several event providers in the order they fired.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace CorvelTest {

// A parameter of the given type and range holding value, formatted by the default converter of its type;
// default 0 unless given.
inline void SetUpParam(Corvel::DataModel::Objects::CCaptureParam& param, Corvel::DataModel::Objects::EParamType type,
                       double minimum, double maximum, double value, double defaultValue = 0.0)
{
  Corvel::DataModel::Objects::CParamInfo& info = param.GetParamInfo();
  info.SetType(type);
  info.SetValueToText(nullptr, 1);
  info.SetMin(minimum);
  info.SetMax(maximum);
  info.SetDefault(defaultValue);
  param.SetValue(value);
}

// Records the name of each watched provider when it fires, in order.
class CEventLog
{
public:
  CEventLog() = default;
  CEventLog(CEventLog const&) = delete;
  CEventLog& operator=(CEventLog const&) = delete;
  ~CEventLog()
  {
    for (auto& entry : mEntries)
      entry->mProvider.RemoveAllListenersOf(&entry->mCommand);
  }

  void Watch(Corvel::Core::IEventProvider& provider, std::string const& name)
  {
    mEntries.emplace_back(new SEntry(this, provider, name));
    provider.AddListener(&mEntries.back()->mCommand);
  }
  std::vector<std::string> const& GetLog() const { return mLog; }
  int Count(std::string const& name) const
  {
    int count = 0;
    for (std::string const& entry : mLog)
      count += entry == name ? 1 : 0;
    return count;
  }
  void Clear() { mLog.clear(); }

private:
  struct SEntry
  {
    SEntry(CEventLog* log, Corvel::Core::IEventProvider& provider, std::string const& name)
        : mLog(log), mProvider(provider), mName(name), mCommand(this, &SEntry::Fire)
    {
    }
    void Fire() { mLog->mLog.push_back(mName); }

    CEventLog* mLog;
    Corvel::Core::IEventProvider& mProvider;
    std::string mName;
    Corvel::Core::TCommand<SEntry> mCommand;
  };

  std::vector<std::unique_ptr<SEntry>> mEntries;
  std::vector<std::string> mLog;
};

} // namespace CorvelTest
