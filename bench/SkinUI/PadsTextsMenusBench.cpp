// 64 PARAM_TEXT elements (an 8 x 8 grid filling the window) whose parameters change every frame: the
// viewers format and measure their texts on the refresh timer and the window's display pass repaints them
// (the grid fills the window, so their update regions cover all of it). Measured against the same frame
// with unchanged values (the same repaint, no text work) in one run: each iteration times both, the
// "ratio" counter is changed over unchanged.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;

int const kTexts = 64;
// One frame of the manual clock.
int const kFrameMs = 20;

std::string MakeSkin()
{
  std::string text = "<SKIN width='640' height='160' background_color='#202830' text_color='#F0F0F0'><MODEL>";
  for (int i = 0; i < kTexts; ++i)
    text += "<PARAM id='p" + std::to_string(i) + "' min='-100' max='100' unit='dB'/>";
  text += "</MODEL><COLUMN>";
  for (int row = 0; row < 8; ++row)
  {
    text += "<ROW>";
    for (int column = 0; column < 8; ++column)
      text += "<PARAM_TEXT param_id='p" + std::to_string(row * 8 + column) +
              "' width='80' height='20' value_format='.2'/>";
    text += "</ROW>";
  }
  return text + "</COLUMN></SKIN>";
}

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

void BM_ParamTextsChangedVersusUnchanged(benchmark::State& state)
{
  std::string const path =
      (std::filesystem::temp_directory_path() / ("corvel-padstextsmenus-bench-" + std::to_string(::getpid()) + ".xml"))
          .string();
  std::ofstream(path) << MakeSkin();
  AppEngine::CSkinSnapshot snapshot;
  bool const loaded = snapshot.Load(path.c_str());
  std::remove(path.c_str());
  if (!loaded)
  {
    state.SkipWithError(("the skin did not load: " + snapshot.GetReport()).c_str());
    return;
  }
  std::vector<DataModel::Objects::ICaptureParam*> params;
  AppEngine::ISkinModel& model = snapshot.GetWidget().GetSkinData().GetModel();
  for (int i = 0; i < kTexts; ++i)
  {
    std::string const name = "p" + std::to_string(i);
    auto* const param =
        AppEngine::FindModelObject<DataModel::Objects::ICaptureParam>(model.GetObjects(), name.c_str(), false);
    if (param == nullptr)
    {
      state.SkipWithError("a parameter is missing");
      return;
    }
    params.push_back(param);
  }
  AppEngine::SSnapshotImage image;
  snapshot.Paint(image);

  // Every frame sets each value; changed frames step them, unchanged ones set them again as they are.
  auto frame = [&](bool change, int frameIndex) {
    for (int i = 0; i < kTexts; ++i)
    {
      DataModel::Objects::ICaptureParam* const param = params[i];
      double const value = change ? -99.0 + ((frameIndex * 7 + i * 13) % 1980) * 0.1 : param->GetValue();
      param->BeginCapture();
      param->SetValue(value);
      param->EndCapture();
    }
    snapshot.Pump(kFrameMs);
    snapshot.Paint(image);
  };

  double changedSeconds = 0.0;
  double unchangedSeconds = 0.0;
  int frameIndex = 0;
  for (auto _ : state)
  {
    Clock::time_point const start = Clock::now();
    frame(true, ++frameIndex);
    Clock::time_point const changedAt = Clock::now();
    frame(false, frameIndex);
    Clock::time_point const unchangedAt = Clock::now();
    changedSeconds += Seconds(changedAt - start);
    unchangedSeconds += Seconds(unchangedAt - changedAt);
    state.SetIterationTime(Seconds(changedAt - start));
    benchmark::DoNotOptimize(image.mPixels.data());
  }
  // A changed frame redraws every text with its new value.
  std::vector<AppEngine::SSnapshotTextBox> before;
  std::vector<AppEngine::SSnapshotTextBox> after;
  snapshot.PaintTextBoxes(before);
  frame(true, ++frameIndex);
  snapshot.PaintTextBoxes(after);
  bool changed = before.size() == static_cast<size_t>(kTexts) && after.size() == before.size();
  for (size_t i = 0; changed && i < after.size(); ++i)
    changed = after[i].mText != before[i].mText;
  if (!changed)
    state.SkipWithError("the texts did not follow their parameters");
  double const iterations = static_cast<double>(state.iterations());
  if (iterations > 0 && unchangedSeconds > 0.0)
  {
    state.counters["changed_ms"] = changedSeconds * 1000.0 / iterations;
    state.counters["unchanged_ms"] = unchangedSeconds * 1000.0 / iterations;
    state.counters["ratio"] = changedSeconds / unchangedSeconds;
  }
}

BENCHMARK(BM_ParamTextsChangedVersusUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
