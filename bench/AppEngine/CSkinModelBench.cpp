// The skin model registry: 10,000 parameter registrations into an empty model, unfiltered (every name and
// derived name gets an entry) and filtered by a referenced-names set that holds one parameter in twenty
// (how a skin publishes a large plug-in model). Each iteration also clears the model.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace {

using Corvel::AppEngine::CSkinModel;
using Corvel::AppEngine::CSkinModelExposure;
using Corvel::DataModel::Objects::CCaptureParam;

constexpr int kRegistrations = 10000;

std::vector<std::string> Names()
{
  std::vector<std::string> names;
  names.reserve(kRegistrations);
  for (int i = 0; i < kRegistrations; ++i)
    names.push_back("dsp.band" + std::to_string(i % 7) + ".param" + std::to_string(i));
  return names;
}

void Register(benchmark::State& state, CSkinModelExposure const* filter)
{
  std::vector<std::string> const names = Names();
  CSkinModel model(nullptr, nullptr, nullptr);
  for (auto _ : state)
  {
    for (std::string const& name : names)
      model.AddParam(name.c_str(), new CCaptureParam(), filter, 1);
    state.PauseTiming();
    model.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRegistrations);
}

void BM_SkinModel_AddParamUnfiltered(benchmark::State& state) { Register(state, nullptr); }
BENCHMARK(BM_SkinModel_AddParamUnfiltered)->Unit(benchmark::kMillisecond);

void BM_SkinModel_AddParamFiltered(benchmark::State& state)
{
  CSkinModelExposure filter;
  std::vector<std::string> const names = Names();
  for (int i = 0; i < kRegistrations; i += 20)
  {
    filter.AddName(names[i].c_str());
    filter.AddName((names[i] + ".value_changed").c_str());
  }
  Register(state, &filter);
}
BENCHMARK(BM_SkinModel_AddParamFiltered)->Unit(benchmark::kMillisecond);

// Baseline: the plain dictionary filing of the same names, one entry each.
void BM_DynamicObjectsDictionary_Add(benchmark::State& state)
{
  std::vector<std::string> const names = Names();
  Corvel::AppEngine::CDynamicObjectsDictionary dictionary;
  for (auto _ : state)
  {
    for (std::string const& name : names)
      dictionary.AddObject(name.c_str(), new Corvel::Runtime::CDynamicObject(1), 1);
    state.PauseTiming();
    dictionary.ClearObjects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRegistrations);
}
BENCHMARK(BM_DynamicObjectsDictionary_Add)->Unit(benchmark::kMillisecond);

} // namespace
