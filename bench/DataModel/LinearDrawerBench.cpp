// Linear gauge tracks: 64 multi-bitmap linear drawers side by side whose positions change every frame, each
// drawn in the region its redraw request names, against one plain blit of each drawer's full image on the
// same surface. Both are timed alternately in one run; "ratio" is drawers / blits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/GUIWidgets/CMultiBitmapLinearDrawer.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Core::C2DVector;
using Corvel::DataModel::GUIWidgets::CMultiBitmapLinearDrawer;
using Corvel::Graphics::CColor;
using Corvel::Graphics::CDIBBitmap;
using Corvel::Graphics::IDrawSurface;
using Corvel::Graphics::IRGBPixelAccess;
using Corvel::Graphics::ISharedImage;

// The drawers stand side by side, so the canvas is 64 * 24 = 1536 pixels wide.
constexpr int kDrawers = 64;
constexpr int kTrackWidth = 24;
constexpr int kTrackHeight = 200;

// Draws a gradient whose first colour component is the shade, which tells the two images apart.
// The other components stay within a byte: y reaches 199 and x * 8 reaches 184.
std::unique_ptr<ISharedImage> MakeTrack(int shade)
{
  CDIBBitmap bitmap(C2DSize(kTrackWidth, kTrackHeight), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < kTrackHeight; ++y)
    for (int x = 0; x < kTrackWidth; ++x)
      access->SetPixel(C2DPoint(x, y), CColor(static_cast<uint8_t>(shade), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 8)));
  // The returned pointer takes ownership of the image, which is used after the local bitmap is
  // gone.
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// Keeps the last redraw request of one drawer.
class CRequest : public Corvel::Core::TIArgCommand<C2DRectangle const&>
{
public:
  // A second request before the draw replaces the first; the two rectangles are not joined.
  void Execute(C2DRectangle const& rectangle) override
  {
    mRectangle = rectangle;
    mPending = true;
  }
  C2DRectangle mRectangle;
  bool mPending = false;
};

// The member order matters: destruction runs backwards, so the drawers go before the images they
// were given, and the surface before its canvas.
struct SMeters
{
  SMeters() : mEmpty(MakeTrack(40)), mFull(MakeTrack(220)), mCanvas(C2DSize(kDrawers * kTrackWidth, kTrackHeight), 32)
  {
    mSurface.reset(mCanvas.CreateDrawSurface());
    // Resizing creates null pointers, which the loop below fills one by one.
    mDrawers.resize(kDrawers);
    mRequests.resize(kDrawers);
    for (int i = 0; i < kDrawers; ++i)
    {
      mDrawers[i].reset(new CMultiBitmapLinearDrawer);
      CMultiBitmapLinearDrawer& drawer = *mDrawers[i];
      drawer.mNormalImages.SetCount(1);
      drawer.mSelectedImages.SetCount(1);
      drawer.mNormalImages.SetNormalImage(0, *mEmpty, nullptr);
      drawer.mSelectedImages.SetNormalImage(0, *mFull, nullptr);
      drawer.SetMarginBefore(4);
      drawer.SetMarginAfter(4);
      drawer.UpdateSize();
      mRequests[i].reset(new CRequest);
      // The listener is added after the setup calls, so requests raised by the margins or the size
      // are not recorded and the first frame starts with nothing pending.
      drawer.GetInvalidateEvent().AddListener(mRequests[i].get());
    }
  }
  ~SMeters()
  {
    // The requests are declared after the drawers and so destroyed first; the listeners are taken
    // off here so that no drawer is left with a pointer to a deleted one.
    for (int i = 0; i < kDrawers; ++i)
      mDrawers[i]->GetInvalidateEvent().RemoveAllListenersOf(mRequests[i].get());
  }

  // New positions for every drawer, then each drawn in its requested region.
  void Frame(int frame)
  {
    // Positions run from 0.00 to 1.00 in steps of 0.01. In frame 1 drawer 0 gets 0.07 and drawer 1
    // gets 0.20. As 7 is no multiple of 101, each drawer's position differs from the one of the
    // frame before.
    for (int i = 0; i < kDrawers; ++i)
      mDrawers[i]->SetPosition(static_cast<float>((frame * 7 + i * 13) % 101) / 100.0f);
    for (int i = 0; i < kDrawers; ++i)
    {
      CRequest& request = *mRequests[i];
      if (!request.mPending)
        continue;
      // Cleared before drawing, so a request raised during the draw is kept for the next frame.
      request.mPending = false;
      Corvel::Graphics::CSimple2DRegion region(request.mRectangle);
      // The requested rectangle is used as it came, in the drawer's own coordinates; the surface
      // is moved to the drawer's column instead. Drawer 3 is drawn 72 pixels to the right.
      C2DVector const offset(i * kTrackWidth, 0);
      C2DVector back = offset;
      back.Negate();
      mSurface->Translate(offset);
      mDrawers[i]->Draw(*mSurface, &region);
      // Translations add up, so each is taken back; otherwise the next drawer and the blits would
      // land in the wrong place.
      mSurface->Translate(back);
    }
  }

  // The baseline: one blit of each full image.
  void Blits()
  {
    // The empty image serves for all columns, since it has the same size as the full one. The
    // target points are absolute and rely on Frame leaving the surface at its origin.
    for (int i = 0; i < kDrawers; ++i)
      mSurface->DrawImage(*mEmpty, C2DPoint(0, 0), C2DPoint(i * kTrackWidth, 0), C2DSize(kTrackWidth, kTrackHeight));
  }

  std::unique_ptr<ISharedImage> mEmpty;
  std::unique_ptr<ISharedImage> mFull;
  CDIBBitmap mCanvas;
  std::unique_ptr<IDrawSurface> mSurface;
  std::vector<std::unique_ptr<CMultiBitmapLinearDrawer>> mDrawers;
  std::vector<std::unique_ptr<CRequest>> mRequests;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LinearDrawers_AgainstPlainBlits(benchmark::State& state)
{
  SMeters meters;
  double drawers = 0.0;
  double blits = 0.0;
  int frame = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    // The time covers setting the positions and delivering the redraw requests as well as the
    // drawing.
    meters.Frame(++frame);
    drawers += Seconds(start);
    start = std::chrono::steady_clock::now();
    meters.Blits();
    blits += Seconds(start);
    benchmark::ClobberMemory();
  }
  double const iterations = static_cast<double>(state.iterations());
  // Microseconds per frame of all 64 drawers together, not per drawer.
  state.counters["drawers_us"] = 1e6 * drawers / iterations;
  state.counters["blits_us"] = 1e6 * blits / iterations;
  state.counters["ratio"] = blits > 0.0 ? drawers / blits : 0.0;
  state.SetItemsProcessed(state.iterations() * kDrawers);
}
BENCHMARK(BM_LinearDrawers_AgainstPlainBlits)->Unit(benchmark::kMicrosecond);

} // namespace
