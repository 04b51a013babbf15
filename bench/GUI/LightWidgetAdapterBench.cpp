// The light-widget adapter over 500 light widgets (25 x 20 cells of 40 x 38 at 1024 x 768) in a headless
// window: a mouse move routed by the adapter between two widgets (hit test, leave, enter, state changes)
// beside the bare hit test of the same points; and the window's display pass with the adapter drawing
// directly (mode 1) beside drawing through its off-screen buffer (mode 2).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Platform/AppKit/AppKit.h"

namespace LightWidgetAdapterBenchUnit {
namespace {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Graphics::CColor;

// The grid takes whole pixels: 1024 / 25 gives 40 and 768 / 20 gives 38, so 24 pixels on the right
// and 8 at the bottom show only the root widget.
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
    // Connected last, once mDrawer exists and has its size; the destructor body disconnects it
    // again before the member is destroyed.
    ConnectGraphics();
  }
  ~CFillWidget() override { DisconnectGraphics(); }
  Corvel::Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

private:
  Corvel::Graphics::CColorDrawer mDrawer;
};

// A mouse move made only of a position: no native event behind it, and every button and modifier
// query answers false, so a move is never taken for a drag.
class CMoveEvent : public Corvel::GUI::IMouseEvent
{
public:
  explicit CMoveEvent(C2DPoint const& position) : mPosition(position) {}
  Corvel::GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  C2DPoint GetPosition() const override { return mPosition; }
  bool IsModifierKeyDown(int) const override { return false; }
  bool IsButtonDown(int) const override { return false; }
  bool IsAnyButtonDown() const override { return false; }

private:
  C2DPoint mPosition;
};

// A headless window whose content holds the adapter over the 500 widgets.
struct SAdapterWindow
{
  SAdapterWindow()
  {
    // Headless mode is switched on before the window is created.
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, kWidth, kHeight), NSTitledWindowMask);
    CFillWidget* root = new CFillWidget(C2DRectangle(0, 0, kWidth, kHeight), CColor(240, 240, 240));
    const int cellWidth = kWidth / kColumns, cellHeight = kHeight / kRows;
    // Each widget is inset by one pixel in its cell, which leaves a two-pixel gap between
    // neighbours. The last one, column 24 and row 19, lies at (961, 723) and is 38 x 36. The
    // colour factors keep within a byte at this grid size: 24 * 10 is 240 and 19 * 12 is 228.
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        root->AddChild(new CFillWidget(C2DRectangle(column * cellWidth + 1, row * cellHeight + 1, cellWidth - 2,
                                                    cellHeight - 2),
                                       CColor(static_cast<unsigned char>(column * 10), static_cast<unsigned char>(row * 12), 128)),
                       1);
    mAdapter.reset(new Corvel::GUI::CLightWidgetAdapter(root, 1));
    mAdapter->CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
  }
  ~SAdapterWindow()
  {
    // Members are destroyed only after this body, so without the explicit reset the adapter would
    // go after the window that hosts it.
    mAdapter.reset();
    objc_release(mWindow);
  }

  id mWindow;
  std::unique_ptr<Corvel::GUI::CLightWidgetAdapter> mAdapter;
};

// Centres of two widgets in the middle of the grid.
const C2DPoint kFirst(12 * 40 + 20, 10 * 38 + 19);
// The points are (500, 399) and (540, 399), inside the neighbouring widgets of columns 12 and 13.
// The 40 and 38 repeat the cell size computed in SAdapterWindow and must change with it.
const C2DPoint kSecond(13 * 40 + 20, 10 * 38 + 19);

void BM_AdapterMouseMove(benchmark::State& state)
{
  SAdapterWindow window;
  Corvel::GUI::IMouseTarget& mouse = *window.mAdapter->GetMouseTarget();
  const CMoveEvent first(kFirst), second(kSecond);
  bool toggle = false;
  for (auto _ : state)
  {
    // Alternating the points makes each move after the first leave one widget and enter the other;
    // a repeated point would skip that work.
    mouse.OnMouseMove(toggle ? first : second);
    toggle = !toggle;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterMouseMove);

void BM_BareHitTest(benchmark::State& state)
{
  SAdapterWindow window;
  bool toggle = false;
  for (auto _ : state)
  {
    // Uses the same two points in the same order as the mouse-move run, so the difference between
    // the two is the cost of routing.
    benchmark::DoNotOptimize(window.mAdapter->HitTestLightWidget(toggle ? kFirst : kSecond));
    toggle = !toggle;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareHitTest);

void BM_AdapterDisplayPass(benchmark::State& state)
{
  SAdapterWindow window;
  window.mAdapter->SetDrawingMode(static_cast<int>(state.range(0)));
  // The context draws straight into this vector, 4096 bytes per row, so it must keep its size and
  // outlive the context.
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4, space,
                                               kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  // The context holds its own reference to the colour space.
  CGColorSpaceRelease(space);
  for (auto _ : state)
  {
    Platform::AppKit::DisplayWindow(window.mWindow, context);
    benchmark::DoNotOptimize(pixels.data());
  }
  CGContextRelease(context);
  state.SetItemsProcessed(state.iterations());
}
// The argument is the drawing mode passed to SetDrawingMode.
BENCHMARK(BM_AdapterDisplayPass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace LightWidgetAdapterBenchUnit
