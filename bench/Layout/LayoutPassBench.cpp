// One layout pass over a tree of about 1,000 cells: rows whose children share the width by flex, a
// reflowed group that wraps its children into lines, and a table. Each iteration changes the root's width,
// so every size, flex share, wrap and placement is computed again.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CTableLayoutCell.h"

namespace {

using namespace Corvel;
using namespace Corvel::Layout;

CGroupLayoutCell* MakeBox(int width, int height)
{
  CGroupLayoutCell* box = new CGroupLayoutCell(width, height, 0, 0, 0, eVertical);
  box->SetAutoSize(false);
  return box;
}

// 10 flex rows of 50 cells, a reflow group of 300 cells and a 10 x 20 table: 1,000 leaf cells.
std::unique_ptr<CGroupLayoutCell> MakeTree()
{
  std::unique_ptr<CGroupLayoutCell> root(new CGroupLayoutCell(800, 600, 4, 4, 2, eVertical));
  root->SetAutoWidth(false);
  CLayoutOptions fullWidth;
  fullWidth.SetRelativeWidth(1.0f);

  for (int r = 0; r < 10; ++r)
  {
    CGroupLayoutCell* row = new CGroupLayoutCell(0, 0, 1, 1, 1, eHorizontal);
    for (int c = 0; c < 50; ++c)
    {
      CLayoutOptions flex;
      flex.SetFlex(static_cast<float>(1 + c % 3));
      row->AddCell(MakeBox(5 + c % 7, 10), &flex, 1);
    }
    root->AddCell(row, &fullWidth, 1);
  }

  CGroupLayoutCell* flow = new CGroupLayoutCell(0, 0, 2, 2, 3, eHorizontal);
  flow->SetReflow(true);
  flow->SetMaximumSize(Core::C2DSize(780, -1));
  for (int c = 0; c < 300; ++c)
    flow->AddCell(MakeBox(20 + c % 13, 8 + c % 5), nullptr, 1);
  root->AddCell(flow, nullptr, 1);

  CTableLayoutCell* table = new CTableLayoutCell(0, 0, 2, 2, 2, 2);
  for (int r = 0; r < 10; ++r)
  {
    CTableLayoutCell::SRowSettings settings;
    settings.mFlex = r % 2 == 0 ? 1.0f : 0.0f;
    table->AddRow(settings);
    for (int c = 0; c < 20; ++c)
    {
      CLayoutOptions options;
      options.SetFlex(c == 0 ? 1.0f : 0.0f);
      table->AddCell(MakeBox(10 + (r + c) % 9, 6 + c % 4), &options, 1);
    }
  }
  root->AddCell(table, &fullWidth, 1);
  root->EnableLayout(true);
  return root;
}

void BM_LayoutPass1000Cells(benchmark::State& state)
{
  std::unique_ptr<CGroupLayoutCell> root = MakeTree();
  int width = 800;
  for (auto _ : state)
  {
    width = width == 800 ? 760 : 800;
    root->SetRequestedSize(Core::C2DSize(width, 600));
    benchmark::DoNotOptimize(root->GetSize());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LayoutPass1000Cells)->Unit(benchmark::kMicrosecond);

} // namespace
