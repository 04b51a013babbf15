// Fitting a 16,000-character text into 200 pixels by abbreviation, beside one measurement of the same text:
// the fit costs a few measurements of short candidates more than the one of the whole text.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace {

using namespace Corvel;
using namespace Corvel::Graphics;

std::string LongText()
{
  std::string text;
  while (text.size() < 16000)
    text += "Band gain and frequency ";
  return text.substr(0, 16000);
}

struct SSetUp
{
  SSetUp() : mBitmap(Core::C2DSize(200, 20), 32), mSurface(mBitmap.CreateDrawSurface()), mText(LongText())
  {
    mSurface->SetFont(GetDefaultFontObject());
  }
  CDIBBitmap mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::string mText;
};

void BM_MeasureLongText(benchmark::State& state)
{
  SSetUp setUp;
  for (auto _ : state)
    benchmark::DoNotOptimize(setUp.mSurface->GetTextSize(setUp.mText.c_str()));
}
BENCHMARK(BM_MeasureLongText)->Unit(benchmark::kMillisecond);

void BM_AbbreviateLongTextTo200Pixels(benchmark::State& state)
{
  SSetUp setUp;
  for (auto _ : state)
    benchmark::DoNotOptimize(FitText(*setUp.mSurface, setUp.mText, CTextDrawer::eFitAbbreviate, 200));
}
BENCHMARK(BM_AbbreviateLongTextTo200Pixels)->Unit(benchmark::kMillisecond);

} // namespace
