// Building and laying out a generated skin of 500 elements (50 rows of 9 widgets under one column, each
// with an id; a link in the MODEL refers to every other one), as a ratio to reading the same document with
// no element handlers. Each iteration times both, so the ratio comes from one run ("ratio" counter).

#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Platform/AppKit/AppKit.h"
#include "fuzz/SkinHost.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;

// 1 column + 49 rows + 450 widgets = 500 elements with ids e0..e499; the links refer to the even ones
// (250 referenced ids, whose properties the elements then publish).
std::string MakeSkin()
{
  std::string text = "<SKIN width=\"900\" height=\"1000\"><COLUMN id=\"e0\" spacing=\"2\">";
  int id = 1;
  for (int row = 0; row < 49; ++row)
  {
    text += "<ROW id=\"e" + std::to_string(id++) + "\" spacing=\"2\">";
    for (int column = 0; column < 9 + (row == 0 ? 1 : 0); ++column)
      text += "<WIDGET id=\"e" + std::to_string(id++) + "\" width=\"" + std::to_string(8 + column) + "\" height=\"12\"/>";
    text += "</ROW>";
  }
  text += "</COLUMN><MODEL>";
  for (int i = 0; i < id; i += 2)
    text += "<PARAM id=\"p" + std::to_string(i) + "\" max=\"1000\"/><PARAM_LINK from=\"e" + std::to_string(i) +
            ".width\" to=\"p" + std::to_string(i) + "\"/>";
  return text + "</MODEL></SKIN>";
}

typedef Fuzz::CSkinHost CHost;

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

void BM_BuildSkinVersusParse(benchmark::State& state)
{
  std::string const skin = MakeSkin();
  Platform::AppKit::SetHeadless(true);
  CoreUtilities::CMemMessageLog log;
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 900, 1000), NSTitledWindowMask);
  double parseSeconds = 0.0;
  double buildSeconds = 0.0;
  {
    AppEngine::CSkinParser bareParser(&log);
    AppEngine::CSkinParser parser(&log);
    CHost host(&log);
    host.CreateNativeInView(ObjCSend<id>(window, "contentView"));
    AppEngine::CSkinUIFactory factory(&log, &parser, &host, nullptr);
    for (auto _ : state)
    {
      log.Clear();
      Clock::time_point const start = Clock::now();
      bool const parsed = bareParser.ParseString(skin.c_str());
      Clock::time_point const parsedAt = Clock::now();
      bool const built = factory.LoadSkinText(skin.c_str(), nullptr);
      Clock::time_point const builtAt = Clock::now();
      if (!parsed || !built || log.GetMessagesCount(0) != 0)
      {
        state.SkipWithError("the skin did not load");
        break;
      }
      parseSeconds += Seconds(parsedAt - start);
      buildSeconds += Seconds(builtAt - parsedAt);
      state.SetIterationTime(Seconds(builtAt - parsedAt));
      state.PauseTiming();
      host.mSkin.Unload();
      factory.ResetState();
      state.ResumeTiming();
    }
    host.mSkin.Unload();
    host.Destroy();
  }
  objc_release(window);
  double const iterations = static_cast<double>(state.iterations());
  if (iterations > 0 && parseSeconds > 0.0)
  {
    state.counters["parse_ms"] = parseSeconds * 1000.0 / iterations;
    state.counters["build_ms"] = buildSeconds * 1000.0 / iterations;
    state.counters["ratio"] = buildSeconds / parseSeconds;
  }
}

BENCHMARK(BM_BuildSkinVersusParse)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
