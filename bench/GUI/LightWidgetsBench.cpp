// Light widgets at 1024 x 768: 500 opaque widgets (25 x 20 cells of 40 x 38) in two groups of 250, painted
// through the root's recursive drawer into a 32-bit bitmap: the whole area, a 32 x 32 update region, and
// the whole area with the left group a clean buffered subtree. Beside them, RedrawRect from a leaf under
// 20 opaque siblings drawn above it (beside it, so each one is checked) and the same call without them.
#include <benchmark/benchmark.h>

#include <memory>

#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CWidgetRoot.h"

namespace LightWidgetsBenchUnit {
namespace {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Graphics::CColor;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kColumns = 25;
constexpr int kRows = 20;

class CFillWidget : public Corvel::GUI::CLightWidget
{
public:
  CFillWidget(C2DRectangle const& rect, CColor const& color) : mDrawer(color, true)
  {
    mDrawer.SetSize(C2DSize(rect.mWidth, rect.mHeight));
    SetPosition(C2DPoint(rect.mX, rect.mY));
    ConnectGraphics();
  }
  ~CFillWidget() override { DisconnectGraphics(); }
  Corvel::Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

private:
  Corvel::Graphics::CColorDrawer mDrawer;
};

class CBenchHost : public Corvel::GUI::CWidgetRoot
{
public:
  void RedrawRect(C2DRectangle const&) override { ++mRedraws; }
  bool IsVisibleOnScreen() override { return true; }
  Corvel::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  Corvel::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void CallNativeDefault(Corvel::GUI::INativeEvent&) override {}
  long mRedraws = 0;
};

// The root with two groups (left and right half) of 250 widgets each.
struct STree
{
  STree()
      : mRoot(C2DRectangle(0, 0, kWidth, kHeight), CColor(240, 240, 240)),
        mBitmap(C2DSize(kWidth, kHeight), 32), mSurface(mBitmap.CreateDrawSurface())
  {
    int const half = kColumns / 2 + 1;  // 13 columns left, 12 right
    mGroups[0] = new CFillWidget(C2DRectangle(0, 0, half * 40, kHeight), CColor(200, 200, 200));
    mGroups[1] = new CFillWidget(C2DRectangle(half * 40, 0, kWidth - half * 40, kHeight), CColor(220, 220, 220));
    mRoot.AddChild(mGroups[0], 1);
    mRoot.AddChild(mGroups[1], 1);
    int count = 0;
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
      {
        // Fill the two groups with 250 widgets each, in reading order within each group.
        int const group = count < 250 ? 0 : 1;
        int const index = group == 0 ? count : count - 250;
        int const columns = group == 0 ? half : kColumns - half;
        int const x = (index % columns) * 40 + 2;
        int const y = (index / columns) * 38 + 2;
        auto const shade = static_cast<unsigned char>(40 + (count * 7) % 200);
        mGroups[group]->AddChild(new CFillWidget(C2DRectangle(x, y, 36, 34), CColor(shade, 80, 255 - shade)), 1);
        ++count;
      }
  }

  void Paint(Corvel::Graphics::ISimple2DRegion const* region)
  {
    mRoot.GetRecursiveGraphics()->Draw(*mSurface, region);
  }

  CFillWidget mRoot;
  CFillWidget* mGroups[2];
  Corvel::Graphics::CDIBBitmap mBitmap;
  std::unique_ptr<Corvel::Graphics::IDrawSurface> mSurface;
};

void BM_LightWidgets_FullPaint(benchmark::State& state)
{
  STree tree;
  for (auto _ : state)
    tree.Paint(nullptr);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LightWidgets_FullPaint)->Unit(benchmark::kMicrosecond);

void BM_LightWidgets_UpdateRegion32x32(benchmark::State& state)
{
  STree tree;
  Corvel::Graphics::CSimple2DRegion region(C2DRectangle(500, 380, 32, 32));
  for (auto _ : state)
    tree.Paint(&region);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LightWidgets_UpdateRegion32x32)->Unit(benchmark::kMicrosecond);

void BM_LightWidgets_FullPaintHalfBuffered(benchmark::State& state)
{
  STree tree;
  tree.mGroups[0]->SetBuffered(true);
  tree.Paint(nullptr);  // fills the cache; it stays clean from here
  for (auto _ : state)
    tree.Paint(nullptr);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LightWidgets_FullPaintHalfBuffered)->Unit(benchmark::kMicrosecond);

// A hosted root holding the leaf and, when siblings is set, 20 opaque siblings added after it.
void RunRedrawRect(benchmark::State& state, bool siblings)
{
  CBenchHost host;
  CFillWidget root(C2DRectangle(0, 0, kWidth, kHeight), CColor(0, 0, 0));
  root.SetHost(&host, nullptr);
  auto* parent = new CFillWidget(C2DRectangle(10, 10, 900, 700), CColor(10, 10, 10));
  root.AddChild(parent, 1);
  auto* leaf = new CFillWidget(C2DRectangle(5, 5, 30, 30), CColor(255, 0, 0));
  parent->AddChild(leaf, 1);
  if (siblings)
    for (int i = 0; i < 20; ++i)
      parent->AddChild(new CFillWidget(C2DRectangle(50 + i * 40, 5, 30, 30), CColor(0, 255, 0)), 1);
  C2DRectangle const rect(2, 2, 20, 20);
  for (auto _ : state)
    leaf->RedrawRect(rect);
  benchmark::DoNotOptimize(host.mRedraws);
  root.SetHost(nullptr, nullptr);
}

void BM_LightWidgets_RedrawRectUnder20Siblings(benchmark::State& state)
{
  RunRedrawRect(state, true);
}
BENCHMARK(BM_LightWidgets_RedrawRectUnder20Siblings);

void BM_LightWidgets_RedrawRectWithoutSiblings(benchmark::State& state)
{
  RunRedrawRect(state, false);
}
BENCHMARK(BM_LightWidgets_RedrawRectWithoutSiblings);

} // namespace
} // namespace LightWidgetsBenchUnit
