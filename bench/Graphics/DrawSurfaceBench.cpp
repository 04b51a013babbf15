// Lines per second on the 32-bit software surface (hard-edged and anti-aliased), and a 1024 x 768 fill and
// image blit through the native (cairo-drawn) surface, beside a plain memset of the same pixels.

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
