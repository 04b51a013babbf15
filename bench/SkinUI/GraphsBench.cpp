// The graph drawers on a 32-bit drawing bitmap, each beside its baseline in the same run: a 1000-px curve
// graph (line, anti-aliased line, bars) beside one polyline of the same precomputed points; a 512 x 512
// surface colour map beside the stretched blit of its cell bitmap alone; a 200-label ruler beside 200
// draws of one fixed text. Each iteration times both; the "ratio" counter is drawer over baseline.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;
namespace Objects = DataModel::Objects;
namespace Widgets = DataModel::GUIWidgets;

// The model: k scales the curve c = k x² (k 2 of y_max 4: the curve ends half way up), s = x y.
char const* const kSkin = "<SKIN width='20' height='20'><MODEL><PARAM id='k' min='1' max='4' default='2'/>"
                          "<FORMULA_CURVE id='c' formula='k*x*x' x_max='1' y_max='4'/>"
                          "<FORMULA_SURFACE id='s' formula='x*y' x_max='1' y_max='1' z_max='1'/></MODEL></SKIN>";

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

// Loads the skin's model into snapshot; false with the report in error when it did not load.
bool LoadModel(AppEngine::CSkinSnapshot& snapshot, std::string& error)
{
  std::string const path =
      (std::filesystem::temp_directory_path() / ("corvel-graphs-bench-" + std::to_string(::getpid()) + ".xml"))
          .string();
  std::ofstream(path) << kSkin;
  bool const loaded = snapshot.Load(path.c_str(), 0, 0, {"k", "c", "s"});
  std::remove(path.c_str());
  if (!loaded)
    error = "the skin did not load: " + snapshot.GetReport();
  return loaded;
}

template <class T>
T* Find(AppEngine::CSkinSnapshot& snapshot, char const* name)
{
  return AppEngine::FindModelObject<T>(snapshot.GetWidget().GetSkinData().GetModel().GetObjects(), name, false);
}

// A drawing bitmap of size with its surface.
struct SCanvas
{
  explicit SCanvas(Core::C2DSize const& size)
      : mSurface(Graphics::CreateDrawSurface(Graphics::CreateDrawingBitmapContext(size, 32)))
  {
  }
  std::unique_ptr<Graphics::IDrawSurface> mSurface;
};

// Times drawer and baseline once per iteration, reporting both in ms and their ratio.
void Compare(benchmark::State& state, std::function<void()> const& drawer, std::function<void()> const& baseline)
{
  double drawerSeconds = 0.0;
  double baselineSeconds = 0.0;
  for (auto _ : state)
  {
    Clock::time_point const start = Clock::now();
    drawer();
    Clock::time_point const drawn = Clock::now();
    baseline();
    Clock::time_point const end = Clock::now();
    drawerSeconds += Seconds(drawn - start);
    baselineSeconds += Seconds(end - drawn);
    state.SetIterationTime(Seconds(drawn - start));
  }
  double const iterations = static_cast<double>(state.iterations());
  if (iterations > 0 && baselineSeconds > 0.0)
  {
    state.counters["drawer_ms"] = drawerSeconds * 1000.0 / iterations;
    state.counters["baseline_ms"] = baselineSeconds * 1000.0 / iterations;
    state.counters["ratio"] = drawerSeconds / baselineSeconds;
  }
}

// Argument: 0 line, 1 anti-aliased line, 2 bars.
void BM_CurveGraphVersusPolyline(benchmark::State& state)
{
  std::string error;
  AppEngine::CSkinSnapshot snapshot;
  auto* const curve = LoadModel(snapshot, error) ? Find<Objects::IConstCaptureCurve>(snapshot, "c") : nullptr;
  if (curve == nullptr)
  {
    state.SkipWithError(error.empty() ? "no curve c" : error.c_str());
    return;
  }
  int const width = 1000;
  int const height = 200;
  Core::C2DSize const size(width, height);
  Widgets::CGUICurveViewer graph(curve);
  Widgets::CCurveGraphics& drawer = graph.GetCurveGraphics();
  drawer.SetSize(size);
  drawer.SetGraphStyle(state.range(0) == 2 ? 1 : 0);
  drawer.SetAntiAlias(state.range(0) == 1);
  // The same curve at the same 1000 pixels: 2 x² of 4 over the height.
  std::vector<Core::C2DPoint> points;
  for (int x = 0; x < width; ++x)
  {
    double const position = x / static_cast<double>(width - 1);
    points.emplace_back(x, static_cast<int>((height - 1) * (1.0 - 2.0 * position * position / 4.0) + 0.5));
  }
  SCanvas canvas(size);
  if (!canvas.mSurface)
  {
    state.SkipWithError("no drawing bitmap");
    return;
  }
  Graphics::IDrawSurface& surface = *canvas.mSurface;
  Compare(
      state, [&] { drawer.Draw(surface, nullptr); },
      [&] {
        surface.SetColor(Graphics::CColor(255, 255, 255));
        surface.DrawPolyline(points.data(), static_cast<int>(points.size()));
      });
}

void BM_SurfaceMapVersusStretchedBlit(benchmark::State& state)
{
  std::string error;
  AppEngine::CSkinSnapshot snapshot;
  auto* const function = LoadModel(snapshot, error) ? Find<Objects::IConstCaptureSurface>(snapshot, "s") : nullptr;
  if (function == nullptr)
  {
    state.SkipWithError(error.empty() ? "no surface s" : error.c_str());
    return;
  }
  Core::C2DSize const size(512, 512);
  Widgets::CGUISurfaceColorMap map(function);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map.GetDrawer();
  drawer.SetSize(size);
  SCanvas canvas(size);
  if (!canvas.mSurface)
  {
    state.SkipWithError("no drawing bitmap");
    return;
  }
  Graphics::IDrawSurface& surface = *canvas.mSurface;
  drawer.Draw(surface, nullptr);
  Graphics::CDIBBitmap const& cells = drawer.GetCells();
  Core::C2DRectangle const source(Core::C2DPoint(0, 0), cells.GetSize());
  Core::C2DRectangle const destination(Core::C2DPoint(0, 0), size);
  if (cells.GetSize().mWidth <= 0)
  {
    state.SkipWithError("the map drew no cells");
    return;
  }
  Compare(
      state, [&] { drawer.Draw(surface, nullptr); }, [&] { surface.StretchBitmap(cells, source, destination); });
}

void BM_RulerVersusFixedTexts(benchmark::State& state)
{
  std::string error;
  AppEngine::CSkinSnapshot snapshot;
  auto* const k = LoadModel(snapshot, error) ? Find<Objects::IConstCaptureParam>(snapshot, "k") : nullptr;
  if (k == nullptr)
  {
    state.SkipWithError(error.empty() ? "no parameter k" : error.c_str());
    return;
  }
  int const labels = 200;
  int const width = 1000;
  Widgets::CGUIRuler ruler(k->GetInfo());
  ruler.GetConfig().SetPositionsCount(labels);
  Widgets::CGUIRulerGraphics& drawer = ruler.GetRulerGraphics();
  drawer.SetSize(Core::C2DSize(width, 20));
  drawer.UpdateSize();
  SCanvas canvas(Core::C2DSize(width + 40, 40));
  if (!canvas.mSurface)
  {
    state.SkipWithError("no drawing bitmap");
    return;
  }
  Graphics::IDrawSurface& surface = *canvas.mSurface;
  Compare(
      state, [&] { drawer.Draw(surface, nullptr); },
      [&] {
        for (int i = 0; i < labels; ++i)
          surface.DrawText("2.5", Core::C2DPoint(i * width / labels, 0));
      });
}

BENCHMARK(BM_CurveGraphVersusPolyline)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceMapVersusStretchedBlit)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RulerVersusFixedTexts)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
