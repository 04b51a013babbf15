// 64 linear drawers (100 x 10 tracks, 8 x 8 on one 32-bit canvas) whose positions change every frame, each
// drawn clipped to the rectangle its redraw event asked for, beside one plain blit of each full track image
// in the same run. Each iteration times both; the "ratio" counter is drawers over blits.

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/GUIWidgets/CMultiBitmapLinearDrawer.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;
using DataModel::GUIWidgets::CMultiBitmapLinearDrawer;

int const kDrawers = 64;
int const kColumns = 8;
Core::C2DSize const kTrack(100, 10);

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

// Paints a 100 x 10 track pixel by pixel: a left-to-right green ramp for the full image, a
// top-to-bottom blue ramp for the empty one. Both ramps stay within a byte at this size (2 * 99 =
// 198 and 100 + 10 * 9 = 190), so a larger kTrack could wrap them. The result is null if the
// created image is not an ISharedImage, which the caller checks.
std::unique_ptr<Graphics::ISharedImage> MakeTrack(bool full)
{
  Graphics::CDIBBitmap bitmap(kTrack, 32);
  std::unique_ptr<Graphics::IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < kTrack.mHeight; ++y)
    for (int x = 0; x < kTrack.mWidth; ++x)
      access->SetPixel(Core::C2DPoint(x, y), full ? Graphics::CColor(220, static_cast<uint8_t>(2 * x), 40)
                                                   : Graphics::CColor(30, 40, static_cast<uint8_t>(100 + 10 * y)));
  return std::unique_ptr<Graphics::ISharedImage>(dynamic_cast<Graphics::ISharedImage*>(bitmap.CreateImage()));
}

// The rectangles a drawer's redraw event asked for since the last frame.
class CUpdateRegion : public Core::TIArgCommand<Core::C2DRectangle const&>
{
public:
  // Keeps each rectangle as it comes, with no merging or dropping of duplicates, so a repeated one
  // is drawn and counted again.
  void Execute(Core::C2DRectangle const& rectangle) override { mRectangles.push_back(rectangle); }
  std::vector<Core::C2DRectangle> mRectangles;
};

// Held by pointer in the benchmark, because the drawer's event is given the address of mUpdate,
// which must not change when the vector grows.
struct STrack
{
  CMultiBitmapLinearDrawer mDrawer;
  CUpdateRegion mUpdate;
  Core::C2DVector mOffset;
};

void BM_LinearDrawersVersusBlits(benchmark::State& state)
{
  std::unique_ptr<Graphics::ISharedImage> const empty = MakeTrack(false);
  std::unique_ptr<Graphics::ISharedImage> const full = MakeTrack(true);
  if (!empty || !full)
  {
    state.SkipWithError("no track images");
    return;
  }
  std::vector<std::unique_ptr<STrack>> tracks;
  for (int i = 0; i < kDrawers; ++i)
  {
    std::unique_ptr<STrack> track(new STrack);
    CMultiBitmapLinearDrawer& drawer = track->mDrawer;
    drawer.mNormalImages.SetCount(1);
    drawer.mSelectedImages.SetCount(1);
    drawer.mNormalImages.SetNormalImage(0, *empty, nullptr);
    drawer.mSelectedImages.SetNormalImage(0, *full, nullptr);
    drawer.UpdateSize();
    drawer.GetInvalidateEvent().AddListener(&track->mUpdate);
    // Tracks fill the canvas row by row: i = 13 lands in column 5 of row 1, at offset (500, 10).
    track->mOffset = Core::C2DVector((i % kColumns) * kTrack.mWidth, (i / kColumns) * kTrack.mHeight);
    tracks.push_back(std::move(track));
  }
  Graphics::CDIBBitmap canvas(Core::C2DSize(kColumns * kTrack.mWidth, kDrawers / kColumns * kTrack.mHeight), 32);
  std::unique_ptr<Graphics::IDrawSurface> const surface(canvas.CreateDrawSurface());
  if (!surface)
  {
    state.SkipWithError("no drawing surface");
    return;
  }

  double drawerSeconds = 0.0;
  double blitSeconds = 0.0;
  long frame = 0;
  long regions = 0;
  for (auto _ : state)
  {
    Clock::time_point const start = Clock::now();
    for (int i = 0; i < kDrawers; ++i)
    {
      STrack& track = *tracks[i];
      // Must come before SetPosition, whose redraw events fill the list that the loop below reads
      // at once.
      track.mUpdate.mRectangles.clear();
      // Drawers are spread 1/64 apart and all move on by 0.37 a frame, wrapping below 1: frame 3,
      // drawer 32 gives 1.11 + 0.5 = 1.61, so 0.61.
      track.mDrawer.SetPosition(static_cast<float>(std::fmod(0.37 * frame + i / double(kDrawers), 1.0)));
      for (Core::C2DRectangle const& rectangle : track.mUpdate.mRectangles)
      {
        Graphics::CSimple2DRegion const region(rectangle);
        surface->SaveState();
        // Translating before clipping lets the rectangle stay in the drawer's own coordinates. The
        // saved state is restored after each rectangle, or offsets and clips would pile up across
        // drawers and into the blits.
        surface->Translate(track.mOffset);
        surface->ClipToRectangle(rectangle);
        track.mDrawer.Draw(*surface, &region);
        surface->RestoreState();
        ++regions;
      }
    }
    Clock::time_point const drawn = Clock::now();
    for (int i = 0; i < kDrawers; ++i)
    {
      Core::C2DVector const& offset = tracks[i]->mOffset;
      // Covers the whole cell, so the next frame's drawers paint over a full track, not over their
      // own last output.
      surface->DrawImage(*full, Core::C2DPoint(0, 0), Core::C2DPoint(offset.mDx, offset.mDy), kTrack);
    }
    Clock::time_point const end = Clock::now();
    drawerSeconds += Seconds(drawn - start);
    blitSeconds += Seconds(end - drawn);
    // Only the drawers' share is reported as the benchmark's time; the blits show up just in the
    // counters.
    state.SetIterationTime(Seconds(drawn - start));
    ++frame;
  }
  double const iterations = static_cast<double>(state.iterations());
  if (iterations > 0 && blitSeconds > 0.0)
  {
    state.counters["drawers_us"] = drawerSeconds * 1e6 / iterations;
    state.counters["blits_us"] = blitSeconds * 1e6 / iterations;
    state.counters["ratio"] = drawerSeconds / blitSeconds;
    state.counters["regions_per_frame"] = regions / iterations;
  }
}

BENCHMARK(BM_LinearDrawersVersusBlits)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
