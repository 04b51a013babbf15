// The curve-over-time colour map at 512 x 256: one refresh (one new slot of 256 samples on a clock moved by
// hand) plus the drawing, against the stretched draws of the same history bitmap alone, timed alternately in
// one run ("ratio" is colour map / baseline).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/System/Private/HostClock.h"

namespace CurveOverTimeColorMapBenchUnit {
namespace {

using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
namespace Objects = Corvel::DataModel::Objects;
namespace Widgets = Corvel::DataModel::GUIWidgets;

// Time stands still until AdvanceMs is called. With a timebase of 1/1 a tick is a nanosecond,
// hence the factor of 1e6 per millisecond.
class CHandClock : public Corvel::System::Private::IHostClockSource
{
public:
  uint64_t GetTicks() override { return mTicks; }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) override { numerator = denominator = 1; }
  void AdvanceMs(double ms) { mTicks += static_cast<uint64_t>(ms * 1e6); }

private:
  uint64_t mTicks = 1000000000u;
};

// Both axes run from 0 to 1, which fits the curve used below: the square of a number in that range
// stays in it.
Objects::CParamInfo UnitAxis()
{
  Objects::CParamInfo axis;
  axis.SetType(Objects::kParamTypeReal);
  axis.SetValueToText(nullptr, 1);
  axis.SetMin(0.0);
  axis.SetMax(1.0);
  return axis;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CurveOverTimeColorMap_AgainstStretchedBitmap(benchmark::State& state)
{
  int const width = 512;
  int const height = 256;
  CHandClock clock;
  // The hand clock goes in before the map is built, so the map does not start on the real clock
  // and then see time jump. The old source is kept for the end.
  Corvel::System::Private::IHostClockSource* const previous = Corvel::System::Private::SetHostClockSource(&clock);
  {
    // The inner scope destroys the curve and the map before the previous clock source is put back.
    Objects::CCaptureCurve curve;
    curve.GetCurveInfo().SetXInfo(UnitAxis());
    curve.GetCurveInfo().SetYInfo(UnitAxis());
    curve.SetValue(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square>());
    Widgets::CGUICurveOverTimeColorMap map(&curve, nullptr);
    Widgets::CGUICurveOverTimeColorMapDrawer& drawer = map.GetDrawer();
    drawer.SetSize(C2DSize(width, height));
    // The first refresh happens outside the loop, so its setup work is not part of the timings.
    drawer.Refresh();

    Corvel::Graphics::CDIBBitmap target(C2DSize(width, height), 32);
    std::unique_ptr<Corvel::Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    // A span of 5000 ms over 512 columns gives 9.765625 ms, or 9765625 ticks, per slot, so each
    // iteration moves on by exactly one.
    double const slotMs = 5000.0 / width;
    double mapSeconds = 0.0;
    double baselineSeconds = 0.0;
    for (auto _ : state)
    {
      clock.AdvanceMs(slotMs);
      auto start = std::chrono::steady_clock::now();
      drawer.Refresh();
      drawer.Draw(*surface, nullptr);
      mapSeconds += Seconds(start);

      // The same two stretched parts of the history bitmap (one slot per pixel).
      int const pos = drawer.GetWritePosition();
      // Columns up to the write position are the newest and go to the right end. With pos = 99,
      // columns 0 to 99 land at x = 412 to 511, and the older columns 100 to 511 at x = 0 to 411.
      int const d1 = pos + 1;
      // Fetched before the baseline's start time is taken, so the lookup is not counted.
      Corvel::Graphics::CDIBBitmap const& history = drawer.GetHistoryBitmap();
      start = std::chrono::steady_clock::now();
      surface->StretchBitmap(history, C2DRectangle(0, 0, pos + 1, height), C2DRectangle(width - d1, 0, d1, height));
      // At pos = 511 the first draw already covers the full width and the second part would be
      // empty.
      if (pos + 1 < width)
        surface->StretchBitmap(history, C2DRectangle(pos + 1, 0, width - pos - 1, height),
                               C2DRectangle(0, 0, width - d1, height));
      baselineSeconds += Seconds(start);
      benchmark::ClobberMemory();
    }
    double const iterations = static_cast<double>(state.iterations());
    state.counters["drawer_us"] = 1e6 * mapSeconds / iterations;
    state.counters["baseline_us"] = 1e6 * baselineSeconds / iterations;
    state.counters["ratio"] = baselineSeconds > 0.0 ? mapSeconds / baselineSeconds : 0.0;
  }
  // The clock is a local object, so the source must be switched back before it goes out of scope.
  Corvel::System::Private::SetHostClockSource(previous);
}
BENCHMARK(BM_CurveOverTimeColorMap_AgainstStretchedBitmap)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace CurveOverTimeColorMapBenchUnit
