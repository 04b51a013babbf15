// hitTest: over 500 views by message sends, beside the same search over a plain C++ tree by direct
// (virtual, never inlined) calls: each node checks its hidden flag and its frame, converts the point into its own
// coordinates (asking whether it and its parent are flipped) and asks its children front to back.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/AppKit/AppKit.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 views of 10 by 10

struct CNode
{
  virtual ~CNode() = default;
  __attribute__((noinline)) virtual bool IsFlipped() const { return false; }
  __attribute__((noinline)) virtual CNode* HitTest(CGPoint point)
  {
    if (mHidden || !NSPointInRect(point, mFrame))
      return nullptr;
    CGPoint local{point.x - mFrame.origin.x, point.y - mFrame.origin.y};
    if (IsFlipped() != (mParent != nullptr && mParent->IsFlipped()))
      local.y = mFrame.size.height - local.y;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
      if (CNode* hit = (*it)->HitTest(local))
        return hit;
    return this;
  }
  CGRect mFrame{};
  bool mHidden = false;
  CNode* mParent = nullptr;
  std::vector<std::unique_ptr<CNode>> mChildren;
};

// The points of one round: every view's centre, from the top-left one to the bottom-right one.
std::vector<CGPoint> Points()
{
  std::vector<CGPoint> points;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      points.push_back(CGPoint{column * 10 + 5.0, row * 10 + 5.0});
  return points;
}

void BM_HitTestMessageSends(benchmark::State& state)
{
  Platform::AppKit::SetHeadless(true);
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, kColumns * 10, kRows * 10), NSTitledWindowMask);
  id content = ObjCSend<id>(window, "contentView");
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
    {
      id view = NSViewNew(NSClass("NSView"), NSMakeRect(column * 10, row * 10, 10, 10));
      ObjCSend<void, id>(content, "addSubview:", view);
      objc_release(view);
    }
  const std::vector<CGPoint> points = Points();
  SEL const hitTest = sel_registerName("hitTest:");
  for (auto _ : state)
    for (CGPoint const& point : points)
      benchmark::DoNotOptimize(ObjCSend<id, CGPoint>(content, hitTest, point));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
  objc_release(window);
}
BENCHMARK(BM_HitTestMessageSends);

void BM_HitTestDirectCalls(benchmark::State& state)
{
  CNode root;
  root.mFrame = NSMakeRect(0, 0, kColumns * 10, kRows * 10);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
    {
      std::unique_ptr<CNode> node(new CNode);
      node->mFrame = NSMakeRect(column * 10, row * 10, 10, 10);
      node->mParent = &root;
      root.mChildren.push_back(std::move(node));
    }
  const std::vector<CGPoint> points = Points();
  CNode* volatile entry = &root;
  for (auto _ : state)
    for (CGPoint const& point : points)
      benchmark::DoNotOptimize(entry->HitTest(point));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_HitTestDirectCalls);

} // namespace
