// A skin of 64 image knobs, 64 image meters and 64 linear meters on a background image (8 rows of 8 of
// each), the meters' parameters changing every frame. The rectangles the light tree invalidates in a frame
// (its root's redraw events) are repainted through the root's recursive drawer in two ways: all of them as
// one update region in one pass into a back buffer, the rectangles then copied out (as the hosting
// adapter's buffered display pass draws), and each rectangle in a pass of its own. Both are measured
// against a full repaint of the same tree in the same run: each iteration times all three; "ratio" is the
// one-pass region repaint over the full one, "ratio_per_rect" the rectangle-by-rectangle repaint over the
// full one. Both region-painted canvases are checked against the full paint at the end.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;

int const kEach = 64;
int const kRows = 8;
int const kSkinWidth = 1100;
int const kSkinHeight = 420;
// One frame of the manual clock.
int const kFrameMs = 20;

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

// Writes a width x height PNG whose pixels paint(x, y) gives as 0xRRGGBB.
template <typename TPaint>
bool WritePNG(std::string const& path, int width, int height, TPaint paint)
{
  cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* const data = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
  {
    uint32_t* const row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x)
      row[x] = 0xFF000000u | paint(x, y);
  }
  cairo_surface_mark_dirty(surface);
  bool const written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

uint32_t RGB(int r, int g, int b)
{
  return (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

// The images of the skin: a background, an 11-frame knob strip (40 x 40 frames: a disc with a pointer), a
// 10-frame meter strip (20 x 40 frames lit from the bottom) and the empty and filled 60 x 10 tracks.
bool WriteImages(std::filesystem::path const& folder)
{
  bool written = WritePNG((folder / "background.png").string(), kSkinWidth, kSkinHeight,
                          [](int x, int y) { return RGB(20 + x % 32, 24 + y % 24, 40 + (x + y) % 16); });
  written = written && WritePNG((folder / "knob.png").string(), 40, 440, [](int x, int y) {
              int const frame = y / 40;
              double const dx = x - 19.5;
              double const dy = y % 40 - 19.5;
              double const radius = std::sqrt(dx * dx + dy * dy);
              if (radius > 18.0)
                return RGB(10, 10, 10);
              double const angle = std::atan2(dx, -dy);
              double const pointer = -2.4 + 4.8 * frame / 10.0;
              return std::fabs(angle - pointer) < 0.15 ? RGB(240, 240, 240) : RGB(60 + 15 * frame, 60, 90);
            });
  written = written && WritePNG((folder / "meter.png").string(), 20, 400, [](int, int y) {
              int const frame = y / 40;
              int const row = 39 - y % 40;
              return row < 4 * (frame + 1) ? RGB(40, 200, 80) : RGB(25, 25, 25);
            });
  written = written && WritePNG((folder / "track.png").string(), 60, 10,
                                [](int x, int) { return RGB(70, 70, 80 + x); });
  written = written && WritePNG((folder / "track_selected.png").string(), 60, 10,
                                [](int x, int) { return RGB(40, 120 + x, 200); });
  return written;
}

std::string MakeSkin()
{
  std::string text = "<SKIN background_image='background.png'><MODEL>";
  for (char const* prefix : {"k", "m", "l"})
    for (int i = 0; i < kEach; ++i)
      text += "<PARAM id='" + std::string(prefix) + std::to_string(i) + "' min='0' max='1' default='0.5'/>";
  text += "</MODEL><COLUMN margin='10' spacing='10' h_align='left' v_align='top'>";
  int const perRow = kEach / kRows;
  for (int row = 0; row < kRows; ++row)
  {
    text += "<ROW spacing='4' v_align='top'>";
    for (int i = row * perRow; i < (row + 1) * perRow; ++i)
      text += "<IMAGE_PARAM_KNOB param_id='k" + std::to_string(i) + "' image='knob.png' images_count='11'/>";
    for (int i = row * perRow; i < (row + 1) * perRow; ++i)
      text += "<IMAGE_PARAM_METER param_id='m" + std::to_string(i) + "' image='meter.png' images_count='10'/>";
    for (int i = row * perRow; i < (row + 1) * perRow; ++i)
      text += "<IMAGE_PARAM_LINEAR_METER param_id='l" + std::to_string(i) +
              "' orientation='horizontal' image='track.png' image_selected='track_selected.png'/>";
    text += "</ROW>";
  }
  return text + "</COLUMN></SKIN>";
}

// The light widget hosted by the first light-widget adapter among widget's children.
GUI::ILightWidget* FindLightRoot(GUI::IWidget& widget)
{
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(widget.CreateChildIterator());
  if (!children)
    return nullptr;
  for (children->First(); !children->IsDone(); children->Next())
  {
    GUI::IWidget* const child = children->GetCurrent();
    if (auto* const adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(child))
      return adapter->GetLightWidget();
    if (child != nullptr)
      if (GUI::ILightWidget* const found = FindLightRoot(*child))
        return found;
  }
  return nullptr;
}

// The rectangles the light tree asked to redraw since the last frame (its root's coordinates).
class CUpdateRegion : public Core::TIArgCommand<Core::C2DRectangle const&>
{
public:
  void Execute(Core::C2DRectangle const& rectangle) override
  {
    if (rectangle.mWidth <= 0 || rectangle.mHeight <= 0)
      return;
    for (Core::C2DRectangle const& known : mRectangles)
      if (known.mX == rectangle.mX && known.mY == rectangle.mY && known.mWidth == rectangle.mWidth &&
          known.mHeight == rectangle.mHeight)
        return;
    mRectangles.push_back(rectangle);
  }
  std::vector<Core::C2DRectangle> mRectangles;
};

struct SCanvas
{
  explicit SCanvas(Core::C2DSize const& size) : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface()) {}
  Graphics::CDIBBitmap mBitmap;
  std::unique_ptr<Graphics::IDrawSurface> mSurface;
};

bool SamePixels(Graphics::CDIBBitmap& a, Graphics::CDIBBitmap& b)
{
  Core::C2DSize const size = a.GetSize();
  std::unique_ptr<Graphics::IRGBPixelAccess> const first(a.CreatePixelAccess());
  std::unique_ptr<Graphics::IRGBPixelAccess> const second(b.CreatePixelAccess());
  if (size != b.GetSize() || !first || !second)
    return false;
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      if (!(first->GetPixel(Core::C2DPoint(x, y)) == second->GetPixel(Core::C2DPoint(x, y))))
        return false;
  return true;
}

void BM_MeterUpdateRegionsVersusFullRepaint(benchmark::State& state)
{
  std::filesystem::path const folder =
      std::filesystem::temp_directory_path() / ("corvel-paramcontrols-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string const path = (folder / "skin.xml").string();
  std::ofstream(path) << MakeSkin();
  bool const images = WriteImages(folder);
  AppEngine::CSkinSnapshot snapshot;
  bool const loaded = images && snapshot.Load(path.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!loaded)
  {
    state.SkipWithError(("the skin did not load: " + snapshot.GetReport()).c_str());
    return;
  }
  GUI::ILightWidget* const root = FindLightRoot(snapshot.GetWidget());
  Graphics::I2DGraphics* const tree = root != nullptr ? root->GetRecursiveGraphics() : nullptr;
  if (tree == nullptr)
  {
    state.SkipWithError("the skin has no light tree");
    return;
  }
  std::vector<DataModel::Objects::ICaptureParam*> meters;
  AppEngine::ISkinModel& model = snapshot.GetWidget().GetSkinData().GetModel();
  for (char const* prefix : {"m", "l"})
    for (int i = 0; i < kEach; ++i)
    {
      std::string const name = prefix + std::to_string(i);
      auto* const param =
          AppEngine::FindModelObject<DataModel::Objects::ICaptureParam>(model.GetObjects(), name.c_str(), false);
      if (param == nullptr)
      {
        state.SkipWithError("a parameter is missing");
        return;
      }
      meters.push_back(param);
    }

  Core::C2DSize const size = root->GetSize();
  SCanvas onePass(size);
  SCanvas perRect(size);
  SCanvas full(size);
  // The one-pass repaint draws the tree into a back buffer and copies the rectangles from it, as the
  // adapter's buffered drawing does: the owner's drawer fills the region's bounds, over children outside it.
  SCanvas backBuffer(size);
  if (!onePass.mSurface || !perRect.mSurface || !full.mSurface || !backBuffer.mSurface)
  {
    state.SkipWithError("no drawing surface");
    return;
  }
  tree->Draw(*onePass.mSurface, nullptr);
  tree->Draw(*perRect.mSurface, nullptr);
  tree->Draw(*backBuffer.mSurface, nullptr);
  CUpdateRegion update;
  tree->GetInvalidateEvent().AddListener(&update);

  // Every meter gets a new value, shown after the refresh timer's pass.
  auto change = [&](long frame) {
    update.mRectangles.clear();
    for (size_t i = 0; i < meters.size(); ++i)
      meters[i]->SetValue(std::fmod(0.37 * frame + static_cast<double>(i) / meters.size(), 1.0));
    snapshot.Pump(kFrameMs);
  };

  double onePassSeconds = 0.0;
  double perRectSeconds = 0.0;
  double fullSeconds = 0.0;
  double rectangles = 0.0;
  double area = 0.0;
  long frame = 0;
  for (auto _ : state)
  {
    change(++frame);
    std::vector<Core::C2DRectangle> const& dirty = update.mRectangles;
    Clock::time_point const start = Clock::now();
    if (!dirty.empty())
    {
      Graphics::CSimple2DRegion region(dirty.front());
      for (size_t i = 1; i < dirty.size(); ++i)
        region.AddRectangle(dirty[i]);
      tree->Draw(*backBuffer.mSurface, &region);
      for (Core::C2DRectangle const& rectangle : dirty)
      {
        Core::C2DPoint const corner(rectangle.mX, rectangle.mY);
        onePass.mSurface->DrawBitmapWithOpacity(backBuffer.mBitmap, corner, corner,
                                                Core::C2DSize(rectangle.mWidth, rectangle.mHeight), 255);
      }
    }
    Clock::time_point const onePassDone = Clock::now();
    for (Core::C2DRectangle const& rectangle : dirty)
    {
      Graphics::CSimple2DRegion const region(rectangle);
      tree->Draw(*perRect.mSurface, &region);
    }
    Clock::time_point const perRectDone = Clock::now();
    tree->Draw(*full.mSurface, nullptr);
    Clock::time_point const end = Clock::now();
    onePassSeconds += Seconds(onePassDone - start);
    perRectSeconds += Seconds(perRectDone - onePassDone);
    fullSeconds += Seconds(end - perRectDone);
    state.SetIterationTime(Seconds(onePassDone - start));
    rectangles += static_cast<double>(dirty.size());
    for (Core::C2DRectangle const& rectangle : dirty)
      area += static_cast<double>(rectangle.mWidth) * rectangle.mHeight;
  }
  tree->GetInvalidateEvent().RemoveAllListenersOf(&update);
  if (!SamePixels(onePass.mBitmap, full.mBitmap))
    state.SkipWithError("the one-pass region repaint differs from the full one");
  else if (!SamePixels(perRect.mBitmap, full.mBitmap))
    state.SkipWithError("the rectangle-by-rectangle repaint differs from the full one");
  double const iterations = static_cast<double>(state.iterations());
  if (iterations > 0 && fullSeconds > 0.0)
  {
    state.counters["one_pass_us"] = onePassSeconds * 1e6 / iterations;
    state.counters["per_rect_us"] = perRectSeconds * 1e6 / iterations;
    state.counters["full_us"] = fullSeconds * 1e6 / iterations;
    state.counters["ratio"] = onePassSeconds / fullSeconds;
    state.counters["ratio_per_rect"] = perRectSeconds / fullSeconds;
    state.counters["rects_per_frame"] = rectangles / iterations;
    state.counters["area_share"] = area / iterations / (static_cast<double>(size.mWidth) * size.mHeight);
  }
}

BENCHMARK(BM_MeterUpdateRegionsVersusFullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
