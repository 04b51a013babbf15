// Building a 100 x 100 table and a reflowed group of 10,000 cells with layout enabled, the changes of the
// build coalesced by a batch into one pass, beside building them with layout disabled (no pass at all).

#include <memory>

#include <benchmark/benchmark.h>

#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CTableLayoutCell.h"

namespace {

using namespace Corvel;
using namespace Corvel::Layout;

// Makes an empty box that keeps the given size: with auto size off it does not shrink to its
// missing content.
CGroupLayoutCell* MakeBox(int width, int height)
{
  CGroupLayoutCell* box = new CGroupLayoutCell(width, height, 0, 0, 0, eVertical);
  box->SetAutoSize(false);
  return box;
}

// The table joins the root while still empty, so each later cell is a change to an attached tree,
// the case the batch has to coalesce. Box widths run from 8 to 12 and heights from 6 to 8, so rows
// and columns have to reconcile different sizes.
void BuildTable(CGroupLayoutCell& root, bool enabled)
{
  CTableLayoutCell* table = new CTableLayoutCell(0, 0, 2, 2, 1, 1);
  table->EnableLayout(enabled);
  root.AddCell(table, nullptr, 1);
  for (int r = 0; r < 100; ++r)
  {
    table->AddRow(CTableLayoutCell::SRowSettings());
    for (int c = 0; c < 100; ++c)
    {
      CGroupLayoutCell* box = MakeBox(8 + (r + c) % 5, 6 + c % 3);
      box->EnableLayout(enabled);
      table->AddCell(box, nullptr, 1);
    }
  }
}

// Boxes 10 to 22 wide against a maximum width of 800 force the group to wrap into many lines.
void BuildReflow(CGroupLayoutCell& root, bool enabled)
{
  CGroupLayoutCell* flow = new CGroupLayoutCell(0, 0, 2, 2, 1, eHorizontal);
  flow->SetReflow(true);
  flow->SetMaximumSize(Core::C2DSize(800, -1));
  flow->EnableLayout(enabled);
  root.AddCell(flow, nullptr, 1);
  for (int i = 0; i < 10000; ++i)
  {
    CGroupLayoutCell* box = MakeBox(10 + i % 13, 8 + i % 5);
    box->EnableLayout(enabled);
    flow->AddCell(box, nullptr, 1);
  }
}

// The builder is a template argument, so both trees share one timing loop. Building and destroying
// the tree are both timed.
template <void (*Build)(CGroupLayoutCell&, bool)>
void BM_Build(benchmark::State& state)
{
  bool const enabled = state.range(0) != 0;
  for (auto _ : state)
  {
    CGroupLayoutCell root(0, 0, 0, 0, 0, eVertical);
    root.EnableLayout(enabled);
    {
      // The batch must close before GetSize is read, so that its one pass falls inside the
      // iteration.
      CLayoutCell::CBatch batch;
      Build(root, enabled);
    }
    benchmark::DoNotOptimize(root.GetSize());
  }
  // Counts the boxes alone: 100 x 100 in the table, 10,000 in the group.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK_TEMPLATE(BM_Build, BuildTable)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Build, BuildReflow)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
