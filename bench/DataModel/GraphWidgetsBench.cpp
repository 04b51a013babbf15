// The graph drawers against the plain drawing they end in, each timed alternately with its baseline in one
// run ("ratio" is drawer / baseline): a 1000-pixel curve graph (line, anti-aliased line, bars) against one
// polyline of the same precomputed points; a 512 x 512 surface colour map against the stretched blit of its
// cell bitmap alone; a 200-label ruler against 200 draws of one fixed text at the same places.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"

namespace GraphWidgetsBenchUnit {
namespace {

using Corvel::Core::C2DFloatPair;
using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Core::C2DVector;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::Graphics::CDIBBitmap;
using Corvel::Graphics::IDrawSurface;
namespace Objects = Corvel::DataModel::Objects;
namespace Widgets = Corvel::DataModel::GUIWidgets;

// The default is set last, on the lower bound, so it lies inside the range already given.
CParamInfo Axis(double minimum, double maximum)
{
  CParamInfo axis;
  axis.SetType(Objects::kParamTypeReal);
  axis.SetValueToText(nullptr, 1);
  axis.SetMin(minimum);
  axis.SetMax(maximum);
  axis.SetDefault(minimum);
  return axis;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both parts run in every iteration, so a drift in machine speed during the run affects them alike
// and largely cancels in the ratio. The time the library itself reports is the sum of the two; the
// separate costs are in the counters.
template <class Work, class Baseline>
void TimeAlternately(benchmark::State& state, Work work, Baseline baseline)
{
  double workSeconds = 0.0;
  double baselineSeconds = 0.0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    work();
    workSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    baseline();
    baselineSeconds += Seconds(start);
    benchmark::ClobberMemory();
  }
  // Read after the loop, when the count is that of the completed iterations. Multiplying by 1e6
  // turns the summed seconds into microseconds per iteration.
  double const iterations = static_cast<double>(state.iterations());
  state.counters["drawer_us"] = 1e6 * workSeconds / iterations;
  state.counters["baseline_us"] = 1e6 * baselineSeconds / iterations;
  // A baseline too short for the clock to register gives a ratio of 0 instead of a division by
  // zero.
  state.counters["ratio"] = baselineSeconds > 0.0 ? workSeconds / baselineSeconds : 0.0;
}

// Arg: 0 line, 1 anti-aliased line, 2 bars.
void BM_CurveGraph_AgainstOnePolyline(benchmark::State& state)
{
  int const width = 1000;
  int const height = 200;
  Objects::CCaptureCurve curve;
  curve.GetCurveInfo().SetXInfo(Axis(0.0, 1.0));
  curve.GetCurveInfo().SetYInfo(Axis(0.0, 1.0));
  curve.SetValue(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square>());
  Widgets::CGUICurveViewer viewer(&curve);
  Widgets::CCurveGraphics& graphics = viewer.GetCurveGraphics();
  graphics.SetSize(C2DSize(width, height));
  // Argument 1 turns on anti-aliasing and argument 2 selects style 1; argument 0 leaves both off.
  graphics.SetAntiAlias(state.range(0) == 1);
  graphics.SetGraphStyle(state.range(0) == 2 ? 1 : 0);

  // Both point lists are filled before the timing, so the baseline pays for drawing and not for
  // evaluating the curve.
  std::vector<C2DPoint> points;
  std::vector<C2DFloatPair> fractional;
  for (int x = 0; x < width; ++x)
  {
    // Dividing by width - 1 makes the last column land exactly on 1.0. The y axis is flipped,
    // since row 0 is at the top: a value of 0 gives row 199, 1 gives row 0, and 0.25 gives 199 -
    // 49.75 = 149.25.
    double const y = (height - 1) - viewer.GetCurveViewer().Evaluate(x / (width - 1.0), false) * (height - 1);
    // Adding 0.5 before the cast rounds to the nearest row, 149.25 to 149. This holds for y of 0
    // or more, since the cast cuts towards zero.
    points.push_back(C2DPoint(x, static_cast<int>(y + 0.5)));
    fractional.push_back(C2DFloatPair(static_cast<float>(x), static_cast<float>(y)));
  }
  CDIBBitmap canvas(C2DSize(width, height), 32);
  std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
  bool const antiAlias = state.range(0) == 1;
  TimeAlternately(
      state, [&] { graphics.Draw(*surface, nullptr); },
      [&] {
        // The anti-aliased graph is compared with the polyline of fractional points, the plain
        // line and the bars with the one of whole pixels.
        if (antiAlias)
          surface->DrawPolyline(fractional.data(), width);
        else
          surface->DrawPolyline(points.data(), width);
      });
  state.SetItemsProcessed(state.iterations() * width);
}
BENCHMARK(BM_CurveGraph_AgainstOnePolyline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SurfaceColorMap_AgainstItsBlit(benchmark::State& state)
{
  int const size = 512;
  Objects::CCaptureSurface surfaceObject;
  surfaceObject.GetSurfaceInfo().SetXInfo(Axis(0.0, 1.0));
  surfaceObject.GetSurfaceInfo().SetYInfo(Axis(0.0, 1.0));
  surfaceObject.GetSurfaceInfo().SetZInfo(Axis(0.0, 1.0));
  // The product of two numbers from 0 to 1 stays within the z axis set above.
  surfaceObject.SetValue(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Product>());
  Widgets::CGUISurfaceColorMap map(&surfaceObject);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map.GetDrawer();
  drawer.SetSize(C2DSize(size, size));
  drawer.SetHighColor(Corvel::Graphics::CColor(0, 0, 255));
  CDIBBitmap canvas(C2DSize(size, size), 32);
  std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
  // One draw before the loop takes any work that just the first draw needs out of the timing, and
  // comes before the baseline's first use of the cell bitmap.
  drawer.Draw(*surface, nullptr);
  // Used as both source and target, so the baseline copies at a scale of one.
  C2DRectangle const area(0, 0, size, size);
  TimeAlternately(
      state, [&] { drawer.Draw(*surface, nullptr); },
      [&] { surface->StretchBitmap(drawer.GetCells(), area, area); });
  // Items are pixels here, 512 * 512 = 262144 per iteration.
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_SurfaceColorMap_AgainstItsBlit)->Unit(benchmark::kMicrosecond);

void BM_Ruler200Labels_AgainstFixedText(benchmark::State& state)
{
  int const width = 200;
  CParamInfo info = Axis(0.0, 100.0);
  Widgets::CGUIRuler ruler(info);
  Widgets::CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
  graphics.SetSize(C2DSize(width, 20));
  Corvel::DataModel::CCaptureText fixed("100.0");
  // The drawer is built over the text object above, which is declared first and so outlives it.
  Corvel::Graphics::CTextDrawer text(fixed);
  text.SetTransparent(true);
  text.SetAutoSize(true);
  CDIBBitmap canvas(C2DSize(width, 20), 32);
  std::unique_ptr<IDrawSurface> surface(canvas.CreateDrawSurface());
  TimeAlternately(
      state,
      [&] {
        // The baseline needs the save and restore for its translations; the same pair is placed
        // around the ruler so that both sides pay for it.
        surface->SaveState();
        graphics.Draw(*surface, nullptr);
        surface->RestoreState();
      },
      [&] {
        surface->SaveState();
        for (int i = 0; i < width; ++i)
        {
          // Translations add up, so a step of 1 after the first label puts label i at x = i.
          surface->Translate(C2DVector(i == 0 ? 0 : 1, 0));
          text.Draw(*surface, nullptr);
        }
        // Undoes the 199 pixels gathered in the loop. Without it each iteration would start
        // further right and soon draw outside the 200-pixel canvas.
        surface->RestoreState();
      });
  // Items are columns of the ruler, one fixed text each in the baseline.
  state.SetItemsProcessed(state.iterations() * width);
}
BENCHMARK(BM_Ruler200Labels_AgainstFixedText)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace GraphWidgetsBenchUnit
