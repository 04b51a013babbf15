// One refresh tick of the plug-in objects published to a skin, over the stereo build's plug-in core: a
// skin naming every object against one naming ten (five inputs, five outputs). Arg 0: nothing changed
// since the last tick; arg 1: every parameter and output changed (the changes are not timed).

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Audio/Plugin/CoreTestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/Audio/Plugin/GUI/PluginObjects.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace {

using namespace Corvel;

// A timer provider whose commands run when Tick is called.
class CManualClock : public System::ITimerProvider
{
public:
  void RegisterTimer(int, Core::ICommand* command) override { mCommands.push_back(command); }
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    for (auto it = mCommands.begin(); it != mCommands.end(); ++it)
      if (*it == command)
      {
        mCommands.erase(it);
        break;
      }
    if (destroy)
      delete command;
  }
  void Tick()
  {
    for (Core::ICommand* command : mCommands)
      command->Execute();
  }
  std::vector<Core::ICommand*> mCommands;
};

void ProxyTick(benchmark::State& state, bool everyObject)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), PluginsFilters::CreateFilter());
  CManualClock clock;
  AppEngine::CSkinModel model(&clock, nullptr, nullptr);
  AppEngine::CSkinModelExposure ten;
  for (int i = 0; i < 5; ++i)
  {
    ten.AddName(("dsp.input" + std::to_string(i)).c_str());
    ten.AddName(("dsp.output" + std::to_string(i)).c_str());
  }
  Audio::Plugin::RegisterPluginObjects(host.mCore->GetConnections(), model, everyObject ? nullptr : &ten, nullptr,
                                       nullptr, nullptr, nullptr, false);
  bool const changed = state.range(0) != 0;
  double value = 0.0;
  for (auto _ : state)
  {
    if (changed)
    {
      state.PauseTiming();
      value = value == 0.0 ? 1.0 : 0.0;
      for (int i = 0; i < host.mParams.GetCount(); ++i)
        host.mParams.GetElement(i).SetValue(value);
      for (int i = 0; i < host.mOutputs.GetCount(); ++i)
        host.mOutputs.GetElement(i).SetValue(value);
      state.ResumeTiming();
    }
    clock.Tick();
  }
  state.counters["timer_clients"] = static_cast<double>(clock.mCommands.size());
}

void BM_ProxyTickEveryObject(benchmark::State& state) { ProxyTick(state, true); }
void BM_ProxyTickTenObjects(benchmark::State& state) { ProxyTick(state, false); }

BENCHMARK(BM_ProxyTickEveryObject)->Arg(0)->Arg(1);
BENCHMARK(BM_ProxyTickTenObjects)->Arg(0)->Arg(1);

} // namespace
