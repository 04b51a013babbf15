// A script adding 0.0 to dsp.input1 100,000 times, against as many SetValue calls on the same capture
// from C++.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace {

using namespace Corvel;

constexpr int kCalls = 100000;

// A model entry offering one writable parameter.
class CParamEntry : public Runtime::IDynamicObject
{
public:
  explicit CParamEntry(DataModel::Objects::ICaptureParam* param) : mMember(param) {}
  Runtime::IDynamicObject* GetMember(char const* key) override
  {
    // The key is compared as text with the interface's ID, and any other key gives null. The
    // pointer returned is to a field of this entry, so it is valid only as long as the entry
    // lives.
    return std::string(key) ==
                   Runtime::TInterfaceIdentity<DataModel::Objects::ICaptureParam>::GetInterfaceID()
               ? &mMember
               : nullptr;
  }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    // Casting const away is harmless here because the other overload only compares the key and
    // takes an address.
    return const_cast<CParamEntry*>(this)->GetMember(key);
  }

private:
  AppEngine::TInterfaceMember<DataModel::Objects::ICaptureParam> mMember;
};

void BM_ScriptAddsZero(benchmark::State& state)
{
  DataModel::Objects::CCaptureParam param;
  param.GetParamInfo().SetMax(1.0);
  CParamEntry entry(&param);
  AppEngine::CDynamicObjectsDictionary objects;
  // The entry and its parameter are locals declared before the dictionary and the engine, so they
  // are destroyed after both.
  objects.AddObject("dsp.input1", &entry, 0);
  AppEngineAngelScript::CASAppScriptEngine engine(nullptr);
  // The three steps run in this order and stop at the first one that fails.
  if (!engine.Initialize() || !engine.DeclareObjects(objects) || !engine.RegisterObjects(objects))
  {
    state.SkipWithError("no script engine");
    return;
  }
  // The loop count in the script text has to equal kCalls, which is what the item rate is computed
  // from. Compiling happens here, outside the timed loop.
  std::unique_ptr<AngelScriptEngine::IASScript> script(engine.GetEngine().CreateScript(
      "for (int i = 0; i < 100000; i++) dsp.input1 += 0.0;", nullptr, nullptr, 0));
  if (script == nullptr)
  {
    state.SkipWithError("script does not compile");
    return;
  }
  for (auto _ : state)
    script->Execute(nullptr);
  state.SetItemsProcessed(state.iterations() * kCalls);
  engine.Disconnect();
}
BENCHMARK(BM_ScriptAddsZero)->Unit(benchmark::kMillisecond);

void BM_CppSetValue(benchmark::State& state)
{
  DataModel::Objects::CCaptureParam param;
  param.GetParamInfo().SetMax(1.0);
  DataModel::Objects::ICaptureParam& capture = param;
  for (auto _ : state)
  {
    // One read and one write per pass, the same pair that += needs in the script.
    for (int i = 0; i < kCalls; ++i)
      capture.SetValue(capture.GetValue() + 0.0);
    // Makes the compiler treat memory as read here, so the stored values cannot be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppSetValue)->Unit(benchmark::kMillisecond);

} // namespace
