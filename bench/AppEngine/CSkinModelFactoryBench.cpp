// The skin model factory on generated model files and the objects it builds:
// - a file of 10,000 PARAMs and 1,000 PARAM_LINKs among 100 of them, read selectively (pre-parse pass,
//   then only the referenced objects) and with every object created ("*"), both in each iteration, with
//   the ratio of their times as a counter;
// - a chain of PARAM_LINKs (1 and 10 links): changes of the first parameter per second, each one carried to
//   the end of the chain;
// - a FORMULA_PARAM over 1 and 20 parameter inputs: one input change plus one read of the formula.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

namespace {

using namespace Corvel;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureParam;

constexpr int kParams = 10000;
constexpr int kLinks = 1000;
constexpr int kReferenced = 100;

// A model file written once to a temporary path and removed at exit.
class CModelFile
{
public:
  explicit CModelFile(std::string const& text)
  {
    char path[] = "/tmp/model_bench_XXXXXX";
    const int descriptor = ::mkstemp(path);
    if (descriptor >= 0)
    {
      const ssize_t written = ::write(descriptor, text.data(), text.size());
      (void)written;
      ::close(descriptor);
      mPath = path;
    }
  }
  ~CModelFile()
  {
    if (!mPath.empty())
      ::unlink(mPath.c_str());
  }
  char const* GetPath() const { return mPath.c_str(); }

private:
  std::string mPath;
};

// 10,000 parameters; the links run among the first 100 of them.
std::string SharedModelText()
{
  std::string text = "<MODEL id=\"shared\">\n";
  for (int i = 0; i < kParams; ++i)
    text += "<PARAM id=\"dsp.band" + std::to_string(i % 7) + ".p" + std::to_string(i) +
            "\" min=\"-24\" max=\"12\" default=\"0\" unit=\"dB\" value_format=\".1\"/>\n";
  for (int i = 0; i < kLinks; ++i)
  {
    const int from = i % (kReferenced / 2);
    const int to = kReferenced / 2 + (i * 7) % (kReferenced / 2);
    text += "<PARAM_LINK from=\"dsp.band" + std::to_string(from % 7) + ".p" + std::to_string(from) +
            "\" to=\"dsp.band" + std::to_string(to % 7) + ".p" + std::to_string(to) + "\"/>\n";
  }
  return text + "</MODEL>\n";
}

// A model with the file read into it (selectively or not), built and released.
struct SModel
{
  SModel() : mParser(nullptr), mModel(&mTimers, nullptr, nullptr) {}
  ~SModel() { mModel.Clear(); }
  bool Read(char const* path, bool selective)
  {
    AppEngine::CSkinModelFactory factory(nullptr, &mParser, &mModel, nullptr);
    return factory.ParseModelFile(path, selective);
  }
  template <class T>
  T* Find(char const* name)
  {
    return AppEngine::FindModelObject<T>(mModel.GetObjects(), name, false);
  }

  AppEngine::CStoppedClockTimers mTimers;
  AppEngine::CSkinParser mParser;
  AppEngine::CSkinModel mModel;
};

double ReadSeconds(char const* path, bool selective, bool& ok)
{
  auto const start = std::chrono::steady_clock::now();
  {
    SModel model;
    ok = model.Read(path, selective) && ok;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ModelFile_SelectiveAgainstEverything(benchmark::State& state)
{
  CModelFile const file(SharedModelText());
  double selective = 0.0;
  double everything = 0.0;
  bool ok = true;
  for (auto _ : state)
  {
    selective += ReadSeconds(file.GetPath(), true, ok);
    everything += ReadSeconds(file.GetPath(), false, ok);
  }
  if (!ok)
    state.SkipWithError("the model file did not load");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["selective_ms"] = 1000.0 * selective / iterations;
  state.counters["everything_ms"] = 1000.0 * everything / iterations;
  state.counters["ratio"] = everything > 0.0 ? selective / everything : 0.0;
}
BENCHMARK(BM_ModelFile_SelectiveAgainstEverything)->Unit(benchmark::kMillisecond)->Iterations(5);

std::string ParamName(int i)
{
  return "p" + std::to_string(i);
}

// Changes of p0 carried through a chain of state.range(0) links.
void BM_ParamLinkChain_SourceChanges(benchmark::State& state)
{
  const int links = static_cast<int>(state.range(0));
  std::string text = "<MODEL>";
  for (int i = 0; i <= links; ++i)
    text += "<PARAM id=\"" + ParamName(i) + "\" max=\"1\"/>";
  for (int i = 0; i < links; ++i)
    text += "<PARAM_LINK from=\"" + ParamName(i) + "\" to=\"" + ParamName(i + 1) + "\"/>";
  text += "</MODEL>";
  CModelFile const file(text);
  SModel model;
  if (!model.Read(file.GetPath(), false))
    state.SkipWithError("the chain did not load");
  ICaptureParam* const first = model.Find<ICaptureParam>("p0");
  IConstCaptureParam* const last = model.Find<IConstCaptureParam>(ParamName(links).c_str());
  double value = 0.0;
  for (auto _ : state)
  {
    value = value == 0.25 ? 0.75 : 0.25;
    first->SetValue(value);
    benchmark::DoNotOptimize(last->GetValue());
  }
  if (last->GetValue() != value)
    state.SkipWithError("the end of the chain did not follow");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParamLinkChain_SourceChanges)->Arg(1)->Arg(10);

// One change of one input of a formula over state.range(0) inputs, and one read of the formula.
void BM_FormulaParam_InputChangeAndRead(benchmark::State& state)
{
  const int inputs = static_cast<int>(state.range(0));
  std::string text = "<MODEL>";
  std::string formula;
  for (int i = 0; i < inputs; ++i)
  {
    text += "<PARAM id=\"" + ParamName(i) + "\" max=\"1\"/>";
    formula += (i > 0 ? "+" : "") + ParamName(i);
  }
  text += "<FORMULA_PARAM id=\"f\" formula=\"" + formula + "\"/></MODEL>";
  CModelFile const file(text);
  SModel model;
  if (!model.Read(file.GetPath(), false))
    state.SkipWithError("the formula did not load");
  ICaptureParam* const input = model.Find<ICaptureParam>(ParamName(inputs / 2).c_str());
  IConstCaptureParam* const sum = model.Find<IConstCaptureParam>("f");
  double value = 0.0;
  for (auto _ : state)
  {
    value = value == 0.25 ? 0.75 : 0.25;
    input->SetValue(value);
    benchmark::DoNotOptimize(sum->GetValue());
  }
  if (sum->GetValue() != value)
    state.SkipWithError("the formula did not follow its input");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaParam_InputChangeAndRead)->Arg(1)->Arg(20);

} // namespace
