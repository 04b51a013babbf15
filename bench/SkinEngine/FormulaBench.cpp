// Skin formulas are compiled when a skin loads and evaluated whenever a curve or a link is drawn or followed. These
// measure both for a typical response-curve formula, beside the same expression written in C++.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Corvel/SkinEngine/Formula/ParseFormula.h"

using namespace Corvel::Math;

namespace {

// A clipped, squared ramp between two breakpoints, as a skin would write it.
char const kFormula[] = "min(max((x - 0.2) / (0.8 - 0.2), 0), 1) ^ 2 * 24 - 12";
char const kParametrizedFormula[] = "min(max((x - lo) / (hi - lo), 0), 1) ^ 2 * range - offset";

double Native(double x)
{
  return std::pow(std::min(std::max((x - 0.2) / (0.8 - 0.2), 0.0), 1.0), 2.0) * 24 - 12;
}

void BM_CompileFormula(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::unique_ptr<IFunction> function(ParseFunctionFormula(kFormula, "x"));
    benchmark::DoNotOptimize(function.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileFormula);

void BM_CompileParametrizedFormula(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(
      ParseParametrizedFunctionFormula(kParametrizedFormula, "x"));
    function->SetParameter("lo", 0.2);
    function->SetParameter("hi", 0.8);
    function->SetParameter("range", 24);
    function->SetParameter("offset", 12);
    benchmark::DoNotOptimize(function.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileParametrizedFormula);

// Evaluates over a 256-point curve, as a curve display would.
void BM_EvaluateFormula(benchmark::State& state)
{
  std::unique_ptr<IFunction> function(ParseFunctionFormula(kFormula, "x"));
  for (auto _ : state)
  {
    for (int i = 0; i < 256; ++i)
      benchmark::DoNotOptimize(function->Evaluate(i / 255.0));
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_EvaluateFormula);

void BM_EvaluateNative(benchmark::State& state)
{
  for (auto _ : state)
  {
    for (int i = 0; i < 256; ++i)
    {
      double x = i / 255.0;
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(Native(x));
    }
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_EvaluateNative);

} // namespace
