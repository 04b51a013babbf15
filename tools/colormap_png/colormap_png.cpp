// colormap_png: loads a model document holding PARAM t and the curve c, builds a 100 x 50 curve-over-time
// colour map over c (black to white), ramps t from 0 to 1 over 5 s in 50 ms steps of a clock that moves
// only by those steps, and saves the drawing as PNG.
//
//   colormap_png MODEL OUT.png
//
// Exit status: 0 when the picture was written, 1 when the model did not load, lacks t or c, or the file
// could not be written, 2 for a usage error.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/System/Private/HostClock.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Corvel;

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 50;
constexpr int kStepMs = 50;
constexpr int kRampMs = 5000;

// Host ticks in nanoseconds, moved by hand.
class CStepClock : public System::Private::IHostClockSource
{
public:
  uint64_t GetTicks() override { return mTicks; }
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) override { numerator = denominator = 1; }
  void AdvanceMs(int ms) { mTicks += static_cast<uint64_t>(ms) * 1000000u; }

private:
  uint64_t mTicks = 1000000000u;
};

// Holds the one refresh command of the colour map and runs it on demand.
class CStepTimers : public System::ITimerProvider
{
public:
  ~CStepTimers() override { delete mCommand; }
  void RegisterTimer(int, Core::ICommand* command) override { mCommand = command; }
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    if (command == mCommand)
      mCommand = nullptr;
    if (destroy)
      delete command;
  }
  void Fire()
  {
    if (mCommand != nullptr)
      mCommand->Execute();
  }

private:
  Core::ICommand* mCommand = nullptr;
};

int Render(char const* modelFile, char const* outFile)
{
  CoreUtilities::CMemMessageLog log;
  CStepTimers timers;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  bool built = false;
  {
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    built = factory.ParseModelFile(modelFile, false);
  }
  if (!built)
  {
    AppEngine::SLoadReport const report = AppEngine::ComposeLoadReport(log, true, true, modelFile);
    std::fprintf(stderr, "colormap_png: %s\n%s\n", report.mTitle.c_str(), report.mText.c_str());
    model.Clear();
    return 1;
  }
  DataModel::Objects::ICaptureParam* const t =
      AppEngine::FindModelObject<DataModel::Objects::ICaptureParam>(model.GetObjects(), "t", false);
  DataModel::Objects::IConstCaptureCurve* const c =
      AppEngine::FindModelObject<DataModel::Objects::IConstCaptureCurve>(model.GetObjects(), "c", false);
  if (t == nullptr || c == nullptr)
  {
    std::fprintf(stderr, "colormap_png: %s needs a parameter \"t\" and a curve \"c\"\n", modelFile);
    model.Clear();
    return 1;
  }

  CStepClock clock;
  System::Private::IHostClockSource* const previous = System::Private::SetHostClockSource(&clock);
  int result = 0;
  {
    CStepTimers mapTimers;
    DataModel::GUIWidgets::CGUICurveOverTimeColorMap map(c, &mapTimers);
    DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer = map.GetDrawer();
    drawer.SetSize(Core::C2DSize(kWidth, kHeight));
    t->SetValue(0.0);
    mapTimers.Fire();  // takes the size: the history starts now
    for (int ms = kStepMs; ms <= kRampMs; ms += kStepMs)
    {
      clock.AdvanceMs(kStepMs);
      t->SetValue(static_cast<double>(ms) / kRampMs);
      mapTimers.Fire();
    }
    Graphics::CDIBBitmap picture(Core::C2DSize(kWidth, kHeight), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(picture.CreateDrawSurface());
    if (surface)
      drawer.Draw(*surface, nullptr);
    surface.reset();
    if (!CGBitmapContextWritePNG(picture.GetNativeBitmap(), outFile))
    {
      std::fprintf(stderr, "colormap_png: cannot write %s\n", outFile);
      result = 1;
    }
  }
  System::Private::SetHostClockSource(previous);
  model.Clear();
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: colormap_png MODEL OUT.png\n");
    return 2;
  }
  return Render(argv[1], argv[2]);
}
