// Lines per second on the 32-bit software surface (hard-edged and anti-aliased), a 1024 x 768 fill and
// image blit (of a source with varying alpha) through the native (cairo-drawn) surface beside a plain
// memset of the same pixels, and small fills on 8-, 16- and 32-bit bitmaps.

#include <cstdint>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/IImage.h"

namespace {

using namespace Corvel;
using namespace Corvel::Graphics;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A fan of lines of about 300 pixels in all directions.
void BM_IntegerLines(benchmark::State& state)
{
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), 32);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetColor(CColor(20, 40, 60));
  int i = 0;
  for (auto _ : state)
  {
    int const a = i++ % 600;
    surface->DrawLine(Core::C2DPoint(512, 384), Core::C2DPoint(212 + a, a % 2 == 0 ? 84 : 684));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerLines);

void BM_SmoothLines(benchmark::State& state)
{
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), 32);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetColor(CColor(20, 40, 60));
  int i = 0;
  for (auto _ : state)
  {
    float const a = static_cast<float>(i++ % 600) + 0.25f;
    surface->DrawLine(Core::C2DFloatPair(512.5f, 384.25f), Core::C2DFloatPair(212 + a, (i % 2 == 0) ? 84.5f : 684.5f));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmoothLines);

void BM_NativeFill(benchmark::State& state)
{
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), 32);
  NativeContextRef context = bitmap.GetNativeBitmap();
  RetainNative(context);
  CBitmapSurface surface(context, context);
  for (auto _ : state)
  {
    surface.SetFillColor(CColor(10, 200, 90));
    surface.FillRectangle(Core::C2DRectangle(0, 0, kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_NativeFill);

void BM_NativeImageBlit(benchmark::State& state)
{
  CDIBBitmap source(Core::C2DSize(kWidth, kHeight), 32);
  // Premultiplied words whose alpha runs through every value, so that the blend does real work.
  auto* words = static_cast<uint32_t*>(source.GetPixels());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      uint32_t const a = static_cast<uint32_t>(x + 3 * y) & 0xFF;
      words[y * kWidth + x] = a << 24 | (a * 3 / 4) << 16 | (a / 2) << 8 | (a / 4);
    }
  std::unique_ptr<IImage> image(source.CreateImage());
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), 32);
  NativeContextRef context = bitmap.GetNativeBitmap();
  RetainNative(context);
  CBitmapSurface surface(context, context);
  for (auto _ : state)
  {
    surface.DrawImage(*image, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), Core::C2DSize(kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_NativeImageBlit);

// A 4 x 4 fill on a 1024 x 768 bitmap of 8, 16 or 32 bits per pixel: the 8- and 16-bit bitmaps convert only
// the touched area between their layout and the drawing surface's, so all three stay within a small factor.
void BM_SmallFill(benchmark::State& state)
{
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), static_cast<int>(state.range(0)));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetFillColor(CColor(10, 200, 90));
  int i = 0;
  for (auto _ : state)
  {
    surface->FillRectangle(Core::C2DRectangle(i * 4 % kWidth, i / 256 % kHeight, 4, 4));
    ++i;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallFill)->Arg(8)->Arg(16)->Arg(32);

// Baseline: writing the same bytes with memset.
void BM_MemsetBaseline(benchmark::State& state)
{
  CDIBBitmap bitmap(Core::C2DSize(kWidth, kHeight), 32);
  for (auto _ : state)
  {
    std::memset(bitmap.GetPixels(), 0x5A, kWidth * kHeight * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemsetBaseline);

} // namespace
